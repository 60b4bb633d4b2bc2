#include "text/CCTextTabStops.h"

#include "text/CCATSTypesetter.h"
#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextRuns_p.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

namespace {
constexpr int kMaxColumns = 100;
// Between a tight column's widest text and the next column (the stop adds its point as well).
constexpr qreal kTightColumnGap = 4.0;

// How a tab cell is laid out to be measured: one line, default tab stops, no wrapping.
QTextOption cellOption()
{
    QTextOption o;
    o.setUseDesignMetrics(true);
    o.setWrapMode(QTextOption::NoWrap);
    o.setFlags(QTextOption::IncludeTrailingSpaces);
    o.setTabStopDistance(kCCDefaultTabInterval);
    return o;
}

// Sets, on every paragraph of `s`, the stops of `style` with a left stop past each of `count`
// columns `widths` wide: stops between the new ones go, those beyond the last stay.
void setColumnStops(QTextDocument *s, QTextBlockFormat style, float *widths, int count)
{
    style = withoutColumnsWrap(style);
    for (int k = 1; k < count; ++k)
        widths[k] += widths[k - 1];
    QList<QTextOption::Tab> stops = style.tabPositions();
    for (int k = 0; k < count; ++k) {
        int i = 0;
        while (i < stops.size()) {
            const qreal at = stops[i].position;
            if (at >= widths[k])
                break;
            if (k == 0 || at > widths[k - 1])
                stops.removeAt(i);
            else
                ++i;
        }
        stops.insert(i, QTextOption::Tab(widths[k], QTextOption::LeftTab));
    }
    style.setTabPositions(stops);
    CCTextRuns::setBlockFormat(s, {0, CCText::length(s)}, style);
}

// How many measured cells a measure remembers at most.
constexpr qsizetype kRememberedCells = 4096;

// The measure rememberingCellMeasure gives (one text's cells; its blocks are looked up from the
// last one found, as the cells come in the text's order).
class RepeatedCellMeasure
{
public:
    explicit RepeatedCellMeasure(CCTabCellMeasure measure = measureTabCell) : m_measure(std::move(measure)) {}

    double operator()(const QTextDocument *s, int from, int to)
    {
        if (to <= from)
            return m_measure(s, from, to);
        if (!m_block.isValid() || m_document != s || from < m_block.position()
            || from >= m_block.position() + m_block.length())
            m_block = s->findBlock(from);
        m_document = s;
        Cell cell;
        cell.formats.push_back(m_block.charFormatIndex());
        for (auto it = m_block.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            if (piece.position() >= to)
                break;
            const int start = std::max(from, piece.position());
            const int end = std::min(to, piece.position() + piece.length());
            if (start >= end)
                continue;
            cell.text += piece.text().mid(start - piece.position(), end - start);
            cell.formats.push_back(start - from);
            cell.formats.push_back(piece.charFormatIndex());
        }
        const auto known = m_widths.constFind(cell);
        if (known != m_widths.constEnd())
            return known.value();
        const double width = m_measure(s, from, to);
        // A list of many records has as many different titles: past a few thousand cells the
        // remembered ones are let go, so that neither growing the table nor freeing it holds
        // the window up (a long list's cells are measured a part at a time between turns of
        // its event loop).
        if (m_widths.size() >= kRememberedCells)
            m_widths.clear();
        m_widths.insert(cell, width);
        return width;
    }

private:
    struct Cell
    {
        QString text;
        QList<int> formats;
        friend bool operator==(const Cell &a, const Cell &b) { return a.text == b.text && a.formats == b.formats; }
        friend size_t qHash(const Cell &c, size_t seed = 0) { return qHashMulti(seed, c.text, c.formats); }
    };
    CCTabCellMeasure m_measure;
    const QTextDocument *m_document = nullptr;
    QTextBlock m_block;
    QHash<Cell, double> m_widths;
};

// Fewer cells than this are measured where they are asked for: a thread costs more than
// measuring them.
constexpr size_t kCellsWorthAThread = 2048;

// The columns of a text as adjustTabstopsForString counts them: the widest tab-ended cell of
// each (as `measure` gives it, and a point) and, measured with `lastCell`, the widest text after
// the last tab of a line.
struct Columns
{
    float widths[kMaxColumns] = {};
    int count = 0; // the tab-ended cells of the last line
    qreal lastCell = 0;
};

Columns measureColumns(const QTextDocument *s, const CCTabCellMeasure &measure, const CCTabCellMeasure &lastCell = {})
{
    Columns columns;
    int counter = 0;
    const QString text = CCText::plainText(s);
    int lineStart = 0;
    while (lineStart <= text.size()) {
        int lineEnd = text.indexOf(u'\n', lineStart);
        lineEnd = lineEnd < 0 ? int(text.size()) : lineEnd + 1;
        counter = 0;
        int cellStart = lineStart;
        while (counter < kMaxColumns) {
            const int tab = text.indexOf(u'\t', cellStart);
            if (tab < 0 || tab >= lineEnd)
                break;
            const double w = measure(s, cellStart, tab + 1);
            columns.widths[counter] = qMax(columns.widths[counter], float(w + 1.0));
            ++counter;
            cellStart = tab + 1;
        }
        if (lastCell && counter > 0) {
            const int end = lineEnd > lineStart && text.at(lineEnd - 1) == u'\n' ? lineEnd - 1 : lineEnd;
            columns.lastCell = qMax(columns.lastCell, lastCell(s, cellStart, end));
        }
        if (lineEnd >= text.size())
            break;
        lineStart = lineEnd;
    }
    columns.count = counter;
    return columns;
}

// Sets columns that keep every line of `s` within `width` although its columns side by side are
// wider: the widest column (with the text after the last tab) takes the room the others leave
// and its long cells wrap within it, the lines after a paragraph's first starting at the
// column. When the widest is a tab-ended column, the columns after it stand at the right end,
// the text after the last tab set flush right at the line's end, so that it stands on the last
// line of a wrapped cell. False when the others leave the widest column no room.
bool setWrappingColumns(QTextDocument *s, QTextBlockFormat style, const Columns &columns, qreal width)
{
    style = withoutColumnsWrap(style);
    const qreal first = style.leftMargin() + style.textIndent();
    // The line's end, measured from its start as tab stops are, on Qt's 1/64-point grid, so that
    // a cell set flush right at it is never wider than the line.
    const qreal end = std::floor((width - qMax<qreal>(0, first) - qMax<qreal>(0, style.rightMargin())) * 64) / 64;
    int widest = 0;
    for (int k = 1; k < columns.count; ++k)
        if (columns.widths[k] > columns.widths[widest])
            widest = k;
    // The columns before the widest keep their widths; the widest starts after them.
    QList<QTextOption::Tab> stops;
    qreal start = 0;
    for (int k = 0; k < widest; ++k) {
        start += columns.widths[k];
        stops.append(QTextOption::Tab(start, QTextOption::LeftTab));
    }
    qreal wrapAt = end;
    if (columns.lastCell >= columns.widths[widest]) {
        // The text after the last tab is the widest: it wraps in the last column.
        for (int k = widest; k < columns.count; ++k) {
            start += columns.widths[k];
            stops.append(QTextOption::Tab(start, QTextOption::LeftTab));
        }
        if (start + kTightColumnGap >= end)
            return false;
    } else {
        // The columns after the widest, from the line's end back.
        QList<QTextOption::Tab> after{QTextOption::Tab(end, QTextOption::RightTab)};
        qreal columnEnd = end - columns.lastCell;
        for (int k = columns.count - 1; k > widest; --k) {
            columnEnd -= columns.widths[k];
            after.prepend(QTextOption::Tab(columnEnd, QTextOption::LeftTab));
        }
        wrapAt = columnEnd - kTightColumnGap;
        if (wrapAt <= start + kTightColumnGap)
            return false;
        stops += after;
    }
    style.setTabPositions(stops);
    style.setLeftMargin(first + start);
    style.setTextIndent(-start);
    style.setProperty(CCTextProperty::ColumnsWrapAt, wrapAt);
    CCTextRuns::setBlockFormat(s, {0, CCText::length(s)}, style);
    return true;
}

// Whether a paragraph of `s` laid out on one line with its own stops, as the text is drawn, is
// wider than `width` (the first found answers).
bool anyLineWiderThan(const QTextDocument *s, qreal width)
{
    for (QTextBlock b = s->begin(); b.isValid(); b = b.next()) {
        const std::unique_ptr<QTextLayout> tl = CCATSTypesetter::makeLayout(b, s->defaultFont());
        QTextOption o = tl->textOption();
        o.setWrapMode(QTextOption::NoWrap);
        tl->setTextOption(o);
        tl->beginLayout();
        QTextLine line = tl->createLine();
        bool wider = false;
        if (line.isValid()) {
            line.setLineWidth(1e6);
            wider = line.naturalTextWidth() > width;
        }
        tl->endLayout();
        if (wider)
            return true;
    }
    return false;
}
} // namespace

double measureTabCell(const QTextDocument *s, int from, int to)
{
    if (!s || to <= from)
        return 0;
    // One line of those characters with their own formats, default tab stops, no wrapping.
    const QTextBlock block = s->findBlock(from);
    const int base = block.position();
    const QString text = block.text().mid(from - base, to - from);
    const QFont font = block.charFormat().font().resolve(s->defaultFont());
    QTextLayout tl(text, CCText::layoutFont(font));
    tl.setTextOption(cellOption());
    QList<QTextLayout::FormatRange> ranges;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const CCTextRange part = CCTextRange{frag.position(), frag.length()}.intersected({from, to - from});
        if (!part.isEmpty())
            ranges.append({part.location - from, part.length, CCText::layoutFormat(frag.charFormat(), font)});
    }
    tl.setFormats(ranges);
    tl.beginLayout();
    QTextLine line = tl.createLine();
    line.setLineWidth(1e6);
    tl.endLayout();
    // The closing tab's advance counts: the cell reaches the stop it jumps to.
    return line.cursorToX(text.size());
}

std::vector<qreal> measureTabCells(const std::vector<QStringView> &cells, const QFont &font)
{
    std::vector<qreal> reach(cells.size(), 0);
    if (cells.empty())
        return reach;
    // Each cell with its closing tab on a line of its own, the lines laid out as measureTabCell
    // lays out one.
    QString text;
    qsizetype length = 0;
    for (const QStringView cell : cells)
        length += cell.size() + 2;
    text.reserve(length);
    std::vector<qsizetype> starts;
    starts.reserve(cells.size());
    for (const QStringView cell : cells) {
        starts.push_back(text.size());
        text += cell;
        text += u'\t';
        text += QChar::LineSeparator;
    }
    QTextLayout tl(text, CCText::layoutFont(font));
    tl.setTextOption(cellOption());
    tl.setCacheEnabled(true);
    tl.beginLayout();
    for (size_t k = 0; k < cells.size(); ++k) {
        QTextLine line = tl.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(1e6);
        const int start = int(starts[k]);
        reach[k] = line.cursorToX(start + int(cells[k].size()) + 1) - line.cursorToX(start);
    }
    tl.endLayout();
    return reach;
}

std::future<std::vector<qreal>> measureTabCellsAside(std::vector<QStringView> cells, const QFont &font)
{
    const size_t processors = std::max(2u, std::thread::hardware_concurrency());
    const size_t parts = std::min(processors - 1, cells.size() / kCellsWorthAThread);
    if (parts == 0) {
        return std::async(std::launch::deferred, [cells = std::move(cells), font] { return measureTabCells(cells, font); });
    }
    auto shared = std::make_shared<const std::vector<QStringView>>(std::move(cells));
    std::vector<std::future<std::vector<qreal>>> pieces;
    for (size_t p = 0; p < parts; ++p) {
        const size_t from = shared->size() * p / parts, to = shared->size() * (p + 1) / parts;
        pieces.push_back(std::async(std::launch::async, [shared, from, to, own = fontOfItsOwn(font)] {
            const std::vector<QStringView> part(shared->begin() + qsizetype(from), shared->begin() + qsizetype(to));
            return measureTabCells(part, own);
        }));
    }
    return std::async(std::launch::deferred, [pieces = std::move(pieces)]() mutable {
        std::vector<qreal> reach;
        for (std::future<std::vector<qreal>> &piece : pieces) {
            const std::vector<qreal> part = piece.get();
            reach.insert(reach.end(), part.begin(), part.end());
        }
        return reach;
    });
}

CCTabCellMeasure rememberingCellMeasure()
{
    return RepeatedCellMeasure();
}

CCTabCellMeasure rememberingCellMeasure(CCTabCellMeasure measure)
{
    return measure ? CCTabCellMeasure(RepeatedCellMeasure(std::move(measure))) : CCTabCellMeasure();
}

void adjustTabstopsForString(QTextDocument *s)
{
    adjustTabstopsForString(s, RepeatedCellMeasure());
}

void adjustTabstopsForString(QTextDocument *s, const CCTabCellMeasure &measure)
{
    if (!s || !measure)
        return;
    const QTextBlockFormat kept = CCTextRuns::blockFormatAt(s, 0);
    const bool hadStyle = !kept.properties().isEmpty();
    // Measure with the default stops; the old style comes back when there is nothing to do.
    QList<QTextBlockFormat> before;
    if (hadStyle) {
        for (QTextBlock b = s->begin(); b.isValid(); b = b.next())
            before.append(b.blockFormat());
        CCTextRuns::setBlockFormat(s, {0, CCText::length(s)}, QTextBlockFormat());
    }
    Columns columns = measureColumns(s, measure);
    if (columns.count == 0) {
        if (hadStyle) {
            int i = 0;
            for (QTextBlock b = s->begin(); b.isValid() && i < before.size(); b = b.next(), ++i)
                QTextCursor(b).setBlockFormat(before[i]);
        }
        return;
    }
    setColumnStops(s, hadStyle ? kept : QTextBlockFormat(), columns.widths, columns.count);
}

void setTabstopsForColumnReach(QTextDocument *s, const std::vector<qreal> &reach)
{
    if (!s)
        return;
    const QTextBlockFormat kept = CCTextRuns::blockFormatAt(s, 0);
    setTabstopsForColumnReach(s, reach, kept.properties().isEmpty() ? QTextBlockFormat() : kept);
}

void setTabstopsForColumnReach(QTextDocument *s, const std::vector<qreal> &reach, const QTextBlockFormat &style)
{
    if (!s || reach.empty())
        return;
    float widths[kMaxColumns] = {};
    const int count = int(std::min<size_t>(reach.size(), kMaxColumns));
    for (int k = 0; k < count; ++k)
        widths[k] = float(reach[size_t(k)] + 1.0);
    setColumnStops(s, style, widths, count);
}

struct CCTabColumnsMeasure::State
{
    RepeatedCellMeasure measure;
    // The widest cell of each column so far, with its closing tab and a point, as
    // adjustTabstopsForString keeps them.
    float widths[kMaxColumns] = {};
    // The columns of the last paragraph measured.
    int lastCount = 0;
    // Where the next paragraph to measure begins.
    int next = 0;
};

CCTabColumnsMeasure::CCTabColumnsMeasure() : d(std::make_unique<State>()) {}
CCTabColumnsMeasure::~CCTabColumnsMeasure() = default;
CCTabColumnsMeasure::CCTabColumnsMeasure(CCTabColumnsMeasure &&) noexcept = default;
CCTabColumnsMeasure &CCTabColumnsMeasure::operator=(CCTabColumnsMeasure &&) noexcept = default;

bool CCTabColumnsMeasure::measure(const QTextDocument *s, bool whole, QDeadlineTimer until)
{
    if (!s)
        return true;
    for (QTextBlock b = s->findBlock(d->next); b.isValid() && b.position() >= d->next; b = b.next()) {
        const bool last = !b.next().isValid();
        if (last && !whole)
            return true;
        // A text ending in a paragraph break ends with its last line (the empty paragraph after
        // it is no line of its own).
        if (last && b.length() <= 1 && b.position() > 0) {
            d->next = b.position() + b.length();
            return true;
        }
        const QString line = b.text();
        const int base = b.position();
        int counter = 0;
        int cellStart = 0;
        while (counter < kMaxColumns) {
            const int tab = int(line.indexOf(u'\t', cellStart));
            if (tab < 0)
                break;
            const double w = d->measure(s, base + cellStart, base + tab + 1);
            d->widths[counter] = qMax(d->widths[counter], float(w + 1.0));
            ++counter;
            cellStart = tab + 1;
        }
        d->lastCount = counter;
        d->next = base + b.length();
        if (until.hasExpired() && !last)
            return false;
    }
    return true;
}

std::vector<qreal> CCTabColumnsMeasure::reach() const
{
    std::vector<qreal> reach;
    for (int k = 0; k < d->lastCount; ++k)
        reach.push_back(qreal(d->widths[k]) - 1.0);
    return reach;
}

void fitTabstopsToWidth(QTextDocument *s, qreal width)
{
    if (!s || !(width > 0) || !anyLineWiderThan(s, width))
        return;
    // Each cell as wide as its text without the closing tab's jump, and a gap; the text after
    // the last tab as wide as it is.
    defaultTabstopsForString(s);
    const CCTabCellMeasure tight = rememberingCellMeasure([](const QTextDocument *d, int from, int to) {
        return measureTabCell(d, from, to - 1) + kTightColumnGap;
    });
    Columns columns = measureColumns(s, tight, rememberingCellMeasure());
    if (columns.count == 0)
        return;
    const QTextBlockFormat style = CCTextRuns::blockFormatAt(s, 0);
    qreal columnsWidth = 0;
    for (int k = 0; k < columns.count; ++k)
        columnsWidth += columns.widths[k];
    if (columnsWidth + columns.lastCell <= width) {
        setColumnStops(s, style, columns.widths, columns.count);
        return;
    }
    // Too wide even so: the widest column gives way, its long cells wrap within it.
    if (!setWrappingColumns(s, style, columns, width))
        setColumnStops(s, style, columns.widths, columns.count);
}

qreal narrowestLineRoom(CCLayoutManager *layout)
{
    if (!layout)
        return 0;
    qreal room = 0;
    bool any = false;
    const QList<CCTextContainer *> containers = layout->textContainers();
    for (const CCTextContainer *c : containers) {
        const qreal w = c->containerSize().width() - 2 * c->lineFragmentPadding();
        room = any ? qMin(room, w) : w;
        any = true;
    }
    for (const CCLineFragment &f : layout->lineFragments())
        if (const CCTextContainer *c = containers.value(f.container))
            room = qMin(room, f.rect.width() - 2 * c->lineFragmentPadding());
    return any ? qMax<qreal>(0, room) : 0;
}

void defaultTabstopsForString(QTextDocument *s)
{
    if (!s)
        return;
    QTextBlockFormat style = withoutColumnsWrap(CCTextRuns::blockFormatAt(s, 0));
    style.clearProperty(QTextFormat::TabPositions);
    style.clearProperty(CCTextProperty::TextListTab);
    CCTextRuns::setBlockFormat(s, {0, CCText::length(s)}, style);
}

QTextBlockFormat withoutColumnsWrap(QTextBlockFormat style)
{
    if (!style.hasProperty(CCTextProperty::ColumnsWrapAt))
        return style;
    const qreal first = style.leftMargin() + style.textIndent();
    style.clearProperty(CCTextProperty::ColumnsWrapAt);
    style.clearProperty(QTextFormat::TextIndent);
    if (first != 0)
        style.setLeftMargin(first);
    else
        style.clearProperty(QTextFormat::BlockLeftMargin);
    return style;
}

QFont fontOfItsOwn(const QFont &font)
{
    QFont own = font;
    const QString style = font.styleName();
    own.setStyleName(style + QLatin1Char('-'));
    own.setStyleName(style);
    return own;
}
