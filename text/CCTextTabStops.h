#pragma once

#include <QFont>
#include <QDeadlineTimer>
#include <QTextBlockFormat>
#include <QTextDocument>

#include <functional>
#include <future>
#include <memory>
#include <vector>

// Column layout of tabular text (imported track lists: one record per line, fields separated by
// tabs).

// Sets left tab stops just past the widest cell of each tab column (cells measured with their
// closing tab at the default stops), on every paragraph of `s`. Stops beyond the last computed
// one stay; old stops between computed ones go; a wrapping of long cells that fitting the
// columns to a box set goes too. A text without tab-ended cells in its last line is left as it
// was.
void adjustTabstopsForString(QTextDocument *s);

// Column stops that leave every line of `s` within `width` (the room the box's lines have): when
// the stops adjustTabstopsForString set (each cell reaching the default stop its tab jumps to)
// make some line wider than that, the columns are set again as tight as their widest text and
// a small gap. When even those are too wide, the widest column takes the room the others leave
// and its long cells wrap within it (CCTextProperty::ColumnsWrapAt): the columns after it stand
// at the line's end, the text after the last tab flush right, on the last line of a wrapped
// cell; the lines after a paragraph's first start at the widest column. Nothing changes when
// every line fits, when `width` is not positive or when `s` has no columns.
void fitTabstopsToWidth(QTextDocument *s, qreal width);

// The narrowest room for a line's text in the containers of `layout`: each container's width, and
// each line laid out in it as the wrap left it, less the line padding on both sides; 0 when there
// is no container.
class CCLayoutManager;
qreal narrowestLineRoom(CCLayoutManager *layout);

// Puts the default tab stops back, keeping the first paragraph's other paragraph settings (but
// for a wrapping of long cells that fitting the columns to a box set).
void defaultTabstopsForString(QTextDocument *s);

// `style` without the wrapping of long cells that fitting columns to a box gave it (the columns
// of one list, set again for each list): its lines start where its first line starts again.
QTextBlockFormat withoutColumnsWrap(QTextBlockFormat style);

// Measures the width of characters [from, to) of `s` as drawn with their attributes, a tab
// advancing to the next default stop. Tests replace it to pin cell widths.
using CCTabCellMeasure = std::function<double(const QTextDocument *s, int from, int to)>;
void adjustTabstopsForString(QTextDocument *s, const CCTabCellMeasure &measure);
double measureTabCell(const QTextDocument *s, int from, int to);
// measureTabCell remembering what it measured: a cell known by its characters, the formats of its
// pieces and its paragraph's format (all a measure reads of it) is laid out once. The columns of
// a long list repeat many of their cells (an artist, a genre, a time). For one text only.
CCTabCellMeasure rememberingCellMeasure();
// Any measure of a cell that reads no more than that, remembered the same way.
CCTabCellMeasure rememberingCellMeasure(CCTabCellMeasure measure);
// The same for many cells of plain text in one font, each followed by its closing tab (not
// given), measured together.
std::vector<qreal> measureTabCells(const std::vector<QStringView> &cells, const QFont &font);
// The same measured on the machine's other processors while the caller goes on (a long list's
// cells take a second or more to lay out); the cells' characters must stay as they are until
// the result has been taken or the future is gone.
std::future<std::vector<qreal>> measureTabCellsAside(std::vector<QStringView> cells, const QFont &font);
// A copy of `font` with data of its own, to lay text out with on another thread: copies share
// the engines the font has loaded, which text laid out on two threads at once must not share.
QFont fontOfItsOwn(const QFont &font);
// Sets the stops adjustTabstopsForString sets for columns whose widest cells, each with its
// closing tab at the default stops, reach `reach` (in column order); as there, columns past
// the hundredth take no stop of their own.
void setTabstopsForColumnReach(QTextDocument *s, const std::vector<qreal> &reach);
// The same over `style` (every paragraph's style otherwise): stops set earlier by columns that
// have changed since do not stay.
void setTabstopsForColumnReach(QTextDocument *s, const std::vector<qreal> &reach, const QTextBlockFormat &style);

// The columns adjustTabstopsForString sets on a text, worked out a part of the text at a time as
// it is written: each paragraph's tab-ended cells are measured once the paragraph is whole
// (measureTabCell, remembered), in the paragraphs' order.
class CCTabColumnsMeasure
{
public:
    CCTabColumnsMeasure();
    ~CCTabColumnsMeasure();
    CCTabColumnsMeasure(CCTabColumnsMeasure &&) noexcept;
    CCTabColumnsMeasure &operator=(CCTabColumnsMeasure &&) noexcept;

    // Measures the paragraphs of `s` not measured yet but its last, or up to its end with
    // `whole`; false when `until` ran out first (the next call goes on from there). The text
    // before the paragraphs measured must not change between calls.
    bool measure(const QTextDocument *s, bool whole, QDeadlineTimer until = QDeadlineTimer::Forever);
    // How far each column reaches, as setTabstopsForColumnReach takes it (empty: the last line
    // has no tab-ended cell, and adjustTabstopsForString leaves the text as it was).
    std::vector<qreal> reach() const;

private:
    struct State;
    std::unique_ptr<State> d;
};
