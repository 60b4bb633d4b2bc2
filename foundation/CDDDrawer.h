#pragma once

#include "foundation/CDDColor.h"
#include "foundation/CDDPen.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QTextOption>
#include <QTransform>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class CDDDrawable;
class CDDImage;

// The kinds of the postal Facing Identification Mark; A is the first.
enum FIMType { kFIMTypeA = 0, kFIMTypeB, kFIMTypeC, kFIMTypeD };

// The drawing context that every drawing operation of the model receives.
//
// A drawer never owns its painter: the creator of a drawing pass opens a QPainter on the
// window, the printer, the PDF writer or an image, hands it to the drawer, sets the device
// scale (device pixels per point) and the drawing-mode flags, and lets every component draw
// through it. One draw path serves screen, print, PDF and bitmap output; they differ only in
// the flags. All lengths are in points with y growing downward, angles in radians.
class CDDDrawer
{
public:
    explicit CDDDrawer(bool viewDrawer = false);
    CDDDrawer(QPainter *painter, double scale, bool viewDrawer = false);
    virtual ~CDDDrawer();

    CDDDrawer(const CDDDrawer &) = delete;
    CDDDrawer &operator=(const CDDDrawer &) = delete;

    // --- drawing-mode fields, written directly by the creator ---
    double scale = 1.0;          // device pixels per point
    bool viewDrawer = false;     // the drawer of a document window
    bool shadowPass = false;     // a component is being drawn as its shadow's silhouette
    bool textAsCurves = false;   // texts draw as filled glyph outlines
    bool keepPictureCache = false;
    bool checkImageState = false;
    bool directShadow = false;   // shadows draw their cached image without rebuilding it
    bool whiteBackground = false;
    bool landscapePDF = false;
    bool imageFileExport = false;
    bool exportMode = false;
    QTextOption paragraphStyle;  // left aligned; kept for text drawers that ask for it
    // Set by a document window, whose canvas must not wait while a picture file is read: asked
    // for the picture of a file reference that a picture has not read yet, it answers false when
    // the picture is to be read where it is drawn; else true, with the picture once it has been
    // read away from the window's thread, or null while it is still being read (the picture's
    // place is shown, and the window draws again when the picture arrives).
    using PictureReading = std::function<bool(const QString &ref, std::shared_ptr<CDDImage> *image)>;
    PictureReading readPicture;

    QPainter *painter() const { return m_painter; }
    void setPainter(QPainter *painter) { m_painter = painter; }
    // True when the painter paints on a window or a pixmap shown on screen.
    bool isDrawingToScreen() const;

    // --- figure transform ---
    // Mirrors about the box's centre lines as requested, then rotates about the box centre.
    static QTransform figureTransform(double x, double y, double w, double h, double angle,
                                      bool flipX, bool flipY);

    // --- stroke and fill (a null or empty colour or a null pen: that step is skipped) ---
    void StrokeAndFillFigure(const QPainterPath &path, double x, double y, double w, double h,
                             double angle, const CDDColor *strokeColor, const CDDPen *pen,
                             const CDDColor *fillColor, bool flipX, bool flipY) const;
    void StrokeLine(double x1, double y1, double x2, double y2, const CDDColor *color,
                    const CDDPen *pen, double angle) const;
    void DrawSeparator(double x, double y, double w, double h, double angle, int orientation,
                       const CDDColor *color, const CDDPen *pen, bool flipX, bool flipY) const;
    void SnapRect(double *x, double *y, double *w, double *h) const;
    void SnapRect(float *x, float *y, float *w, float *h) const;

    // A QPen for stroking with `pen` (miter joins, butt caps: the look of the stored designs).
    static QPen makePen(const QColor &color, const CDDPen *pen);

    // --- shape outlines, built unrotated in the box (x, y, w, h) ---
    QPainterPath PathRect(double x, double y, double w, double h) const;
    QPainterPath PathLine(double x, double y, double w, double h) const;
    QPainterPath PathCircle(double x, double y, double w, double h, double hole) const;
    QPainterPath PathRoundedRectangle(double x, double y, double w, double h, double radius) const;
    QPainterPath PathTriangle(double x, double y, double w, double h, int corner, int rightAngled) const;
    QPainterPath PathPolygon(double x, double y, double w, double h, double curve, int sides) const;
    QPainterPath PathHexagon(double x, double y, double w, double h) const;
    QPainterPath PathOctagon(double x, double y, double w, double h) const;
    QPainterPath PathCross(double x, double y, double w, double h) const;
    QPainterPath PathArrow(double x, double y, double w, double h) const;
    QPainterPath PathTwoWayArrow(double x, double y, double w, double h) const;
    QPainterPath PathTrapezoid(double x, double y, double w, double h, double slant) const;
    QPainterPath PathMoon(double x, double y, double w, double h, double curvature) const;
    QPainterPath PathStar(double x, double y, double w, double h, double ratio, int points) const;
    QPainterPath PathCloud(double x, double y, double w, double h) const;
    QPainterPath PathCallout(double x, double y, double w, double h) const;
    QPainterPath PathWave(double x, double y, double w, double h) const;
    QPainterPath PathCircleSector(double x, double y, double w, double h, double inner, double fraction) const;

    // The outline of a shape kind with its curve radius and side count; `lineOrientation`
    // receives 0 to 3 for the line kinds (drawn with DrawSeparator), -1 otherwise.
    QPainterPath PathForShapeKind(int kind, double x, double y, double w, double h,
                                  double curveRadius, double sideCount, int *lineOrientation = nullptr) const;
    // The curve radius and side count a shape takes when its kind is set; a null answer leaves
    // that value unchanged.
    static void defaultsForShapeKind(int kind, double *curveRadius, double *sideCount);

    // --- gradient fills (angle a: fraction of a turn; offset o: percent; g: percent, signed;
    // r: fraction). Without both colours the outline is only stroked. ---
    void StrokeAndFillGradientLinearFigure(const QPainterPath &path, double x, double y, double w, double h,
                                           double angle, const CDDColor *strokeColor, const CDDPen *pen,
                                           bool flipX, bool flipY, double a, double o, double g,
                                           const CDDColor *firstColor, const CDDColor *secondColor) const;
    void StrokeAndFillGradientRadialFigure(const QPainterPath &path, double x, double y, double w, double h,
                                           double angle, const CDDColor *strokeColor, const CDDPen *pen,
                                           bool flipX, bool flipY, double a, double o, double r,
                                           const CDDColor *firstColor, const CDDColor *secondColor) const;
    // Composite a gradient over what is already drawn (source-atop) inside (x, y, w, h).
    void FillGradientLinearFigureInImage(QPainterPath &path, double x, double y, double w, double h,
                                         double angle, bool flipX, bool flipY, double a, double o, double g,
                                         const CDDColor *firstColor, const CDDColor *secondColor,
                                         signed char flipAlways) const;
    void FillGradientRadialFigureInImage(QPainterPath &path, double x, double y, double w, double h,
                                         double angle, bool flipX, bool flipY, double a, double o, double r,
                                         const CDDColor *firstColor, const CDDColor *secondColor,
                                         signed char flipAlways) const;
    // The brushes of the two gradients for the box (x, y, w, h); a colour-less brush when a
    // colour is missing.
    static QBrush linearGradientBrush(double x, double y, double w, double h, double a, double o, double g,
                                      const QColor &first, const QColor &second);
    static QBrush radialGradientBrush(double x, double y, double w, double h, double a, double o, double r,
                                      const QColor &first, const QColor &second);

    // --- hit test, disc arcs, pixel-exact lines ---
    bool IsPointInPath(const QPainterPath &path, double px, double py, double x, double y, double w,
                       double h, bool flipX, bool flipY) const;
    QPainterPath PathArcWithCentre(double cx, double cy, double w, double h, double radius, bool left,
                                   bool spare, const QRectF &rect) const;
    QPainterPath PathJustArcWithCentre(double cx, double cy, double w, double h, double radius, bool left) const;
    QRectF peAdjusting(const QRectF &rect) const;
    void peAxisLine(int axis, float start, float startWidth, float startFactor, float end, float endWidth,
                    float endFactor, float position, float width, const QColor &color) const;
    void peStrokRect(const QRectF &rect, float width, const QColor &color) const;
    void adjustPositionAndWidth(float &position, float &width) const;
    void drawLine(const QPointF &from, const QPointF &to, float width, const QColor &color) const;

    // --- editing adornments (sizes in device pixels) ---
    void DrawDot(double x, double y, double w, double h) const;
    void DrawCropDot(double x, double y, double w, double h) const;
    void DrawColorDot(double x, double y, double w, double h, const CDDColor &color) const;
    void DrawSpecialDot(double x, double y, double cx, double cy, double angle, int state) const;
    void DrawSelectTextRect(double x, double y, double w, double h, double angle) const;
    void DrawSelectionBox(double x, double y, double w, double h, double angle) const;
    void DrawSelectionDropBox(double x, double y, double w, double h, double angle) const;
    void DrawHintBox(double x, double y, const QString &text) const;
    void DrawLoadingText(double x, double y, double w, double h) const;
    static QImage loadingImage();
    // Colours of the platform's control knobs and their dark shadow.
    static QColor knobColor();
    static QColor controlDarkShadowColor();

    // --- postal marks ---
    // The Facing Identification Mark: nine bar positions 4.5 points apart from x, each a black
    // stroke 2.25 wide from y up to y - 45 where the kind's pattern has its bit (first position
    // the highest bit). An unknown kind draws nothing.
    void DrawFIMBarcode(double x, double y, FIMType type) const;

    // --- drag image and PDF data of components ---
    // The component drawn at `zoom` with one point of margin; a null image for zoom 0.
    static QImage dragComponentImage(CDDDrawable *component, double zoom);
    // One PDF page of the first component's draw rectangle with all components drawn at their
    // document positions; empty for a null or empty list or when the PDF cannot be made.
    static QByteArray PDFDataForComponents(const std::vector<CDDDrawable *> *components);

private:
    QPainter *m_painter = nullptr;
};
