/*
 * Ties the web image search to the rest of the program. Installing it hooks a command module to
 * the windows, gives the music import a search made of closures over CCGoogleSearch, and sets the
 * download limits for full pictures. Within a window, writing the key opens the keyword sheet,
 * whose OK leads on to the clip-art browser. A second path starts from the notification of a
 * failed picture download, which a window's module reports only when its own design holds that
 * picture.
 */
#include "media/web/CCWebSearchCommands.h"

#include "foundation/CDDPicture.h"
#include "foundation/CImageURL.h"
#include "foundation/FTBundle.h"
#include "import/music/CCDImportMusicView.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/catalog/CCCatalogClipartController.h"
#include "media/web/CCGoogleSearch.h"
#include "media/catalog/CCPictBrowserView.h"
#include "media/web/CCSearchInternetPanelController.h"
#include "media/catalog/CCatalogTabView.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTGroup.h"
#include "model/CFTPicture.h"
#include "platform/NotificationCenter.h"
#include "shell/CCMainMenuBar.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

const QString kKey = QStringLiteral("searchInternet");

// The music import's artwork search over the same service: entries {"name", "hint", "image"}
// as the thumbnails arrive, then the count found.
CCDImportMusicView::WebImageSearch musicArtworkSearch()
{
    // The start and stop closures share this holder, which lives as long as either of them does.
    // The QPointer inside turns null once the search is deleted, so a late stop finds nothing to
    // do.
    auto current = std::make_shared<QPointer<CCGoogleSearch>>();
    CCDImportMusicView::WebImageSearch search;
    search.start = [current](const QString &text, std::function<void(const QVariantMap &)> add,
                             std::function<void(int)> done) {
        if (*current)
            (*current)->deleteLater();
        // Each start makes a new search object instead of reusing the last one, so its item count
        // begins at zero. The application is its parent, because no window is known here.
        auto *web = new CCGoogleSearch(qApp);
        *current = web;
        // The name carries three fields parted by blanks: the prefix, the picture's address and
        // the page's address. Their order and the blanks are part of the format.
        web->setAddAction([add](CCGoogleSearch *, CCGoogleSearchItem *item) {
            if (add)
                add(QVariantMap {{QStringLiteral("name"), QStringLiteral("PREFIX_URL_NEED_LOAD ") +
                                                              item->urlImage().toString() + QLatin1Char(' ') +
                                                              item->getWebSite()},
                                 {QStringLiteral("hint"), item->content()},
                                 {QStringLiteral("image"), item->thumbnail()}});
        });
        // The error sentence is not passed on; after a failure the caller just gets the number of
        // items the search holds.
        web->setFinishAction([done](CCGoogleSearch *s, const QString &) {
            if (done)
                done(s->itemCount());
        });
        // The text and both actions have to be in place before the first page is requested, as
        // feachNextTuples() takes no arguments.
        web->setSearchString(text);
        web->feachNextTuples();
    };
    search.stop = [current] {
        if (*current)
            (*current)->stop();
    };
    return search;
}

// Whether a component of the list (inside groups too) shows the picture, as its own picture or
// as its filling.
bool listHoldsPicture(const FTComponentList &list, const void *picture)
{
    for (const CFTComponent *component : list) {
        if (!component)
            continue;
        if (const auto *group = dynamic_cast<const CFTGroup *>(component))
            if (listHoldsPicture(group->getComponents(), picture))
                return true;
        // Pictures are compared by address, not by content: two objects that show equal images
        // still hold different pictures.
        if (const auto *holder = dynamic_cast<const CFTPicture *>(component))
            if (&holder->getData() == picture)
                return true;
        if (component->GetFillingPicture() == picture)
            return true;
    }
    return false;
}

bool elementHoldsPicture(const CFTCoreDoc *element, const void *picture)
{
    if (!element)
        return false;
    // Master sides are searched as well as ordinary ones, background and foreground alike, since
    // the picture may sit in any of these lists.
    for (bool master : {false, true})
        for (int i = 0; i < element->getSidesCount(master); ++i)
            if (const CFTCoreDoc::ftSide *side = element->getPage(unsigned(i), master))
                if (listHoldsPicture(side->background, picture) || listHoldsPicture(side->foreground, picture))
                    return true;
    return false;
}

} // namespace

void CCWebSearchCommands::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    CCMainWindowController::attachCommands(&staticMetaObject, [](CCMainWindowController *controller) {
        return new CCWebSearchCommands(controller);
    });
    CCMainMenuBar::addAnsweredKey(kKey);
    CCDImportMusicView::setWebImageSearch(musicArtworkSearch());
    // The full pictures of the results are downloaded by the design's pictures: the same limits.
    CImageURL::setMaxBytes(CCGoogleSearch::kMaxPictureBytes);
    // Both limits are set by static calls, so they are not tied to one search or window: 20 * 1024
    // * 1024 = 20971520 bytes, and 8192 pixels a side.
    CImageURL::setMaxPixelSide(CCGoogleSearch::kMaxPictureSide);
}

CCWebSearchCommands *CCWebSearchCommands::of(CCMainWindowController *controller)
{
    return controller ? controller->findCommands<CCWebSearchCommands>() : nullptr;
}

CCWebSearchCommands::CCWebSearchCommands(CCMainWindowController *controller)
    : CCWindowCommands(controller)
{
    // A full picture that the design's picture could not download: said on the window whose
    // design shows the picture.
    NotificationCenter::defaultCenter()->addObserver(
        this, QString::fromLatin1(kImageHasLoadedFromInternet), nullptr, [this](const Notification &note) {
            // Without an error text the notification is no failure and is passed over. The sender
            // serves only as an identity to look for in the design; it is not dereferenced here.
            const QString why = note.userInfo.value(QStringLiteral("error")).toString();
            if (!why.isEmpty() && note.sender)
                pictureDownloadFailed(note.sender, note.userInfo.value(QStringLiteral("url")).toString(), why);
        });
}

void CCWebSearchCommands::pictureDownloadFailed(const void *picture, const QString &url, const QString &why)
{
    CCMainWindowController *controller = windowController();
    if (!controller || !controller->window() || !elementHoldsPicture(controller->ftDocument(), picture))
        return;
    const QString line = FTLocalizedString("The picture from %1 could not be downloaded: %2.", "cc").arg(url, why);
    if (m_downloadAlert) {
        // Several refusals at once share one note.
        m_downloadAlert->setInformativeText(m_downloadAlert->informativeText() + QLatin1Char('\n') + line);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, FTLocalizedString("Search on the Internet", "cc"),
                                FTLocalizedString("The full picture could not be downloaded. The design keeps the "
                                                  "small picture of the search result.",
                                                  "cc"),
                                QMessageBox::Ok, controller->window());
    box->setInformativeText(line);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Remembered so that later failures can append their line to the open note. The box deletes
    // itself when closed, the QPointer turns null, and the next failure gets a new box.
    m_downloadAlert = box;
    box->open();
}

QStringList CCWebSearchCommands::keys() const
{
    return {kKey};
}

QVariant CCWebSearchCommands::valueForKey(const QString &) const
{
    // The key works as a trigger and has no value to read.
    return QVariant();
}

void CCWebSearchCommands::setValueForKey(const QVariant &, const QString &)
{
    // Neither the value nor the key is looked at, which holds as long as keys() names a single
    // key.
    openSearchSheet();
}

CCSearchInternetPanelController *CCWebSearchCommands::openSearchSheet()
{
    if (m_sheet)
        return m_sheet;
    CCMainWindowController *controller = windowController();
    // The sheet is a child of the window, not of this module, so its callback must check that the
    // module still exists.
    QPointer<CCWebSearchCommands> self(this);
    m_sheet = CCSearchInternetPanelController::runSheet(controller ? controller->window() : nullptr,
                                                        [self](int code, const QString &text) {
                                                            // Code 0 drops the text; with code 1 it goes on as
                                                            // typed, even when empty.
                                                            if (self && code == 1)
                                                                self->searchInClipArtPane(text);
                                                        });
    return m_sheet;
}

void CCWebSearchCommands::searchInClipArtPane(const QString &text)
{
    CCMainWindowController *controller = windowController();
    CCatalogTabView *panel = CCatalogTabView::of(controller);
    if (!panel)
        return;
    // The outer source tab is chosen first and the clip-art tab inside the panel second, so the
    // browser is in view before its search starts.
    controller->selectSourceTab(QStringLiteral("clipart"));
    panel->selectTabViewWithIdentifier(QStringLiteral("clipart"));
    CCCatalogClipartController *clipart = panel->clipartController();
    if (CCPictBrowserView *browser = clipart ? clipart->pictBrowser() : nullptr)
        browser->startInternetSearch(text);
}
