#pragma once

#include "foundation/CDDColor.h"
#include "foundation/CDDDrawable.h"
#include "foundation/CDDPen.h"
#include "foundation/CDDShadow.h"
#include "foundation/CDDString.h"
#include "foundation/CDDVariant.h"
#include "model/CFTSnapObject.h"
#include "model/FTComponentTypes.h"
#include "text/CCTextAttributes.h"

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QUrl>

#include <memory>
#include <set>
#include <vector>

class CAddressFormat;
class CDDArchive;
class CDDDrawer;
class CDDPicture;
class CDDText;
class CDDWrappingPath;
class CFTComponent;
class CFTCoreView;
class QImage;
class QTextDocument;

using FTComponentList = std::vector<CFTComponent *>;

// Hooks through which the base reaches the view engine it is drawn and dragged in. The view
// engine installs them; without them the handle size follows the drawer's scale and crop mode
// is off.
struct FTViewHooks
{
    static double (*scale)(const CFTCoreView *view);
    static bool (*cropMode)(const CFTCoreView *view);
};

// The base class of every object that lies on a page: the frame (origin, size, angle, flips),
// fill, stroke, shadow and text-wrap settings, and the whole editing vocabulary of the model as
// virtual operations with harmless defaults. A concrete component overrides only what it
// supports; the user interface asks the capability queries to decide which controls apply.
//
// All lengths are points (y grows downwards), angles radians.
class CFTComponent : public CFTSnapObject, public CDDDrawable
{
public:
    CFTComponent(double x, double y, double w, double h);
    ~CFTComponent() override;
    CFTComponent(const CFTComponent &) = delete;
    CFTComponent &operator=(const CFTComponent &) = delete;

    // --- snapping ---
    int getXSnapArrayFrom(float *out) const override;
    int getYSnapArrayFrom(float *out) const override;
    int getXSnapArrayTo(float *out) const override { return getXSnapArrayFrom(out); }
    int getYSnapArrayTo(float *out) const override { return getYSnapArrayFrom(out); }
    float getMinSnapXFrom() const override;
    float getMaxSnapXFrom() const override;
    float getMinSnapYFrom() const override;
    float getMaxSnapYFrom() const override;
    float getMinSnapXTo() const override { return getMinSnapXFrom(); }
    float getMaxSnapXTo() const override { return getMaxSnapXFrom(); }
    float getMinSnapYTo() const override { return getMinSnapYFrom(); }
    float getMaxSnapYTo() const override { return getMaxSnapYFrom(); }

    // --- archive and identity ---
    virtual void Copy(const CFTComponent *source);
    // Writes when the archive stores, reads otherwise. `list` is the component list being read
    // or written (the linked text boxes find their chain in it).
    virtual bool Serialize(const CDDArchive &archive, FTComponentList *list);
    int getClassID() const override { return 0; }
    virtual void Init() {}

    // --- frame ---
    virtual void SetOrigin(double x, double y);
    double GetOriginX() const override { return mdOriginX; }
    double GetOriginY() const override { return mdOriginY; }
    virtual void SetSize(double w, double h);
    double GetSizeX() const override { return mdSizeX; }
    double GetSizeY() const override { return mdSizeY; }
    virtual bool sizeDependsOnContents() const { return false; }
    virtual bool canHaveSize(double /*w*/, double /*h*/) const { return true; }
    virtual double GetMinSizeX() const { return 0; }
    virtual double GetMaxSizeX() const;
    virtual double GetMinSizeY() const { return 0; }
    virtual double GetMaxSizeY() const;
    virtual bool canRotate() const { return false; }
    double GetAngle() const override { return mdAngle; }
    void SetAngle(double a) override;
    virtual bool canFlipX() const { return false; }
    bool IsFlipX() const override { return _flipX; }
    void setFlipX(bool flip) override;
    virtual bool canFlipY() const { return false; }
    bool IsFlipY() const override { return _flipY; }
    void setFlipY(bool flip) override;
    virtual void Move(double dx, double dy, const CFTCoreView *view);
    virtual void ResizeWithGroupSize(double ox, double oy, double ow, double oh, double nx, double ny, double nw,
                                     double nh);
    virtual QRectF GetNSDrawRect(bool grow, double m) const;

    // --- drawing ---
    // `selected`: in the view engine's selection; `output`: printing, export or rendering.
    void Draw(const CDDDrawer * /*drawer*/, bool /*selected*/, bool /*b*/, bool /*output*/) override {}
    virtual void DrawInPlace(double /*x*/, double /*y*/, double /*w*/, double /*h*/, CDDDrawer * /*drawer*/,
                             bool /*flag*/,
                             const CFTCoreView * /*view*/)
    {
    }
    virtual void DrawSelection(CDDDrawer *drawer, const CFTCoreView *view);
    // Whether drawing touches nothing but the drawer's painter and plain data of the component
    // (no text objects, pictures or notifications), so that the view may have it drawn on
    // another thread while it waits.
    virtual bool drawsWithPainterOnly() const { return false; }

    // --- hit testing and handles ---
    virtual CFTComponent *PickMe(double x, double y, bool &flag, double tol, actionType &action, int n);
    virtual bool TestMe(double x, double y, bool &flag, double tol);
    virtual int PickMyDot(double x, double y, double tol);
    virtual int getCursorRectsByType(cursorType type, SRect *out, double tol, pointsOfRectForCursorRects which);
    virtual void MoveDot(int &dot, double dx, double dy, const CFTCoreView *view);
    virtual bool isIntersectRect(double x1, double y1, double x2, double y2);
    virtual void ModifyVectorForConstrain(int /*dot*/, double * /*dx*/, double * /*dy*/, int /*modifierFlags*/) {}
    virtual void StartOperation(operModeType mode, const CFTCoreView *view, int modifierFlags, int dot);
    virtual CFTComponent *PickText(double /*x*/, double /*y*/, double /*tol*/) { return nullptr; }

    // --- fill ---
    virtual bool canFill() const { return false; }
    virtual bool IsFilled() const { return m_bIsFilled; }
    virtual void SetFilled(bool filled);
    int GetFillingType() const override { return m_fillType; }
    virtual void SetFillingType(fillType type);
    virtual std::set<fillType> supportedFillingType() const { return {}; }
    const CDDColor *GetFillColor() const override { return &mColor; }
    virtual void SetFillColor(const CDDColor *color);
    virtual float GetOpacity() const { return mColor.getOpacity(); }
    virtual void SetOpacity(float opacity);
    virtual const CDDPicture *GetFillingPicture() const { return nullptr; }
    virtual void SetFillingPicture(const QImage * /*image*/, const CDDString & /*reference*/) {}
    virtual void SetFillingStyle(fillingMode /*mode*/) {}
    virtual fillingMode GetFillingStyle() const { return 1; }
    virtual void SetTileScale(float /*scale*/) {}
    virtual float GetTileScale() const { return 1.0f; }
    virtual const CDDColor *GetFirstGradientFillColor() const { return &m_firstGradientColor; }
    virtual const CDDColor *GetSecondGradientFillColor() const { return &m_secondGradientColor; }
    virtual void SetFirstGradientFillColor(const CDDColor *color);
    virtual void SetSecondGradientFillColor(const CDDColor *color);
    virtual double GetGradientAngle() const { return m_gradientAngle; }
    virtual void SetGradientAngle(double v) { m_gradientAngle = v; }
    virtual double GetGradientRadialAngle() const { return m_gradientRadialAngle; }
    virtual void SetGradientRadialAngle(double v) { m_gradientRadialAngle = v; }
    virtual double GetGradientOffset() const { return m_gradientOffset; }
    virtual void SetGradientOffset(double v) { m_gradientOffset = v; }
    virtual double GetGradientRadialOffset() const { return m_gradientRadialOffset; }
    virtual void SetGradientRadialOffset(double v) { m_gradientRadialOffset = v; }
    virtual double GetGradientWidth() const { return m_gradientWidth; }
    virtual void SetGradientWidth(double v) { m_gradientWidth = v; }
    virtual double GetGradientRadius() const { return m_gradientRadius / 100.0; }
    virtual void SetGradientRadius(double r) { m_gradientRadius = r * 100.0; }

    // --- stroke ---
    virtual bool canStrok() const { return false; }
    virtual bool IsStroked() const { return mbHasOutline; }
    virtual void SetStroked(bool stroked);
    const CDDColor *GetStrokeColor() const override { return &mOutlineColor; }
    virtual void SetStrokeColor(const CDDColor *color);
    float GetStrokeWidth() const override { return float(mOutlinePen.width); }
    virtual void SetLineWidth(double width);
    virtual lineStyle GetLineStyle() const { return mOutlinePen.style; }
    virtual void SetLineStyle(lineStyle style);
    virtual const CDDPen *GetPen() const { return &mOutlinePen; }
    virtual CDDPen *GetPen() { return &mOutlinePen; }

    // --- shadow ---
    virtual bool CanHaveShadow() const { return false; }
    virtual bool HasShadow() const { return mbHasShadow; }
    virtual void SetHasShadow(bool shadow);
    virtual const CDDShadow *GetShadow() const { return &mShadow; }
    virtual double GetShadowOffsetDistance() const { return mShadow.getDistance(); }
    virtual void SetShadowOffsetDistance(double d);
    virtual double GetShadowOffsetAngle() const { return mShadow.getAngle(); }
    virtual void SetShadowOffsetAngle(double a);
    virtual double GetShadowBlurRadius() const { return mShadow.getShadowBlurRadius(); }
    virtual void SetShadowBlurRadius(double r);
    virtual void SetShadowColor(const CDDColor *color);
    virtual CDDColor GetShadowColor() const { return CDDColor(*mShadow.getShadowColor()); }

    // --- text (the base is no text) ---
    virtual bool canSetText() const { return false; }
    virtual bool canChangeTextStyle() const { return false; }
    virtual bool canAlignVertically() const { return false; }
    virtual std::unique_ptr<QTextDocument> GetAttributedString() const;
    virtual void SetAttributedString(const QTextDocument & /*text*/) {}
    virtual const CDDColor *GetTextColor() const { return &mColor; }
    virtual void SetTextColor(const CDDColor * /*color*/) {}
    virtual textAlignment GetAlignment() const { return kTextAlignmentLeft; }
    virtual void SetAlignment(textAlignment /*alignment*/) {}
    virtual bool canSetListType() const { return false; }
    virtual void SetListType(listType /*type*/) {}
    virtual listType GetListType() const { return 0; }
    virtual float GetSpacingCharacter() const { return 0; }
    virtual void SetSpacingCharacter(float /*kern*/) {}
    virtual void loosenKerning() {}
    virtual void tightenKerning() {}
    virtual float GetSpacingLine() const { return 0; }
    virtual void SetSpacingLine(float /*v*/) {}
    virtual float GetSpacingBeforeParagraph() const { return 0; }
    virtual void SetSpacingBeforeParagraph(float /*v*/) {}
    virtual float GetSpacingAfterParagraph() const { return 0; }
    virtual void SetSpacingAfterParagraph(float /*v*/) {}
    virtual bool canSetInsetOffset() const { return false; }
    virtual double GetInsetOffset() const { return 0; }
    virtual void SetInsetOffset(double /*v*/) {}
    // A null font answers "none" (the base and mixed selections without a font).
    virtual QFont GetFont(bool *mixed) const;
    virtual void SetFont(const QFont & /*font*/) {}
    virtual void SetFontSize(const QFont & /*font*/, double /*size*/) {}
    virtual void ChangeFontSize(const QFont & /*font*/, double /*delta*/) {}
    virtual CCTextAttributes GetFontAttr(bool *mixed) const;
    virtual void SetFontAttr(const CCTextAttributes & /*attributes*/) {}
    virtual void setBaseline(float /*offset*/) {}
    virtual void changeBaseline(double /*delta*/) {}
    virtual void setBold(bool /*bold*/) {}
    virtual void setItalic(bool /*italic*/) {}
    virtual void outline() {}
    virtual void underline() {}
    virtual bool IsHyphenation() const { return false; }
    virtual void SetHyphenation(bool /*on*/) {}
    virtual bool IsEqualFont(const QFont & /*font*/) const { return false; }
    virtual bool IsEqualFontAttr(const CCTextAttributes & /*attributes*/) const { return false; }
    virtual bool containDataFields() const { return false; }
    virtual void setHighlightedDataField(int /*tag*/) {}
    virtual int getHighlightedDataField() const { return 0; }
    virtual textCategory GetTextCategory() const { return kTextCategoryNone; }
    virtual void SetTextCategory(textCategory /*category*/) {}
    virtual const CFTComponent *GetObjectForTextCategory(textCategory /*category*/) const { return nullptr; }
    virtual CFTComponent *GetObjectForTextCategory(textCategory /*category*/) { return nullptr; }
    virtual int GetContainTextCategories(textCategory * /*out*/, int /*max*/) const { return 0; }
    virtual void AnchorText() {}
    virtual unsigned numberOfDataFields() const { return 0; }
    virtual void setContainDataFields(const int * /*tags*/, unsigned /*count*/) {}
    virtual void SyncLinkedHeight() {}
    virtual int setFormat(const CAddressFormat * /*format*/, int /*n*/) { return 0; }
    virtual const CAddressFormat *getFormat() const { return nullptr; }
    virtual bool canHighlighted() const { return false; }
    virtual void SetString(const CDDString & /*string*/) {}
    virtual const CDDText *GetTextData() const { return nullptr; }
    // Whether `storage` is the text storage of this component (the editor asks which
    // component's text it is editing).
    virtual bool isTextEqual(const QTextDocument * /*storage*/) const { return false; }
    virtual CDDText *GetText() { return nullptr; }
    virtual void SetString2(bool /*flag*/, textCategory /*category*/, addressType /*type*/,
                            const CDDString & /*string*/,
                            textCategory /*category2*/, bool /*flag2*/)
    {
    }
    virtual bool canSetTextCapitalization() const { return false; }
    virtual enTextCapitalization textCapitalization() const { return 0; }
    virtual void setTextCapitalization(enTextCapitalization /*c*/) {}
    virtual int GetLocation() const { return -1; }
    virtual void spellCheckingForNextSubComponent() {}
    virtual bool isEditing() const { return m_bEditing; }
    virtual void setEditing(bool editing);
    virtual bool isFieldEditor() const { return false; }
    virtual double GetEditingOriginX() const { return GetOriginX(); }
    virtual double GetEditingOriginY() const { return GetOriginY(); }
    virtual double GetEditingSizeX() const { return GetSizeX(); }
    virtual double GetEditingSizeY() const { return GetSizeY(); }
    virtual void startEditText(void * /*view*/) {}
    virtual void startEditText2(void *view, double /*x*/, double /*y*/) { startEditText(view); }
    virtual void endEditText() {}

    // --- image ---
    virtual bool canSetImage() const { return false; }
    virtual bool hasImage() const { return false; }
    virtual bool isTintedImage() const { return false; }
    virtual void setTintedImage(bool /*tinted*/) {}
    virtual void SetTintImageColor(const CDDColor * /*color*/) {}
    virtual void SetMasked(bool /*masked*/) {}
    virtual void setMask(const CDDPicture & /*mask*/) {}
    virtual void SetImageOpacity(float /*opacity*/) {}
    virtual void setReplaceable(bool /*replaceable*/) {}
    virtual const CDDColor *GetTintImageColor() const { return nullptr; }
    virtual const CDDPicture *getMask() const { return nullptr; }
    virtual bool IsMasked() const { return false; }
    virtual bool hasImageOriginalSize() const { return false; }
    virtual bool isReplaceable() const { return false; }
    double GetImageOpacity() const override { return 1.0; }
    virtual QUrl getURL() const { return {}; }
    virtual QUrl getWebSiteURL() const { return {}; }

    // --- shape ---
    virtual bool canSetShape() const { return false; }
    virtual compType getType() const { return 0; }
    virtual void setType(compType /*type*/) {}
    virtual bool canCurved() const { return false; }
    virtual double GetCurveRadius() const { return 0; }
    virtual void SetCurveRadius(double /*r*/) {}
    virtual bool canChangeSideCount() const { return false; }
    virtual double GetSideCount() const { return 0; }
    virtual void SetSideCount(double /*n*/) {}

    // --- sub-components and responding objects ---
    virtual FTComponentList GetRespondingComponents(ft_situation situation);
    // Appends what GetRespondingComponents answers to `out` (a list of many objects is gathered
    // without a list per object). A class that overrides one overrides both.
    virtual void AppendRespondingComponents(ft_situation situation, FTComponentList &out);
    virtual FTComponentList getSelectedItems() { return {}; }
    virtual FTComponentList deleteSubComponents() { return {}; }
    virtual FTComponentList getSubComponents() { return {}; }
    virtual FTComponentList getSelectedSubComponents() { return {}; }
    virtual FTComponentList getHighlightedItems() { return {}; }
    virtual void clearSelectedSubComponents() {}
    virtual bool canPickSubComponents() const { return false; }
    virtual CFTComponent *PickMyRect(double x, double y, double /*w*/, double /*h*/, bool &flag, double tol,
                                     actionType &action, int n)
    {
        return PickMe(x, y, flag, tol, action, n);
    }
    virtual CFTComponent *PickSubComponent(double /*x*/, double /*y*/, bool & /*flag*/, double /*tol*/,
                                           actionType & /*action*/, int /*n*/)
    {
        return nullptr;
    }

    // --- outline, text wrap and menu ---
    virtual double GetInset() const;
    virtual void SetInset(double inset);
    virtual textWrap GetWrapType() const;
    virtual void SetWrapType(textWrap type);
    virtual bool IsConvex() const { return true; }
    // The unrotated outline in page coordinates.
    virtual QPainterPath GetPath() const;
    // The text-wrap obstacle, owned by the component (valid until the next change).
    virtual std::vector<CDDWrappingPath *> GetPathForTextWrap();
    virtual int GetMenuAllowMask() const { return 0; }
    virtual void didSetForSubcomponents() {}
    virtual void onDelete() {}

    // --- address, data fields, values and references ---
    virtual addressType GetAddressType() const { return -1; }
    virtual void SetAddressType(addressType /*type*/) {}
    virtual bool IsPreferredAddress() const { return true; }
    virtual void SetPreferredAddress(bool /*preferred*/) {}
    virtual void SetDataFormat(const CDDString & /*format*/) {}
    virtual CDDString GetDataFormat() const { return CDDString(QString()); }
    virtual void setLabel(const CDDString & /*label*/) {}
    virtual const CDDString *getLabel() const { return nullptr; }
    virtual void *GetObjectData() const { return nullptr; }
    virtual void SetObjectData(void * /*data*/) {}
    virtual int updateFormatRules() { return 0; }
    virtual int updatePhoneticRules(bool /*flag*/) { return 0; }
    virtual void SetDataPlacing(placingMode /*mode*/) {}
    virtual placingMode GetDataPlacing() const { return 3; }
    virtual bool haveIterator() const { return false; }
    virtual void Reset() {}
    virtual void Clear() {}
    virtual void SetValue(int /*value*/) {}
    virtual void SetValue2(CDDVariant /*value*/) {}
    virtual CFTComponent *GetFTFillingPicture() const { return nullptr; }
    virtual void SetFTFillingPicture(CFTComponent * /*picture*/) {}
    virtual void GetDotCoord(int dot, double *x, double *y) const;
    virtual void setDataRef(const CDDString & /*ref*/) {}
    virtual CDDString getDataRef() const { return CDDString(QString()); }
    virtual bool GetToFrom() const { return true; }
    virtual void SetToFrom(bool /*toFrom*/) {}
    void GetDrawRect(double *left, double *top, double *right, double *bottom, bool unrotated, bool b) const override;

    // Plug-in point of the linked text boxes: whether this component's text block uses the text
    // container (an object of the text engine). The core document finds the box of a line
    // being wrapped through it.
    virtual bool ownsTextContainer(const void * /*container*/) const { return false; }

    // --- non-virtual operations ---
    void InvalidateLastPathValid();
    QRectF GetNSBoundRect() const;
    void SetNSBoundRect(const QRectF &rect);
    QRectF GetNSLastRect() const;
    bool isLastPathValid() const { return mbIsLastPathValid; }
    int lastOperDot() const { return mLastOperDot; }

    // Handle code of the frame under the point; 0 when none.
    static int PickDot(double px, double py, double tol, double x, double y, double w, double h);
    static void ChangeBoundWithDot(int &dot, double dx, double dy, double &x, double &y, double &w, double &h,
                                   bool normalize);
    static int getCursorRectsByType(cursorType type, SRect *out, double tol, double x, double y, double w, double h,
                                    double angle, pointsOfRectForCursorRects which);
    static bool comparePositionByX(const CFTComponent *a, const CFTComponent *b);
    static bool comparePositionByY(const CFTComponent *a, const CFTComponent *b);

    // The factory: makes the component that a record describes, lets it read the record and
    // appends it to `list` (when given and not yet there). Null for a storing record, an
    // unknown class (logged), a skipped text category or a record that does not read.
    static CFTComponent *SerializeFromArchive(const CDDArchive &record, FTComponentList *list,
                                              const CFTComponent *templateComponent);

protected:
    void invalidateShadowImage() { mShadow.invalidateCache(); }
    // After a handle drag: a handle dragged across the opposite edge (the dot changed from
    // `before` to `after`) flips the frame on that axis.
    void flipForCrossedDot(int before, int after);
    // After a handle drag of a frame turned by `angle`: the frame moves so that its centre turns
    // by the angle about the centre (cx0, cy0) it had before the drag.
    void turnCentreAbout(double angle, double cx0, double cy0);
    // Reads and writes the base keys.
    bool SerializeBase(const CDDArchive &archive);

    bool mbHasShadow = false;
    CDDShadow mShadow;
    bool m_bEditing = false;
    double mdOriginX = 0, mdOriginY = 0;
    double mdSizeX = 0, mdSizeY = 0;
    double mdAngle = 0;
    bool _flipX = false, _flipY = false;
    CDDColor mColor;
    double mdLastOriginX = 0, mdLastOriginY = 0, mdLastSizeX = 0, mdLastSizeY = 0;
    int mLastOperDot = 0;
    CDDColor mOutlineColor{0, 0, 0, 1};
    CDDPen mOutlinePen;
    bool mbHasOutline = false;
    std::unique_ptr<CDDWrappingPath> mLastPath;
    bool mbIsLastPathValid = false;
    double mdInset = 0;
    textWrap mTextWrapType = kTextWrapNone;
    CDDColor m_firstGradientColor;
    CDDColor m_secondGradientColor;
    double m_gradientAngle = 0, m_gradientOffset = 0, m_gradientRadialAngle = 0, m_gradientRadialOffset = 0;
    bool m_bIsFilled = false;
    fillType m_fillType = kFillColor;
    double m_gradientRadius = 50.0;
    double m_gradientWidth = 0;
};

// The answers of every member for the situation, concatenated in list order.
FTComponentList GetRespondingComponentsFromComponents(const FTComponentList &list, ft_situation situation);

// The eight squares of side s around the square of side s centred on the point.
std::vector<SRect> buildNearestSquares(FTPoint point, double s);

// The union of the drawing rectangles of a list; an empty list leaves left and top 1,000,000
// and right and bottom -1,000,000. Nothing is computed when an output is missing.
void GetBoundForComponents(double *left, double *top, double *right, double *bottom, const FTComponentList &list,
                           bool rotated);
