#pragma once

#include "import/core/CCDImportDialogController.h"
#include "shell/CCDAssistantImportStep.h"

#include <QObject>
#include <QPointer>

class CCDFinderImportDialog;
class CCDVideoFilesImportDialog;
class CCDiTunesImportDialog;
class CCDmp3FilesImportDialog;
class QLabel;
class QPushButton;
class QWidget;

// The new-project assistant's import step: one import dialog of each kind, made on first use
// and kept (with its chosen source, list and filter) while the assistant lives, shown inside
// the step's container. Music reads the music library the first time it is shown; video and
// files and data ask for a folder each time the step is entered; photos show the photo
// library's outline and grid, read once (or say that there is no photo library). Where no music
// library is found, the music step says so and offers Music Files: a folder of audio files,
// read by the Music Files dialog in the step. Finishing
// hands the dialog to the new project's window (setImportSources), which then owns it and the
// next showing makes a new one; a dialog the window does not take (photos) stays here.
class CCDAssistantImportConroller : public QObject, public CCDAssistantImportStep
{
    Q_OBJECT
public:
    explicit CCDAssistantImportConroller(QWidget *container, QObject *parent = nullptr);
    ~CCDAssistantImportConroller() override;

    // Gives the assistant its import step (the program's start-up).
    static void install();

    void setupImportDialog(int kind) override;
    QObject *mediaController() override { return dialogOfKind(m_mediaController, true); }
    int mediaControllerIndex() const override { return m_mediaController; }
    std::optional<QVariantList> importedData() const override;
    std::optional<QList<QVariantMap>> importedImages() const override;
    QString labelSelectTextValue() const override;
    void setFilter(const QString &filter) override;
    QString getFilterString() const override;
    void saveDialogPosition() override;
    bool handOver(CCMainWindowController *controller) override;

    // The dialogs made so far (null until made).
    CCDiTunesImportDialog *iTunesDialog() const;
    CCDVideoFilesImportDialog *videoDialog() const;
    CCDFinderImportDialog *finderDialog() const;
    CCDImportDialogController *photoDialog() const { return m_iPhotoDialog; }
    // What the step shows for photos while no photo library can be read.
    QLabel *noPhotoLibraryView() const { return m_noPhotoLibrary; }
    // What the music step shows while no music library is found, and its Music Files button.
    QWidget *noMusicLibraryView() const { return m_noMusicLibrary; }
    QPushButton *musicFilesButton() const { return m_musicFilesButton; }
    // The Music Files dialog, once chosen on the music step (null until then).
    CCDmp3FilesImportDialog *musicFilesDialog() const;
    // Shows the Music Files dialog on the music step, asking for a folder of audio files.
    void chooseMusicFiles();

private:
    CCDImportDialogController *dialogOfKind(int kind, bool make);
    CCDImportDialogController *current() const;

    QPointer<QWidget> m_containerView;
    int m_mediaController = 0;
    QPointer<CCDImportDialogController> m_iPhotoDialog;
    QPointer<CCDImportDialogController> m_iTunesDialog;
    QPointer<CCDImportDialogController> m_videoDialog;
    QPointer<CCDImportDialogController> m_finderDialog;
    QLabel *m_noPhotoLibrary = nullptr;
    QPointer<CCDImportDialogController> m_musicFilesDialog;
    QWidget *m_noMusicLibrary = nullptr;
    QLabel *m_noMusicLibraryText = nullptr;
    QPushButton *m_musicFilesButton = nullptr;
    // The photo dialog's outline and grid, shown in the container.
    QPointer<QWidget> m_photoView;
    // The music library is being read for the dialog (a second entry does not read it again).
    bool m_readingMusic = false;
};
