#pragma once

#include "foundation/CDDColor.h"
#include "foundation/CDDString.h"
#include "model/CFTLayoutGuideline.h"
#include "model/FTReadReport.h"

#include <QPainterPath>
#include <QRectF>

#include <memory>
#include <vector>

class CDDArchive;
class CDDDrawer;
#include "foundation/CDDWrappingPath.h"

class CDDWrappingPath;
class CFTComponent;
class CFTDefComponentBox;
class CFTDefComponentText;
class CFTCoreDocObstacles;
class CCTextObstacleSource;

using FTComponentList = std::vector<CFTComponent *>;

// Page margins of a new side and of the master pages a design element creates.
inline constexpr double MARGIN_TOP = 25;
inline constexpr double MARGIN_BOTTOM = 25;
inline constexpr double MARGIN_LEFT = 15;
inline constexpr double MARGIN_RIGHT = 15;

// One fold line of a design element (points).
struct _foldLine
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const _foldLine &o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

// The label format on which a design element was designed.
struct FTLayoutRecord
{
    CDDString manufacturer, category, pageSizeName, ID, description, backgroundFile;
    double pageWidth = 0, pageHeight = 0;
    int columns = 2, rows = 4;
    double cornerRadius = 0, innerDiameter = 0, outerDiameter = 0, topMargin = 0, leftMargin = 0,
           horizontalSpacing = 0, verticalSpacing = 0;
    bool autoLayout = false, ellipse = false;
};

// The page index travels as this type in the stacking operations.
using side = int;

// One design element: pages and master pages (each an ftSide with a background and a
// foreground list of components and a list of guidelines), and the element-wide properties.
//
// Ownership: the core document owns every component and guideline its sides hold. Removing one
// never destroys it: it moves to the kept list, from which undo takes it back; the kept objects
// are destroyed with the core document. A component is destroyed once, by exactly one owner:
// the components a group holds belong to the group even while the group or they sit in the
// kept list (ungrouping and its undo move them between page and group).
class CFTCoreDoc
{
public:
    class ftSide
    {
    public:
        explicit ftSide(ftSide *masterPage = nullptr);
        ~ftSide();

        void setComment(const CDDString &comment) { this->comment = comment; }
        const CDDString &getComment() const { return comment; }
        // Hands every component (background, then foreground) and every guideline to the owner's
        // kept lists and empties the side.
        void clean(CFTCoreDoc *owner);
        // A deep copy through the archive: new components and guidelines, the orientation,
        // note, comment and master page; default margins.
        ftSide *clone() const;

        FTComponentList background;
        FTComponentList foreground;
        FTGuidelineList guidelines;
        int orientation = 0;
        CDDString note{QString()};
        CDDString comment{QString()};
        ftSide *master = nullptr;
        double topMargin = MARGIN_TOP, bottomMargin = MARGIN_BOTTOM, leftMargin = MARGIN_LEFT,
               rightMargin = MARGIN_RIGHT;
    };

    CFTCoreDoc();
    virtual ~CFTCoreDoc();
    CFTCoreDoc(const CFTCoreDoc &) = delete;
    CFTCoreDoc &operator=(const CFTCoreDoc &) = delete;

    // --- virtual operations ---
    virtual CDDString GetID() const { return mLayout.ID; }
    virtual void SetID(const CDDString &id) { mLayout.ID = id; }
    virtual double GetLeftIndent() const { return 0; }
    virtual void SetLeftIndent(double) {}
    virtual double GetLeftHeightIndent() const { return 0; }
    virtual void SetLeftHeightIndent(double) {}
    virtual double GetRightIndent() const { return 0; }
    virtual void SetRightIndent(double) {}
    virtual double GetRightHeightIndent() const { return 0; }
    virtual void SetRightHeightIndent(double) {}
    virtual double GetSkewHeight() const { return 0; }
    virtual void SetSkewHeight(double) {}
    virtual double GetSkewLength() const { return 0; }
    virtual void SetSkewLength(double) {}
    virtual void lockLayoutGuidelines();
    virtual void unlockLayoutGuidelines();
    virtual bool isLockLayoutGuidelines() const;
    virtual int layoutGuidelinesCount(bool master) const;
    // Writes or reads the design element. Reading never stops for a component that cannot be
    // read: it is left out and counted in readReport().
    virtual bool Serialize(const CDDArchive &archive);
    virtual double getPrintableSizeX() const { return mPrintableSizeX; }
    virtual double getPrintableSizeY() const { return mPrintableSizeY; }
    virtual void DrawComponents(const FTComponentList &list, CDDDrawer *drawer, bool flag);
    virtual void setDocumentName(const CDDString &) {}
    virtual CDDString getDocumentAuthor() const { return mDocumentAuthor; }
    virtual void setDocumentAuthor(const CDDString &) {}
    virtual CDDString getDocumentName() const { return mDocumentName; }
    // The element's own text-wrap outlines; owned by the element.
    virtual std::vector<CDDWrappingPath *> GetPathsForTextWrap(const CDDDrawer *drawer, const QRectF &testRect,
                                                               bool flag, textWrap wrapType);
    virtual void DrawBackground() {}
    virtual bool isFIMBarcodeAllow() const { return false; }

    // --- sides and lists ---
    int getSidesCount(bool master) const;
    ftSide *getPage(unsigned index, bool master) const;
    const FTComponentList &GetComponents(int page, bool back, bool master, int = 0) const;
    FTComponentList *GetComponentsPtr(int page, bool back, bool master, int = 0) const;
    const FTGuidelineList &GetLayoutGuidelines(int sideIndex, bool master) const;
    FTGuidelineList *GetLayoutGuidelinesPtr(int page) const;
    FTGuidelineList *GetMasterLayoutGuidelinesPtr(int master) const;
    const FTGuidelineList &GetMasterLayoutGuidelinesByPage(int page) const;
    ftSide *getMasterPageForPage(unsigned page) const;
    int getMasterPageIndexForPage(unsigned page) const;
    bool doesPageHasMasterPage(int page) const;
    const FTComponentList &GetMasterPageComponentsForPage(int page, bool back) const;
    FTComponentList *GetMasterPageComponentsPtrForPage(int page, bool back) const;

    // --- pages and master pages (-1: rejected) ---
    int addPage(int mode, int index, int masterIndex);
    int insertPageAtIndex(const ftSide *source, int index, bool dropMaster);
    int duplicatePage(int index);
    int movePageToBePage(int from, int to);
    int movePageBackward(int index);
    int movePageForward(int index);
    int removePage(int index);
    void setMasterPageForPage(int page, int master);
    int addMasterPageAt(int index);
    int duplicateMasterPage(int index);
    void removeMasterPageAt(int index);

    // --- orientation and size ---
    bool IsDocumnetRotatedOn90RelativeLabel(int sideIndex, bool master) const;
    void SetDocumentRotateOn90RelativeLabel(bool turned, int sideIndex, bool master);
    double getDocumentSizeX(int sideIndex, bool master) const;
    double getDocumentSizeY(int sideIndex, bool master) const;
    bool IsHorizontal(int sideIndex, bool master) const;
    void setDocumentSizeX(double value, int sideIndex, bool master);
    void setDocumentSizeY(double value, int sideIndex, bool master);
    void SetHorizontal(bool horizontal, int sideIndex, bool master);
    void SetLabelSizeX(const double &value);
    void SetLabelSizeY(const double &value);
    double GetLabelSizeX() const { return mLabelSizeX; }
    double GetLabelSizeY() const { return mLabelSizeY; }
    int getDocumentType() const { return mDocumentType; }
    void setDocumentType(int type);

    // --- guidelines ---
    void AddLayoutGuideline(CFTLayoutGuideline *guideline, int sideIndex, bool master, int = 0);
    void DeleteLayoutGuideline(const CFTLayoutGuideline *guideline, int sideIndex, bool master, int = 0);

    // --- kept lists ---
    void autorelease(const CFTComponent *component);
    void autoretain(const CFTComponent *component);
    void autorelease(const CFTLayoutGuideline *guideline);
    void autoretain(const CFTLayoutGuideline *guideline);
    const std::vector<const CFTComponent *> &keptComponents() const { return mKeptComponents; }
    const std::vector<const CFTLayoutGuideline *> &keptGuidelines() const { return mKeptGuidelines; }

    // --- component lists ---
    void AddObject(const CFTComponent *component, int page, bool back, bool master, int = 0,
                   const CFTComponent *behind = nullptr);
    bool DeleteObject(const CFTComponent *component, int page, bool back, bool master, int = 0);
    void SendToFront(side page, bool back, CFTComponent *component, bool master);
    void SendToBack(side page, bool back, CFTComponent *component, bool master);
    void StepToFront(side page, bool back, CFTComponent *component, bool master);
    void StepToBack(side page, bool back, CFTComponent *component, bool master);
    CFTComponent *higherCompInZOrder(const CFTComponent *component, int page, bool back, bool master) const;
    CFTComponent *mostTopInZOrder(const FTComponentList &candidates, int page, bool back, bool master) const;

    // --- values of iterated and automatic fields ---
    void validateObjectsValue(bool placeholders);
    void validateMasterPageObjectsValueForPage(int page);
    void setValueObjects(int value);
    void resetObjects();
    void clearObjects();

    // --- drawing ---
    void DrawCounterComponents(int page, CDDDrawer *drawer);
    // A page in the order every renderer follows: its master page's lists first (unless master
    // pages themselves are shown), then its own background and foreground.
    void DrawPage(int page, CDDDrawer *drawer, bool showingMasterPages = false);

    // --- wrap obstacles ---
    // The obstacles a line of the linked text box owning `textContainer` flows around: the
    // element's outlines, then the components above the box in its list (top first).
    std::vector<CDDWrappingPath *> GetIntersectPathForRect(const QRectF &lineRect, double originX, double originY,
                                                           double centreX, double centreY, double angle,
                                                           const void *textContainer, textWrap wrapType);
    // The same answer as plain values (outline, wrap type, the address of its maker as key).
    struct WrapObstacle
    {
        QPainterPath path;
        textWrap wrapType = 3;
        quintptr key = 0;
    };
    std::vector<WrapObstacle> wrapObstaclesForRect(const QRectF &lineRect, double originX, double originY,
                                                   double centreX, double centreY, double angle,
                                                   const void *textContainer, textWrap wrapType) const;
    // The same query in the text engine's terms, for the containers of linked text boxes.
    const CCTextObstacleSource *textObstacleSource() const;
    // The element alive in this process that holds `component` in one of its lists (any side,
    // layer, page or master page; not inside a group); `hint` is tried first. None when no
    // element holds it. Every renderer (canvas, export, print, previews, Lumorapeek) finds a
    // linked text box's obstacles this way, so all of them lay its text out alike.
    static const CFTCoreDoc *elementHolding(const CFTComponent *component, const CFTCoreDoc *hint = nullptr);
    bool holdsComponent(const CFTComponent *component) const;
    // The linked text boxes of every list are laid out again at their next use (the element's
    // own outlines changed, or it has just been read).
    void invalidateTextWrapping();

    // --- copying component lists through the archive ---
    static bool SerializeComponents(CDDArchive &archive, FTComponentList *list);

    // --- element properties ---
    const CDDColor &getPaperColor() const { return mPaperColor; }
    void setPaperColor(const CDDColor &colour) { mPaperColor = colour; }
    int getUnits() const { return mUnits; }
    void setUnits(int units) { mUnits = units; }
    bool hasPredefinedLayout() const { return mbLayout; }
    bool hasCustomLayout() const { return mbCustomLayout; }
    const FTLayoutRecord &getLayout() const { return mLayout; }
    FTLayoutRecord &layout() { return mLayout; }
    const std::vector<_foldLine> &getFoldLines() const { return mFoldLines; }
    void setFoldLines(const std::vector<_foldLine> &lines) { mFoldLines = lines; }
    CFTDefComponentBox *getDefComponentBox() const { return mDefBox.get(); }
    CFTDefComponentText *getDefComponentText() const { return mDefText.get(); }
    double documentMarginTop = MARGIN_TOP, documentMarginBottom = MARGIN_BOTTOM, documentMarginLeft = MARGIN_LEFT,
           documentMarginRight = MARGIN_RIGHT;

    // What the last reading left out.
    const FTReadReport &readReport() const { return mReadReport; }

protected:
    ftSide *findSide(int sideIndex, bool master) const;
    FTComponentList *listFor(int page, bool back, bool master) const;
    void announce(const char *key, bool will) const;
    void destroyAllSides();
    void readSide(const CDDArchive &sideArchive, ftSide *target, int index, bool master);
    void writeSide(const CDDArchive &sideArchive, const ftSide *source, bool master, int pageIndex) const;
    void readLayoutRecord(const CDDArchive &record);
    void writeLayoutRecord(const CDDArchive &record) const;
    void readFoldLines(const CDDArchive &archive);
    void valueFields(const FTComponentList &list, int sideIndex, bool placeholders, int pageNumber);
    template <class F>
    void forEachIterated(F f);

    std::vector<std::unique_ptr<ftSide>> mPages;
    std::vector<std::unique_ptr<ftSide>> mMasterPages;
    std::vector<const CFTComponent *> mKeptComponents;
    std::vector<const CFTLayoutGuideline *> mKeptGuidelines;
    int mDocumentType = 0;
    double mLabelSizeX = 252, mLabelSizeY = 144;
    double mPrintableSizeX = 0, mPrintableSizeY = 0;
    CDDColor mPaperColor{1, 1, 1, 1};
    bool mbLayout = false;
    int mUnits = 0;
    CDDString mDocumentName{QString()}, mDocumentAuthor{QString()};
    std::unique_ptr<CFTDefComponentBox> mDefBox;
    std::unique_ptr<CFTDefComponentText> mDefText;
    bool mbCustomLayout = false;
    FTLayoutRecord mLayout;
    std::vector<_foldLine> mFoldLines;
    FTReadReport mReadReport;
    std::shared_ptr<CFTCoreDocObstacles> mObstacles;
    static void registerLiveElement(const CFTCoreDoc *element, bool alive);
};
