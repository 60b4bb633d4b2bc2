// Drawing of simple texts in their frame and of circle text along its ellipse.

#include "text/CDDText.h"

#include "foundation/CDDDrawer.h"
#include "foundation/CDDPen.h"

#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/CCTextEditorSession.h"
#include "text/CCircleTextContainer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace {

// Paints text inside a rectangular frame or along an ellipse, together with its fill and, for the
// rectangle, its outline. Angles arrive in radians and are turned into the degrees QPainter
// expects. Both ways of drawing first give the container its size and then ask the layout manager
// for the glyph range, since the range depends on that size. Rectangular text is rotated by
// turning the painter, while circle text has each glyph's point and angle computed, so that the
// same numbers can be handed back to the caller. Painter saves and restores are paired on every
// path, early returns included.
void rotateAbout(QPainter *p, const QPointF &centre, double angle)
{
    p->translate(centre);
    p->rotate(angle * 180.0 / M_PI);
    p->translate(-centre);
}

} // namespace

void CDDText::draw(double x, double y, double width, double height, bool fill, const CDDColor *fillColour, textAlignment,
                   bool, const CDDDrawer *drawer, double angle, const CDDShadow *, const CDDColor *outlineColour,
                   const CDDPen *pen, bool asCurves)
{
    QPainter *p = drawer ? drawer->painter() : nullptr;
    if (!p)
        return;
    const double scale = drawer->scale;
    const QPointF centre(x + width / 2, y + height / 2);
    const bool doFill = fill && fillColour && fillColour->color().isValid();
    if (doFill || outlineColour) {
        QRectF frame(x, y, width, height);
        // During editing the fill and outline follow the editor's position and stay unrotated, as
        // the rotation below is skipped too.
        if (m_bIsEditing)
            frame.moveTopLeft(_editorFrame.topLeft());
        p->save();
        if (angle != 0 && !m_bIsEditing)
            rotateAbout(p, centre, angle);
        if (doFill)
            p->fillRect(frame, fillColour->color());
        if (outlineColour && outlineColour->color().isValid() && pen) {
            QPen stroke(outlineColour->color());
            stroke.setJoinStyle(Qt::MiterJoin);
            pen->set(stroke);
            p->setPen(stroke);
            p->setBrush(Qt::NoBrush);
            p->drawRect(frame);
        }
        p->restore();
    }

    if (m_bIsEditing) {
        p->save();
        QRectF frame = mEditor ? mEditor->frame() : _editorFrame;
        const QRectF wanted(x, y, width, height);
        if (frame != wanted) {
            // An unrotated frame follows the component in position and size. A rotated one takes
            // over only the new size and keeps the editor where it is.
            if (angle == 0)
                frame = wanted;
            else
                frame.setSize(wanted.size());
            _editorFrame = frame;
            if (mEditor)
                mEditor->setFrame(frame);
        }
        QPen knob(QGuiApplication::palette().color(QPalette::Highlight));
        // Dividing by the scale keeps the border about one pixel wide at any zoom: at scale 4 the
        // pen is 0.25 units. A scale of 0 or less falls back to 1.
        knob.setWidthF(1.0 / (scale > 0 ? scale : 1.0));
        p->setPen(knob);
        p->setBrush(Qt::NoBrush);
        p->drawRect(frame);
        p->restore();
        // The text itself is not painted here while it is being edited, only the border around it.
        return;
    }
    // Checked only now, so an empty text still shows its fill and outline.
    if (isEmpty())
        return;

    // The inset comes off both sides: a width of 100 with an inset of 5 leaves 90. The values are
    // narrowed to float precision before layout sees them.
    const QRectF inner(double(float(x + _inset)), double(float(y + _inset)), double(float(width - 2 * _inset)),
                       double(float(height - 2 * _inset)));
    p->save();
    mContainer->setContainerSize(inner.size());
    const CCTextRange range = mLayoutManager->glyphRangeForTextContainer(mContainer.get());
    if (range.isEmpty()) {
        p->restore();
        return;
    }
    p->save();
    if (angle != 0)
        rotateAbout(p, centre, angle);
    if (!asCurves) {
        mLayoutManager->drawGlyphsForGlyphRange(p, range, mContainer.get(), inner.topLeft());
    } else {
        for (int g = range.location; g < range.end(); ++g) {
            const CCLineFragment *f = mLayoutManager->lineFragmentForGlyphAtIndex(g);
            if (!f)
                continue;
            const QPointF loc = mLayoutManager->locationForGlyphAtIndex(g);
            p->save();
            // A glyph's location is relative to its line, so the origin is a sum: inner corner
            // (10, 10), line at (0, 20) and location (5, 12) give (15, 42).
            p->translate(inner.topLeft() + f->rect.topLeft() + loc);
            mLayoutManager->drawGlyphAtOrigin(p, g, true);
            p->restore();
        }
    }
    p->restore();
    p->restore();
}

void CDDText::drawCircleText(double x, double y, double width, double height, bool fill, const CDDColor *fillColour,
                             const CDDDrawer *drawer, double angle, double startAngle, bool alongBottom,
                             textAlignment alignment, std::vector<FTAGlyphLocation> *glyphs)
{
    // Cleared before any early return, so the caller never sees glyphs from a previous drawing.
    if (glyphs)
        glyphs->clear();
    QPainter *p = drawer ? drawer->painter() : nullptr;
    if (!p)
        return;
    const bool asCurves = drawer->textAsCurves;
    const QPointF frameCentre(x + width / 2, y + height / 2);
    if (fill && fillColour && fillColour->color().isValid()) {
        p->save();
        if (angle != 0)
            rotateAbout(p, frameCentre, angle);
        p->setPen(Qt::NoPen);
        p->setBrush(fillColour->color());
        p->drawEllipse(QRectF(x, y, width, height));
        p->restore();
    }
    auto *circle = dynamic_cast<CCircleTextContainer *>(mContainer.get());
    if (!circle)
        return;
    const double a = double(float(width / 2));
    const double b = double(float(height / 2));
    const QPointF centre(double(float(x + width / 2)), double(float(y + height / 2)));
    // Setting the radii below changes the container, so its size is put back on each way out from
    // here.
    const QSizeF savedSize = circle->containerSize();
    if (glyphs && glyphs->capacity() < size_t(length()) + 10)
        glyphs->reserve(size_t(length()) + 10);

    circle->setRadius(a, b);
    CCTextRange range = mLayoutManager->glyphRangeForTextContainer(circle);
    if (range.isEmpty()) {
        circle->setContainerSize(savedSize);
        return;
    }
    // The first layout, at full radius, serves to measure the baseline depth of the first glyph.
    // The second uses the ellipse the first line really sits on, and the glyph range is fetched
    // again after it.
    const double asc = mLayoutManager->locationForGlyphAtIndex(0).y();
    double shift = 0;
    if (alongBottom) {
        circle->setRadius(a - 1, b - 1);
        shift = asc - 1;
    } else {
        circle->setRadius(a - asc, b - asc);
    }
    range = mLayoutManager->glyphRangeForTextContainer(circle);

    double theta = startAngle;
    double lastX = -1000000.0;
    bool lineStart = true;
    // Bit 2 is tested first: alignment 0 gives mode 0, 1 gives 2, 2 gives 1, and 3 also gives 1. A
    // value of 4 has neither bit and is treated like 0.
    const int mode = (alignment & 2) ? 1 : (alignment & 1) ? 2 : 0;
    const QString text = plainString();
    const bool forward = !alongBottom;
    for (int g = range.location; g < range.end(); ++g) {
        const QChar ch = g < text.size() ? text.at(g) : QChar();
        if (ch == u'\n' || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator || ch == u'\r') {
            lineStart = true;
            continue;
        }
        const CCLineFragment *f = mLayoutManager->lineFragmentForGlyphAtIndex(g);
        if (!f || (f->used.width() == 0 && f->used.height() == 0))
            break;
        const QPointF loc = mLayoutManager->locationForGlyphAtIndex(g) + QPointF(0, f->used.y());
        const QRectF box = mLayoutManager->boundingRectForGlyphRange({g, 1}, circle);
        // A glyph whose box starts at the same x as the last one drawn is skipped. The initial
        // value of lastX lies far outside any real layout, so the first glyph passes.
        if (box.x() == lastX)
            continue;
        // With a = 100 and asc = 12, the first line gets ar = 88 along the top. Along the bottom
        // shift is 11, so r = 1 and ar = 99. These match the radii set above; later lines have a
        // larger y and move inward.
        const double r = loc.y() - shift;
        const double ar = a - r;
        const double br = b - r;
        // Lines that have reached the centre on either axis end the drawing. Written as a
        // negation, the test also stops on NaN.
        if (!(ar > 0) || !(br > 0))
            break;
        if (lineStart) {
            // Each line finds its own start from its used width. The correction after it is an arc
            // length turned into an angle, so it depends on this line's radii.
            theta = CCircleTextContainer::startAngleOfLine(forward, ar, br, startAngle, f->used.width(), mode);
            auto arc = [&](double len) { return CCircleTextContainer::calculateAngleForArcLength(0, forward, ar, br, len); };
            if (mode == 0)
                theta += arc(box.width() / 2);
            else if (mode == 2)
                theta -= arc(1.0);
            else
                theta -= arc(2.0) + arc(box.width() / 2);
            lineStart = false;
        }
        double glyphAngle = 0;
        QPointF point;
        // theta goes in by address because it carries the position along the ellipse from glyph to
        // glyph; nothing else in the loop moves it on within a line.
        CCircleTextContainer::calcAngleAndLocation(&glyphAngle, &point, alongBottom, centre, ar, br, box.width(), &theta);
        if (angle != 0) {
            // The point turns about the frame's centre with the component.
            double px = point.x(), py = point.y();
            rotatePoint(&px, &py, angle, frameCentre.x(), frameCentre.y());
            point = QPointF(px, py);
        }
        // The recorded angle and the painted one are half a turn apart: the record adds pi along
        // the bottom, the painter adds it along the top. The recorded width is negative, so code
        // reading these entries has to take both together.
        const double recordAngle = angle + glyphAngle + (alongBottom ? M_PI : 0.0);
        if (glyphs)
            glyphs->push_back({point.x(), point.y(), -box.width(), box.height(), recordAngle});

        p->save();
        p->translate(point);
        p->rotate((angle + glyphAngle + (alongBottom ? 0.0 : M_PI)) * 180.0 / M_PI);
        // In the attributes of its run, whatever the painter held before.
        mLayoutManager->drawGlyphAtOrigin(p, g, asCurves);
        p->restore();
        lastX = box.x();
    }
    circle->setContainerSize(savedSize);
}
