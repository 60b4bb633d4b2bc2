/*
 * Gathers character and paragraph styles from one text, keyed by field tag, and merges them into
 * the runs of another. The constructor does all the reading; afterwards the look no longer needs
 * the holder's text. Styling a run goes through styleFor, which picks a style by the run's tag, so
 * layOver and styled agree on character formats.
 */
#include "text/CCTextLook.h"

#include "text/CCTextList.h"
#include "text/CCTextRuns_p.h"
#include "text/CCTextTabStops.h"

#include <QTextDocument>

namespace {

textTagAttribute tagOf(const QTextCharFormat &f)
{
    return CCText::hasTextTag(f) ? CCText::textTag(f).tag() : 0;
}

} // namespace

CCTextLook::CCTextLook(const QTextDocument *holderText)
{
    if (!holderText || holderText->isEmpty())
        return;
    // Set before the runs are read: a text of nothing but list markers still counts as holding
    // text, though it yields no style.
    m_holds = true;
    std::optional<CCTextAttributes> first;
    for (const CCTextRuns::Run &run : CCTextRuns::runs(holderText, false)) {
        if (CCText::hasTextList(run.character))
            continue; // list markers lend no style
        // The wrapping of a list's long cells belongs to that list's columns, not to the look.
        CCTextAttributes style{run.character, withoutColumnsWrap(run.paragraph)};
        if (!first)
            first = style;
        const textTagAttribute tag = tagOf(run.character);
        if (tag == 0) {
            if (!m_around)
                m_around = style;
        } else if (!m_fields.contains(tag)) {
            // Only the first run of a tag gets here; later runs with the same tag lend nothing.
            m_fields.insert(tag, style);
        }
    }
    if (!m_around && first) {
        m_around = first;
        m_around->character.clearProperty(CCTextProperty::TextTag);
    }
    // What a run takes: the style without the field's tag and list.
    if (m_around) {
        // Merging overwrites what the style names, so a tag or list left here would replace the
        // target run's own.
        m_around->character.clearProperty(CCTextProperty::TextTag);
        m_around->character.clearProperty(CCTextProperty::TextList);
    }
    for (CCTextAttributes &style : m_fields) {
        style.character.clearProperty(CCTextProperty::TextTag);
        style.character.clearProperty(CCTextProperty::TextList);
    }
}

// Null only when no style was gathered, since any gathered style also fills m_around. The pointer
// refers into this look.
const CCTextAttributes *CCTextLook::styleFor(const QTextCharFormat &own) const
{
    const textTagAttribute tag = tagOf(own);
    if (tag != 0) {
        const auto field = m_fields.constFind(tag);
        if (field != m_fields.constEnd())
            return &field.value();
    }
    return m_around ? &*m_around : nullptr;
}

QTextCharFormat CCTextLook::styled(const QTextCharFormat &own) const
{
    QTextCharFormat f = own;
    if (const CCTextAttributes *style = styleFor(own))
        f.merge(style->character);
    return f;
}

std::optional<QTextBlockFormat> CCTextLook::sharedParagraph() const
{
    std::optional<QTextBlockFormat> shared;
    auto agrees = [&shared](const CCTextAttributes &style) {
        if (!shared)
            shared = style.paragraph;
        return CCText::sameFormat(*shared, style.paragraph);
    };
    if (m_around && !agrees(*m_around))
        return std::nullopt;
    // The hash's order does not matter, as all styles must equal the first one compared; with no
    // styles the result is empty.
    for (const CCTextAttributes &style : m_fields)
        if (!agrees(style))
            return std::nullopt;
    return shared;
}

void CCTextLook::layOver(QTextDocument *target) const
{
    if (!target || isEmpty())
        return;
    // The target's own paragraph style goes before the look's is laid on.
    if (!CCTextRuns::blockFormatAt(target, 0).properties().isEmpty())
        CCTextRuns::setBlockFormat(target, {0, CCText::length(target) + 1}, QTextBlockFormat());
    for (const CCTextRuns::Run &run : CCTextRuns::runs(target, false)) {
        const CCTextAttributes *style = styleFor(run.character);
        if (!style)
            continue;
        QTextCharFormat f = run.character;
        f.merge(style->character);
        if (f != run.character)
            CCTextRuns::setCharFormat(target, run.range, f);
        // A paragraph of several runs is merged once per run, so where their styles name the same
        // property the last run's value stays.
        if (!style->paragraph.properties().isEmpty())
            CCTextRuns::changeBlocks(target, run.range, [style](QTextBlockFormat &b) { b.merge(style->paragraph); });
    }
}
