#include "inspector/AInspectorController.h"

#include "document/CADocument.h"
#include "document/CComponent.h"
#include "foundation/FTBundle.h"
#include "inspector/DesignSheetView.h"
#include "mainwindow/CCDocumentWindowPlacement.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTADocument.h"
#include "model/CFTComponent.h"
#include "platform/KeyValueApplication.h"
#include "platform/KeyValueObjectController.h"
#include "platform/SelectionKeyPaths.h"
#include "shell/CCApplicationShell.h"
#include "shell/CCMainMenuBar.h"
#include "text/editor/CCTextView.h"
#include "widgets/CCWindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A number at a key path from the application; NaN for a marker, null or no number.
double numberAt(const QString &path)
{
    const QVariant v = nilInsteadOfMarker(KeyValueApplication::instance()->valueForKeyPath(path));
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && v.isValid() ? d : std::nan("");
}

QString docKey(const char *key)
{
    return mainWCKey(QStringLiteral(".document.") + QLatin1String(key));
}

} // namespace

AInspectorController::AInspectorController() = default;

// ---- Installation ------------------------------------------------------------------------------

void AInspectorController::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    InspectorRegisterSharedSections();
    InspectorRegisterProductSections();
    setNewInstanse([] { return new AInspectorController; });

    // Colour chosen in the colour panel while a well other than the text colour well is
    // active belongs to that well.
    CCTextView::setOtherColorWellActiveQuery([] {
        InspectorController *inspector = existing();
        return inspector && inspector->isActiveColor() && !inspector->isActiveTextColor();
    });

    // With the first document window, the inspector as the preferences leave it, beside that
    // window.
    // The picture of the window's kind of element, which the design sheet shows, is drawn while
    // the window is built.
    CCMainWindowController::setInspectorHooks({[] { shared()->toggleVisible(); },
                                               [] {
                                                   shared()->applyDefaults();
                                                   KeyValueObjectController *holder = CCMainWindowController::mainWCController();
                                                   auto *front = holder ? qobject_cast<CCMainWindowController *>(holder->content()) : nullptr;
                                                   if (front && shared()->isVisible())
                                                       shared()->placeBeside(front->window());
                                               },
                                               [](CCMainWindowController *controller) {
                                                   CADocument *document = controller->document();
                                                   if (CFTADocument *element = document ? document->currentElement() : nullptr)
                                                       CCDesignElementSheetView::preparePreview(element->getDocumentType());
                                               }});

    CCDocumentWindowPlacement::setCompanion([] { return shared()->frameBesideDocuments(); });

    // The menu bar: "Show Inspector" / "Hide Inspector" and one item per sheet.
    CCMainMenuBar::setCommand(QStringLiteral("toggleInspector:"), {[](QAction *) { shared()->toggleVisible(); }, {}, {}});
    CCMainMenuBar::setCommand(QStringLiteral("changeSheet:"), {[](QAction *item) {
                                                                   if (item)
                                                                       shared()->changeSheetWithTag(item->data().toInt());
                                                               },
                                                               {},
                                                               {}});
    CCMainMenuBar *bar = CCMainMenuBar::shared();
    InspectorController *inspector = shared();
    if (QAction *toggle = bar->itemFor(QStringLiteral("toggleInspector:"))) {
        auto retitle = [toggle, inspector] {
            toggle->setText(FTLocalizedString(inspector->isVisible() ? "Hide Inspector" : "Show Inspector", "cc"));
        };
        retitle();
        connect(inspector, &InspectorController::visibilityChanged, toggle, retitle);
    }
    for (QMenu *top : bar->menus())
        if (auto *menu = top->findChild<QMenu *>(QStringLiteral("InspectorMenu")))
            for (QAction *item : inspector->sheetMenuItems())
                menu->addAction(item);
    bar->validate();

    // Kept as the application quits, before its windows close.
    CCApplicationShell::addWillTerminateHandler([] {
        if (InspectorController *running = existing())
            running->saveDefaults();
    });
}

// ---- Set-up ----------------------------------------------------------------------------------------

void AInspectorController::awakeFromNib()
{
    InspectorController::awakeFromNib();
    // The keys that shortcuts of the menu bar answer also work while the inspector has the
    // keyboard: show/hide, the sheets, undo and redo of the front document.
    CCMainMenuBar *bar = CCMainMenuBar::shared();
    for (const char *command : {"toggleInspector:", "undo:", "redo:"})
        if (QAction *item = bar->itemFor(QString::fromLatin1(command)))
            window()->addAction(item);
    window()->addActions(sheetMenuItems());

    // The width and height limits of the selection (after the size fields are bound).
    for (const bool width : {true, false})
        observe(selComp2Key(width ? ".sizeX" : ".sizeY"), [this, width] {
            double minimum = -kInf, maximum = kInf;
            const QVariant list = nilInsteadOfMarker(
                KeyValueApplication::instance()->valueForKeyPath(mainWCKey(".selectedComponentsController.selectedObjects")));
            for (const QVariant &item : list.toList())
                if (auto *w = qobject_cast<CComponent *>(kv::toObject(item)))
                    if (CFTComponent *c = w->ftComponent()) {
                        minimum = std::max(minimum, width ? c->GetMinSizeX() : c->GetMinSizeY());
                        maximum = std::min(maximum, width ? c->GetMaxSizeX() : c->GetMaxSizeY());
                    }
            // The fields never go below 0.
            const QString name = width ? QStringLiteral("W") : QStringLiteral("H");
            setLimits(QStringLiteral("_geom%1TextField").arg(name), QStringLiteral("_geom%1Stepper").arg(name),
                      std::max(0.0, minimum), maximum);
        });
    // Moving or resizing objects moves their centre around the element's centre: the angle is
    // read again once per turn of the event loop, however many of the four keys changed.
    for (const char *key : {".originX", ".originY", ".sizeX", ".sizeY"})
        observe(selComp2Key(key), [this] {
            if (m_anglePending)
                return;
            m_anglePending = true;
            QTimer::singleShot(0, this, [this] {
                m_anglePending = false;
                if (KeyValueObjectController *holder = CCMainWindowController::mainWCController())
                    holder->didChangeValueForKey(QStringLiteral("angleOfSelectedComponentsCenterFromDocumentsCenter"));
            });
        }, false);
    observeDependentLimits();

    // The window floats over the front document window (the window manager keeps a utility
    // window above the window it belongs to), not over other programs.
    observe(mainWCKey(), [this] {
        CCMainWindowController *front = qobject_cast<CCMainWindowController *>(
            kv::toObject(nilInsteadOfMarker(KeyValueApplication::instance()->valueForKeyPath(mainWCKey()))));
        if (!front || !front->window())
            return;
        window()->winId();
        front->window()->winId();
        if (QWindow *handle = window()->windowHandle())
            handle->setTransientParent(front->window()->windowHandle());
    });
}

// The limits of the design element's fields that follow other values. They are computed after
// every field is bound, so what the bindings set first is replaced at once.
void AInspectorController::observeDependentLimits()
{
    auto margins = [this] {
        const double outer = numberAt(docKey("outerDiameter")), inner = numberAt(docKey("innerDiameter"));
        if (std::isnan(outer) || std::isnan(inner))
            return;
        const double outerMargin = std::max(0.0, numberAt(docKey("margineOuterDiameter")));
        const double innerMargin = std::max(0.0, numberAt(docKey("margineInnerDiameter")));
        const double room = outer / 2 - inner / 2 - 15;
        setLimits(QStringLiteral("_docMarginOuterDiameterTextField"), QStringLiteral("_docMarginOuterDiameterStepper"), 0,
                  room - innerMargin);
        setLimits(QStringLiteral("_docMarginInnerDiameterTextField"), QStringLiteral("_docMarginInnerDiameterStepper"), 0,
                  room - outerMargin);
        setLimits(QStringLiteral("_docDiscOuterTextFiled"), QStringLiteral("_docDiscOuterStepper"), inner + 10, kInf, true, false);
        setLimits(QStringLiteral("_docDiscInnerTextField"), QStringLiteral("_docDiscInnerStepper"), 0, outer * 2 / 3, false, true);
    };
    for (const char *key : {"margineOuterDiameter", "margineInnerDiameter", "innerDiameter", "outerDiameter"})
        observe(docKey(key), margins, false);
    margins();

    auto page = [this] {
        const double w = numberAt(mainWCKey(".currentPageSizeX")), h = numberAt(mainWCKey(".currentPageSizeY"));
        if (std::isnan(w) || std::isnan(h))
            return;
        const double corner = std::max(0.0, std::isnan(numberAt(docKey("cornerRadius"))) ? 0.0 : numberAt(docKey("cornerRadius")));
        setLimits(QStringLiteral("_geomCircularOffsetTextField"), QStringLiteral("_geomCircularOffsetStepper"), 0,
                  std::max(w, h) / 2, false, true);
        setLimits(QStringLiteral("_docTrayInsertFoldLineTextField"), QStringLiteral("_docTrayInsertFoldLineStepper"), 0, w,
                  false, true);
        for (const char *prefix : {"_docCover", "_docTrayInsert"}) {
            const QString p = QLatin1String(prefix);
            for (const char *size : {"Width", "Height"})
                setLimits(p + QLatin1String(size) + QStringLiteral("TextField"), p + QLatin1String(size) + QStringLiteral("Stepper"),
                          2 * corner, kInf, true, false);
            setLimits(p + QStringLiteral("CornerRadiusTextField"), p + QStringLiteral("CornerRadiusStepper"), 0,
                      std::min(w, h) / 2, false, true);
        }
    };
    for (const QString &path : {mainWCKey(".currentPageSizeX"), mainWCKey(".currentPageSizeY"), docKey("cornerRadius")})
        observe(path, page, false);
    page();
}

// ---- Layout ------------------------------------------------------------------------------------------

QStringList AInspectorController::sectionsForSheet(const QString &identifier, const QVariant &fillingType)
{
    if (identifier == QLatin1String("document"))
        return {QStringLiteral("documentView")};
    if (identifier == QLatin1String("geometry"))
        return {QStringLiteral("geometryView")};
    if (identifier == QLatin1String("graphic")) {
        const QString head = QStringLiteral("fillHeaderView"), line = QStringLiteral("lineView"), shadow = QStringLiteral("shadowView");
        bool number = kv::isNumber(fillingType);
        switch (number ? fillingType.toInt() : 0) {
        case 0: return {head, QStringLiteral("fillColorView"), line, shadow};
        case 1: return {head, QStringLiteral("fillImageView"), line, shadow};
        case 2:
            return {head, QStringLiteral("fillGradHeadView"), QStringLiteral("fillGradLinerView"), QStringLiteral("fillGradTailView"),
                    line, shadow};
        case 3:
            return {head, QStringLiteral("fillGradHeadView"), QStringLiteral("fillGradRadialView"), QStringLiteral("fillGradTailView"),
                    line, shadow};
        default: return {};
        }
    }
    if (identifier == QLatin1String("image"))
        return {QStringLiteral("imageView")};
    if (identifier == QLatin1String("text"))
        return {QStringLiteral("textView")};
    if (identifier == QLatin1String("align"))
        return {QStringLiteral("alignmentView")};
    return {};
}

int AInspectorController::sideMargin(const QString &identifier)
{
    return identifier == QLatin1String("image") || identifier == QLatin1String("text") ? 0 : kGap;
}

// The height a window's contents may take on the screen it is on: the screen's free height less
// the window's title bar and borders.
static int contentRoom(QWidget *window)
{
    QScreen *screen = window->screen();
    if (!screen)
        return 0;
    const QMargins decoration = CCWindowPlacement::decorationOf(window);
    return screen->availableGeometry().height() - decoration.top() - decoration.bottom();
}

QScrollArea *AInspectorController::holdContent(bool scrolls)
{
    InspectorWindow *w = window();
    auto *scroller = qobject_cast<QScrollArea *>(w->centralWidget());
    if (scrolls == (scroller != nullptr)) {
        if (!w->centralWidget())
            w->setCentralWidget(m_content);
        return scroller;
    }
    QWidget *old = w->takeCentralWidget();
    if (scroller)
        scroller->takeWidget();
    scroller = nullptr;
    if (scrolls) {
        scroller = new QScrollArea;
        scroller->setObjectName(QStringLiteral("inspectorScroller"));
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroller->setWidget(m_content);
        w->setCentralWidget(scroller);
    } else {
        w->setCentralWidget(m_content);
    }
    if (old != m_content)
        delete old;
    return scroller;
}

void AInspectorController::resizeWindowAndSetSubviews()
{
    InspectorWindow *w = window();
    const QString identifier = selectedSheet();
    QStringList names;
    if (SheetComposer composer = sheetComposer(identifier)) {
        names = composer(this);
    } else {
        QVariant type;
        if (identifier == QLatin1String("graphic"))
            type = selectionValue(selCompKey(".fillingType"));
        names = sectionsForSheet(identifier, type);
    }
    QList<QWidget *> views;
    for (const QString &name : names)
        if (QWidget *view = section(name))
            views << view;

    // Keep the window's top-left corner.
    const QPoint topLeft = w->pos();
    const bool wasVisible = w->isVisible();
    // A field being typed in keeps the keyboard through the new layout: the sections that stay
    // shown stay where they are (hiding or moving one would take the keyboard from its field),
    // and where the content has to move all the same, the keyboard goes back to the field.
    QPointer<QWidget> focus = QApplication::focusWidget();
    if (focus && !w->isAncestorOf(focus))
        focus = nullptr;
    if (!m_content) {
        m_content = new QWidget;
        m_content->setObjectName(QStringLiteral("inspectorContent"));
    }
    // The sections shown before and not now go back to the holder.
    for (QWidget *view : m_content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!views.contains(view)) {
            view->hide();
            view->setParent(sectionHolder());
        }
    const int m = sideMargin(identifier);
    int height = kGap, width = 0, narrowest = 0;
    for (QWidget *view : views) {
        // A section's frame: its preferred size within its own limits (a fixed width holds).
        view->adjustSize();
        const QSize size = view->size();
        height += size.height() + kGap;
        width = std::max(width, size.width());
        narrowest = std::max(narrowest, std::max(view->minimumWidth(), view->minimumSizeHint().width()));
    }
    narrowest = std::min(narrowest, width);

    // A sheet taller than the screen's free height (a small screen, a large display scale) scrolls
    // inside a window that fits; otherwise the window takes the sheet's own size.
    const int toolbarHeight = toolbar() ? toolbar()->sizeHint().height() : 0;
    const int room = contentRoom(w) - toolbarHeight;
    const bool scrolls = room > 0 && height > room;
    QScrollArea *scroller = holdContent(scrolls);
    // Its scroll bar takes its width from the sheet, not from the document windows beside the
    // window, which leave it the room of its widest sheet: a sheet that scrolls is laid out
    // narrower where its sections allow.
    const int scrollBar = scroller ? scroller->verticalScrollBar()->sizeHint().width() : 0;
    int contentWidth = width + 2 * m;
    if (scroller && contentWidth + scrollBar > m_widestWindow)
        contentWidth = std::max(narrowest + 2 * m, m_widestWindow - scrollBar);
    m_content->setFixedSize(contentWidth, height);
    int y = kGap;
    for (QWidget *view : views) {
        const int h = view->height();
        if (view->parentWidget() != m_content)
            view->setParent(m_content);
        view->setGeometry(m, y, contentWidth - 2 * m, h);
        view->show();
        y += h + kGap;
    }
    m_shown.clear();
    for (QWidget *view : views)
        m_shown << view->objectName();

    w->setFixedWidth(std::max(contentWidth + scrollBar, toolbar() ? toolbar()->sizeHint().width() : 0));
    m_widestWindow = std::max(m_widestWindow, w->width());
    w->setFixedHeight((scroller ? room : height) + toolbarHeight);
    if (wasVisible) {
        // A sheet wider or taller than the one before may reach past the screen's edge: the
        // window moves in.
        w->move(topLeft);
        CCWindowPlacement::keepOnScreen(w);
    }
    if (focus && focus->isVisible() && !focus->hasFocus())
        focus->setFocus(Qt::OtherFocusReason);
    Q_EMIT laidOut();
}
