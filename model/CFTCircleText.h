#pragma once

#include "model/CFTText.h"

#include <QVariant>

#include <functional>
#include <vector>

// A simple text laid out along the ellipse inscribed in its box: along the top, reading left to
// right, or along the bottom, turned over so that it also reads left to right. The direction is
// kept in the start angle, the inverted flag and the alignment bits 0x40 (top) and 0x20
// (bottom). The box keeps the size the user gives it; a corner drag keeps its proportions and
// grows it on both sides, and turning it over by a drag flips the direction.
class CFTCircleText : public CFTText
{
public:
    explicit CFTCircleText(const CFTComponent *tmpl);
    CFTCircleText(double x, double y, double w, double h, const CFTComponent *tmpl);
    // At a point, with the sample text.
    CFTCircleText(double x, double y, const CFTComponent *tmpl);
    ~CFTCircleText() override = default;

    static constexpr int kClassID = 4;
    static constexpr int kAlongTop = 0x40;
    static constexpr int kAlongBottom = 0x20;

    // Opens the circle-text editor for a text (installed by the editing layer; may stay empty).
    static std::function<void(CFTCircleText *)> &editorHook();

    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    int getClassID() const override { return kClassID; }
    void Draw(const CDDDrawer *drawer, bool selected, bool b, bool output) override;
    void DrawSelection(CDDDrawer *drawer, const CFTCoreView *view) override;
    CFTComponent *PickMe(double x, double y, bool &flag, double tol, actionType &action, int n) override;
    bool TestMe(double x, double y, bool &flag, double tol) override;
    int PickMyDot(double x, double y, double tol) override;
    int getCursorRectsByType(cursorType type, SRect *out, double tol, pointsOfRectForCursorRects which) override;
    void MoveDot(int &dot, double dx, double dy, const CFTCoreView *view) override;
    bool isIntersectRect(double x1, double y1, double x2, double y2) override;
    void ModifyVectorForConstrain(int, double *, double *, int) override {}
    void StartOperation(operModeType mode, const CFTCoreView *view, int modifierFlags, int dot) override;
    bool canStrok() const override { return false; }
    void startEditText(void *view) override;
    void endEditText() override;
    // `data` is a QVariant*: a QString becomes the content in the current attributes, a
    // QTextDocument (as QObject*) replaces the content; anything else is ignored.
    void SetObjectData(void *data) override;
    void ExpandByText() const override {}

    virtual void SetRightTextDirection(bool top);
    virtual bool GetRightTextDirection() const { return (mAlignment & kAlongTop) != 0; }
    virtual void SetFormatString(const CDDString &s) { mFormatString = s; }
    virtual CDDString GetFormatString() const { return mFormatString; }
    virtual void SetDelimeterString(const CDDString &s) { mDelimiterString = s; }
    virtual CDDString GetDelimiterString() const { return mDelimiterString; }

    // Gives the data fields of `target` the style their tags have in this text.
    void copyAttributesToString(QTextDocument *target) const { mText.copyAttributesToString(target); }

    float startAngle() const { return mStartAngle; }
    bool isInverted() const { return mInverted; }
    const std::vector<FTAGlyphLocation> &glyphLocations() const { return mGlyphLocations; }
    void setGlyphLocations(const std::vector<FTAGlyphLocation> &glyphs) { mGlyphLocations = glyphs; }

private:
    void initCircle();
    // The page-aligned bounding box of one glyph.
    static QRectF glyphBox(const FTAGlyphLocation &g);

    float mStartAngle = float(M_PI / 2);
    bool mInverted = false;
    CDDString mFormatString;
    CDDString mDelimiterString;
    std::vector<FTAGlyphLocation> mGlyphLocations;
};
