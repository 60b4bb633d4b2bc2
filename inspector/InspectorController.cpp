/*
 * Runs the inspector: one tool window whose toolbar picks a sheet, with the sheets' sections built
 * by registered factories when first needed. The factories and the maker of the single instance
 * live in a static registry, and the maker must be set before shared() is called. awakeFromNib()
 * makes the window at its first use; after that a change of sheet passes through
 * selectionIndexChanged() to resizeWindowAndSetSubviews(), which a subclass has to override.
 * Controls are found by object name, and limits set for them are remembered until they exist.
 * Visibility, sheet and frame are kept in the preferences.
 */
#include "inspector/InspectorController.h"

#include "platform/Preferences.h"
#include "platform/SettingsWriting.h"

#include "foundation/FTBundle.h"
#include "inspector/IColorWell.h"
#include "mainwindow/CCMainWindowController.h"
#include "platform/KeyPathObserver.h"
#include "platform/KeyValueApplication.h"
#include "platform/KeyValueObjectController.h"
#include "platform/SelectionKeyPaths.h"
#include "widgets/CCWindowPlacement.h"
#include "widgets/CCMenuItems.h"
#include "widgets/CCNumberFormatter.h"
#include "widgets/CCSvgIcon.h"
#include "widgets/ValueTransformers.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace {

const QString kVisibleKey = QStringLiteral("FTPropertiesWindowVisible");
const QString kSheetKey = QStringLiteral("FTPropertiesSelectedSheet");
const QString kFrameKey = QStringLiteral("NSWindow Frame Properties");

// Kept outside the controller so that sections can be registered before there is one. `order`
// holds the names as first registered, which a hash cannot give.
struct Registry
{
    std::function<InspectorController *()> maker;
    InspectorController *instance = nullptr;
    QStringList order;
    QHash<QString, InspectorController::SectionFactory> factories;
    QHash<QString, QList<InspectorController::SectionExtension>> extensions;
    QHash<QString, InspectorController::SheetComposer> composers;
};

Registry &registry()
{
    // A local static is made at first use, so registrations from other files' static initialisers
    // find it ready.
    static Registry r;
    return r;
}

std::mutex &instanceLock()
{
    static std::mutex m;
    return m;
}

} // namespace

// ---- The window ------------------------------------------------------------------------------

InspectorWindow::InspectorWindow() : QMainWindow(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("Inspector"));
    // Showing the inspector must not take the keyboard from the document being edited.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The application ends with its last document window, whether the inspector is shown or not.
    setAttribute(Qt::WA_QuitOnClose, false);
    setProperty(CCMainWindowController::panelKeepsFrontProperty(), true);
}

void InspectorWindow::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    // Reports a window closed from its own title bar too, which does not pass through
    // setVisible().
    Q_EMIT hidden();
}

void InspectorWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    Q_EMIT moved();
}

void InspectorWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Shares the signal with moveEvent(), since position and size are stored together as one
    // frame.
    Q_EMIT moved();
}

void InspectorWindow::keyPressEvent(QKeyEvent *event)
{
    // Return in a field has committed it (the field passes the key on): typing goes on in the
    // document.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Queued, so that focus moves only after this key event has been handled. existing() is
        // used because a key press should not create a controller.
        if (InspectorController *inspector = InspectorController::existing())
            QMetaObject::invokeMethod(inspector, "returnFocusToDocument", Qt::QueuedConnection);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// ---- The one instance --------------------------------------------------------------------------

InspectorController *InspectorController::shared()
{
    // The maker runs with the lock held and before `instance` is set. A controller's constructor
    // must therefore not call shared(), which would take the same non-recursive lock again;
    // existing() still gives null at that point.
    Registry &r = registry();
    if (!r.instance) {
        if (!r.maker)
            throw std::logic_error("Not correct subclassing: when subclassing class 'InspectorController' than make "
                                   "category for method 'newInstanse'");
        std::lock_guard<std::mutex> lock(instanceLock());
        if (!r.instance)
            r.instance = r.maker();
    }
    return r.instance;
}

InspectorController *InspectorController::existing()
{
    return registry().instance;
}

void InspectorController::setNewInstanse(std::function<InspectorController *()> maker)
{
    registry().maker = std::move(maker);
}

InspectorController::InspectorController()
{
    initialize();
    // Read after initialize(), which has already replaced a missing or unknown stored sheet with
    // the first one.
    const QString stored = lumora::prefs::store().value(kSheetKey).toString();
    m_selectedSheet = sheetIdentifiers().contains(stored) ? stored : sheetIdentifiers().constFirst();
}

InspectorController::~InspectorController()
{
    // The observers go first, as their callbacks ask for layouts of the window. The window has no
    // Qt parent to delete it, so that is done here.
    m_observers.clear();
    delete m_window.data();
    // Cleared so that existing() does not return a dead object and shared() can make another.
    if (registry().instance == this)
        registry().instance = nullptr;
}

// ---- The sheet table -----------------------------------------------------------------------------

const QVariantList &InspectorController::sheets()
{
    // Built once, so the display names keep the language of the first call. The order of the rows
    // is that of the toolbar and the menu, and the first row is the default sheet. buildToolbar()
    // reads the key "iamgesName" with this same spelling.
    static const QVariantList table = [] {
        struct Row
        {
            const char *identifier, *displayName, *image;
            int tag;
        };
        static const Row rows[] = {{"document", "Design Element", "inspector_design", 1},
                                   {"geometry", "Geometry", "inspector_transform", 2},
                                   {"graphic", "Fill & Shadow", "inspector_graphic", 3},
                                   {"image", "Image", "inspector_picture", 4},
                                   {"text", "Text", "inspector_txt", 5},
                                   {"align", "Alignment", "inspector_alignment", 6}};
        QVariantList list;
        for (const Row &row : rows)
            list << QVariantMap{{QStringLiteral("identifier"), QString::fromLatin1(row.identifier)},
                                {QStringLiteral("displayName"), FTLocalizedString(QString::fromLatin1(row.displayName), QStringLiteral("cc"))},
                                {QStringLiteral("iamgesName"), QString::fromLatin1(row.image)},
                                {QStringLiteral("tag"), row.tag}};
        return list;
    }();
    return table;
}

QStringList InspectorController::sheetIdentifiers()
{
    QStringList ids;
    for (const QVariant &sheet : sheets())
        ids << sheet.toMap().value(QStringLiteral("identifier")).toString();
    return ids;
}

void InspectorController::initialize()
{
    // Writes only what is absent or unusable, so a stored choice of the user's survives.
    QSettings &settings = lumora::prefs::store();
    const QVariant visible = settings.value(kVisibleKey);
    if (!visible.isValid() || !visible.canConvert<bool>())
        settings.setValue(kVisibleKey, true);
    if (!sheetIdentifiers().contains(settings.value(kSheetKey).toString()))
        settings.setValue(kSheetKey, sheetIdentifiers().constFirst());
}

// ---- Sections ------------------------------------------------------------------------------------------

void InspectorController::registerSection(const QString &name, SectionFactory factory)
{
    Registry &r = registry();
    // Registering a name again replaces its factory but keeps its first place in the order. A
    // section already built is not built again.
    if (!r.factories.contains(name))
        r.order << name;
    r.factories.insert(name, std::move(factory));
}

void InspectorController::registerSectionExtension(const QString &name, SectionExtension extension)
{
    // Extensions of one section run in the order they were added, at the moment it is built; one
    // added after that has no effect on it.
    registry().extensions[name] << std::move(extension);
}

void InspectorController::registerSheetComposer(const QString &identifier, SheetComposer composer)
{
    registry().composers.insert(identifier, std::move(composer));
}

InspectorController::SheetComposer InspectorController::sheetComposer(const QString &identifier)
{
    return registry().composers.value(identifier);
}

QStringList InspectorController::sectionNames()
{
    return registry().order;
}

QWidget *InspectorController::section(const QString &name) const
{
    // Gives null until the window exists, because sections are parented inside it.
    if (!m_window)
        return nullptr;
    const auto built = m_sections.constFind(name);
    // A stored null counts as built: it marks a section whose factory is running or returned
    // nothing, and it is not tried again.
    if (built != m_sections.cend())
        return built.value();
    return const_cast<InspectorController *>(this)->buildSection(name);
}

QObject *InspectorController::builtOutlet(const QString &name) const
{
    // Controls are looked up again and again (the size fields' limits follow every selection):
    // each is searched for among the sections' hundreds of objects once, then kept while it lives
    // under its name.
    if (const auto known = m_outlets.constFind(name); known != m_outlets.cend())
        if (QObject *found = known->data(); found && found->objectName() == name)
            return found;
    for (QWidget *section : m_sections) {
        if (!section)
            continue;
        // findChild() looks only below the section, so the section's own name is compared first.
        QObject *found = section->objectName() == name ? section : section->findChild<QObject *>(name);
        if (found) {
            m_outlets.insert(name, found);
            return found;
        }
    }
    return nullptr;
}

QObject *InspectorController::outlet(const QString &name) const
{
    // Looks among the built sections first and builds the rest only on a miss, so asking for a
    // name that does not exist can cost building all of them, once.
    if (QObject *found = builtOutlet(name))
        return found;
    // The control may be in a section not built yet. While a section is being built the others
    // wait: a control its factory looks for that is not there yet is simply absent.
    if (!m_window || m_building > 0 || m_sections.size() >= registry().order.size())
        return nullptr;
    // Lookup is const for its callers, while building changes the tables of sections and outlets;
    // hence the cast.
    const_cast<InspectorController *>(this)->buildAllSections();
    return builtOutlet(name);
}

QWidget *InspectorController::buildSection(const QString &name)
{
    Registry &r = registry();
    const auto factory = r.factories.constFind(name);
    // Also the way out for an unknown name, for which value() gives null.
    if (!m_window || factory == r.factories.cend() || m_sections.contains(name))
        return m_sections.value(name);
    // Taken before the factory runs: a factory that asks for its own section gets none.
    m_sections.insert(name, nullptr);
    // A counter and not a flag: a factory may call section() for another one, and the end of that
    // inner build must not lift the guard for the outer one.
    ++m_building;
    QWidget *section = factory.value()(this);
    if (section) {
        section->setObjectName(name);
        // The holder is hidden, so the new section belongs to the window without appearing in it
        // yet.
        section->setParent(m_holder);
        section->hide();
        // Stored before the extensions run, so that they can find the section's controls through
        // outlet(). The factory itself could not, as the entry was still null then.
        m_sections.insert(name, section);
        for (const SectionExtension &extension : r.extensions.value(name))
            extension(section, this);
        section->adjustSize();
    }
    --m_building;
    if (section)
        adoptControls(section);
    return section;
}

// Needs the section to be in the table already, since applyLimits() finds its controls there.
// Remembered limits are applied in the order they were set, so a single limit set after a pair has
// the last word.
void InspectorController::adoptControls(QWidget *container)
{
    // Undo and redo typed in a field belong to the front document, not to the field's text.
    for (QLineEdit *edit : container->findChildren<QLineEdit *>())
        edit->installEventFilter(this);
    // The limits set before the controls were there.
    for (const Limits &limits : std::vector<Limits>(m_limits))
        if ((!limits.field.isEmpty() && container->findChild<QObject *>(limits.field))
            || (!limits.stepper.isEmpty() && container->findChild<QObject *>(limits.stepper)))
            applyLimits(limits.field, limits.stepper, limits.minimum, limits.maximum, limits.setMinimum, limits.setMaximum);
}

void InspectorController::buildAllSections()
{
    // Goes through a copy of the names, so a factory that registers another section cannot disturb
    // the loop.
    for (const QString &name : QStringList(registry().order))
        buildSection(name);
}

bool InspectorController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            // Swallowing the override while leaving it ignored keeps the field from claiming the
            // keys, so they reach the matching menu shortcut. Other keys go on to the field as
            // usual.
            event->ignore();
            return true;
        }
    }
    return KeyValueObject::eventFilter(watched, event);
}

// ---- Window --------------------------------------------------------------------------------------------

InspectorWindow *InspectorController::window()
{
    if (!m_window)
        awakeFromNib();
    return m_window;
}

// The order matters: the holder has to exist before a section is built, and the toolbar before
// selectionIndexChanged() checks an item in it. The observers start without a first call because
// the layout has just run.
void InspectorController::awakeFromNib()
{
    m_window = new InspectorWindow;
    m_holder = new QWidget(m_window);
    m_holder->hide();
    connect(m_window, &InspectorWindow::hidden, this, [this] { Q_EMIT visibilityChanged(false); });
    connect(m_window, &InspectorWindow::moved, this, [this] { storeFrame(); });
    restoreFrame();
    buildToolbar();
    // The title follows the shown sheet; the first layout runs now and builds the sections it
    // shows (the others are built when first needed).
    selectionIndexChanged();
    // A change of fill type, barcode input or merge source changes the sections shown.
    for (const char *key : {".fillingType", ".barcodeInputType", ".imageMergedSourceType", ".imageMerged"})
        observe(selCompKey(key), [this] { setNeedsLayout(); }, false);
}

void InspectorController::restoreFrame()
{
    QStringList frame = lumora::prefs::store().value(kFrameKey).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Before a frame of its own is stored, the one seeded at first launch: "x y w h" of the
    // screen "sx sy sw sh" counted from the bottom edge, as the seeds are written.
    const QStringList seeded =
        lumora::prefs::store().value(QStringLiteral("NSWindow Frame PropertiesPanel")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The seed's y counts up from the bottom, so the top edge is the screen's height less y less
    // the window's height: "100 200 300 400 0 0 1440 900" gives 900 - 200 - 400 = 300. A result
    // above the screen becomes 0.
    if (frame.size() < 4 && seeded.size() >= 8)
        frame = {seeded[0], QString::number(std::max(0, seeded[7].toInt() - seeded[1].toInt() - seeded[3].toInt())), seeded[2], seeded[3]};
    // Moving and resizing come back through the window's moved signal; the flag keeps storeFrame()
    // from writing a frame that is only half restored.
    m_restoringFrame = true;
    if (frame.size() >= 4) {
        m_window->move(frame[0].toInt(), frame[1].toInt());
        m_window->resize(std::max(1, frame[2].toInt()), std::max(1, frame[3].toInt()));
    } else
        m_window->move(40, 80);
    m_restoringFrame = false;
}

void InspectorController::storeFrame()
{
    // A hidden window's moves are not the user's, so they are not stored.
    if (m_restoringFrame || !m_window || !m_window->isVisible())
        return;
    // pos() includes the window's frame while width() and height() do not, which is just what
    // move() and resize() take in restoreFrame().
    const QPoint at = m_window->pos();
    lumora::prefs::store().setValue(kFrameKey, QStringLiteral("%1 %2 %3 %4 ").arg(at.x()).arg(at.y()).arg(m_window->width()).arg(m_window->height()));
}

void InspectorController::buildToolbar()
{
    m_toolbar = new QToolBar(m_window);
    m_toolbar->setObjectName(QStringLiteral("Properties toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_window->addToolBar(Qt::TopToolBarArea, m_toolbar);
    m_toolbarGroup = new QActionGroup(m_toolbar);
    // Checking one item unchecks the others, so updateTitleAndToolbar() only has to set the
    // current one.
    m_toolbarGroup->setExclusive(true);
    for (const QVariant &sheet : sheets()) {
        const QVariantMap record = sheet.toMap();
        const QString identifier = record.value(QStringLiteral("identifier")).toString();
        QAction *item = m_toolbar->addAction(
            CCSvgIcon(QStringLiteral(":/resources/inspector/%1.svg").arg(record.value(QStringLiteral("iamgesName")).toString()),
                      m_toolbar->iconSize()),
            QString());
        // The identifier is the key by which toolbarItem() finds the action again.
        item->setObjectName(identifier);
        item->setToolTip(record.value(QStringLiteral("displayName")).toString());
        item->setCheckable(true);
        m_toolbarGroup->addAction(item);
        // Qt emits triggered for a user's click but not for setChecked(), so marking the current
        // item does not change the sheet a second time.
        connect(item, &QAction::triggered, this, [this, identifier] { changeSheet(identifier); });
    }
}

QAction *InspectorController::toolbarItem(const QString &identifier) const
{
    if (!m_toolbar)
        return nullptr;
    for (QAction *item : m_toolbar->actions())
        if (item->objectName() == identifier)
            return item;
    return nullptr;
}

bool InspectorController::isVisible() const
{
    return m_window && m_window->isVisible();
}

void InspectorController::setVisible(bool visible)
{
    // Hiding an inspector that was never shown ends here, so no window is made just to be hidden.
    if (visible == isVisible())
        return;
    if (visible) {
        // The first showing builds the window and its first layout through window().
        window()->show();
        m_window->raise();
    } else {
        m_window->hide();
    }
    Q_EMIT visibilityChanged(visible);
}

void InspectorController::toggleVisible()
{
    setVisible(!isVisible());
}

void InspectorController::applyDefaults()
{
    // A missing preference counts as visible, as in initialize().
    setVisible(lumora::prefs::store().value(kVisibleKey, true).toBool());
}

void InspectorController::placeBeside(QWidget *documentWindow)
{
    if (!documentWindow || !window())
        return;
    // The placement is worked out for outer frames, while Qt sizes and places contents. With a
    // left border of 4 and a title bar of 30, a chosen frame at (500, 100) puts the contents at
    // (504, 130).
    const QMargins own = CCWindowPlacement::decorationOf(m_window);
    const QRect anchor = documentWindow->geometry().marginsAdded(CCWindowPlacement::decorationOf(documentWindow));
    const QScreen *screen = CCWindowPlacement::screenFor(anchor);
    if (!screen)
        return;
    const QRect frame = CCWindowPlacement::beside(m_window->size().grownBy(own), anchor, screen->availableGeometry(), {anchor},
                                                  m_window->minimumSize().grownBy(own));
    // Its contents within that frame (a window manager puts the contents of a window it has not
    // framed yet where the window is moved to, and its frame around them).
    m_window->setGeometry(QRect(frame.topLeft() + QPoint(own.left(), own.top()), m_window->size()));
    // The window has kept its own size; where beside() chose a different one, the fit to the
    // screen is left to keepOnScreen().
    if (frame.size() != m_window->size().grownBy(own))
        CCWindowPlacement::keepOnScreen(m_window);
}

CCDocumentWindowPlacement::CompanionFrame InspectorController::frameBesideDocuments()
{
    const bool shown = isVisible();
    // A hidden inspector still counts while it is about to appear, which is before the first
    // window update is done and with the visibility preference on. Otherwise an empty result is
    // returned.
    if (!shown && (CCMainWindowController::firstWindowUpdateDone() || !lumora::prefs::store().value(kVisibleKey, true).toBool()))
        return {};
    if (!window())
        return {};
    // Takes the larger width, so a narrow sheet does not make the companion look smaller than it
    // can get: 260 now and 300 at the widest give 300.
    const QSize size(std::max(m_window->width(), m_widestWindow), m_window->height());
    // Only a shown inspector has a place to report; one still to come gives its size with an empty
    // rectangle.
    return {size.grownBy(CCWindowPlacement::decorationOf(m_window)), shown ? m_window->frameGeometry() : QRect()};
}

void InspectorController::saveDefaults()
{
    QSettings &settings = lumora::prefs::store();
    // Stores what is on screen now, which applyDefaults() restores at the next start.
    setSettingIfChanged(settings, kVisibleKey, isVisible());
    setSettingIfChanged(settings, kSheetKey, m_selectedSheet);
    settings.sync();
}

void InspectorController::returnFocusToDocument()
{
    KeyValueObjectController *holder = CCMainWindowController::mainWCController();
    // There may be no document window, or content of another kind; the focus then stays where it
    // is.
    auto *controller = holder ? qobject_cast<CCMainWindowController *>(holder->content()) : nullptr;
    if (!controller)
        return;
    QWidget *documentWindow = controller->window();
    documentWindow->raise();
    // Activated before the view gets the focus, since a widget receives keys only in the active
    // window.
    documentWindow->activateWindow();
    QApplication::setActiveWindow(documentWindow);
    if (controller->docView())
        controller->docView()->setFocus(Qt::OtherFocusReason);
}

// ---- Sheets ------------------------------------------------------------------------------------------

QVariantMap InspectorController::selectedSheetRecord() const
{
    for (const QVariant &sheet : sheets())
        if (sheet.toMap().value(QStringLiteral("identifier")).toString() == m_selectedSheet)
            return sheet.toMap();
    return {};
}

int InspectorController::selectedSheetTag() const
{
    // Gives 0 when no row matches, which is no sheet's tag as they start at 1.
    return selectedSheetRecord().value(QStringLiteral("tag")).toInt();
}

void InspectorController::changeSheet(const QString &identifier)
{
    // Comes before the checks, so choosing the sheet that is already selected still brings up a
    // hidden inspector.
    setVisible(true);
    if (!sheetIdentifiers().contains(identifier) || identifier == m_selectedSheet)
        return;
    // Set before selectionIndexChanged(), which reads it for the title, the checked items and the
    // layout.
    m_selectedSheet = identifier;
    lumora::prefs::store().setValue(kSheetKey, identifier);
    selectionIndexChanged();
}

void InspectorController::changeSheetWithTag(int tag)
{
    for (const QVariant &sheet : sheets())
        if (sheet.toMap().value(QStringLiteral("tag")).toInt() == tag) {
            changeSheet(sheet.toMap().value(QStringLiteral("identifier")).toString());
            return;
        }
    // Reached for a tag that no sheet has: the inspector appears with its current sheet.
    setVisible(true);
}

void InspectorController::selectionIndexChanged()
{
    updateTitleAndToolbar();
    // Without a window there is nothing to lay out; awakeFromNib() calls this method again once
    // there is one.
    if (m_window)
        resizeWindowAndSetSubviews();
    // Emitted last, so receivers find the title and the layout already changed.
    Q_EMIT sheetChanged(m_selectedSheet);
}

void InspectorController::updateTitleAndToolbar()
{
    if (m_window)
        m_window->setWindowTitle(selectedSheetRecord().value(QStringLiteral("displayName")).toString());
    if (QAction *item = toolbarItem(m_selectedSheet))
        item->setChecked(true);
    // Empty until sheetMenuItems() has been called, so the loop then does nothing.
    for (QAction *item : std::as_const(m_menuItems))
        item->setChecked(sheetItemChecked(item->data().toInt()));
}

QList<QAction *> InspectorController::sheetMenuItems()
{
    // The actions are made at the first call, belong to the controller and are returned again by
    // later calls.
    if (m_menuItems.isEmpty()) {
        int index = 0;
        for (const QVariant &sheet : sheets()) {
            const QVariantMap record = sheet.toMap();
            const int tag = record.value(QStringLiteral("tag")).toInt();
            auto *item = new QAction(menuTitle(record.value(QStringLiteral("displayName")).toString()), this);
            item->setData(tag);
            item->setCheckable(true);
            // The shortcut follows the position in the table and not the tag: the third row,
            // "graphic", gets Ctrl+3.
            item->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_1 + index++))));
            connect(item, &QAction::triggered, this, [this, tag] { changeSheetWithTag(tag); });
            m_menuItems << item;
        }
        // A sheet's check mark depends on the inspector being shown, so the marks are set anew
        // when that changes. Connected once, inside the first call.
        connect(this, &InspectorController::visibilityChanged, this, [this] { updateTitleAndToolbar(); });
        updateTitleAndToolbar();
    }
    return m_menuItems;
}

bool InspectorController::sheetItemChecked(int tag) const
{
    // While the inspector is hidden no sheet is checked, whichever one is selected.
    return isVisible() && selectedSheetTag() == tag;
}

void InspectorController::resizeWindowAndSetSubviews()
{
    // The base class has no layout of its own. Without an override this is thrown as soon as the
    // window is made, because awakeFromNib() runs a layout.
    throw std::logic_error("Not correct subclassing: when subclassing class 'InspectorController' than overwrite "
                           "method 'resizeWindowAndSetSubviews'");
}

void InspectorController::setNeedsLayout()
{
    // Further requests before the timer fires are covered by the pending one, so several keys
    // changing together cost one layout.
    if (m_layoutPending || !m_window)
        return;
    m_layoutPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the layout, so that a request made while it runs schedules another
        // instead of being lost.
        m_layoutPending = false;
        resizeWindowAndSetSubviews();
    });
}

// ---- Observing ---------------------------------------------------------------------------------------

void InspectorController::observe(const QString &keyPath, std::function<void()> changed, bool initial)
{
    // The observer stays in m_observers until the destructor clears it, so what the callback
    // captures must live as long as the controller.
    m_observers.push_back(std::make_unique<KeyPathObserver>(KeyValueApplication::instance(), keyPath, changed));
    if (initial)
        changed();
}

QVariant InspectorController::selectionValue(const QString &keyPath)
{
    const QVariant merged = KeyValueApplication::instance()->valueForKeyPath(keyPath);
    return nilInsteadOfMarker(OneOrNoneTransformer::shared()->transformedValue(merged));
}

void InspectorController::setLimits(const QString &fieldOutlet, const QString &stepperOutlet, double minimum,
                                    double maximum, bool setMinimum, bool setMaximum)
{
    // Kept for a section built later: a call that sets both limits replaces the ones before it
    // for the pair; one that sets one of them the one before of its kind.
    m_limits.erase(std::remove_if(m_limits.begin(), m_limits.end(),
                                  [&](const Limits &l) {
                                      // After limits of 0 and 100 set together, a maximum of 50
                                      // set alone is kept as a second record. A later maximum of
                                      // 80 replaces only the 50, and a later pair removes both.
                                      return l.field == fieldOutlet && l.stepper == stepperOutlet
                                             && ((setMinimum && setMaximum)
                                                 || (l.setMinimum == setMinimum && l.setMaximum == setMaximum));
                                  }),
                   m_limits.end());
    m_limits.push_back({fieldOutlet, stepperOutlet, minimum, maximum, setMinimum, setMaximum});
    // Reaches controls already built and passes over the others without building their sections;
    // adoptControls() applies the record to those later.
    applyLimits(fieldOutlet, stepperOutlet, minimum, maximum, setMinimum, setMaximum);
}

void InspectorController::applyLimits(const QString &fieldOutlet, const QString &stepperOutlet, double minimum,
                                      double maximum, bool setMinimum, bool setMaximum)
{
    // A maximum below the minimum would refuse every value, the minimum included.
    if (setMinimum && setMaximum && maximum < minimum)
        maximum = minimum;
    // An infinite limit means none, which the formatter is given as an invalid QVariant.
    auto limit = [](double v) { return std::isfinite(v) ? QVariant(v) : QVariant(); };
    if (auto *field = qobject_cast<QLineEdit *>(builtOutlet(fieldOutlet)))
        if (CCNumberFormatter *formatter = CCNumberFormatter::formatterOf(field)) {
            if (setMinimum)
                formatter->setMinimum(limit(minimum));
            if (setMaximum) {
                // Against the minimum the formatter already holds.
                const QVariant held = formatter->minimum();
                double m = maximum;
                // The formatter's minimum is held multiplied by its factor, so it is divided
                // before being compared. With a minimum held as 20 and a factor of 2, a new
                // maximum of 8 is raised to 10.
                if (!setMinimum && held.isValid() && formatter->factor() != 0 && m < held.toDouble() / formatter->factor())
                    m = held.toDouble() / formatter->factor();
                formatter->setMaximum(limit(m));
            }
        }
    constexpr double big = std::numeric_limits<double>::max();
    // A stepper whose value falls outside its new range clamps it; that is no edit of the user's
    // and must not be written to the model.
    if (auto *stepper = qobject_cast<QDoubleSpinBox *>(builtOutlet(stepperOutlet))) {
        const QSignalBlocker quiet(stepper);
        // The minimum is set first because the maximum is then held against it.
        if (setMinimum)
            stepper->setMinimum(std::isfinite(minimum) ? minimum : -big);
        if (setMaximum)
            stepper->setMaximum(std::isfinite(maximum) ? std::max(maximum, stepper->minimum()) : big);
    } else if (auto *spin = qobject_cast<QSpinBox *>(builtOutlet(stepperOutlet))) {
        const QSignalBlocker quiet(spin);
        constexpr int ibig = std::numeric_limits<int>::max();
        // Whole-number limits are rounded inwards, so the stepper stays within the real range: 1.2
        // to 7.8 becomes 2 to 7. For 1.2 to 1.8 the floor, 1, falls below the minimum of 2 and the
        // maximum becomes 2 as well.
        if (setMinimum)
            spin->setMinimum(std::isfinite(minimum) ? int(std::ceil(minimum)) : -ibig);
        if (setMaximum)
            spin->setMaximum(std::isfinite(maximum) ? std::max(int(std::floor(maximum)), spin->minimum()) : ibig);
    }
}

// ---- Colour routing -----------------------------------------------------------------------------------

bool InspectorController::isActiveColor() const
{
    IColorWell *active = IColorWell::activeWell();
    // One well is active in the whole application and it may sit in another window; only a well
    // inside this one counts.
    return active && active->isEnabled() && m_window && m_window->isAncestorOf(active);
}

bool InspectorController::isActiveTextColor() const
{
    IColorWell *active = IColorWell::activeWell();
    // isActiveColor() is tested first because it also establishes that `active` is not null before
    // its name is read.
    return isActiveColor() && active->objectName() == QLatin1String("_textColorColorWell");
}
