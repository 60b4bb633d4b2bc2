#include "text/CCATSTypesetter.h"

#include "text/CCTextAttributes.h"
#include "text/CCTextContainer.h"

#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

std::unique_ptr<QTextLayout> CCATSTypesetter::makeLayout(const QTextBlock &block, const QFont &defaultFont)
{
    return makeLayout(block, defaultFont, block.text());
}

std::unique_ptr<QTextLayout> CCATSTypesetter::makeLayout(const QTextBlock &block, const QFont &defaultFont,
                                                         const QString &text)
{
    const QFont base = block.charFormat().font().resolve(defaultFont);
    const int length = int(text.size());
    auto tl = std::make_unique<QTextLayout>(text, CCText::layoutFont(base));
    const QTextBlockFormat bf = block.blockFormat();
    QTextOption opt;
    opt.setUseDesignMetrics(true);
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const Qt::Alignment a = bf.alignment();
    if (a & Qt::AlignJustify)
        opt.setAlignment(Qt::AlignJustify);
    else if (a & Qt::AlignHCenter)
        opt.setAlignment(Qt::AlignHCenter);
    else if (a & Qt::AlignRight)
        opt.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    else
        opt.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    opt.setTabs(bf.tabPositions());
    opt.setTabStopDistance(kCCDefaultTabInterval);
    tl->setTextOption(opt);

    QList<QTextLayout::FormatRange> ranges;
    const int pos = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const int start = frag.position() - pos;
        if (start >= length)
            break;
        ranges.append({start, std::min(frag.length(), length - start), CCText::layoutFormat(frag.charFormat(), base)});
    }
    tl->setFormats(ranges);
    tl->setCacheEnabled(true);
    return tl;
}

CCATSTypesetter::Paragraph CCATSTypesetter::paragraphOf(const QTextBlock &block)
{
    const QTextBlockFormat bf = block.blockFormat();
    Paragraph p;
    p.spacingBefore = qMax<qreal>(0, bf.topMargin());
    p.spacingAfter = qMax<qreal>(0, bf.bottomMargin());
    p.lineSpacing = qMax<qreal>(0, CCText::lineSpacing(bf));
    p.headIndent = qMax<qreal>(0, bf.leftMargin());
    p.firstLineHeadIndent = qMax<qreal>(0, bf.leftMargin() + bf.textIndent());
    p.tailIndent = qMax<qreal>(0, bf.rightMargin());
    if (bf.hasProperty(CCTextProperty::ColumnsWrapAt)) {
        p.columnsWrapAt = bf.doubleProperty(CCTextProperty::ColumnsWrapAt);
        p.lastTab = int(block.text().lastIndexOf(u'\t'));
    }
    return p;
}

std::optional<QTextOption> CCATSTypesetter::optionAfterFirstLine(const QTextOption &first, const Paragraph &para)
{
    const qreal shift = para.headIndent - para.firstLineHeadIndent;
    if (para.columnsWrapAt < 0 || para.lastTab < 0 || shift == 0)
        return std::nullopt;
    QList<QTextOption::Tab> stops;
    for (QTextOption::Tab stop : first.tabs()) {
        stop.position -= shift;
        if (stop.position > 0)
            stops.append(stop);
    }
    QTextOption after = first;
    after.setTabs(stops);
    return after;
}

bool CCATSTypesetter::getLineFragmentRect(const CCTextContainer *c, QTextLine &line, const Paragraph &para, bool firstLine,
                                          int paragraphLength, qreal y, LineResult *out)
{
    const qreal pad = c->lineFragmentPadding();
    // The text's width loses the head indent on the left and the tail indent on the right.
    const qreal indent = firstLine ? para.firstLineHeadIndent : para.headIndent;
    const qreal indents = indent + para.tailIndent;
    const qreal fullWidth = c->containerSize().width();
    const qreal before = firstLine ? para.spacingBefore : 0.0;
    auto isLast = [&] { return line.textStart() + line.textLength() >= paragraphLength; };
    auto lineHeight = [&] { return line.height() + before + para.lineSpacing; };
    auto neededHeight = [&] { return lineHeight() + (isLast() ? para.spacingAfter : 0.0); };
    // Setting a width breaks the line again; skip it when the width stays.
    auto setWidth = [&line](qreal w) {
        w = qMax<qreal>(0, w);
        if (line.width() != w)
            line.setLineWidth(w);
    };

    setWidth(fullWidth - 2 * pad - indents);
    QRectF frag = c->lineFragmentRectForProposedRect(QRectF(0, y, fullWidth, neededHeight()), nullptr);
    if (frag.isEmpty())
        return false;
    // The width may change where the line breaks and so its height: settle both (a few rounds at
    // most, a taller line only ever asks for a taller rectangle).
    for (int round = 0; round < 4; ++round) {
        setWidth(frag.width() - 2 * pad - indents);
        const qreal need = neededHeight();
        if (need <= frag.height() + 1e-6)
            break;
        frag = c->lineFragmentRectForProposedRect(QRectF(0, frag.y(), fullWidth, need), nullptr);
        if (frag.isEmpty())
            return false;
    }
    // A line of a row of columns that reaches no further than the paragraph's last tab keeps its
    // text before the last columns (measured from where the first line starts): a line the
    // paragraph goes on from ends there, and so does one whose last tab stands past it. Unless
    // it reaches the last tab even so, without the rest: then what follows the tab does not fit
    // the whole line either, and the line keeps its break.
    if (para.columnsWrapAt >= 0 && para.lastTab >= 0 && line.textStart() <= para.lastTab) {
        const qreal full = line.width();
        const qreal room = para.columnsWrapAt - (indent - para.firstLineHeadIndent);
        const bool reachesTab = line.textStart() + line.textLength() > para.lastTab;
        if (room > 0 && room < full && (!isLast() || (reachesTab && line.cursorToX(para.lastTab) - line.x() > room))) {
            setWidth(room);
            if (line.textStart() + line.textLength() > para.lastTab && !isLast())
                setWidth(full);
        }
    }
    if (isLast() && para.spacingAfter > 0) {
        const QRectF narrow = c->lineFragmentRectForProposedRect(QRectF(0, frag.y(), fullWidth, frag.height() - para.spacingAfter), nullptr);
        if (!narrow.isEmpty() && narrow.width() != frag.width()) {
            frag.setWidth(narrow.width());
            setWidth(frag.width() - 2 * pad - indents);
        }
    }
    line.setPosition(QPointF(frag.x() + pad + indent, frag.y() + before));
    const QRectF nat = line.naturalTextRect();
    out->rect = frag;
    out->used = QRectF(qMax(frag.x(), nat.x() - pad), frag.y(), nat.width() + 2 * pad, frag.height());
    out->baseline = before + line.ascent();
    return true;
}
