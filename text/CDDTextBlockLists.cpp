// Lists of text blocks: making, changing, renumbering and removing list markers.

#include "text/CDDTextBlock.h"

#include "text/CCLayoutManager.h"
#include "text/CCTextBlockEditor.h"
#include "text/CCTextRuns_p.h"

#include <QTextBlock>
#include <QTextCursor>

namespace {

// The marker of the paragraph starting at `start`: the "FTTextList" run there, within the
// paragraph, ending after its second tab. Characters after that which carry the list too
// (typed right after the marker) are not marker. Empty when the paragraph has no marker.
CCTextRange markerAt(const QTextDocument *s, const QTextBlock &b, CCTextListRef *list = nullptr)
{
    const int start = b.position();
    const QString text = b.text();
    if (text.isEmpty())
        return {start, 0};
    const QTextCharFormat f = CCTextRuns::charFormatAt(s, start);
    if (!CCText::hasTextList(f))
        return {start, 0};
    const CCTextListRef l = CCText::textList(f);
    if (list)
        *list = l;
    int end = 0, tabs = 0;
    while (end < text.size()) {
        const QTextCharFormat g = CCTextRuns::charFormatAt(s, start + end);
        if (!CCText::hasTextList(g) || CCText::textList(g) != l)
            break;
        const bool tab = text[end] == u'\t';
        ++end;
        if (tab && ++tabs == 2)
            break;
    }
    return {start, end};
}

// Takes "FTTextList" off the characters of the paragraph after its marker: text typed right
// after a marker may have picked it up, and must never count as marker.
void keepTextOutOfMarker(QTextDocument *s, const QTextBlock &b, const CCTextRange &marker)
{
    const int end = b.position() + b.length() - 1;
    if (marker.end() >= end)
        return;
    CCTextRuns::changeRuns(s, {marker.end(), end - marker.end()}, [](QTextCharFormat &f) {
        f.clearProperty(CCTextProperty::TextList);
    });
}

QTextCharFormat markerFormat(QTextCharFormat f, const CCTextListRef &list)
{
    CCText::setTextList(f, list);
    f.clearProperty(CCTextProperty::TextTag);
    return f;
}

void replaceRange(QTextDocument *s, const CCTextRange &r, const QString &text, const QTextCharFormat &f)
{
    QTextCursor c(s);
    c.setPosition(r.location);
    c.setPosition(r.end(), QTextCursor::KeepAnchor);
    if (text.isEmpty())
        c.removeSelectedText();
    else
        c.insertText(text, f);
}

// The new default style the text after a renumbered marker gets: the default tab stops, lines
// truncating at the tail, and a head indent at the style's own second tab stop.
QTextBlockFormat listTailStyle()
{
    QTextBlockFormat style;
    const qreal secondStop = 2 * kCCDefaultTabInterval;
    style.setLeftMargin(secondStop);
    style.setTextIndent(-secondStop);
    style.setProperty(CCTextProperty::LineBreakMode, int(kCCLineBreakByTruncatingTail));
    return style;
}

} // namespace

void CDDTextBlock::applyListTabs(QTextBlockFormat &style) const
{
    QList<QTextOption::Tab> tabs = style.tabPositions();
    const QList<qreal> listTabs = style.property(CCTextProperty::TextListTab).value<QList<qreal>>();
    const bool hasListTabs = tabs.size() >= 2
                             && (listTabs.contains(tabs[0].position) || listTabs.contains(tabs[1].position));
    if (!hasListTabs) {
        // The user's own stops move right by the room the list stops take, once.
        for (QTextOption::Tab &t : tabs)
            t.position += __bulletTab1Location + __bulletTab2Location;
        tabs.insert(0, QTextOption::Tab(__bulletTab2Location, QTextOption::LeftTab));
        tabs.insert(0, QTextOption::Tab(__bulletTab1Location, QTextOption::LeftTab));
        style.setProperty(CCTextProperty::TextListTab,
                          QVariant::fromValue(QList<qreal>{__bulletTab1Location, __bulletTab2Location}));
    }
    style.setTabPositions(tabs);
    // Wrapped lines align with the text after the marker.
    style.setLeftMargin(tabs[1].position);
    style.setTextIndent(-tabs[1].position);
}

CCTextListRef CDDTextBlock::selectedTextList() const
{
    QTextDocument *s = textStorage();
    if (!s || s->isEmpty())
        return {};
    const QList<CCTextRange> paragraphs =
        isEditing() ? paragraphsRangeForRange(m_editor->selectedRange()) : paragraphsRangeForRange({0, CCText::length(s)});
    for (const CCTextRange &p : paragraphs) {
        CCTextListRef list;
        if (!markerAt(s, s->findBlock(p.location), &list).isEmpty())
            return list;
    }
    return {};
}

int CDDTextBlock::GetListType() const
{
    const CCTextListRef list = selectedTextList();
    return list.isNull() ? kListNone : list.list()->listType();
}

void CDDTextBlock::SetListType(int t)
{
    QTextDocument *s = textStorage();
    if (!s || s->isEmpty())
        return;
    const CCTextRange sel = selection();
    CCTextListRef list = selectedTextList();
    if (!list.isNull()) {
        if (t == kListNone) {
            // A list item that holds nothing but its marker goes away.
            const QList<CCTextRange> ps = paragraphsRangeForRange(sel);
            const QTextBlock b = s->findBlock(ps.first().location);
            const CCTextRange marker = markerAt(s, b);
            if (!marker.isEmpty() && marker.length == b.length() - 1) {
                QTextCursor c(s);
                if (b.next().isValid()) {
                    c.setPosition(b.position());
                    c.setPosition(b.position() + b.length(), QTextCursor::KeepAnchor);
                } else if (b.previous().isValid()) {
                    c.setPosition(b.position() - 1);
                    c.setPosition(marker.end(), QTextCursor::KeepAnchor);
                } else {
                    c.setPosition(marker.location);
                    c.setPosition(marker.end(), QTextCursor::KeepAnchor);
                }
                const int caret = c.selectionStart();
                c.removeSelectedText();
                if (isEditing())
                    m_editor->setSelectedRange({qMin(caret, CCText::length(s)), 0});
                invalidateVTextLayout();
                return;
            }
        }
        list.list()->setListType(t);
        // Selected items of other lists join this list; selected plain paragraphs are taken in
        // with a marker of their own (renumbered below), so none of their text is touched.
        if (isEditing() && t != kListNone) {
            const QList<CCTextRange> ps = paragraphsRangeForRange(sel);
            int shift = 0;
            for (const CCTextRange &p : ps) {
                const QTextBlock b = s->findBlock(p.location + shift);
                CCTextListRef other;
                const CCTextRange marker = markerAt(s, b, &other);
                if (!marker.isEmpty()) {
                    if (other != list)
                        CCTextRuns::changeRuns(s, marker, [&list](QTextCharFormat &f) { CCText::setTextList(f, list); });
                    continue;
                }
                if (b.text().isEmpty())
                    continue;
                const QString m = list.list()->bulletMarkerForLineNumber(0);
                replaceRange(s, {b.position(), 0}, m, markerFormat(CCTextRuns::charFormatAt(s, b.position()), list));
                QTextBlockFormat style = s->findBlock(b.position()).blockFormat();
                applyListTabs(style);
                CCTextRuns::setBlockFormat(s, {b.position(), 0}, style);
                shift += int(m.size());
            }
        }
        updateTextList(list);
        if (isEditing()) {
            const int n = CCText::length(s);
            m_editor->setSelectedRange({qMin(sel.location, n), 0});
        }
        invalidateVTextLayout();
        return;
    }
    if (t == kListNone)
        return;

    list = CCTextListRef::make(t);
    int n = 0, shift = 0;
    const bool editing = isEditing();
    const QList<CCTextRange> ps = editing ? paragraphsRangeForRange(sel) : paragraphsRangeForRange({0, CCText::length(s)});
    for (const CCTextRange &p : ps) {
        const int q = shift + p.location;
        const QTextBlock b = s->findBlock(q);
        if (editing && b.text().isEmpty())
            continue;
        const QTextCharFormat f = markerFormat(CCTextRuns::charFormatAt(s, q), list);
        const QString m = list.list()->bulletMarkerForLineNumber(n);
        if (!m.isEmpty())
            replaceRange(s, {q, 0}, m, f);
        QTextBlockFormat style = b.blockFormat();
        applyListTabs(style);
        CCTextRuns::setBlockFormat(s, {q, 0}, style);
        ++n;
        shift += int(m.size());
    }
    if (editing) {
        if (!ps.isEmpty()) {
            const CCTextRange last = ps.last();
            const QTextBlock b = s->findBlock(last.location + shift);
            m_editor->setSelectedRange({b.position() + b.length() - 1, 0});
        }
    }
    invalidateVTextLayout();
}

void CDDTextBlock::updateTextList(const CCTextListRef &list)
{
    QTextDocument *s = textStorage();
    if (!s || s->isEmpty() || list.isNull())
        return;
    int n = 0;
    bool started = false;
    auto laterItem = [&](const QTextBlock &from) {
        for (QTextBlock b = from.next(); b.isValid(); b = b.next()) {
            CCTextListRef l;
            if (!markerAt(s, b, &l).isEmpty() && l == list)
                return true;
        }
        return false;
    };
    for (int bn = 0; bn < s->blockCount(); ++bn) {
        const QTextBlock b = s->findBlockByNumber(bn);
        CCTextListRef l;
        const CCTextRange marker = markerAt(s, b, &l);
        if (!marker.isEmpty() && l == list) {
            started = true;
            keepTextOutOfMarker(s, b, marker);
            const QTextCharFormat f = markerFormat(CCTextRuns::charFormatAt(s, marker.location), list);
            const QString m = list.list()->bulletMarkerForLineNumber(n++);
            const bool tail = marker.end() < b.position() + b.length() - 1;
            replaceRange(s, marker, m, f);
            // The text after the marker gets the new default style. A paragraph has the style of
            // its first character: the marker's list style while there is a marker, the new one
            // once the marker is gone (the list removed).
            if (tail && m.isEmpty())
                CCTextRuns::setBlockFormat(s, {b.position(), 0}, listTailStyle());
        } else if (started && laterItem(b)) {
            // A paragraph typed between two items becomes an item.
            QTextCharFormat f = CCTextRuns::charFormatAt(s, b.position());
            f.clearProperty(CCTextProperty::TextList);
            const QString m = list.list()->bulletMarkerForLineNumber(n++);
            replaceRange(s, {b.position(), 0}, m, markerFormat(f, list));
        }
    }
    // An empty line after the last item starts as the next item.
    const QTextBlock last = s->lastBlock();
    if (last.text().isEmpty() && last.previous().isValid()) {
        CCTextListRef l;
        const CCTextRange marker = markerAt(s, last.previous(), &l);
        if (!marker.isEmpty() && l == list && list.list()->listType() != kListNone) {
            const QTextCharFormat f = CCTextRuns::charFormatAt(s, marker.location);
            replaceRange(s, {last.position(), 0}, list.list()->bulletMarkerForLineNumber(n), f);
        }
    }
}
