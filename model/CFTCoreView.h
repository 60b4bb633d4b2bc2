#pragma once

#include <functional>

#include "model/CFTSnapObject.h"
#include "model/FTComponentTypes.h"

#include <QRectF>

#include <vector>

class CDDDrawer;
class CFTComponent;
class CFTCoreDoc;
class CFTLayoutGuideline;
class FTSnapAxis;
class FTViewOwner;
class QPainter;
class QTextDocument;

using FTComponentList = std::vector<CFTComponent *>;
using FTGuidelineList = std::vector<CFTLayoutGuideline *>;

// Editing tools.
using toolMode = int;
inline constexpr toolMode kToolSelect = 0;
inline constexpr toolMode kToolText = 1;
inline constexpr toolMode kToolRectangle = 2;
inline constexpr toolMode kToolLine = 3;
inline constexpr toolMode kToolTextBox = 5;
inline constexpr toolMode kToolCircleText = 6;
inline constexpr toolMode kToolLinkNext = 7;
inline constexpr toolMode kToolLinkPrevious = 8;
inline constexpr toolMode kToolHorizontalGuide = 9;
inline constexpr toolMode kToolVerticalGuide = 10;
inline constexpr toolMode kToolCircle = 12;
inline constexpr toolMode kToolRotate = 13;
inline constexpr toolMode kToolVerticalTextBox = 14;

// States of the running mouse operation (operModeType).
inline constexpr operModeType kOperIdle = 0;
inline constexpr operModeType kOperCreationArmed = 1;
inline constexpr operModeType kOperPressedOnComponent = 2;
inline constexpr operModeType kOperPressedOnHandle = 3;
inline constexpr operModeType kOperPressedOnEmpty = 4;
inline constexpr operModeType kOperSizingNew = 5;
inline constexpr operModeType kOperRubberBand = 6;
inline constexpr operModeType kOperMoving = 7;
inline constexpr operModeType kOperResizing = 8;
inline constexpr operModeType kOperGuidelineCreated = 9;
inline constexpr operModeType kOperGuidelineNewDrag = 10;
inline constexpr operModeType kOperPressedOnGuideline = 11;
inline constexpr operModeType kOperGuidelineDrag = 12;

// What a mouse call answers (bits).
inline constexpr unsigned kViewGeometryChanged = 1;
inline constexpr unsigned kViewCreated = 2;
inline constexpr unsigned kViewSelectionChanged = 4;
inline constexpr unsigned kViewBeginTextEditing = 0x20;
inline constexpr unsigned kViewSnapHintsChanged = 0x40;
inline constexpr unsigned kViewGuidelineMoved = 0x10000;

// How the engine makes the components its creating tools place. The later shape and text
// classes plug in through the component factory (class identifiers 19 filled shape, 1 box
// field, 4 circle text); a program may replace the hooks as a whole.
struct FTViewCreation
{
    // A new component for the tool (2 rectangle, 3 line, 12 circle, 6 circular text) with the
    // design element's default box style where the tool uses one; null when the class is not
    // available. The engine sets its origin and size.
    static CFTComponent *(*makeForTool)(toolMode tool, const CFTCoreDoc *document);
    // Places the text of a circle text on the upper (true) or lower arc.
    static void (*setRightTextDirection)(CFTComponent *circleText, bool upper);
};

// The view engine of one document window: edited page and layer, tool, selection, picking,
// every mouse operation with snapping, and the drawing of the edited page with the selection
// and the snap hints. The canvas converts each mouse event to page points and calls
// MouseLDown / MouseMove / MouseUp / MouseRDown, then acts on the answered bits and redraws
// what invalidObjects lists (and empties it).
class CFTCoreView : public CFTSnapObject
{
public:
    explicit CFTCoreView(FTViewOwner *owner);
    ~CFTCoreView() override;
    CFTCoreView(const CFTCoreView &) = delete;
    CFTCoreView &operator=(const CFTCoreView &) = delete;

    // --- the page as a snap source: edges and fold lines ---
    int getXSnapArrayFrom(float * /*out*/) const override { return 0; }
    int getYSnapArrayFrom(float * /*out*/) const override { return 0; }
    int getXSnapArrayTo(float *out) const override;
    int getYSnapArrayTo(float *out) const override;
    float getMinSnapXFrom() const override { return 0; }
    float getMaxSnapXFrom() const override;
    float getMinSnapYFrom() const override { return 0; }
    float getMaxSnapYFrom() const override;
    float getMinSnapXTo() const override { return 0; }
    float getMaxSnapXTo() const override;
    float getMinSnapYTo() const override { return 0; }
    float getMaxSnapYTo() const override;

    // --- document access ---
    CFTCoreDoc *ftDocument() const;
    // Whether the edited page exists (a design element may have no page at all).
    bool hasEditedPage() const;
    const FTComponentList &GetCurrentComponents() const;
    // The text being edited in place changed: the component of the current page and layer
    // that holds `storage` grows with its text and is redrawn. Answers it (none when no
    // component holds that storage).
    CFTComponent *textStorageDidProcessEditing(const QTextDocument *storage);
    const FTComponentList &GetSelectedDocumentComponents(bool background) const;
    const FTGuidelineList &GetLayoutGuidelines() const;
    const FTGuidelineList &GetMasterLayoutGuidelinesByCurrentPage() const;
    bool doesCurrentPageHasMaster() const;
    void AddLayoutGuideline(CFTLayoutGuideline *guideline);
    void DeleteLayoutGuideline(CFTLayoutGuideline *guideline);
    double getDocumentSizeX() const;
    double getDocumentSizeY() const;
    QRectF GetObjectsBound() const;
    bool isBindToolMode(toolMode tool) const { return bindTool && currentTool == tool; }
    bool isMoving() const { return operMode == kOperPressedOnComponent || operMode == kOperMoving; }
    // Picking tolerance and handle size: 4.5 device pixels in page points.
    double tolerance() const;

    // --- selection ---
    bool isSelected(const CFTComponent *component) const;
    bool isSmartSelectionMode() const { return selection.size() > 1; }
    void select(CFTComponent *component);
    void deselect(CFTComponent *component);
    void deselectAll();
    void selectOnly(CFTComponent *component);
    void selectAll();
    FTComponentList getSelComponentsWithDocZOrder() const;
    // The common frame of the selection: left, top, width, height. Without a selection the
    // frame is the empty start value of GetBoundForComponents turned into a size.
    void getSelObjectsRect(double *x, double *y, double *width, double *height) const;
    QRectF getSelObjectsRect() const;
    void addInvalObject(CFTComponent *component);
    void setOperObject(CFTComponent *component) { operObject = component; }
    void setOperLayoutGuideline(CFTLayoutGuideline *guideline);

    // --- picking ---
    CFTComponent *PickDot(double x, double y, int *dot);
    CFTLayoutGuideline *PickLayoutGuideline(double x, double y, bool &hit, actionType &action, int modifiers);
    CFTComponent *PickObject(double x, double y, bool &selected, actionType &action, int modifiers);
    CFTComponent *TestObject(double x, double y, bool &result, bool selectedOnly);
    int getCursorRectsByType(cursorType type, SRect *rects, CFTComponent &component);

    // --- mouse operations (answer the kView... bits) ---
    unsigned MouseLDown(double x, double y, int modifiers);
    unsigned MouseMove(double x, double y, int modifiers);
    unsigned MouseUp(double x, double y, int modifiers);
    unsigned MouseRDown(double x, double y, int modifiers);
    unsigned MoveSelected(double dx, double dy, int modifiers, double *snapDx, double *snapDy);
    unsigned MoveOperObjectDot(double dx, double dy, int modifiers, double *snapDx, double *snapDy);

    // --- snapping ---
    virtual void FillSnapArrays(bool unused = false);
    // The correction that moves `value` onto the nearest value strictly within `distance`, or 0;
    // `target` (when given) receives the source of the chosen value.
    static float getSnap(float value, const FTSnapAxis &axis, float distance, CFTSnapObject **target);

    // --- drawing, through the drawer's painter (the canvas sets it and maps points to device
    // pixels by `scale`) ---
    CDDDrawer *getDrawer() const { return drawer; }
    virtual void Draw();
    // Runs a drawing job elsewhere while the caller waits (the canvas installs one that draws on
    // a thread of the global pool, where Qt's raster engine fills without handing work to other
    // threads). Long runs of components that draw with the painter only go through it.
    using DrawRunner = void (*)(const std::function<void()> &job);
    static void setDrawRunner(DrawRunner runner);
    virtual void DrawPostalGuidelines() {}
    virtual void DrawLayoutGuidelines(const QRectF &visible);
    virtual void DrawLayoutGuidelines(double x, double y, double w, double h);
    virtual void DrawLayoutGuidelineTooltip(const QRectF &visible, bool onlyWhileDragging);
    virtual void Draw(double /*x*/, double /*y*/, double /*w*/, double /*h*/) {}
    virtual void DrawSelection();
    // Everything the canvas draws of the engine, in order: the page, the selection and the
    // guidelines across the visible rectangle.
    void DrawAll(QPainter *painter, const QRectF &visible);

    // --- state; the window layer writes page, layer, tool and zoom fields directly ---
    FTComponentList invalidObjects;
    FTViewOwner *ownerController = nullptr;
    int pageIndex = 0;
    bool backgroundMode = false;
    bool masterMode = false;
    int masterIndex = 0;
    FTComponentList selection;
    toolMode currentTool = kToolSelect;
    bool bindTool = false;
    bool cropMode = false;
    CFTComponent *operObject = nullptr;
    CFTLayoutGuideline *operLayoutGuideline = nullptr;
    int pickedDot = 0;
    operModeType operMode = kOperIdle;
    double downPointX = 0, downPointY = 0;
    double lastPointX = 0, lastPointY = 0;
    double startPointX = 0, startPointY = 0;
    QRectF selectionRect;
    double scale = 1.0;
    // [0] the x line (vertical), [1] the y line; [i][0] visible now, [i][1] visible before.
    bool snapHintShown[2][2] = {{false, false}, {false, false}};
    // [i] = position, from, to.
    float snapHintLines[2][3] = {{0, 0, 0}, {0, 0, 0}};

private:
    // Draws in order; long runs of painter-only components through the draw runner.
    void drawComponents(const FTComponentList &components, bool markSelection);
    int editedPage() const { return masterMode ? masterIndex : pageIndex; }
    void invalidateSelection();
    void queueSelectionChanged(unsigned style) const;
    void startResize(int modifiers);
    unsigned resizeStep(int modifiers);
    void setHint(int axis, float correction, float position, const CFTSnapObject *target,
                 const CFTSnapObject *source);
    bool addToEditedList(CFTComponent *component);
    void drawSnapHints();
    // Fills the snap tables for a drag step: in full at the first step of a mouse operation,
    // afterwards only the lines of the moving components (nothing else moves during a drag).
    void prepareSnapArrays();

    CDDDrawer *drawer = nullptr;
    bool m_stepApplied = false;        // the last resize step changed the geometry
    bool m_operationChanged = false;   // a step of the running operation changed the geometry
    bool m_dragging = false;           // between a left press and its release
    unsigned long long m_snapFill = 0; // the table filling of the running operation; 0 none
};
