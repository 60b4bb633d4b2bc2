#pragma once

#include "document/CCDocument.h"
#include "mainwindow/CCWindowCommands.h"
#include "model/CFTComponent.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QStringList>

class CCMainWindowController;
class CFTCoreDoc;
class CFTGroup;
class CFTCircleText;
class QTextDocument;
class CFTPicture;
class CComponent;
class QAction;
class QMenu;
class QMenuBar;
class UndoManager;

// The editing commands of one document window: the clipboard and the Edit menu, the Arrange
// menu (stacking, the other layer, grouping, aligning, distributing, quarter turns) and the
// text style items of the Format menu. Each command is one named undo step.
//
// Every command is a QAction owned here and found by its name (`action("cut")`), so any menu
// bar, context menu or toolbar can show the same item; `validate()` sets each item's
// availability, check mark and title from the window's state and runs before a menu opens.
//
// Components enter and leave a layer only through `insertObject` and `deleteObject`, which
// register each other as their inverse.
//
// Attached to every new window once `attachToWindows` has run (the program's start-up).
class CCObjectCommands : public CCWindowCommands
{
    Q_OBJECT
public:
    static void attachToWindows();
    // The commands attached to a window controller; null when none are.
    static CCObjectCommands *of(CCMainWindowController *controller);

    // The names of the commands, in menu order.
    static QStringList editActionNames();
    static QStringList arrangeActionNames();
    static QStringList formatActionNames();

    QAction *action(const QString &name) const { return m_actions.value(name); }
    // The commands that menu items send by name ("cut", "superscript"): the item's selector
    // without its colon.
    static QStringList commandNames();
    // Runs a command as its item would: one undo step, then the items' state again.
    void run(const QString &name);
    // Whether the command may run now (the window in front, the selection fits).
    bool isEnabled(const QString &name);

    // The keys that bound items read and write on the window controller (aligns,
    // distributes, group, ungroup, quarter turns): reading answers null (or true for group and
    // ungroup) when the command applies and the not-applicable marker when not; writing runs it.
    static QStringList commandKeys();
    static bool isCommandKey(const QString &key);
    QVariant commandKeyValue(const QString &key);
    void runCommandKey(const QString &key);
    QStringList keys() const override { return commandKeys(); }
    // The actions the menu bar and the window's tools send: each command as "name:" (the
    // date editor also as "openSmartFieldEditorForDateTime"), "addFontTrait:" (tag 2 bold, 1
    // italic) and "insertObject:", whose argument is a new component (a `CFTComponent *`) the
    // window takes over and inserts as `insertObject(component)` does; "insertBackgroundObject:"
    // likewise puts it, unselected, at the back of the first side's front layer.
    static QStringList actionNames();
    QStringList answeredActions() const override { return actionNames(); }
    bool performAction(const QString &action, const QVariant &argument) override;
    bool validateAction(const QString &action, const QVariant &argument) const override;
    // "sendToOtherLayer:" names the layer the objects go to.
    QString actionTitle(const QString &action) const override;
    QVariant valueForKey(const QString &key) const override;
    void setValueForKey(const QVariant &value, const QString &key) override;
    // The zoom pop-up's check marks (installInWindow).
    void windowDidLoad() override;
    // Enables, checks and titles every action from the window's state.
    void validate();
    // The canvas's context menu with the edit and arrange items.
    QMenu *contextMenu(QWidget *parent);
    // Gives the canvas the context menu and keeps the check marks of the zoom pop-up's menu.
    // (The keys come from the application's menu bar.)
    static void installInWindow(CCMainWindowController *controller, QWidget *canvas);
    // Check marks of zoom items: a percentage item (tag 0) is checked when no fit mode is on
    // and its title is the percentage the pop-up shows; tag 1 fit width, 2 fit height, 3 fit
    // page; other tags when no fit mode is on.
    static void validateZoomItems(CCMainWindowController *controller, const QList<QAction *> &items);

    // ---- Primitives --------------------------------------------------------------------------
    // Puts a component on a layer of a side, directly below `above` (on top when null), selected
    // alone when `selectOnly`, else deselected.
    void insertObject(CFTComponent *component, int side, bool back, bool master, bool selectOnly,
                      CFTComponent *above);
    // Inserts on the current side and layer, on top, selected alone.
    void insertObject(CFTComponent *component);
    // Takes a component off a layer into the document's kept components; undo puts it back at
    // its place, unselected.
    void deleteObject(CFTComponent *component, int side, bool back, bool master);
    void endAnyEditing();
    // Nudges every whole selected object (a group as a whole) through the document's undoable
    // geometry change.
    void moveSelectedBy(double dx, double dy);

    // ---- Edit ----------------------------------------------------------------------------------
    void copy();
    void cut();
    void paste();
    void duplicate();
    void deleteSelection();
    void selectAll();
    // Components read from document data (outside input unless `source` says it is the
    // program's own), moved by (dx, dy), given `size` when both its sides are non-zero, inserted
    // and all selected. False when nothing reads; `tooLarge` then tells whether the data was
    // refused for its size.
    bool makeNewObjectsWithData(const QByteArray &data, double dx, double dy, const QSizeF &size = QSizeF(0, 0),
                                CCDocument::DataSource source = CCDocument::DataSource::Outside,
                                bool *tooLarge = nullptr);
    // The same with components already made (a drag of this program hands them over as made);
    // the document takes them (those of a window without a canvas are deleted).
    bool makeNewObjects(const FTComponentList &components, double dx, double dy, const QSizeF &size = QSizeF(0, 0));
    // Tells in a sheet on the window that document data inserted nothing: `title` names what
    // failed, the informative text why (too large to take from another program, or damaged).
    // With `later` the sheet comes once the current event is done (a drop ends first, so that
    // the program it came from is not kept waiting).
    void alertUnreadData(const QString &title, bool tooLarge, bool later = false);

    // ---- Arrange -------------------------------------------------------------------------------
    enum class Order { StepFront, StepBack, ToFront, ToBack };
    void order(Order order);
    void sendToOtherLayer();
    bool canGroup() const;
    bool canUngroup() const;
    void groupSelection();
    void ungroupSelection();
    CFTGroup *groupComponents(const FTComponentList &members, CFTGroup *group);
    void ungroupGroup(CFTGroup *group);
    enum class Align { Left, Right, Top, Bottom, CentersOnHorizontalLine, CentersOnVerticalLine, PageCenterH, PageCenterV };
    void align(Align how);
    enum class Distribute { SpacingH, SpacingV, CentersH, CentersV };
    void distribute(Distribute how);
    // Rotates the whole selection about its centre of gravity; false when nothing turned.
    bool turnSelectedOn(double angle);
    bool turnOn(double angle, const FTComponentList &components, double cx, double cy);

    // ---- Format ----------------------------------------------------------------------------------
    // Writes a key on every responding selected wrapper (groups give their members).
    void setTextKey(const QString &key, const QVariant &value);
    bool canChangeTextStyle() const;
    // A colour picked in the shared colour panel goes to every responding selected object (its
    // text, line, tint or fill colour), as one undo step.
    void changeColor(const QColor &color);
    // With the colour panel open, one selected object shows its colour there.
    void updateColorPanel();
    // Stores running text as a circle text's content, as one undo step "Change Text".
    void setAttributedStringForCircleText(const QTextDocument &text, CFTCircleText *component);
    // Replaces each selected object by a picture of itself at its place in the stacking order;
    // the first picture ends selected.
    void convertTextToImage();
    bool canConvertTextToImage() const;
    // The shared font panel with the selection's font.
    void showFontPanel();

private:
    explicit CCObjectCommands(CCMainWindowController *controller);
    QAction *add(const QString &name, const char *title, const QKeySequence &keys, std::function<void()> run);
    void buildActions();
    bool isFront() const;
    bool isPanelTarget() const;
    static QPointer<CCMainWindowController> &lastFront();
    CFTCoreDoc *doc() const;
    UndoManager *undo() const;
    int side() const;
    bool back() const;
    bool master() const;
    FTComponentList selection() const;
    // The view's selection itself, for reading only (empty without a view): nothing may change
    // the selection while it is walked.
    const FTComponentList &selectionInView() const;
    FTComponentList wholeObjects() const;
    QList<CComponent *> respondingWrappers() const;
    void nameAction(const char *key) const;
    // Places a component directly below `above` in its current list; registers the way back
    // only when it moved.
    void placeBelow(CFTComponent *component, CFTComponent *above);
    void afterArrange(CFTComponent *component);
    static CFTPicture *pictureOf(CFTComponent *component);

    QPointer<CCMainWindowController> m_controller;
    QHash<QString, QAction *> m_actions;
};
