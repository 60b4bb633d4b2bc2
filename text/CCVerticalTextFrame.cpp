#include "text/CCVerticalTextFrame.h"

#include "text/CCTextAttributes.h"
#include "text/CCTextRuns_p.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>

CCVerticalTextFrame::CCVerticalTextFrame(const QTextDocument *text) : mText(text)
{
}

CCVerticalTextFrame::Frame CCVerticalTextFrame::frame(const QRectF &rect) const
{
    Frame out;
    if (!mText || rect.width() <= 0 || rect.height() <= 0)
        return out;

    struct Cell
    {
        Glyph g;
        qreal advance = 0, width = 0, ascent = 0;
    };
    qreal right = rect.right();
    bool done = false;
    int visible = 0;
    for (QTextBlock b = mText->begin(); b.isValid() && !done; b = b.next()) {
        // The cells of this paragraph, in order.
        QList<Cell> cells;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            const QFont font = CCText::layoutFont(CCTextRuns::effectiveFont(mText, f));
            const QFontMetricsF fm(font);
            const QColor colour = f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush
                                      ? f.foreground().color()
                                      : QColor(Qt::black);
            const QString t = frag.text();
            for (int i = 0; i < t.size(); ++i) {
                Cell c;
                c.g.index = frag.position() + i;
                c.g.text = t.mid(i, t[i].isHighSurrogate() && i + 1 < t.size() ? 2 : 1);
                if (c.g.text.size() == 2)
                    ++i;
                c.g.font = font;
                c.g.colour = colour;
                c.g.stroked = CCText::strokeWidth(f) != 0;
                c.g.pointSize = CCTextRuns::effectiveFont(mText, f).pointSizeF();
                c.advance = fm.ascent() + fm.descent();
                c.ascent = fm.ascent();
                c.width = qMax(fm.horizontalAdvance(c.g.text), fm.height() * 0.5);
                cells.append(c);
            }
        }
        const qreal emptyWidth = QFontMetricsF(CCText::layoutFont(CCTextRuns::effectiveFont(mText, b.charFormat()))).height();
        int i = 0;
        do {
            // One line: as many cells as fit from the top down.
            qreal y = rect.top(), width = cells.isEmpty() ? emptyWidth : 0;
            int j = i;
            while (j < cells.size() && (j == i || y + cells[j].advance <= rect.bottom() + 0.001)) {
                if (y + cells[j].advance > rect.bottom() + 0.001)
                    break; // not even one cell fits in the height
                width = qMax(width, qMax(cells[j].advance, cells[j].width));
                y += cells[j].advance;
                ++j;
            }
            if (j == i && !cells.isEmpty()) {
                done = true; // the frame is too low for a single character
                break;
            }
            if (right - width < rect.left() - 0.001) {
                done = true;
                break;
            }
            Line line;
            line.rect = QRectF(right - width, rect.top(), width, y - rect.top());
            qreal cy = rect.top();
            for (int k = i; k < j; ++k) {
                Glyph g = cells[k].g;
                const qreal gw = QFontMetricsF(g.font).horizontalAdvance(g.text);
                g.baseline = QPointF(right - width / 2 - gw / 2, cy + cells[k].ascent);
                cy += cells[k].advance;
                line.glyphs.append(g);
                visible = g.index + g.text.size();
            }
            out.lines.append(line);
            right -= width;
            i = j;
        } while (i < cells.size());
        if (!done) {
            visible = b.position() + b.length(); // the paragraph break too
        }
    }
    out.visibleLength = qMin(visible, CCText::length(mText));
    return out;
}

void CCVerticalTextFrame::draw(QPainter *p, const Frame &f, bool asCurves)
{
    for (const Line &line : f.lines) {
        for (const Glyph &g : line.glyphs) {
            if (asCurves || g.stroked) {
                QPainterPath path;
                path.addText(g.baseline, g.font, g.text);
                if (g.stroked) {
                    QPen pen(g.colour);
                    pen.setWidthF(g.pointSize / 30.0);
                    p->strokePath(path, pen);
                } else {
                    p->fillPath(path, g.colour);
                }
            } else {
                p->setFont(g.font);
                p->setPen(g.colour);
                p->drawText(g.baseline, g.text);
            }
        }
    }
}
