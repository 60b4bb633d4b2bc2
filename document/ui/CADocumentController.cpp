/*
 * Builds and refills the menus for adding or changing design elements, refreshes the document
 * windows, and settles with the disc printers whether the application may quit. Menus are found by
 * the integer tag in their actions' data, and a chosen item leaves as a signal carrying its kind.
 * The shared controller, the program's printers and the count of live controllers are kept per
 * process, so a controller made later starts with the printers already set. Quitting takes two
 * steps: the printers are asked first, and those that answer "later" are counted until their
 * replies come in.
 */
#include "document/ui/CADocumentController.h"

#include "document/CCDocument.h"
#include "document/ui/CCDocumentSaving.h"
#include "foundation/CCEnvironment.h"
#include "foundation/FTBundle.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// The validity test matters because missing data converts to 0, which would match a search for tag
// 0. The first match wins.
QAction *findTag(const QList<QAction *> &actions, int tag)
{
    for (QAction *action : actions)
        if (action->data().isValid() && action->data().toInt() == tag)
            return action;
    return nullptr;
}

// Null both when no action has the tag and when the one found carries no submenu.
QMenu *submenuOfTag(const QList<QAction *> &actions, int tag)
{
    QAction *action = findTag(actions, tag);
    return action ? action->menu() : nullptr;
}

// The kinds in menu order, groups parted by separators.
constexpr int kSeparator = -1;
// Kind 3 heads each of the first three groups, so it appears three times in a menu. The closing
// separator sets off the layout item that fillDesignElementsMenu appends.
constexpr int kKinds[] = {3,  4,  5,  6,  7,  8,  17, 9,  18, 19, 20, 21, kSeparator,
                          3,  10, 11, 12, 13, 22, 23, 24, kSeparator,
                          3,  14, 15, 16, kSeparator,
                          25, 26, 27, kSeparator,
                          28, 29, kSeparator,
                          41, 42, 43, kSeparator,
                          0,  40, kSeparator,
                          30, 31, 32, kSeparator,
                          33, 34, 35, 36, 37, 38, 39, kSeparator};

// Without a catalog the number itself is the title, so kind 17 shows as "17" and the menu stays
// usable.
QString userName(int kind)
{
    if (CCDesignElementCatalog *catalog = CCDocumentServices::designElementCatalog())
        return catalog->designElementUserName(kind, QString());
    return QString::number(kind);
}

// Walks a copy of the action list, as removal changes the menu's own. Only actions the menu owns
// are deleted; others are just taken out.
void clear(QMenu *menu)
{
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        menu->removeAction(action);
        if (action->parent() == menu)
            delete action;
    }
}

} // namespace

namespace {

// Controllers alive: the autosave handler stays while any of them does (a short-lived one, made
// to redraw the documents, must not take it away from the application's own).
int g_liveControllers = 0;

CADocumentController *&sharedController()
{
    static CADocumentController *controller = nullptr;
    return controller;
}

std::pair<CCDiscPrinter *, CCDiscPrinter *> &programDiscPrinters()
{
    static std::pair<CCDiscPrinter *, CCDiscPrinter *> printers{nullptr, nullptr};
    return printers;
}

} // namespace

// The newest controller becomes the shared one. Only the first alive installs the autosave
// handler, which captures nothing and so can outlive the controller that set it.
CADocumentController::CADocumentController(QObject *parent)
    : QObject(parent)
    , m_lightScribe(programDiscPrinters().first)
    , m_labelFlash(programDiscPrinters().second)
{
    sharedController() = this;
    // A changed autosave delay reaches every open document.
    if (g_liveControllers++ == 0)
        CCEnvironment::setAutosavingDelayHandler([](double seconds) { CCDocumentSaving::setAutosavingDelayForAll(seconds); });
}

CADocumentController::~CADocumentController()
{
    // Destroying an older controller must not clear the pointer to a newer one.
    if (sharedController() == this)
        sharedController() = nullptr;
    if (--g_liveControllers == 0)
        CCEnvironment::setAutosavingDelayHandler(nullptr);
}

// Stores the pair for controllers made later and updates the shared one now; other live
// controllers keep what they had. The printers are not owned here, so they must outlive their use.
void CADocumentController::setProgramDiscPrinters(CCDiscPrinter *lightScribe, CCDiscPrinter *labelFlash)
{
    programDiscPrinters() = {lightScribe, labelFlash};
    if (CADocumentController *controller = sharedController())
        controller->setDiscPrinters(lightScribe, labelFlash);
}

CADocumentController *CADocumentController::shared()
{
    return sharedController();
}

void CADocumentController::setDiscPrinters(CCDiscPrinter *lightScribe, CCDiscPrinter *labelFlash)
{
    m_lightScribe = lightScribe;
    m_labelFlash = labelFlash;
}

QMenu *CADocumentController::createDesignElementMenu(QWidget *parent)
{
    auto *menu = new QMenu(FTLocalizedString("Design Element", "vosk"), parent);
    menu->menuAction()->setData(kDesignElementTag);
    QMenu *add = menu->addMenu(FTLocalizedString("Add", "vosk"));
    add->menuAction()->setData(kAddTag);
    QMenu *change = menu->addMenu(FTLocalizedString("Change", "vosk"));
    change->menuAction()->setData(kChangeTag);
    return menu;
}

void CADocumentController::fillDesignElementsMenu(QWidget *mainMenu)
{
    if (!mainMenu)
        return;
    // A menu bar lists its menus as actions, but a QMenu does not list itself. Adding its own
    // action lets the Design Element menu be passed directly.
    QList<QAction *> top = mainMenu->actions();
    if (auto *asMenu = qobject_cast<QMenu *>(mainMenu))
        top.prepend(asMenu->menuAction());
    QMenu *designElement = submenuOfTag(top, kDesignElementTag);
    if (!designElement)
        return;
    QMenu *menus[2] = {submenuOfTag(designElement->actions(), kAddTag),
                       submenuOfTag(designElement->actions(), kChangeTag)};
    for (int m = 0; m < 2; ++m) {
        QMenu *menu = menus[m];
        if (!menu)
            continue;
        // Emptying first lets the menu be filled again without doubling its items.
        clear(menu);
        const bool adding = m == 0;
        auto addItem = [&](const QString &title, int tag) {
            QAction *action = menu->addAction(title);
            action->setData(tag);
            // Tag and mode are captured by value because the lambda outlives this call. With this
            // as context, the connection ends when the controller is destroyed.
            connect(action, &QAction::triggered, this, [this, tag, adding] {
                adding ? Q_EMIT addDesignElement(tag) : Q_EMIT changeDesignElement(tag);
            });
        };
        for (int kind : kKinds) {
            if (kind == kSeparator)
                menu->addSeparator();
            else
                addItem(userName(kind), kind);
        }
        // Goes out through the same two signals as the kinds, so receivers must tell
        // kFromLayoutTag apart from a kind.
        addItem(FTLocalizedString("Design Element From Layout", "vosk") + QChar(0x2026), kFromLayoutTag);
    }
}

void CADocumentController::runAssistant()
{
    if (m_assistant)
        m_assistant->showDialog();
}

void CADocumentController::validateDocumentsView()
{
    validateAllDocumentsViews();
}

void CADocumentController::validateAllDocumentsViews()
{
    for (CCDocument *document : CCDocumentList::documents()) {
        for (CCWindowController *controller : document->windowControllers()) {
            controller->selectionChanged();
            controller->setNeedsDisplay();
        }
    }
}

CCDiscPrinter::TerminateReply CADocumentController::applicationShouldTerminate()
{
    m_pendingReplies = 0;
    m_cancelled = false;
    bool later = false;
    // Both printers are asked: a Labelflash print runs whatever LightScribe does.
    for (CCDiscPrinter *printer : {m_lightScribe, m_labelFlash}) {
        if (!printer)
            continue;
        switch (printer->terminationReply()) {
        case CCDiscPrinter::TerminateCancel:
            // An earlier printer may already have answered "later"; with this flag set, its reply
            // can no longer cause terminateNow.
            m_cancelled = true;
            return CCDiscPrinter::TerminateCancel;
        case CCDiscPrinter::TerminateLater:
            later = true;
            ++m_pendingReplies;
            break;
        case CCDiscPrinter::TerminateNow:
            break;
        }
    }
    return later ? CCDiscPrinter::TerminateLater : CCDiscPrinter::TerminateNow;
}

// Counts down the replies owed and emits terminateNow on the last one, unless any refused. With
// two owed, false then true brings the count to 0 but emits nothing. Replies beyond those owed are
// ignored.
void CADocumentController::replyToApplicationShouldTerminate(bool terminate)
{
    if (m_pendingReplies <= 0)
        return;
    if (!terminate)
        m_cancelled = true;
    if (--m_pendingReplies == 0 && !m_cancelled)
        Q_EMIT terminateNow();
}
