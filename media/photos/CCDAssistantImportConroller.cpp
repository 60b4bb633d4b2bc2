/*
 * Backs the import step with one dialog per media kind, held in guarded pointers and made by
 * dialogOfKind when first needed. setupImportDialog records the kind, gets its dialog, hides the
 * other views, places the chosen one in the container and starts its load. The getters and the
 * filter then go through current(), which looks up the same dialog without making one, so a kind
 * has to be set up before its data is asked for. handOver passes the current dialog to
 * setImportSources and then reads the dialog's parent to learn who owns it.
 */
#include "media/photos/CCDAssistantImportConroller.h"

#include "foundation/FTBundle.h"
#include "import/text/CCDFinderImportDialog.h"
#include "import/video/CCDVideoFilesImportDialog.h"
#include "import/music/CCDMusicLibrary.h"
#include "import/music/CCDiTunesImportDialog.h"
#include "import/music/CCDmp3FilesImportDialog.h"
#include "media/photos/CCImportHandOver.h"
#include "media/photos/CCPhotoImportDialog.h"
#include "shell/CCDAssistantController.h"

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The photo-library sources, in the order the step tries them: the desktop's photo library
// (Photoquill's listing), else iPhoto's.
const char *const kPhotoSources[] = {"photo photos", "photo iPhoto"};

// Tested at each call, not remembered. isFile() is false for an empty path and for a folder, so
// both count as no library.
bool hasMusicLibrary()
{
    return QFileInfo(musicLibraryPath()).isFile();
}

// Shared by the placeholder label and labelSelectTextValue, so the page and the heading say the
// same.
QString noMusicLibraryText()
{
    return FTLocalizedString("No music library was found. Choose its file in Preferences > Importing.", "vosk");
}

} // namespace

CCDAssistantImportConroller::CCDAssistantImportConroller(QWidget *container, QObject *parent)
    : QObject(parent), m_containerView(container)
{
    // Without a container no placeholder is made and the pointers stay null, which is why
    // setupImportDialog tests them before use.
    if (!container)
        return;
    // The placeholders and the photo view are added through container->layout(), so one must
    // exist; a layout the container already has is kept.
    if (!container->layout()) {
        auto *layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_noPhotoLibrary = new QLabel(container);
    m_noPhotoLibrary->setObjectName(QStringLiteral("noPhotoLibrary"));
    m_noPhotoLibrary->setAlignment(Qt::AlignCenter);
    m_noPhotoLibrary->setWordWrap(true);
    m_noPhotoLibrary->setText(FTLocalizedString("No photo library", "vosk") + QStringLiteral("\n\n")
                              + FTLocalizedString("No photo library can be read here. Finish makes the project "
                                                  "from the template; add your photos to it afterwards.",
                                                  "vosk"));
    m_noPhotoLibrary->hide();
    container->layout()->addWidget(m_noPhotoLibrary);

    m_noMusicLibrary = new QWidget(container);
    m_noMusicLibrary->setObjectName(QStringLiteral("noMusicLibrary"));
    auto *music = new QVBoxLayout(m_noMusicLibrary);
    music->addStretch(1);
    m_noMusicLibraryText = new QLabel(noMusicLibraryText() + QStringLiteral("\n\n")
                                          + FTLocalizedString("Music Files reads the tags of the audio files in a folder.", "vosk"),
                                      m_noMusicLibrary);
    m_noMusicLibraryText->setAlignment(Qt::AlignCenter);
    m_noMusicLibraryText->setWordWrap(true);
    music->addWidget(m_noMusicLibraryText);
    m_musicFilesButton = new QPushButton(FTLocalizedString("Music Files", "vosk") + QStringLiteral("\u2026"), m_noMusicLibrary);
    m_musicFilesButton->setObjectName(QStringLiteral("musicFilesButton"));
    music->addWidget(m_musicFilesButton, 0, Qt::AlignHCenter);
    music->addStretch(1);
    connect(m_musicFilesButton, &QPushButton::clicked, this, [this] { chooseMusicFiles(); });
    m_noMusicLibrary->hide();
    container->layout()->addWidget(m_noMusicLibrary);
}

CCDmp3FilesImportDialog *CCDAssistantImportConroller::musicFilesDialog() const
{
    // The slot is typed as the common base, so the cast recovers the concrete class; an empty slot
    // gives null.
    return qobject_cast<CCDmp3FilesImportDialog *>(m_musicFilesDialog.data());
}

void CCDAssistantImportConroller::chooseMusicFiles()
{
    // Filled before setupImportDialog runs, because dialogOfKind looks at this slot first: its
    // presence is what turns the music step from the library to audio files.
    if (!m_musicFilesDialog)
        m_musicFilesDialog = new CCDmp3FilesImportDialog(this);
    // While another kind is showing, the dialog just waits in its slot until Music is set up
    // again.
    if (m_mediaController == Music) {
        setupImportDialog(Music);
        // The assistant's heading now names what the Music Files dialog asks for.
        sourceChanged();
    }
}

CCDAssistantImportConroller::~CCDAssistantImportConroller() = default;

void CCDAssistantImportConroller::install()
{
    CCDAssistantController::setImportStepMaker([](QWidget *container) -> std::unique_ptr<CCDAssistantImportStep> {
        // No parent is passed, so the returned unique_ptr is the step's only owner.
        return std::make_unique<CCDAssistantImportConroller>(container);
    });
}

CCDiTunesImportDialog *CCDAssistantImportConroller::iTunesDialog() const
{
    return qobject_cast<CCDiTunesImportDialog *>(m_iTunesDialog.data());
}

CCDVideoFilesImportDialog *CCDAssistantImportConroller::videoDialog() const
{
    return qobject_cast<CCDVideoFilesImportDialog *>(m_videoDialog.data());
}

CCDFinderImportDialog *CCDAssistantImportConroller::finderDialog() const
{
    return qobject_cast<CCDFinderImportDialog *>(m_finderDialog.data());
}

// With make false this is a plain lookup that may give null; with make true an empty slot is
// filled first. An unknown kind gives null either way.
CCDImportDialogController *CCDAssistantImportConroller::dialogOfKind(int kind, bool make)
{
    switch (kind) {
    case Music:
        // A Music Files dialog wins over the music library for as long as it is held, even if a
        // library file turns up later.
        if (m_musicFilesDialog)
            return m_musicFilesDialog;
        // Checked for lookups too, so a library dialog made earlier is not returned while the file
        // is absent.
        if (!hasMusicLibrary())
            return nullptr; // the step offers Music Files
        if (!m_iTunesDialog && make) {
            auto *dialog = new CCDiTunesImportDialog(this);
            // Audio and video tracks alike.
            dialog->setShowVideoOnly(false);
            connect(dialog, &CCDiTunesImportDialog::libraryLoaded, this, [this] { m_readingMusic = false; });
            m_iTunesDialog = dialog;
        }
        return m_iTunesDialog;
    case Photos:
        // The inner test ends the search at the first source that yields a dialog; one whose
        // factory gives null lets the next be tried.
        if (!m_iPhotoDialog && make)
            for (const char *source : kPhotoSources)
                if (!m_iPhotoDialog && CCDImportDialogs::isRegistered(QLatin1String(source)))
                    m_iPhotoDialog = CCDImportDialogs::make(QLatin1String(source), this);
        return m_iPhotoDialog;
    case Video:
        if (!m_videoDialog && make)
            m_videoDialog = new CCDVideoFilesImportDialog(this);
        return m_videoDialog;
    case FilesAndData:
        if (!m_finderDialog && make)
            m_finderDialog = new CCDFinderImportDialog(this);
        return m_finderDialog;
    default:
        return nullptr;
    }
}

CCDImportDialogController *CCDAssistantImportConroller::current() const
{
    // The cast is sound because make is false, so dialogOfKind changes no member.
    return const_cast<CCDAssistantImportConroller *>(this)->dialogOfKind(m_mediaController, false);
}

void CCDAssistantImportConroller::setupImportDialog(int kind)
{
    // Stored even when no dialog can be had, so that labelSelectTextValue can explain the missing
    // library of this kind.
    m_mediaController = kind;
    CCDImportDialogController *dialog = dialogOfKind(kind, true);
    // Only the view of this kind shows; the others keep their state, out of sight.
    for (CCDImportDialogController *other :
         {m_iTunesDialog.data(), m_musicFilesDialog.data(), m_videoDialog.data(), m_finderDialog.data()})
        if (other && other != dialog && other->isEmbedded())
            other->window()->hide();
    // The photo dialog is not in the loop above because only its inner view sits in the container.
    if (m_photoView && kind != Photos)
        m_photoView->hide();
    if (m_noPhotoLibrary)
        m_noPhotoLibrary->setVisible(kind == Photos && !dialog);
    if (m_noMusicLibrary)
        m_noMusicLibrary->setVisible(kind == Music && !dialog);
    if (!dialog || !m_containerView)
        return;
    if (auto *photos = qobject_cast<CCPhotoImportDialog *>(dialog)) {
        // The photo dialog gives its outline and grid; the assistant stands for the rest.
        if (!m_photoView) {
            // Taken and laid out once; later entries only show it again, until handOver clears the
            // pointer.
            m_photoView = photos->getView();
            m_containerView->layout()->addWidget(m_photoView);
        }
        m_photoView->show();
    } else {
        dialog->embedIn(m_containerView);
    }
    switch (kind) {
    case Music:
        if (auto *files = musicFilesDialog()) {
            // A folder already imported is not asked for again when the user returns to the step.
            if (!files->isImported())
                files->loadDataFromMp3Folder(true);
        } else if (auto *music = iTunesDialog(); music && !music->isImported() && !m_readingMusic) {
            // Set before the call, so that a libraryLoaded signal sent during it leaves the flag
            // cleared. Set afterwards, the flag would stay true and block later reads.
            m_readingMusic = true;
            music->loadDataFromiTunes();
        }
        break;
    case Photos:
        // The photo dialog reports its own running load through isUpdating, so no flag is kept
        // here.
        if (auto *photos = qobject_cast<CCPhotoImportDialog *>(dialog); photos && !photos->isImported() && !photos->isUpdating())
            photos->loadDataFromLibrary();
        break;
    case Video:
        // The accessor cannot give null here: the early return above has ruled out a missing
        // dialog for this kind.
        videoDialog()->loadDataFromVideoFolder(true);
        break;
    case FilesAndData:
        finderDialog()->loadDataFromFolder(true);
        break;
    default:
        break;
    }
}

std::optional<QVariantList> CCDAssistantImportConroller::importedData() const
{
    const CCDImportDialogController *dialog = current();
    return dialog ? dialog->getData() : std::nullopt;
}

std::optional<QList<QVariantMap>> CCDAssistantImportConroller::importedImages() const
{
    // Pictures go with music (its artwork) and photos; video and files fill no picture.
    if (m_mediaController != Music && m_mediaController != Photos)
        return std::nullopt;
    const CCDImportDialogController *dialog = current();
    return dialog ? dialog->getArtWorks() : std::nullopt;
}

QString CCDAssistantImportConroller::labelSelectTextValue() const
{
    // Only music and photos have a text for a missing dialog; the other kinds give an empty
    // string.
    if (const CCDImportDialogController *dialog = current())
        return dialog->labelSelectTextValue();
    if (m_mediaController == Music)
        return noMusicLibraryText();
    return m_mediaController == Photos ? FTLocalizedString("No photo library", "vosk") : QString();
}

void CCDAssistantImportConroller::setFilter(const QString &filter)
{
    // Without a dialog the filter is dropped, not kept for one made later.
    if (CCDImportDialogController *dialog = current())
        dialog->setFilter(filter);
}

QString CCDAssistantImportConroller::getFilterString() const
{
    const CCDImportDialogController *dialog = current();
    return dialog ? dialog->getFilterString() : QString();
}

void CCDAssistantImportConroller::saveDialogPosition()
{
    if (CCDImportDialogController *dialog = current())
        dialog->saveDialogPosition();
}

bool CCDAssistantImportConroller::handOver(CCMainWindowController *controller)
{
    CCDImportDialogController *dialog = current();
    if (!dialog || !controller)
        return false;
    // Undoes embedIn before the window is offered the dialog.
    dialog->unembed();
    const bool taken = setImportSources(controller, dialog);
    // Ownership is judged by the parent, not by the returned value: a dialog still parented to
    // this object keeps its slot and its view.
    if (dialog->parent() != this && dialog == m_iPhotoDialog && m_photoView) {
        // The photo dialog's outline and grid go back to it (it takes them when next shown).
        m_photoView->hide();
        m_photoView->setParent(nullptr);
        m_photoView = nullptr;
    }
    if (dialog->parent() != this) {
        // The window keeps it from now on; the assistant makes a new one next time.
        if (dialog == m_iTunesDialog)
            m_readingMusic = false;
        // A QPointer clears itself only when its object is destroyed, and this dialog lives on, so
        // its slot is emptied by hand.
        for (QPointer<CCDImportDialogController> *slot :
             {&m_iTunesDialog, &m_musicFilesDialog, &m_iPhotoDialog, &m_videoDialog, &m_finderDialog})
            if (slot->data() == dialog)
                *slot = nullptr;
    }
    return taken;
}
