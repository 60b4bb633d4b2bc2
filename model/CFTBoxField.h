#pragma once

#include "model/CFTComponent.h"

// The shape component: a frame whose outline is one of the shape kinds (rectangle, triangles,
// polygons, stars, arrows, clouds, ... and the four line kinds 36 to 39), with a side count and a
// curve radius as the kind's two parameters.
//
// The line tool makes a plain box field of kind 38; the rectangle, circle and smart-shape tools
// make the filled basic shape (CFTFilledBasicShape). Kinds outside the known set behave as the
// rectangle and are stored unchanged.
class CFTBoxField : public CFTComponent
{
public:
    explicit CFTBoxField(const CFTComponent *tmpl = nullptr);
    CFTBoxField(double x, double y, double w, double h, const CFTComponent *tmpl);
    ~CFTBoxField() override = default;

    static constexpr int kClassID = 1;
    static bool isLineKind(compType kind) { return kind >= 36 && kind <= 39; }
    // The kind a smart-shape picture file yields by its name; 1 for any other name.
    static compType componentTypeByFileName(const QString &path);
    // The names of the smart-shape kinds, in the order the name lookup tries them.
    static QStringList smartShapeNames();

    int getXSnapArrayFrom(float *out) const override;
    int getYSnapArrayFrom(float *out) const override;
    float getMinSnapXFrom() const override;
    float getMaxSnapXFrom() const override;
    float getMinSnapYFrom() const override;
    float getMaxSnapYFrom() const override;
    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    int getClassID() const override { return kClassID; }
    bool drawsWithPainterOnly() const override { return true; }
    bool canRotate() const override { return true; }
    bool canFlipX() const override { return true; }
    bool canFlipY() const override { return true; }
    void Draw(const CDDDrawer *drawer, bool selected, bool b, bool output) override;
    void DrawSelection(CDDDrawer *drawer, const CFTCoreView *view) override;
    CFTComponent *PickMe(double x, double y, bool &flag, double tol, actionType &action, int n) override;
    bool TestMe(double x, double y, bool &flag, double tol) override;
    int PickMyDot(double x, double y, double tol) override;
    int getCursorRectsByType(cursorType type, SRect *out, double tol, pointsOfRectForCursorRects which) override;
    void MoveDot(int &dot, double dx, double dy, const CFTCoreView *view) override;
    bool isIntersectRect(double x1, double y1, double x2, double y2) override;
    void ModifyVectorForConstrain(int dot, double *dx, double *dy, int modifierFlags) override;
    void StartOperation(operModeType mode, const CFTCoreView *view, int modifierFlags, int dot) override;
    bool canFill() const override { return !isLineKind(mType); }
    std::set<fillType> supportedFillingType() const override;
    bool canStrok() const override { return true; }
    bool IsStroked() const override { return isLineKind(mType) || mbHasOutline; }
    bool CanHaveShadow() const override { return true; }
    void SetTextColor(const CDDColor *color) override { SetFillColor(color); }
    bool canSetShape() const override { return true; }
    compType getType() const override { return mType; }
    void setType(compType type) override;
    bool canCurved() const override;
    double GetCurveRadius() const override { return mdCurveRadius; }
    void SetCurveRadius(double r) override;
    bool canChangeSideCount() const override;
    double GetSideCount() const override { return mdSideCount; }
    void SetSideCount(double n) override;
    QPainterPath GetPath() const override;
    int GetMenuAllowMask() const override { return 64; }
    void GetDotCoord(int dot, double *x, double *y) const override;

    void InitStyles(const CFTComponent *tmpl);
    // The rubber-band test of the line kinds (the stroke's quadrilateral against the rectangle).
    bool IsIntersectRect(double x1, double y1, double x2, double y2) const;

    // The two end points of a line kind in page coordinates, rotated with the frame unless
    // `unrotated`.
    void lineEnds(double *ax, double *ay, double *bx, double *by, bool unrotated) const;
    // Whether the line runs from the top left to the bottom right of its frame.
    bool isFallingDiagonal() const;

protected:
    double mdSideCount = 5;
    double mdCurveRadius = 0.5;
    compType mType = 1;
    double mdOperDotX = 0, mdOperDotY = 0;

private:
    int snapArray(float *out, bool horizontal) const;
    bool hitUnrotated(double px, double py, double tol) const;
    void constrainLine(int dot, double *dx, double *dy) const;
};
