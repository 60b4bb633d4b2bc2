/*
 * Connects internet picture search to two places: the music import's artwork search and a
 * per-window command that opens a search sheet. Setting the command's key opens the sheet, and
 * accepting it passes the text to the clip-art pane of the same window. The artwork search instead
 * runs its own search object and reports through callbacks. install() registers both once per run.
 */
#include "media/CCWebSearchCommands.h"

#include "foundation/CImageURL.h"
#include "import/CCDImportMusicView.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/CCCatalogClipartController.h"
#include "media/CCGoogleSearch.h"
#include "media/CCPictBrowserView.h"
#include "media/CCSearchInternetPanelController.h"
#include "media/CCatalogTabView.h"
#include "shell/CCMainMenuBar.h"

#include <QApplication>
#include <QPointer>

namespace {

const QString kKey = QStringLiteral("searchInternet");

// The music import's artwork search over the same service: entries {"name", "hint", "image"}
// as the thumbnails arrive, then the count found.
CCDImportMusicView::WebImageSearch musicArtworkSearch()
{
    // The start and stop closures share this one slot, also when the struct is copied. The
    // QPointer turns null when the search object is deleted, so stop() after that does nothing.
    auto current = std::make_shared<QPointer<CCGoogleSearch>>();
    CCDImportMusicView::WebImageSearch search;
    search.start = [current](const QString &text, std::function<void(const QVariantMap &)> add,
                             std::function<void(int)> done) {
        // At most one search is current. The old one is deleted later and not at once, so that a
        // callback of its own that led here can still return.
        if (*current)
            (*current)->deleteLater();
        auto *web = new CCGoogleSearch(qApp);
        *current = web;
        // Both actions are set before the search is started below, so that no result can arrive
        // without a receiver.
        web->setAddAction([add](CCGoogleSearch *, CCGoogleSearchItem *item) {
            // The name packs three parts separated by single spaces: the marker, the address of
            // the full picture and the web site. Whoever reads it relies on this order.
            if (add)
                add(QVariantMap {{QStringLiteral("name"), QStringLiteral("PREFIX_URL_NEED_LOAD ") +
                                                              item->urlImage().toString() + QLatin1Char(' ') +
                                                              item->getWebSite()},
                                 {QStringLiteral("hint"), item->content()},
                                 {QStringLiteral("image"), item->thumbnail()}});
        });
        web->setFinishAction([done](CCGoogleSearch *s, const QString &) {
            if (done)
                done(s->itemCount());
        });
        web->setSearchString(text);
        web->feachNextTuples();
    };
    search.stop = [current] {
        if (*current)
            (*current)->stop();
    };
    return search;
}

} // namespace

void CCWebSearchCommands::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The factory makes one commands object for a window controller, and of() finds it there
    // again.
    CCMainWindowController::attachCommands(&staticMetaObject, [](CCMainWindowController *controller) {
        return new CCWebSearchCommands(controller);
    });
    CCMainMenuBar::addAnsweredKey(kKey);
    CCDImportMusicView::setWebImageSearch(musicArtworkSearch());
    // The full pictures of the results are downloaded by the design's pictures: the same limits.
    CImageURL::setMaxBytes(CCGoogleSearch::kMaxPictureBytes);
    CImageURL::setMaxPixelSide(CCGoogleSearch::kMaxPictureSide);
}

CCWebSearchCommands *CCWebSearchCommands::of(CCMainWindowController *controller)
{
    return controller ? controller->findCommands<CCWebSearchCommands>() : nullptr;
}

CCWebSearchCommands::CCWebSearchCommands(CCMainWindowController *controller)
    : CCWindowCommands(controller)
{
}

QStringList CCWebSearchCommands::keys() const
{
    return {kKey};
}

// The key stands for an action and holds no state, so reading it gives an invalid value.
QVariant CCWebSearchCommands::valueForKey(const QString &) const
{
    return QVariant();
}

// Setting the key is the trigger. The value and the key name are ignored, which works because
// keys() lists a single key; a second key would need a test here.
void CCWebSearchCommands::setValueForKey(const QVariant &, const QString &)
{
    openSearchSheet();
}

CCSearchInternetPanelController *CCWebSearchCommands::openSearchSheet()
{
    // While a sheet is known, a repeated command returns it instead of stacking a second one.
    if (m_sheet)
        return m_sheet;
    CCMainWindowController *controller = windowController();
    // The sheet's callback can come after this object has gone with its window, so it goes through
    // a guarded pointer and not through `this`.
    QPointer<CCWebSearchCommands> self(this);
    m_sheet = CCSearchInternetPanelController::runSheet(controller ? controller->window() : nullptr,
                                                        [self](int code, const QString &text) {
                                                            // Only code 1 starts a search; any other way of
                                                            // ending the sheet drops the text.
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
    controller->selectSourceTab(QStringLiteral("clipart"));
    panel->selectTabViewWithIdentifier(QStringLiteral("clipart"));
    CCCatalogClipartController *clipart = panel->clipartController();
    // Without a clip-art controller or browser the pane is still shown, but no search starts.
    if (CCPictBrowserView *browser = clipart ? clipart->pictBrowser() : nullptr)
        browser->startInternetSearch(text);
}
