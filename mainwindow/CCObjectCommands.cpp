/*
 * Carries out the edit, arrange and format commands of one document window on its selected
 * objects. Menus, controls and key-value callers reach a QAction by name; triggering it runs the
 * command inside one undo group, and validate() then works out anew what is enabled. Primitives
 * such as insertObject, deleteObject and placeBelow register their own opposite, so undoing one
 * registers the redo. Reordering and grouping read the shown layer from the view through side(),
 * back() and master(). Changes of selection, clipboard or controller lead back to validate().
 */
#include "mainwindow/CCObjectCommands.h"

#include "document/CADocument.h"
#include "document/CComponent.h"
#include "document/CCComponentsMimeData.h"
#include "document/CCDocumentFrames.h"
#include "document/CCFontManager.h"
#include "document/ui/CCDocumentClipboard.h"
#include "document/ui/CCFontPanel.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCColorPanel.h"
#include "mainwindow/CCContentMakers.h"
#include "mainwindow/CCSmartFieldEditor.h"
#include "model/CFTSmartField.h"
#include "model/CFTCircleText.h"
#include "text/CDDText.h"
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include "model/FTModelNotifications.h"
#include "platform/NotificationCenter.h"
#include "foundation/FTObjectsGeometry.h"
#include "mainwindow/CCDocScrollView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTGroup.h"
#include "model/CFTPicture.h"
#include "model/CFTText.h"
#include "model/CFTTextExt.h"
#include "foundation/CDDDrawer.h"
#include "foundation/CDDImage.h"
#include <QPainter>
#include "platform/KeyValueObjectController.h"
#include "platform/UndoManager.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

#include <algorithm>
#include <cmath>

namespace {

// Tells ungroupSelection that a component may be cast to CFTGroup without a further check, so the
// value has to agree with what that class answers from getClassID().
constexpr int kGroupClassID = 25;

// Edges in page coordinates. Values grow to the right and downwards, which is why align takes the
// minimum for Left and Top and the maximum for Right and Bottom.
struct Edges
{
    double left, top, right, bottom;
};

// The extent as drawn, used for aligning edges. Centring and distributing go by the component's
// origin and size instead, so the two can differ for the same object.
Edges drawEdges(const CFTComponent *c)
{
    Edges e{};
    c->GetDrawRect(&e.left, &e.top, &e.right, &e.bottom, false, false);
    return e;
}

// Validates the commands once at the end of the outermost change batch.
class ValidateAtBatchEnd final : public kv::detail::BatchClient
{
public:
    explicit ValidateAtBatchEnd(CCObjectCommands *commands) : m_commands(commands) {}
    void flushBatch() override
    {
        if (m_commands)
            m_commands->validate();
    }

private:
    // Turns null when the commands are destroyed, so a flush that arrives after that does nothing.
    QPointer<CCObjectCommands> m_commands;
};

// Whether the clipboard holds what pastes: components, files, text and pictures from other
// programs. Its formats come from the display server (on X a round trip for each question, and a
// question about pictures is asked once for each picture format Qt reads), so they are asked for
// once, and the answer is kept until the clipboard changes.
bool clipboardPastes()
{
    // Both statics are shared by the commands of all windows: one window's question fills the
    // answer for the others.
    static QPointer<QClipboard> watched;
    static std::optional<bool> known;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    if (watched != clipboard) {
        watched = clipboard;
        known.reset();
        // Connected once for a clipboard object, because `watched` remembers it. The clipboard is
        // also the context of the connection, so it does not depend on which window asked first.
        QObject::connect(clipboard, &QClipboard::dataChanged, clipboard, [] { known.reset(); });
    }
    if (!known) {
        // What this process put on the clipboard counts as something that pastes, without a look
        // at its formats.
        if (clipboard->ownsClipboard()) {
            known = true;
        } else {
            // The formats as QMimeData's own questions see them, "application/x-qt-image" among them
            // where a picture format is offered.
            const QMimeData *data = clipboard->mimeData();
            // No data at all gives an empty list, and so the answer false.
            const QStringList formats = data ? data->formats() : QStringList();
            known = std::any_of(formats.begin(), formats.end(), [](const QString &format) {
                return format == QLatin1String(CCComponentsMimeData::componentsMimeType())
                    || format == QLatin1String("text/uri-list") || format == QLatin1String("text/plain")
                    || format == QLatin1String("text/html") || format == QLatin1String("application/x-qt-image");
            });
        }
    }
    return *known;
}

// The objects' moves of one command, an offset each.
struct Moves
{
    // Two parallel lists: offsets[i] belongs to components[i]. add() is the place that keeps them
    // the same length, and moveAll relies on it.
    FTComponentList components;
    std::vector<FTPoint> offsets;
    void reserve(std::size_t n)
    {
        components.reserve(n);
        offsets.reserve(n);
    }
    // An offset smaller than a millionth of a point is the rounding of the arithmetic that found
    // it (an object already in line lies a last bit off its reference): no move.
    void add(CFTComponent *component, double dx, double dy)
    {
        // Each axis is judged on its own: an offset of (3e-15, 12) becomes (0, 12). moveAll can
        // then compare with exactly zero to find the objects that stay.
        constexpr double kNoMove = 1e-6;
        components.push_back(component);
        offsets.push_back(FTPoint{std::abs(dx) < kNoMove ? 0.0 : dx, std::abs(dy) < kNoMove ? 0.0 : dy});
    }
};

// Moves each object by its offset as one undoable change (named "Move" when it has no name yet).
// Answers whether anything moved: where nothing did, there is no change to undo or to draw.
bool moveAll(CCMainWindowController *controller, const Moves &moves)
{
    // Without a document or an undo manager nothing is moved at all, since the change could not be
    // recorded.
    CADocument *document = controller ? controller->document() : nullptr;
    if (!document || !document->undoManager())
        return false;
    QList<QPointer<CComponent>> wrappers;
    std::vector<FTOldObjectsGeometry> frames;
    wrappers.reserve(qsizetype(moves.components.size()));
    frames.reserve(moves.components.size());
    for (std::size_t i = 0; i < moves.components.size(); ++i) {
        const FTPoint d = moves.offsets[i];
        CFTComponent *component = moves.components[i];
        if (d.x == 0 && d.y == 0)
            continue;
        CComponent *wrapper = CComponent::componentWithFTComponent(component, document);
        if (!wrapper || !wrapper->ftComponent())
            continue;
        // Starts from the present frame and replaces just the axes that move, so an untouched
        // coordinate keeps its exact value. With an origin at x = 100 and an offset of 12.5 the
        // new x is 112.5.
        FTOldObjectsGeometry frame = ftgeometry::detail::frameOf(*component);
        if (d.x != 0)
            frame.rect.x = component->GetOriginX() + d.x;
        if (d.y != 0)
            frame.rect.y = component->GetOriginY() + d.y;
        // An open text edit is closed before the object's frame changes under it.
        if (component->isEditing())
            component->endEditText();
        // Wrapper and frame are added together, after the checks that may skip an object, so that
        // equal positions in the two lists describe the same object.
        wrappers << wrapper;
        frames.push_back(frame);
    }
    // Reached with no entries when each offset was zero or no wrapper was found. The callers take
    // false as the sign to leave the action name and the display alone.
    if (wrappers.isEmpty())
        return false;
    CCSetFramesWithUndo(document, wrappers, frames);
    // align puts its own name over this one afterwards. distribute sets none, so its undo step is
    // called "Move" unless a name was already there.
    document->undoManager()->setActionNameOnlyIfEmpty(FTLocalizedString("Move", "cc"));
    return true;
}

} // namespace

// Hands the window controller class a way to make this object, filed under the meta-object of this
// class; of() finds the instance of a given window again by type.
void CCObjectCommands::attachToWindows()
{
    CCMainWindowController::attachCommands(&staticMetaObject, [](CCMainWindowController *controller) {
        return new CCObjectCommands(controller);
    });
}

CCObjectCommands *CCObjectCommands::of(CCMainWindowController *controller)
{
    return controller ? controller->findCommands<CCObjectCommands>() : nullptr;
}

CCObjectCommands::CCObjectCommands(CCMainWindowController *controller)
    : CCWindowCommands(controller)
    , m_controller(controller)
{
    // Has to come first: validate() uses the action of each name it lists without checking for
    // null, and the connections below can call it as soon as they are made.
    buildActions();
    // Availability follows the selection, the layer and the undo stack: at once, or once when
    // the change batch the announcement came in ends (a burst of keys validates once).
    auto later = std::make_shared<ValidateAtBatchEnd>(this);
    connect(controller, &KeyValueObject::valueChanged, this, [this, later] {
        if (KeyValueObject::isInChangeBatch())
            later->scheduleFlush();
        else
            validate();
    });
    NotificationCenter::defaultCenter()->addObserver(this, QString::fromLatin1(kFTSelectionOfObjectsChanged),
                                                     static_cast<const FTWindowControllerLink *>(controller),
                                                     [this](const Notification &) {
                                                         validate();
                                                         updateColorPanel();
                                                         if (m_controller) {
                                                             // Gathers the announcements of all the command keys,
                                                             // so a listener that waits for the end of the batch,
                                                             // as ValidateAtBatchEnd does, acts once and not once
                                                             // for each key.
                                                             KeyValueChangeBatch batch;
                                                             for (const QString &key : commandKeys())
                                                                 m_controller->didChangeValueForKey(key);
                                                         }
                                                     });
    // The shared panels act on the selection of the document window last in front: a panel
    // that takes the focus does not take its target away.
    if (KeyValueObjectController *holder = CCMainWindowController::mainWCController())
        connect(holder, &KeyValueObject::valueChanged, this, [this, holder] {
            // Records a window when it comes to the front and does nothing when the front becomes
            // empty. The last window therefore stays on record, which is what isPanelTarget()
            // falls back on.
            if (holder->content() == m_controller.data())
                lastFront() = m_controller;
        });
    connect(CCColorPanel::shared(), &CCColorPanel::colorChosen, this, [this](const QColor &color) {
        // The panel is shared, so the commands of each open window hear this signal and
        // isPanelTarget() picks the one that answers. While a colour well is active, the chosen
        // colour is not applied to the selection.
        if (isPanelTarget() && !CCColorPanel::isWellActive())
            changeColor(color);
    });
    connect(CCFontPanel::shared(), &CCFontPanel::fontChosen, this, [this](const QFont &font) {
        if (isPanelTarget())
            setTextKey(QStringLiteral("textFont"), font);
    });
    validate();
    // Paste (and its key) follows the clipboard as another program changes it. Connected after
    // the first validation, which made the kept answer forget itself first on each change.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { validate(); });
}

QStringList CCObjectCommands::editActionNames()
{
    return {QStringLiteral("cut"), QStringLiteral("copy"), QStringLiteral("paste"), QStringLiteral("pasteAsPlainText"),
            QStringLiteral("duplicate"), QStringLiteral("delete"), QStringLiteral("selectAll")};
}

QStringList CCObjectCommands::arrangeActionNames()
{
    // commandKeys() picks from this list by the wording of the names, so how a new name begins
    // decides whether it is also offered as a key.
    return {QStringLiteral("selectedStepFront"), QStringLiteral("selectedStepBack"), QStringLiteral("selectedOrderFront"),
            QStringLiteral("selectedOrderBack"), QStringLiteral("sendToOtherLayer"), QStringLiteral("groupSelectedComponents"),
            QStringLiteral("ungroupSelectedGroups"), QStringLiteral("alignComponentsLeft"), QStringLiteral("alignComponentsRight"),
            QStringLiteral("alignComponentsTop"), QStringLiteral("alignComponentsBottom"),
            QStringLiteral("alignComponentsCenterHorizontally"), QStringLiteral("alignComponentsCenterVertically"),
            QStringLiteral("alignComponentsToHDocumentCenter"), QStringLiteral("alignComponentsToVDocumentCenter"),
            QStringLiteral("distributeComponentsSpacingHorizontally"), QStringLiteral("distributeComponentsSpacingVertically"),
            QStringLiteral("distributeComponentsCenterHorizontally"), QStringLiteral("distributeComponentsCenterVertically"),
            QStringLiteral("rotateSelectedRightBy90"), QStringLiteral("rotateSelectedLeftBy90")};
}

QStringList CCObjectCommands::formatActionNames()
{
    // validate() looks up an action for each of these names and uses it unchecked, so a name added
    // here needs its row in the styles table of buildActions().
    return {QStringLiteral("bold"),          QStringLiteral("italic"),         QStringLiteral("underline"),
            QStringLiteral("outline"),       QStringLiteral("superscript"),    QStringLiteral("subscript"),
            QStringLiteral("unscript"),      QStringLiteral("raiseBaseline"),  QStringLiteral("lowerBaseline"),
            QStringLiteral("useStandardKerning"), QStringLiteral("turnOffKerning"), QStringLiteral("tightenKerning"),
            QStringLiteral("loosenKerning")};
}

// Makes one command: an action owned by this object and filed under its name, which is how run(),
// isEnabled() and the menus find it. Adding a second action under the same name would replace the
// first in the table.
QAction *CCObjectCommands::add(const QString &name, const char *title, const QKeySequence &keys, std::function<void()> run)
{
    auto *action = new QAction(FTLocalizedString(title, "cc"), this);
    action->setObjectName(name);
    // The keys belong to the application's menu bar, which runs the same commands; the
    // action only keeps them to show where no menu bar offers the command.
    action->setProperty("lumoraKeys", keys);
    connect(action, &QAction::triggered, this, [this, run] {
        // A trigger that arrives while another window or a sheet is in front runs nothing;
        // availability is still worked out below.
        if (isFront()) {
            // One command, one undo step.
            UndoManager *u = undo();
            // Read once, so that the group is closed on the same manager that opened it, whatever
            // the command does in between.
            if (u)
                u->beginUndoGrouping();
            run();
            if (u)
                u->endUndoGrouping();
        }
        // After the group is closed, because the command may have changed the selection or the
        // layer that availability depends on.
        validate();
    });
    m_actions.insert(name, action);
    return action;
}

void CCObjectCommands::buildActions()
{
    add(QStringLiteral("cut"), "Cut", QKeySequence::Cut, [this] { cut(); });
    add(QStringLiteral("copy"), "Copy", QKeySequence::Copy, [this] { copy(); });
    add(QStringLiteral("paste"), "Paste", QKeySequence::Paste, [this] { paste(); });
    add(QStringLiteral("pasteAsPlainText"), "Paste as Plain Text", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_V),
        [this] { paste(); });
    add(QStringLiteral("duplicate"), "Duplicate", QKeySequence(Qt::CTRL | Qt::Key_D), [this] { duplicate(); });
    add(QStringLiteral("delete"), "Delete", QKeySequence(Qt::Key_Delete), [this] { deleteSelection(); });
    add(QStringLiteral("selectAll"), "Select All", QKeySequence::SelectAll, [this] { selectAll(); });

    add(QStringLiteral("selectedStepFront"), "Bring Forward", QKeySequence(Qt::CTRL | Qt::Key_BracketRight), [this] { order(Order::StepFront); });
    add(QStringLiteral("selectedStepBack"), "Send Backward", QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), [this] { order(Order::StepBack); });
    add(QStringLiteral("selectedOrderFront"), "Bring to Front", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight),
        [this] { order(Order::ToFront); });
    add(QStringLiteral("selectedOrderBack"), "Send to Back", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft),
        [this] { order(Order::ToBack); });
    add(QStringLiteral("sendToOtherLayer"), "Move to Background", {}, [this] { sendToOtherLayer(); });
    add(QStringLiteral("groupSelectedComponents"), "Group", QKeySequence(Qt::CTRL | Qt::Key_G), [this] { groupSelection(); });
    add(QStringLiteral("ungroupSelectedGroups"), "Ungroup", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G),
        [this] { ungroupSelection(); });
    // Mind the two senses of "horizontally". Aligning centres horizontally puts them on one
    // horizontal line, so objects move up or down; centring horizontally on the page moves them
    // left or right.
    const struct
    {
        const char *name, *title;
        Align how;
    } aligns[] = {{"alignComponentsLeft", "Align Left Edges", Align::Left},
                  {"alignComponentsRight", "Align Right Edges", Align::Right},
                  {"alignComponentsTop", "Align Top Edges", Align::Top},
                  {"alignComponentsBottom", "Align Bottom Edges", Align::Bottom},
                  {"alignComponentsCenterHorizontally", "Align Centers Horizontally", Align::CentersOnHorizontalLine},
                  {"alignComponentsCenterVertically", "Align Centers Vertically", Align::CentersOnVerticalLine},
                  {"alignComponentsToHDocumentCenter", "Center Horizontally on Page", Align::PageCenterH},
                  {"alignComponentsToVDocumentCenter", "Center Vertically on Page", Align::PageCenterV}};
    for (const auto &a : aligns) {
        // Copied out of the row because the lambda outlives this local table; a captured reference
        // to the row would dangle once buildActions() returns.
        const Align how = a.how;
        add(QLatin1String(a.name), a.title, {}, [this, how] { align(how); });
    }
    const struct
    {
        const char *name, *title;
        Distribute how;
    } distributes[] = {{"distributeComponentsSpacingHorizontally", "Distribute Spacing Horizontally", Distribute::SpacingH},
                       {"distributeComponentsSpacingVertically", "Distribute Spacing Vertically", Distribute::SpacingV},
                       {"distributeComponentsCenterHorizontally", "Distribute Centers Horizontally", Distribute::CentersH},
                       {"distributeComponentsCenterVertically", "Distribute Centers Vertically", Distribute::CentersV}};
    for (const auto &d : distributes) {
        const Distribute how = d.how;
        add(QLatin1String(d.name), d.title, {}, [this, how] { distribute(how); });
    }
    add(QStringLiteral("rotateSelectedRightBy90"), "Rotate Right", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R),
        [this] { turnSelectedOn(M_PI / 2); });
    add(QStringLiteral("rotateSelectedLeftBy90"), "Rotate Left", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L),
        [this] { turnSelectedOn(-M_PI / 2); });

    // Each row names a text property and the value written to it through setTextKey(). Several
    // commands share a property and differ in the amount: superscript and raise both write
    // "textChangeBaseline", with 4 and 1, and their counterparts write the negative amounts.
    const struct
    {
        const char *name, *title, *key;
        QVariant value;
        QKeySequence keys;
    } styles[] = {{"bold", "Bold", "textBold", true, QKeySequence::Bold},
                  {"italic", "Italic", "textItalic", true, QKeySequence::Italic},
                  {"underline", "Underline", "textUnderline", true, QKeySequence::Underline},
                  {"outline", "Outline", "textOutline", true, {}},
                  {"superscript", "Superscript", "textChangeBaseline", 4.0, {}},
                  {"subscript", "Subscript", "textChangeBaseline", -4.0, {}},
                  {"unscript", "Use Default", "textBaseline", 0.0, {}},
                  {"raiseBaseline", "Raise", "textChangeBaseline", 1.0, {}},
                  {"lowerBaseline", "Lower", "textChangeBaseline", -1.0, {}},
                  {"useStandardKerning", "Use Default Kerning", "textBetweenCharecter", 0.0, {}},
                  {"turnOffKerning", "Use None", "textBetweenCharecter", 0.0, {}},
                  {"tightenKerning", "Tighten", "textTightenKerning", true, {}},
                  {"loosenKerning", "Loosen", "textLoosenKerning", true, {}}};
    add(QStringLiteral("convertTextToImage"), "Convert Text to Image", {}, [this] { convertTextToImage(); });
    add(QStringLiteral("startSmartFieldEditorForDateTime"), "Insert Date/Time…", {}, [this] {
        if (CCSmartFieldEditor *editor = CCSmartFieldEditor::of(m_controller))
            editor->startForCategory(129);
    });
    add(QStringLiteral("startSmartFieldEditorForPages"), "Insert Page Number…", {}, [this] {
        if (CCSmartFieldEditor *editor = CCSmartFieldEditor::of(m_controller))
            editor->startForCategory(133);
    });
    add(QStringLiteral("openSmartFieldEditor"), "Edit Smart Field…", {}, [this] {
        const FTComponentList list = selection();
        CCSmartFieldEditor *editor = CCSmartFieldEditor::of(m_controller);
        // Acts on the first selected object and only when it is a smart field. validate() offers
        // the command for a selection of exactly one, but the list is checked again because it is
        // read anew here.
        if (editor && !list.empty() && list.front()->getClassID() == CFTSmartField::kClassID)
            editor->startForObject(list.front());
    });
    add(QStringLiteral("orderFrontFontPanel"), "Show Fonts", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { showFontPanel(); });
    add(QStringLiteral("orderFrontColorPanel"), "Show Colors", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
        [this] {
            // Shown first, since updateColorPanel() returns at once while the panel is hidden.
            CCColorPanel::shared()->show();
            updateColorPanel();
        });
    for (const auto &s : styles) {
        const QString key = QLatin1String(s.key);
        const QVariant value = s.value;
        add(QLatin1String(s.name), s.title, s.keys, [this, key, value] { setTextKey(key, value); });
    }
}

QStringList CCObjectCommands::commandNames()
{
    // The commands offered as menu actions, from which actionNames() makes its list. Aligning,
    // distributing, rotating and grouping are absent here because they are reached as keys through
    // commandKeys().
    QStringList names = editActionNames() + formatActionNames();
    for (const char *name : {"selectedStepFront", "selectedStepBack", "selectedOrderFront", "selectedOrderBack",
                             "sendToOtherLayer", "convertTextToImage", "orderFrontFontPanel", "orderFrontColorPanel",
                             "startSmartFieldEditorForDateTime", "startSmartFieldEditorForPages"})
        names << QLatin1String(name);
    return names;
}

void CCObjectCommands::run(const QString &name)
{
    if (QAction *a = m_actions.value(name)) {
        // Brings the enabled state up to date before it is trusted, as the document may have
        // changed without an announcement. An unknown name does nothing.
        validate();
        if (a->isEnabled())
            a->trigger();
    }
}

bool CCObjectCommands::isEnabled(const QString &name)
{
    // Works out the state of all actions for each question, which is why this method is not const
    // and its const callers cast.
    validate();
    QAction *a = m_actions.value(name);
    return a && a->isEnabled();
}

QStringList CCObjectCommands::commandKeys()
{
    QStringList keys;
    // "roup" matches "groupSelectedComponents" and "ungroupSelectedGroups" alike. The four
    // stacking commands and "sendToOtherLayer" match none of the tests and stay out.
    for (const QString &name : arrangeActionNames())
        if (name.startsWith(QLatin1String("align")) || name.startsWith(QLatin1String("distribute"))
            || name.startsWith(QLatin1String("rotate")) || name.contains(QLatin1String("roup")))
            keys << name;
    keys << QStringLiteral("openSmartFieldEditor");
    return keys;
}

bool CCObjectCommands::isCommandKey(const QString &key)
{
    // Built on the first question and kept, which holds because commandKeys() answers the same
    // list each time.
    static const QSet<QString> keys = [] {
        const QStringList list = commandKeys();
        return QSet<QString>(list.begin(), list.end());
    }();
    return keys.contains(key);
}

QVariant CCObjectCommands::commandKeyValue(const QString &key)
{
    // Gives three answers: the not-applicable marker when the command is disabled, true for the
    // two grouping keys when they are available, and an empty value for the other available keys.
    if (!isEnabled(key))
        return kv::notApplicableMarker();
    return key.contains(QLatin1String("roup")) ? QVariant(true) : QVariant();
}

void CCObjectCommands::runCommandKey(const QString &key)
{
    run(key);
}

namespace {

// The colon is part of an action's name. The last of the four has none, so the general rule in
// commandOfAction() would reject it and it gets a branch of its own.
const QLatin1String kAddFontTrait("addFontTrait:");
const QLatin1String kInsertObject("insertObject:");
const QLatin1String kInsertBackground("insertBackgroundObject:");
const QLatin1String kDateTimeEditor("openSmartFieldEditorForDateTime");

} // namespace

QStringList CCObjectCommands::actionNames()
{
    QStringList names;
    for (const QString &name : commandNames())
        names << name + QLatin1Char(':');
    names << kAddFontTrait << kInsertObject << kInsertBackground << kDateTimeEditor;
    return names;
}

// The command a menu item's action runs (Bold and Italic by the item's tag); empty for none.
static QString commandOfAction(const QString &action, const QVariant &argument)
{
    // Tag 2 gives "bold" and tag 1 "italic"; any other tag gives an empty name, which no action
    // answers to. Below, an ordinary name only loses its colon: "copy:" becomes "copy".
    if (action == kAddFontTrait) {
        const int tag = argument.toInt();
        return tag == 2 ? QStringLiteral("bold") : tag == 1 ? QStringLiteral("italic") : QString();
    }
    if (action == kDateTimeEditor)
        return QStringLiteral("startSmartFieldEditorForDateTime");
    return action.endsWith(QLatin1Char(':')) ? action.chopped(1) : QString();
}

bool CCObjectCommands::performAction(const QString &action, const QVariant &argument)
{
    if (action == kInsertObject || action == kInsertBackground) {
        auto *component = argument.value<CFTComponent *>();
        CFTCoreDoc *element = doc();
        // False tells the caller that the action was not handled, here because there is no
        // component to insert or no document to take it.
        if (!component || !element)
            return false;
        if (action == kInsertObject) {
            insertObject(component);
        } else {
            // The front of the list is the lowest object, so naming it as the one above puts the
            // new component beneath everything on this layer. On an empty layer there is no such
            // neighbour and null is passed. The component is not selected.
            const FTComponentList &layer = element->GetComponents(0, false, false);
            insertObject(component, 0, false, false, false, layer.empty() ? nullptr : layer.front());
        }
        return true;
    }
    const QString name = commandOfAction(action, argument);
    // The answer says whether the command exists, not whether it ran: a known but disabled command
    // gives true although run() did nothing.
    if (!m_actions.contains(name))
        return false;
    run(name);
    return true;
}

bool CCObjectCommands::validateAction(const QString &action, const QVariant &argument) const
{
    if (action == kInsertObject || action == kInsertBackground)
        return argument.value<CFTComponent *>() != nullptr && doc();
    // Bold and Italic are offered together, whatever the tag.
    const QString name = action == kAddFontTrait ? QStringLiteral("bold") : commandOfAction(action, argument);
    // The cast is needed because isEnabled() refreshes the actions before it answers.
    return const_cast<CCObjectCommands *>(this)->isEnabled(name);
}

QString CCObjectCommands::actionTitle(const QString &action) const
{
    if (action != QLatin1String("sendToOtherLayer:"))
        return {};
    // validate() also sets this action's text to match the layer being edited, so it has to run
    // before the text is read.
    const_cast<CCObjectCommands *>(this)->validate();
    QAction *a = m_actions.value(QStringLiteral("sendToOtherLayer"));
    return a ? a->text() : QString();
}

QVariant CCObjectCommands::valueForKey(const QString &key) const
{
    return const_cast<CCObjectCommands *>(this)->commandKeyValue(key);
}

void CCObjectCommands::setValueForKey(const QVariant &, const QString &key)
{
    // The value written is ignored: setting a command key, to whatever value, runs the command.
    runCommandKey(key);
}

void CCObjectCommands::windowDidLoad()
{
    // Waits for the loaded window because installInWindow() needs its canvas and scroll view.
    if (m_controller)
        installInWindow(m_controller, m_controller->docView());
}

// ---- State -----------------------------------------------------------------------------------------

CFTCoreDoc *CCObjectCommands::doc() const
{
    return m_controller ? m_controller->ftDocument() : nullptr;
}

UndoManager *CCObjectCommands::undo() const
{
    return m_controller ? m_controller->undoManager() : nullptr;
}

int CCObjectCommands::side() const
{
    const CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    // In master mode the number counts masters, otherwise pages, so it means something only
    // together with master(). Without a view it is 0.
    return view ? (view->masterMode ? view->masterIndex : view->pageIndex) : 0;
}

bool CCObjectCommands::back() const
{
    return m_controller && m_controller->ftView() && m_controller->ftView()->backgroundMode;
}

bool CCObjectCommands::master() const
{
    return m_controller && m_controller->ftView() && m_controller->ftView()->masterMode;
}

FTComponentList CCObjectCommands::selection() const
{
    // Returns a copy on purpose. Commands such as deleteSelection() and ungroupSelection() change
    // the view's own selection while they walk through this list.
    return m_controller && m_controller->ftView() ? m_controller->ftView()->selection : FTComponentList();
}

const FTComponentList &CCObjectCommands::selectionInView() const
{
    static const FTComponentList none;
    // No copy, for checks that run often. The reference shows later changes of the selection, so
    // it must not be walked through while objects are being selected or deselected.
    return m_controller && m_controller->ftView() ? m_controller->ftView()->selection : none;
}

FTComponentList CCObjectCommands::wholeObjects() const
{
    return selection();
}

QList<CComponent *> CCObjectCommands::respondingWrappers() const
{
    QList<CComponent *> wrappers;
    if (!m_controller)
        return wrappers;
    // Objects without a wrapper are left out, so the result can be shorter than the selection and
    // even empty.
    for (CFTComponent *c : GetRespondingComponentsFromComponents(selection(), 1))
        if (CComponent *w = CComponent::componentWithFTComponent(c, m_controller->document()))
            wrappers << w;
    return wrappers;
}

void CCObjectCommands::nameAction(const char *key) const
{
    // Replaces a name that was set before. The primitives use setActionNameOnlyIfEmpty() instead,
    // so a command can name the whole step either before or after it calls them.
    if (UndoManager *u = undo())
        u->setActionName(FTLocalizedString(key, "cc"));
}

// ---- Primitives --------------------------------------------------------------------------------------

void CCObjectCommands::insertObject(CFTComponent *component, int page, bool background, bool onMaster, bool only,
                                    CFTComponent *above)
{
    CFTCoreDoc *d = doc();
    if (!component || !d || !m_controller)
        return;
    // An undo entry may outlive these commands, hence the guarded pointer. The component is held
    // by a plain pointer: it has to stay alive as long as an entry mentions it, because undoing
    // and redoing pass the same object back and forth with deleteObject().
    QPointer<CCObjectCommands> self(this);
    if (UndoManager *u = undo())
        u->registerUndo(this, [self, component, page, background, onMaster] {
            if (self)
                self->deleteObject(component, page, background, onMaster);
        });
    // `above` is the object that should lie directly over the new one. The undo of a deletion
    // passes the neighbour it noted, which brings the object back to its old place in the stack.
    d->AddObject(component, page, background, onMaster, 0, above);
    CFTCoreView *view = m_controller->ftView();
    // With `only` the component becomes the whole selection. Without it the component is
    // explicitly not selected, as when a deletion is undone.
    if (only)
        view->selectOnly(component);
    else
        view->deselect(component);
    m_controller->invalidateObject(component);
    m_controller->selectionChanged();
    m_controller->postDocViewBoundsMayBeChanged(false);
    if (UndoManager *u = undo())
        u->setActionNameOnlyIfEmpty(FTLocalizedString("Create", "cc"));
}

void CCObjectCommands::insertObject(CFTComponent *component)
{
    // The form for new objects: on the layer the view shows, with no neighbour named above, and
    // selected alone.
    insertObject(component, side(), back(), master(), true, nullptr);
}

void CCObjectCommands::deleteObject(CFTComponent *component, int page, bool background, bool onMaster)
{
    CFTCoreDoc *d = doc();
    if (!component || !d || !m_controller)
        return;
    // Done before anything is recorded, so that an open text edit is finished while its object is
    // still on the page.
    endAnyEditing();
    // Has to be read before the object leaves the list, since its neighbour cannot be found
    // afterwards.
    CFTComponent *above = d->higherCompInZOrder(component, page, background, onMaster);
    QPointer<CCObjectCommands> self(this);
    if (UndoManager *u = undo()) {
        u->registerUndo(this, [self, component, page, background, onMaster, above] {
            if (self)
                self->insertObject(component, page, background, onMaster, false, above);
        });
        u->setActionNameOnlyIfEmpty(FTLocalizedString("Delete", "cc"));
    }
    component->onDelete();
    // Taken out of the selection before it leaves the page, so the selection does not name an
    // object the layer no longer has.
    m_controller->ftView()->deselect(component);
    d->DeleteObject(component, page, background, onMaster);
    m_controller->invalidateObject(component);
    m_controller->selectionChanged();
    m_controller->postDocViewBoundsMayBeChanged(false);
}

void CCObjectCommands::endAnyEditing()
{
    if (!m_controller || !m_controller->ftView())
        return;
    // Looks through the components on the view's current layer, not just the selected ones,
    // because an edited object need not be selected.
    for (CFTComponent *c : m_controller->ftView()->GetCurrentComponents())
        if (c->isEditing()) {
            c->endEditText();
            m_controller->invalidateObject(c);
        }
}

void CCObjectCommands::moveSelectedBy(double dx, double dy)
{
    if (!m_controller)
        return;
    for (CFTComponent *c : wholeObjects())
        if (CComponent *w = CComponent::componentWithFTComponent(c, m_controller->document()))
            w->moveBy(dx, dy);
}

// ---- Edit --------------------------------------------------------------------------------------------

void CCObjectCommands::copy()
{
    if (!m_controller || !m_controller->document() || !m_controller->ftView())
        return;
    // In stacking order rather than in the order of selecting, so the pasted objects overlap as
    // the copied ones do.
    const FTComponentList list = m_controller->ftView()->getSelComponentsWithDocZOrder();
    if (list.empty())
        return;
    // PDF and pictures are rendered only when another program asks for them; the copied data
    // is dropped once another program takes the clipboard.
    CCDocumentClipboard::copy(m_controller->document(), list);
}

void CCObjectCommands::cut()
{
    if (selection().empty())
        return;
    // Copying reads the selection, so it has to come before the deletion empties it. The name set
    // last replaces the "Delete" of the primitives.
    copy();
    deleteSelection();
    nameAction("Cut");
}

void CCObjectCommands::paste()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    const QString type = QLatin1String(CCComponentsMimeData::componentsMimeType());
    if (!data)
        return;
    // Data can take three ways in: foreign formats go to the content makers, this process's own
    // data object is read directly, and component bytes from another program are read as outside
    // data.
    if (!data->hasFormat(type)) {
        // Files, text and pictures from anywhere; the private picture types only from here.
        if (CCContentMakers *makers = CCContentMakers::of(m_controller))
            makers->pasteOutsideData(data, QGuiApplication::clipboard()->ownsClipboard());
        return;
    }
    // Pasted components land where the copied ones were; pasting again stacks another set there.
    // While this process owns the clipboard, the data is our own copy, made here: its archive
    // reads whole, without its text form. Another program's is outside input.
    if (const auto *own = qobject_cast<const CCComponentsMimeData *>(data)) {
        FTComponentList list;
        CCDocument::listObjectsWithRoot(own->root(), &list);
        if (makeNewObjects(list, 0, 0, QSizeF(0, 0)))
            nameAction("Paste");
        return;
    }
    const QByteArray bytes = data->data(type);
    bool tooLarge = false;
    // The source is given as Outside, and tooLarge tells the alert which of its two reasons to
    // show. Empty bytes insert nothing and raise no alert.
    if (makeNewObjectsWithData(bytes, 0, 0, QSizeF(0, 0), CCDocument::DataSource::Outside, &tooLarge))
        nameAction("Paste");
    else if (!bytes.isEmpty())
        alertUnreadData(FTLocalizedString("The objects could not be pasted.", "cc"), tooLarge);
}

bool CCObjectCommands::makeNewObjectsWithData(const QByteArray &data, double dx, double dy, const QSizeF &size,
                                              CCDocument::DataSource source, bool *tooLarge)
{
    // Reset first, so that the early return below does not leave the caller with an old answer.
    if (tooLarge)
        *tooLarge = false;
    if (!m_controller || !m_controller->ftView())
        return false;
    // Partly damaged data inserts the components that read.
    FTComponentList list;
    CCDocument::listObjectsWithData(data, &list, source, tooLarge);
    return makeNewObjects(list, dx, dy, size);
}

// Takes over the components in the list: they go into the document, or are deleted here when there
// is no view to receive them. The caller must not delete them in either case.
bool CCObjectCommands::makeNewObjects(const FTComponentList &list, double dx, double dy, const QSizeF &size)
{
    if (!m_controller || !m_controller->ftView()) {
        for (CFTComponent *c : list)
            delete c;
        return false;
    }
    if (list.empty())
        return false;
    for (CFTComponent *c : list) {
        c->Move(dx, dy, m_controller->ftView());
        // A zero width or height means that each object keeps its own size; pasting passes 0 by 0
        // for this reason.
        if (size.width() != 0 && size.height() != 0)
            c->SetSize(size.width(), size.height());
        insertObject(c);
    }
    // insertObject() makes each component the only selected one, so after three insertions just
    // the third is selected. This second pass selects the whole set.
    for (CFTComponent *c : list) {
        m_controller->ftView()->select(c);
        m_controller->invalidateObject(c);
    }
    // Announced again because the pass above changed the selection after the last announcement
    // from insertObject().
    m_controller->selectionChanged();
    return true;
}

void CCObjectCommands::duplicate()
{
    if (!m_controller || !m_controller->document() || selection().empty())
        return;
    // The selection goes through an archive and back, which yields new objects with no tie to
    // their sources. They are read in stacking order, so the copies overlap as the sources do.
    const FTComponentList sources = m_controller->ftView()->getSelComponentsWithDocZOrder();
    FTComponentList copies;
    // The archive is written here and read back at once: whole, however large the selection,
    // and without its text form.
    if (!CCDocument::listObjectsWithRoot(CCDocument::rootOfComponents(sources), &copies)) {
        // Unlike a paste, duplicating is all or nothing: whatever was read before the failure is
        // freed and nothing is inserted.
        for (CFTComponent *c : copies)
            delete c;
        return;
    }
    // Named first, so the insertions' "Create" does not replace it.
    UndoManager *u = undo();
    // Lies inside the group that add() opens when the command comes from an action. A direct
    // caller gets its single undo step from this one.
    if (u)
        u->beginUndoGrouping();
    nameAction("Duplicate");
    for (CFTComponent *c : copies) {
        // Ten units along both axes, so a copy does not hide its source exactly.
        c->Move(10, 10, m_controller->ftView());
        insertObject(c);
    }
    if (u)
        u->endUndoGrouping();
}

void CCObjectCommands::alertUnreadData(const QString &title, bool tooLarge, bool later)
{
    if (later) {
        // Runs from the event loop once the present event is dealt with. With this object as the
        // context, the call is dropped if the commands are destroyed first. The last argument is
        // false so that the second call shows the alert instead of postponing it again.
        QTimer::singleShot(0, this, [this, title, tooLarge] { alertUnreadData(title, tooLarge, false); });
        return;
    }
    const QString why =
        tooLarge ? FTLocalizedString("The data is larger than Lumora accepts from another program (%1).", "cc")
                       .arg(QLocale().formattedDataSize(CCDocument::outsideDataMaxBytes(), 0,
                                                        QLocale::DataSizeTraditionalFormat))
                 : FTLocalizedString("The data is damaged or not in a form Lumora reads.", "cc");
    QWidget *window = m_controller ? m_controller->window() : nullptr;
    // The box lives in this stack frame, so runSheet() must not return before the sheet is done
    // with it. Without a controller the box has no parent and runs by itself.
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Ok, window);
    box.setObjectName(QStringLiteral("componentDataAlert"));
    box.setInformativeText(why);
    if (m_controller)
        m_controller->runSheet(&box);
    else
        box.exec();
}

void CCObjectCommands::deleteSelection()
{
    // Each deletion deselects its object and so shortens the view's own list; the loop needs this
    // copy.
    const FTComponentList list = selection();
    for (CFTComponent *c : list)
        deleteObject(c, side(), back(), master());
}

void CCObjectCommands::selectAll()
{
    if (!m_controller || !m_controller->ftView())
        return;
    CFTCoreView *view = m_controller->ftView();
    view->selectAll();
    for (CFTComponent *c : view->selection)
        m_controller->invalidateObject(c);
    // An empty layer leaves nothing selected, and then no change is announced.
    if (!view->selection.empty())
        m_controller->selectionChanged();
}

// ---- Arrange -----------------------------------------------------------------------------------------

void CCObjectCommands::placeBelow(CFTComponent *component, CFTComponent *above)
{
    // Moves a component within its layer so that it lies directly below `above`, or on top of
    // everything when that is null. With A B C from back to front, placing A below C gives B A C.
    CFTCoreDoc *d = doc();
    const int page = side();
    const bool b = back(), m = master();
    FTComponentList *list = d ? d->GetComponentsPtr(page, b, m) : nullptr;
    // A component that is not on the layer now shown is left alone, and nothing is registered.
    if (!list || std::find(list->begin(), list->end(), component) == list->end())
        return;
    // The present neighbour is both the test for "already there" and the way back, so it has to be
    // read before the list changes.
    CFTComponent *was = d->higherCompInZOrder(component, page, b, m);
    if (was == above)
        return;
    list->erase(std::find(list->begin(), list->end(), component));
    // Searched after the erase, because erasing shifts the positions behind it. An `above` that is
    // not on the layer gives the end of the list, so the component lands on top.
    auto at = above ? std::find(list->begin(), list->end(), above) : list->end();
    list->insert(at, component);
    // The undo calls this method with the old neighbour, and that call registers the opposite
    // move, which gives the redo.
    QPointer<CCObjectCommands> self(this);
    if (UndoManager *u = undo())
        u->registerUndo(this, [self, component, was] {
            if (self)
                self->placeBelow(component, was);
        });
    afterArrange(component);
}

void CCObjectCommands::afterArrange(CFTComponent *component)
{
    m_controller->invalidateObject(component);
    m_controller->setNeedsDisplay();
}

void CCObjectCommands::order(Order how)
{
    CFTCoreDoc *d = doc();
    const FTComponentList list = selection();
    if (!d || list.empty())
        return;
    const int page = side();
    const bool b = back(), m = master();
    for (CFTComponent *c : list) {
        // Looked up again for each object, as placeBelow() has rearranged the list since the last
        // round.
        FTComponentList *layer = d->GetComponentsPtr(page, b, m);
        if (!layer)
            return;
        auto it = std::find(layer->begin(), layer->end(), c);
        if (it == layer->end())
            continue;
        CFTComponent *target = nullptr; // the component that should end directly above c
        const auto index = it - layer->begin();
        const auto n = static_cast<long>(layer->size());
        switch (how) {
        case Order::StepFront:
            // Passing one neighbour means landing below the one after it. In A B C D, moving B
            // forward gives the target D and the order A C B D. Null means that the neighbour
            // passed is the topmost, and an object already on top is skipped.
            target = index + 2 < n ? (*layer)[size_t(index + 2)] : nullptr;
            if (index + 1 >= n)
                continue;
            break;
        case Order::StepBack:
            if (index == 0)
                continue;
            // In A B C, moving C backward gives the target B and the order A C B.
            target = (*layer)[size_t(index - 1)];
            break;
        case Order::ToFront:
            target = nullptr;
            break;
        case Order::ToBack:
            // For an object already at the back the target is the neighbour it has, which
            // placeBelow() recognises as no move. Taking the first entry would name the object as
            // its own neighbour.
            target = (*layer)[0] == c ? d->higherCompInZOrder(c, page, b, m) : (*layer)[0];
            break;
        }
        // The way back is the component's recorded place, registered only when it moved.
        placeBelow(c, target);
    }
    // Indexed by the value of Order, so the texts have to stay in the order of its enumerators.
    static const char *const names[] = {"Bring Forward", "Send Backward", "Bring to Front", "Send to Back"};
    nameAction(names[int(how)]);
    m_controller->selectionChanged();
}

void CCObjectCommands::sendToOtherLayer()
{
    CFTCoreDoc *d = doc();
    if (!d || selection().empty())
        return;
    // Read once before the loop, so that all objects travel the same way and the action name below
    // fits them.
    const bool wasBack = back();
    const int page = side();
    const bool m = master();
    // Taken in stacking order, so that objects added to the other layer one after another keep
    // their order among themselves.
    const FTComponentList list = m_controller->ftView()->getSelComponentsWithDocZOrder();
    struct Move
    {
        // A static function, so that the undo entry can call it again with the layers exchanged.
        // The guarded pointer comes first because an entry can run after the commands are gone.
        static void run(QPointer<CCObjectCommands> self, CFTComponent *c, int page, bool fromBack, bool toBack, bool m,
                        CFTComponent *above)
        {
            if (!self)
                return;
            CFTCoreDoc *d = self->doc();
            // The neighbour on the old layer, read before the object leaves it; the way back puts
            // the object beneath it again.
            CFTComponent *was = d->higherCompInZOrder(c, page, fromBack, m);
            // An object that is not on the expected layer ends the move here, before anything is
            // added or registered.
            if (!d->DeleteObject(c, page, fromBack, m))
                return;
            d->AddObject(c, page, toBack, m, 0, above);
            if (UndoManager *u = self->undo())
                u->registerUndo(self.data(), [self, c, page, fromBack, toBack, m, was] {
                    // The two layers change places, so the undo brings the object home, and by
                    // running this same function it registers the redo.
                    run(self, c, page, toBack, fromBack, m, was);
                });
            // The object now lies on the layer that is not being edited, so it cannot stay
            // selected.
            self->m_controller->ftView()->deselect(c);
            self->m_controller->invalidateObject(c);
            self->m_controller->selectionChanged();
            self->m_controller->setNeedsDisplay();
        }
    };
    for (CFTComponent *c : list)
        Move::run(this, c, page, wasBack, !wasBack, m, nullptr);
    nameAction(wasBack ? "Move to Foreground" : "Move to Background");
}

bool CCObjectCommands::canGroup() const
{
    return m_controller && m_controller->ftView() && selection().size() > 1;
}

bool CCObjectCommands::canUngroup() const
{
    const FTComponentList &list = selectionInView();
    // One group among the selected objects is enough; ungroupSelection() passes over the others.
    return std::any_of(list.begin(), list.end(), [](const CFTComponent *c) { return c->getClassID() == kGroupClassID; });
}

void CCObjectCommands::groupSelection()
{
    if (!canGroup())
        return;
    // Stacking order is handed on to the group, whose members therefore keep overlapping as they
    // did on the page.
    groupComponents(m_controller->ftView()->getSelComponentsWithDocZOrder(), nullptr);
    nameAction("Group");
}

CFTGroup *CCObjectCommands::groupComponents(const FTComponentList &members, CFTGroup *group)
{
    CFTCoreDoc *d = doc();
    if (!d || members.empty())
        return nullptr;
    const int page = side();
    const bool b = back(), m = master();
    // A group is passed in when an ungrouping is undone. Filling the same object again, instead of
    // making a new one, keeps the pointers in other undo entries valid.
    if (group)
        group->setComponents(members);
    else
        group = new CFTGroup(members);
    // The group goes in directly below the topmost member, and the members are taken out after
    // that, so it ends in that member's place. Grouping B and C in A B C D passes through A B G C
    // D to A G D. The order matters: the member has to be on the layer to mark the place.
    CFTComponent *top = d->mostTopInZOrder(members, page, b, m);
    d->AddObject(group, page, b, m, 0, top);
    CFTCoreView *view = m_controller->ftView();
    view->select(group);
    // The group owns its members now: they leave the list without going to the kept ones.
    if (FTComponentList *list = d->GetComponentsPtr(page, b, m))
        for (CFTComponent *c : members) {
            view->deselect(c);
            list->erase(std::remove(list->begin(), list->end(), c), list->end());
        }
    QPointer<CCObjectCommands> self(this);
    if (UndoManager *u = undo())
        u->registerUndo(this, [self, group] {
            if (self)
                self->ungroupGroup(group);
        });
    view->setOperObject(nullptr);
    m_controller->invalidateObject(group);
    m_controller->selectionChanged();
    m_controller->setNeedsDisplay();
    return group;
}

void CCObjectCommands::ungroupGroup(CFTGroup *group)
{
    CFTCoreDoc *d = doc();
    if (!d || !group)
        return;
    const int page = side();
    const bool b = back(), m = master();
    // A copy, because the next line empties the group. Emptied first, the group no longer lists
    // its members when it is deleted while they live on by themselves.
    const FTComponentList members = group->getComponents();
    group->setComponents({});
    CFTCoreView *view = m_controller->ftView();
    FTComponentList *list = d->GetComponentsPtr(page, b, m);
    if (list) {
        auto at = std::find(list->begin(), list->end(), group);
        if (at != list->end()) {
            // The members go in at the group's place, in their own order, before the group is
            // removed: A G D becomes A B C G D and then A B C D.
            list->insert(at, members.begin(), members.end());
            for (CFTComponent *c : members)
                view->select(c);
        }
    }
    view->deselect(group);
    d->DeleteObject(group, page, b, m);
    QPointer<CCObjectCommands> self(this);
    if (UndoManager *u = undo())
        u->registerUndo(this, [self, members, group] {
            if (self)
                self->groupComponents(members, group);
        });
    view->setOperObject(nullptr);
    m_controller->invalidateObject(group);
    m_controller->selectionChanged();
    m_controller->setNeedsDisplay();
}

void CCObjectCommands::ungroupSelection()
{
    if (!canUngroup())
        return;
    // Walks through a copy of the selection taken at the start. The members that ungrouping
    // selects are not in it, so a group inside a group stays whole.
    for (CFTComponent *c : selection())
        if (c->getClassID() == kGroupClassID)
            ungroupGroup(static_cast<CFTGroup *>(c));
    nameAction("Ungroup");
}

void CCObjectCommands::align(Align how)
{
    const FTComponentList list = wholeObjects();
    if (list.empty() || !m_controller || !m_controller->document())
        return;
    CFTCoreView *view = m_controller->ftView();
    // Each object's drawn edges, read once.
    std::vector<Edges> edges;
    edges.reserve(list.size());
    // Filled in step with the list, so that edges[i] belongs to list[i] in the second loop.
    for (CFTComponent *c : list)
        edges.push_back(drawEdges(c));
    // The reference starts from the first object's own edge, wherever the objects lie.
    const Edges first = edges.front();
    double ref = 0;
    switch (how) {
    // The outermost edge is the reference and its object stays. With left edges at 10 and 40 the
    // reference is 10 and the offsets are 0 and -30.
    case Align::Left:
        ref = first.left;
        for (const Edges &e : edges)
            ref = std::min(ref, e.left);
        break;
    case Align::Top:
        ref = first.top;
        for (const Edges &e : edges)
            ref = std::min(ref, e.top);
        break;
    case Align::Right:
        ref = first.right;
        for (const Edges &e : edges)
            ref = std::max(ref, e.right);
        break;
    case Align::Bottom:
        ref = first.bottom;
        for (const Edges &e : edges)
            ref = std::max(ref, e.bottom);
        break;
    case Align::CentersOnHorizontalLine:
    case Align::CentersOnVerticalLine: {
        // The centre of the objects' joint extent along the axis of movement.
        const bool vertical = how == Align::CentersOnHorizontalLine;
        // Start values beyond any position on a page; the first object replaces both, and the list
        // is not empty here.
        double lo = 1e300, hi = -1e300;
        for (CFTComponent *c : list) {
            const double p = vertical ? c->GetOriginY() : c->GetOriginX();
            const double s = vertical ? c->GetSizeY() : c->GetSizeX();
            lo = std::min(lo, p);
            hi = std::max(hi, p + s);
        }
        // Objects spanning 0 to 20 and 50 to 100 down the page give the reference 50. Their
        // centres at 10 and 75 then move by 40 and -25.
        ref = (lo + hi) / 2;
        break;
    }
    case Align::PageCenterH:
        // Each object is centred by itself, not the selection as a whole, so several objects end
        // with their centres on the same line.
        ref = view->getDocumentSizeX() / 2;
        break;
    case Align::PageCenterV:
        ref = view->getDocumentSizeY() / 2;
        break;
    }
    Moves moves;
    moves.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        CFTComponent *c = list[i];
        const Edges &e = edges[i];
        double dx = 0, dy = 0;
        switch (how) {
        case Align::Left: dx = ref - e.left; break;
        case Align::Right: dx = ref - e.right; break;
        case Align::Top: dy = ref - e.top; break;
        case Align::Bottom: dy = ref - e.bottom; break;
        // The shared cases move the same axis and differ only in the reference found above.
        case Align::CentersOnHorizontalLine:
        case Align::PageCenterV: dy = ref - (c->GetOriginY() + c->GetSizeY() / 2); break;
        case Align::CentersOnVerticalLine:
        case Align::PageCenterH: dx = ref - (c->GetOriginX() + c->GetSizeX() / 2); break;
        }
        moves.add(c, dx, dy);
    }
    // When the objects were already in line no undo step was made, so naming one here could rename
    // an earlier change.
    if (!moveAll(m_controller, moves))
        return;
    nameAction("Align Objects");
    m_controller->setNeedsDisplay();
}

void CCObjectCommands::distribute(Distribute how)
{
    FTComponentList list = wholeObjects();
    // The two outer objects stay where they are, so fewer than three leave nothing to move.
    if (list.size() < 3 || !m_controller || !m_controller->document())
        return;
    const bool vertical = how == Distribute::SpacingV || how == Distribute::CentersV;
    auto pos = [vertical](const CFTComponent *c) { return vertical ? c->GetOriginY() : c->GetOriginX(); };
    auto size = [vertical](const CFTComponent *c) { return vertical ? c->GetSizeY() : c->GetSizeX(); };
    {
        // In order along the axis, objects at the same place in selection order; each position
        // read once.
        std::vector<std::pair<double, std::size_t>> keyed;
        keyed.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            keyed.emplace_back(pos(list[i]), i);
        std::sort(keyed.begin(), keyed.end());
        FTComponentList sorted;
        sorted.reserve(list.size());
        for (const auto &k : keyed)
            sorted.push_back(list[k.second]);
        list.swap(sorted);
    }
    // Outermost by position, not by far edge: a wide object that starts earlier can reach beyond
    // `last`.
    const CFTComponent *first = list.front(), *last = list.back();
    const double n = double(list.size());
    Moves moves;
    moves.reserve(list.size());
    auto along = [&](CFTComponent *c, double d) { vertical ? moves.add(c, 0, d) : moves.add(c, d, 0); };
    if (how == Distribute::SpacingH || how == Distribute::SpacingV) {
        double inner = 0;
        for (size_t i = 1; i + 1 < list.size(); ++i)
            inner += size(list[i]);
        // The free room between the outer objects, less the sizes in between, shared among n - 1
        // gaps. With objects at 0, 15 and 90 of sizes 10, 20 and 10 this is (90 - 10 - 20) / 2 =
        // 30. The result is negative where the objects do not fit, and they then overlap evenly.
        const double gap = (pos(last) - (pos(first) + size(first)) - inner) / (n - 1);
        double edge = pos(first) + size(first);
        for (size_t i = 1; i + 1 < list.size(); ++i) {
            CFTComponent *c = list[i];
            // `edge` is the far side of the previous object in its new place, not its old one. In
            // the example above the middle object goes to 10 + 30 = 40, ends at 60 and leaves 30
            // before the last one.
            const double target = edge + gap;
            along(c, target - pos(c));
            edge = target + size(c);
        }
    } else {
        // The distance between the outer centres in n - 1 equal steps. For the same three objects
        // the centres 5 and 95 give a step of 45, so the middle centre goes to 50 and its origin
        // to 40.
        const double step = ((pos(last) + size(last) / 2) - (pos(first) + size(first) / 2)) / (n - 1);
        double centre = pos(first) + size(first) / 2;
        for (size_t i = 1; i + 1 < list.size(); ++i) {
            CFTComponent *c = list[i];
            centre += step;
            along(c, centre - size(c) / 2 - pos(c));
        }
    }
    if (moveAll(m_controller, moves))
        m_controller->setNeedsDisplay();
}

bool CCObjectCommands::turnSelectedOn(double angle)
{
    const FTComponentList list = wholeObjects();
    FTPoint centre;
    // One centre for the whole selection, so several objects turn around it together and keep
    // their places relative to each other. False when nothing is selected or no centre can be
    // found.
    if (list.empty() || !FTCenterOfGravity(list, centre))
        return false;
    return turnOn(angle, list, centre.x, centre.y);
}

bool CCObjectCommands::turnOn(double angle, const FTComponentList &components, double cx, double cy)
{
    // A turn by zero would leave an undo step that changes nothing.
    if (angle == 0 || !m_controller)
        return false;
    QPointer<CCObjectCommands> self(this);
    // The undo turns the same objects by the opposite angle around the centre passed in here. The
    // centre is kept rather than found again, so the way back does not depend on how the turned
    // objects lie.
    if (UndoManager *u = undo())
        u->registerUndo(this, [self, angle, components, cx, cy] {
            if (self)
                self->turnOn(-angle, components, cx, cy);
        });
    FTRotatePointsOfComponents(components, angle, FTPoint{cx, cy});
    nameAction("Rotate");
    for (CFTComponent *c : components)
        m_controller->invalidateObject(c);
    m_controller->selectionChanged();
    m_controller->setNeedsDisplay();
    return true;
}

// ---- Format ------------------------------------------------------------------------------------------

void CCObjectCommands::setTextKey(const QString &key, const QVariant &value)
{
    // The format commands and the font panel both end here. The key alone decides what the value
    // means, and objects that yield no wrapper are passed over.
    for (CComponent *w : respondingWrappers())
        w->setValueForKey(value, key);
    if (m_controller)
        m_controller->setNeedsDisplay();
}

bool CCObjectCommands::canChangeTextStyle() const
{
    if (!m_controller)
        return false;
    // What every wrapper answers for "canChangeTextStyle", asked of the components themselves
    // (the menus are validated often; no wrapper needs to be looked up or made for it).
    const FTComponentList list = GetRespondingComponentsFromComponents(selectionInView(), 1);
    return std::any_of(list.begin(), list.end(), [](const CFTComponent *c) { return c && c->canChangeTextStyle(); });
}

QPointer<CCMainWindowController> &CCObjectCommands::lastFront()
{
    // One pointer for all windows, kept in a function so that it exists before its first use. It
    // turns null when the window's controller is destroyed, and the panels then have no target
    // until another window comes to the front.
    static QPointer<CCMainWindowController> front;
    return front;
}

bool CCObjectCommands::isPanelTarget() const
{
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    // A window in front is the one target. With none in front, the last recorded window keeps the
    // role, which lets a panel act while it has the focus itself.
    if (holder && holder->content())
        return holder->content() == m_controller.data();
    return m_controller && lastFront() == m_controller;
}

bool CCObjectCommands::isFront() const
{
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    // Stricter than isPanelTarget(): when the holder exists but is empty, no window counts as
    // being in front. Without a holder, having a view is enough.
    return m_controller && m_controller->ftView() && (!holder || holder->content() == m_controller.data());
}

void CCObjectCommands::changeColor(const QColor &color)
{
    if (!m_controller || !m_controller->window() || !m_controller->window()->isVisible())
        return;
    UndoManager *u = undo();
    // The colour panel calls this directly and not through an action, so the group that add()
    // opens is missing here and has to be made for several objects to share one undo step.
    if (u)
        u->beginUndoGrouping();
    for (CComponent *w : respondingWrappers())
        w->setValueForKey(color, QStringLiteral("fillDefaultColor"));
    if (u)
        u->endUndoGrouping();
    m_controller->setNeedsDisplay();
}

void CCObjectCommands::updateColorPanel()
{
    CCColorPanel *panel = CCColorPanel::shared();
    // Leaves the panel alone when it is hidden, when it serves another window, or while an active
    // colour well has it.
    if (!panel->isVisible() || !isPanelTarget() || CCColorPanel::isWellActive())
        return;
    const QList<CComponent *> wrappers = respondingWrappers();
    // Shows a colour only for a single object that is neither a group nor being edited. In other
    // cases the panel keeps the colour it has.
    if (wrappers.size() == 1 && wrappers.front()->ftComponent()->getClassID() != kGroupClassID
        && !wrappers.front()->ftComponent()->isEditing()) {
        const QVariant color = wrappers.front()->valueForKey(QStringLiteral("fillDefaultColor"));
        if (color.canConvert<QColor>() && color.value<QColor>().isValid())
            panel->showColor(color.value<QColor>());
    }
}

void CCObjectCommands::showFontPanel()
{
    // Stands in when no selected object answers with a font, so that the panel still has one to
    // show.
    QFont font = CCFontManager::shared().selectedFont();
    bool multiple = false, found = false;
    for (CComponent *w : respondingWrappers()) {
        const QVariant value = w->valueForKey(QStringLiteral("textFont"));
        if (!value.canConvert<QFont>() || kv::isMarker(value))
            continue;
        // Tested before the first font is stored. The first one found is shown and a later one
        // that differs only sets the flag: for fonts A, A and B the panel gets A and multiple is
        // true.
        if (found && value.value<QFont>() != font)
            multiple = true;
        if (!found)
            font = value.value<QFont>();
        found = true;
    }
    CCFontPanel::shared()->showFont(font, multiple);
}

void CCObjectCommands::setAttributedStringForCircleText(const QTextDocument &text, CFTCircleText *component)
{
    if (!component || !m_controller || !component->GetText())
        return;
    // Cloned before the text is replaced. It is held by a shared pointer because the undo entry
    // keeps it after this method returns, and a QTextDocument cannot be copied into the lambda.
    std::shared_ptr<QTextDocument> old(component->GetText()->contents()->clone());
    QPointer<CCObjectCommands> self(this);
    if (UndoManager *u = undo())
        u->registerUndo(this, [self, old, component] {
            if (self)
                self->setAttributedStringForCircleText(*old, component);
        });
    // A local copy, which leaves the caller's document untouched.
    QTextDocument copy;
    QTextCursor(&copy).insertFragment(QTextDocumentFragment(&text));
    // Carries the address of the local document, which is gone when this method returns, so
    // SetObjectData() has to take what it needs during the call.
    QVariant data = QVariant::fromValue<QObject *>(&copy);
    component->SetObjectData(&data);
    m_controller->invalidateObject(component);
    m_controller->setNeedsDisplay();
    nameAction("Change Text");
}

bool CCObjectCommands::canConvertTextToImage() const
{
    const FTComponentList &list = selectionInView();
    // The answer depends on the class alone: a selection of many objects of a few classes
    // looks each class up once.
    std::pair<const std::type_info *, bool> known[4] = {};
    size_t next = 0;
    return std::any_of(list.begin(), list.end(), [&](const CFTComponent *c) {
        if (!c)
            return false;
        // The type of the object itself, not of the pointer. Comparing addresses is enough here:
        // should two differ for one class, the cost is another look-up and the answer stays the
        // same.
        const std::type_info *type = &typeid(*c);
        for (const auto &entry : known)
            if (entry.first == type)
                return entry.second;
        const bool text = dynamic_cast<const CFTText *>(c) || dynamic_cast<const CFTTextExt *>(c);
        known[next++ % 4] = {type, text};
        return text;
    });
}

CFTPicture *CCObjectCommands::pictureOf(CFTComponent *component)
{
    // Drawn unrotated at 300 dots per inch; the picture carries the angle.
    const double angle = component->GetAngle();
    // Set to zero for the drawing and put back afterwards. The picture gets the angle as an
    // attribute, so pixels drawn already turned would show the rotation twice.
    component->SetAngle(0);
    const double scale = 300.0 / 72.0;
    const double w = component->GetSizeX(), h = component->GetSizeY();
    // Rounded up so that no edge is cut off: a width of 100 points is 416.67 pixels and becomes
    // 417. At least one pixel is kept, since an empty size would give an image that cannot be
    // painted on.
    QImage image(qMax(1, int(std::ceil(w * scale))), qMax(1, int(std::ceil(h * scale))), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the parts the text does not cover have to be
    // see-through.
    image.fill(Qt::transparent);
    {
        // In a block of its own, so that the painter is finished before the image is used.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        // Comes after the scale and so counts in points. It puts the object's origin in the corner
        // of the image, wherever the object lies on the page.
        painter.translate(-component->GetOriginX(), -component->GetOriginY());
        CDDDrawer drawer(&painter, scale, false);
        component->Draw(&drawer, false, false, true);
    }
    component->SetAngle(angle);
    auto *picture = new CFTPicture(CDDPicture(CDDImage::fromImage(image)));
    // The base attributes only (frame, angle, fill, stroke, shadow, wrapping): the picture's
    // own copy would take the text's picture settings too.
    picture->CFTComponent::Copy(component);
    picture->SetOrigin(component->GetOriginX(), component->GetOriginY());
    picture->SetSize(w, h);
    picture->SetAngle(angle);
    // The caller owns the picture until it is inserted into the document.
    return picture;
}

void CCObjectCommands::convertTextToImage()
{
    if (!m_controller || !m_controller->document())
        return;
    const FTComponentList list = selection();
    if (list.empty())
        return;
    UndoManager *u = undo();
    if (u)
        u->beginUndoGrouping();
    for (CFTComponent *x : list) {
        int page = 0;
        bool background = false, onMaster = false;
        CFTPicture *picture = pictureOf(x);
        // Asks the document where the object lies instead of assuming the shown layer. An object
        // that is on no page has its picture freed and is passed over.
        if (!m_controller->document()->componentLaysOn(x, &page, &background, &onMaster)) {
            delete picture;
            continue;
        }
        // The picture goes in directly below the object, which is deleted at the end of this
        // round, so it takes over the place in the stack. It is selected alone if the object is
        // still selected at that moment.
        insertObject(picture, page, background, onMaster, m_controller->ftView()->isSelected(x), x);
        // A linked box takes the text it shows out of the story, so the rest flows on into the
        // other boxes of its chain.
        if (auto *box = dynamic_cast<CFTTextExt *>(x); box && box->textExtCount() > 1) {
            // Read while the box is still linked, as what it shows depends on its place in the
            // chain. The check below leaves out a box that shows nothing.
            const CCTextRange shown = box->shownCharacters();
            if (shown.length > 0 && shown.location != CFTTextExt::kNotFound)
                if (CComponent *w = CComponent::componentWithFTComponent(box, m_controller->document()))
                    w->deleteCharactersInRange(shown.location, shown.length);
            // Out of the chain before it leaves the page, so undo links it again before its
            // text comes back.
            box->removeFromChain(u);
        }
        // Last, because the steps above use the object's neighbours, its chain and its selected
        // state.
        deleteObject(x, page, background, onMaster);
    }
    nameAction("Convert Text to Image");
    if (u)
        u->endUndoGrouping();
}

// ---- Validation --------------------------------------------------------------------------------------

void CCObjectCommands::validate()
{
    if (!m_controller)
        return;
    CFTCoreView *view = m_controller->ftView();
    // While a sheet runs (or another window is in front) nothing here acts.
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    // Also false without a view, so wherever this is true the view may be used without another
    // check.
    const bool front = view && (!holder || holder->content() == m_controller.data());
    const size_t selected = view ? view->selection.size() : 0;
    const size_t onLayer = view ? view->GetCurrentComponents().size() : 0;
    // The objects are asked about text styles only when the answer can matter.
    const bool text = front && selected && canChangeTextStyle();
    // Cheap to ask on each validation, because the answer is kept until the clipboard changes.
    const bool canPaste = clipboardPastes();

    for (const char *name : {"cut", "copy", "delete", "duplicate", "selectedStepFront", "selectedStepBack",
                             "selectedOrderFront", "selectedOrderBack", "sendToOtherLayer", "rotateSelectedRightBy90",
                             "rotateSelectedLeftBy90", "alignComponentsToHDocumentCenter", "alignComponentsToVDocumentCenter"})
        m_actions.value(QLatin1String(name))->setEnabled(front && selected > 0);
    // Lining objects up with each other takes two. Centring on the page is in the list above
    // because the page is the reference there and one object is enough.
    for (const char *name : {"alignComponentsLeft", "alignComponentsRight", "alignComponentsTop", "alignComponentsBottom",
                             "alignComponentsCenterHorizontally", "alignComponentsCenterVertically"})
        m_actions.value(QLatin1String(name))->setEnabled(front && selected > 1);
    // The same limit of three that distribute() checks itself.
    for (const char *name : {"distributeComponentsSpacingHorizontally", "distributeComponentsSpacingVertically",
                             "distributeComponentsCenterHorizontally", "distributeComponentsCenterVertically"})
        m_actions.value(QLatin1String(name))->setEnabled(front && selected > 2);
    // Off on an empty layer and once everything on it is selected.
    m_actions.value(QStringLiteral("selectAll"))->setEnabled(front && onLayer > 0 && selected < onLayer);
    m_actions.value(QStringLiteral("paste"))->setEnabled(front && canPaste);
    m_actions.value(QStringLiteral("pasteAsPlainText"))->setEnabled(front && canPaste);
    m_actions.value(QStringLiteral("groupSelectedComponents"))->setEnabled(front && canGroup());
    m_actions.value(QStringLiteral("ungroupSelectedGroups"))->setEnabled(front && canUngroup());
    m_actions.value(QStringLiteral("sendToOtherLayer"))
        ->setText(FTLocalizedString(view && view->backgroundMode ? "Move to Foreground" : "Move to Background", "cc"));
    // Bold and Italic go to the font panel's traits and stay enabled; the other styles need text.
    for (const QString &name : formatActionNames())
        m_actions.value(name)->setEnabled(name == QLatin1String("bold") || name == QLatin1String("italic") ? front : text);
    m_actions.value(QStringLiteral("convertTextToImage"))->setEnabled(front && canConvertTextToImage());
    m_actions.value(QStringLiteral("startSmartFieldEditorForDateTime"))->setEnabled(front);
    m_actions.value(QStringLiteral("startSmartFieldEditorForPages"))->setEnabled(front);
    // The conditions depend on their order: `front` ensures that there is a view, and a count of
    // one ensures that the selection has a first object.
    m_actions.value(QStringLiteral("openSmartFieldEditor"))
        ->setEnabled(front && selected == 1 && view->selection.front()->getClassID() == CFTSmartField::kClassID);
}

// ---- Menus -------------------------------------------------------------------------------------------

QMenu *CCObjectCommands::contextMenu(QWidget *parent)
{
    // The actions are shared with other menus and show whatever state they were last given, so it
    // is refreshed before the menu is filled.
    validate();
    auto *menu = new QMenu(parent);
    // The menu deletes itself when it closes. The actions belong to this object and are only shown
    // in the menu, so they survive it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const char *name : {"cut", "copy", "paste", "duplicate", "delete"})
        menu->addAction(m_actions.value(QLatin1String(name)));
    menu->addSeparator();
    for (const char *name : {"selectedOrderFront", "selectedStepFront", "selectedStepBack", "selectedOrderBack",
                             "sendToOtherLayer", "groupSelectedComponents", "ungroupSelectedGroups",
                             "rotateSelectedRightBy90", "rotateSelectedLeftBy90"})
        menu->addAction(m_actions.value(QLatin1String(name)));
    menu->addSeparator();
    for (const char *name : {"convertTextToImage", "startSmartFieldEditorForDateTime", "startSmartFieldEditorForPages",
                             "openSmartFieldEditor"})
        menu->addAction(m_actions.value(QLatin1String(name)));
    if (m_controller)
        m_controller->addContextMenuItems(menu);
    return menu;
}

void CCObjectCommands::validateZoomItems(CCMainWindowController *controller, const QList<QAction *> &items)
{
    if (!controller || !controller->scrollView())
        return;
    const int mode = controller->fitSizeMode();
    // The scale items are recognised by their text, so an item is ticked only if it reads exactly
    // like the button.
    const QString shown = controller->scrollView()->zoomPopUpButton()->text();
    for (QAction *item : items) {
        if (item->isSeparator())
            continue;
        bool on = false;
        // Maps an item's data to the fit mode it stands for: 1 and 2 to the same numbers and 3 to
        // mode 0. Items with 0, or with no data at all, are compared by text and need mode -1; the
        // remaining values are ticked whenever the mode is -1.
        switch (item->data().toInt()) {
        case 0: on = mode == -1 && item->text() == shown; break;
        case 1: on = mode == 1; break;
        case 2: on = mode == 2; break;
        case 3: on = mode == 0; break;
        default: on = mode == -1; break;
        }
        item->setCheckable(true);
        item->setChecked(on);
        item->setEnabled(true);
    }
}

void CCObjectCommands::installInWindow(CCMainWindowController *controller, QWidget *canvas)
{
    CCObjectCommands *commands = of(controller);
    if (!commands || !canvas)
        return;
    // The canvas builds its own context menu from these actions, fitted to the selection.
    if (CCDocScrollView *scroll = controller->scrollView()) {
        QMenu *zoom = scroll->zoomMenu();
        // The menu can open after the controller is gone; the guarded pointer is then null and
        // validateZoomItems() returns at once.
        QPointer<CCMainWindowController> owner(controller);
        // The ticks are worked out each time the menu is about to open, from the items it holds at
        // that moment, so nothing has to follow the zoom in between. The connection ends with the
        // commands object.
        connect(zoom, &QMenu::aboutToShow, commands, [owner, zoom] { validateZoomItems(owner, zoom->actions()); });
    }
}
