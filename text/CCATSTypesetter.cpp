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
    return p;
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
