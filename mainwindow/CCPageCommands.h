#pragma once

#include "mainwindow/CCWindowCommands.h"
#include "model/CFTCoreDoc.h"
#include "platform/KeyValueObject.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;

class CADocument;
class CCDesignElementStrip;
class CCDocPagesPreviewController;
class CCMainWindowController;
class CFTADocument;
class CFTComponent;
class QAction;
class QMenu;
class QWidget;
struct CCDesignElementShape;

// The page notices of the whole program. "Pages Changes", "Master Pages Changed", "Current
// Page Changes", "Current Master Page Changes" and "List Of Selected Pages Changes" carry the
// window controller as sender; the two content notices carry the changed page numbers (a list
// of ints) as object; "Active Page Changed" and "Page Count Changed" the document.
namespace CCPageNotices {
inline const QString PagesChanges = QStringLiteral("Pages Changes");
inline const QString MasterPagesChanged = QStringLiteral("Master Pages Changed");
inline const QString CurrentPageChanges = QStringLiteral("Current Page Changes");
inline const QString CurrentMasterPageChanges = QStringLiteral("Current Master Page Changes");
inline const QString ContentOfPagesChanges = QStringLiteral("Content Of Pages Changes");
inline const QString ContentOfMasterPagesChanges = QStringLiteral("Content Of Master Pages Changes");
inline const QString ListOfSelectedPagesChanges = QStringLiteral("List Of Selected Pages Changes");
inline const QString ActivePageChanged = QStringLiteral("Active Page Changed");
inline const QString PageCountChanged = QStringLiteral("Page Count Changed");
} // namespace CCPageNotices

// Master-page menu tags: 55001 adds a master page, 55002 edits master pages, 55010 + i chooses
// master page i and 55009 none.
enum : int { kAddMasterPageTag = 55001, kEditMasterPageTag = 55002, kNoMasterPageTag = 55009, kMasterPageTag0 = 55010 };

// The page, master-page, side, layer, page-size and design-element commands of one document
// window, with the actions the menu bar lists. One instance per window controller (its child),
// attached to every new window once `attachToWindows` has run (the program's start-up); when the
// window is built it builds the design-element strip into it, and the page-thumbnail panel's
// views when a booklet first shows the panel.
//
// Every change registers its inverse with the document's undo manager; each inverse registers
// its own inverse, so redo needs nothing more. Deleting a page or a master page puts the same
// page back on undo (comment, guides, margins, orientation, name); deleting a design element
// puts it back at its index.
class CCPageCommands : public CCWindowCommands, public KeyValueObserver
{
    Q_OBJECT
public:
    static void attachToWindows();
    // The commands attached to the controller; null when none are.
    static CCPageCommands *of(const CCMainWindowController *controller);
    // The commands of the front document window ("delegate.mainWCController"); null while a
    // sheet is up or no document window is in front. The application's menus (the "Design
    // Element" Add and Change menus among them) route to it.
    static CCPageCommands *front();
    ~CCPageCommands() override;

    CCMainWindowController *controller() const { return m_controller; }
    CADocument *document() const;
    // The thumbnail panel's views, made when the panel is first shown or asked for here (null
    // before the window is built).
    CCDocPagesPreviewController *pagesPreviewController();
    CCDesignElementStrip *designElementStrip() const { return m_strip; }

    // ---- Selected pages (the current side always belongs to them) -------------------------------
    QSet<int> selectedPages() const { return m_selectedPages; }
    QList<int> sortedArrayOfSelectedPages() const;
    void setSelectedPages(const QSet<int> &pages);
    void selectPageWithNumber(int page);
    void unselectPageWithNumber(int page);
    void selectAllPages();
    void selectAllOddOrEvenPages();

    // ---- Pages -----------------------------------------------------------------------------------
    void addPage();
    void insertPage();
    void createPage(int index, int masterIndex);
    void duplicatePage();
    void duplicateForPage(int index);
    void insertPage(int pageIndex, CCPageCommands *from, int index);
    void moveForwardForPage(int index);
    void moveBackwardForPage(int index);
    void movePage(int from, int to);
    void movePageForward();
    void movePageBackward();
    void removePage();
    void deletePage(int index);
    void goFirstPage();
    void goLastPage();
    void goPrevPage();
    void goNextPage();
    // Queues the content notice for the current side (pages or master pages).
    void contentOfPageChangesNotify();

    // ---- Master pages ----------------------------------------------------------------------------
    bool editMasterPageMode() const;
    void setEditMasterPageMode(bool on);
    void setMasterPageForPage(int page, int masterIndex);
    void selectMasterPageMenu(int tag);
    // Check marks of master-page menu items (tag in the item's data): every item stays enabled;
    // an item is checked when the selected pages all use one and the same master page (none
    // counting as one kind) and the current page's master page is the item's tag - 55010.
    void validateMasterPageItems(const QList<QAction *> &items) const;
    void addMasterPage();
    void duplicateMasterPage();
    void duplicateForMasterPage(int index);
    void removeMasterPage();
    void deleteMasterPage(int index, const QList<int> &pages, int oldMaster);
    void switchToMasterPagePreview();
    void switchToDocumentPreview();

    // ---- Layers and page geometry ----------------------------------------------------------------
    bool showForegroundObjects() const;
    void setShowForegroundObjects(bool show);
    double currentPageSizeX() const;
    double currentPageSizeY() const;
    // One undo step "Change Document Size": size, component positions and fold lines.
    void setCurrentPageSizeX(double width);
    void setCurrentPageSizeY(double height);
    // 0 horizontal, 1 upright; -1 without a model.
    int currentPageOrientation() const;
    void setCurrentPageOrientation(int orientation);
    // After a change of design element: thumbnails for booklets only, back to page 0.
    void updatePagesPreviewPanel();

    // ---- Design elements -------------------------------------------------------------------------
    // Appends the design-element type menu (tags as in the document's "Design Element" menus;
    // -3 duplicate, only when `forAdding`), each item calling `act` with its tag.
    // With `actCustom`, a "Custom Design Elements" submenu lists the user's custom elements
    // (kind 44) by name, each calling `actCustom` with its name.
    static void fillMenuWithElementTypes(QMenu *menu, bool forAdding, const std::function<void(int)> &act,
                                         const std::function<void(const QString &)> &actCustom = {});
    // The names of the user's custom design elements, in their list's order.
    static QStringList customDesignElementNames();
    void addDesignElement(int tag);
    void changeDesignElement(int tag);
    // A custom design element (kind 44) by its name: added, or made the current element's shape.
    void addCustomDesignElement(const QString &name);
    void changeToCustomDesignElement(const QString &name);
    void duplicateDesignElement();
    // Asks first unless the element is empty.
    void deleteDesignElement();
    void selectDesignElementByIndex(int index);
    void selectNextDesignElement();
    void selectPrevDesignElement();
    // Appends an element of the format; with a paper, the element remembers it and the project
    // prints on that paper's sheet size.
    void addDesignElementWithFormat(const CCDesignElementShape &format, const QString &paperID = QString());
    // The paper chooser on its custom tab; OK adds an element shaped like the chosen label.
    void customPaperDialog();
    // `index` -1 appends.
    void insertDesignElement(CFTADocument *element, int index = -1);
    void removeDesignElement(CFTADocument *element);
    void changeDesignElementFormat(const CCDesignElementShape &format, const QString &paperID);
    // The question before deleting a non-empty element; tests replace it. Answers true for Delete.
    using Confirmation = std::function<bool(QWidget *window, const QString &title, const QString &text)>;
    static void setConfirmation(Confirmation confirm);
    // Measures a DiscT@2 disc (mm); -1 when no drive can measure it (after the alert).
    static double detectDiscT2Size(QWidget *window);
    // How a DiscT@2 disc is measured (the printing layer installs it with the drives; it shows
    // its own alerts and answers -1 when it cannot measure). None: no drive can measure.
    static void setDiscT2Measurer(std::function<double(QWidget *window)> measure);

    // ---- Component removal with undo (the page operations' primitive) -----------------------------
    void deleteObject(CFTComponent *component, int side, bool back, bool master);
    void insertObject(CFTComponent *component, int side, bool back, bool master, CFTComponent *behind);

    // ---- Keys of the window controller for bindings ---------------------------------------------
    // "editMasterPageMode", "currentPageSizeX", "currentPageSizeY", "currentPageOrientation" (nil without a
    // model), "selectedPages" (sorted list).
    bool handlesKey(const QString &key) const;
    QStringList keys() const override;
    QVariant valueForKey(const QString &key) const override;
    void setValueForKey(const QVariant &value, const QString &key) override;
    // The design-element strip and the actions' keys go into the window.
    void windowDidLoad() override;

    // ---- The actions the menu bar lists (object names are their selectors) -----------------------
    QList<QAction *> actions() const { return m_actions.values(); }
    QAction *action(const QString &name) const { return m_actions.value(name); }
    void validateActions();

    void observedValueChanged(KeyValueObject *object, const QString &key) override;

Q_SIGNALS:
    void selectedPagesChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit CCPageCommands(CCMainWindowController *controller);
    CFTCoreDoc *core() const;
    void buildActions();
    QAction *makeAction(const QString &name, const QString &title, std::function<void()> run);
    void registerUndo(std::function<void(CCPageCommands *)> inverse);
    void postNow(const QString &name);
    void queue(const QString &name);
    void refreshAfterStructureChange();
    void refreshAfterMasterPagesChange();
    void setSide(int index);
    void showPage(int index);
    void removeComponentsOf(int side, bool master);
    void restorePage(int index, int masterIndex, std::shared_ptr<CFTCoreDoc::ftSide> page);
    void restoreMasterPage(int index, const QList<int> &pages, int oldMaster, std::shared_ptr<CFTCoreDoc::ftSide> master);
    struct SizeState
    {
        double size = 0;
        std::vector<_foldLine> foldLines;
        double outerDiameter = 0;
    };
    void applyPageSize(bool horizontal, const SizeState &to);
    void applyPageSize(bool horizontal, int side, bool master, const SizeState &to);
    void setPageOrientation(int side, bool master, int orientation);
    void pageSizeChanged();
    void announceDocumentChange(bool countChanged);
    // Opens the shared paper chooser over the window, on the current element's paper or on the
    // custom tab, and applies the label chosen there (adding or replacing by the end code).
    void runLayoutSheet(bool adding, bool customTab);

    QPointer<CCMainWindowController> m_controller;
    // Set once the window is built: the document's page requests wait for it.
    bool m_windowLoaded = false;
    // A checkpoint came inside an open undo group: the actions are validated once the group
    // closes (or the event loop turns), not once per change of the group.
    bool m_validationPending = false;
    QSet<int> m_selectedPages{0};
    QHash<QString, QAction *> m_actions;
    CCDocPagesPreviewController *m_preview = nullptr;
    CCDesignElementStrip *m_strip = nullptr;
};
