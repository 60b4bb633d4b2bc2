#pragma once
// Texts compared in full by tests: what a text made one way holds against the same text made
// another way.

#include "text/CCTextAttributes.h"

#include <QMap>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextOption>

#include <string>

namespace lumora::test {

// Each paragraph of `text` as a line: its text, its style and character style, and its runs
// (from where the format changes) with their formats, every property by number and a data
// field's tag by its number.
inline QStringList describedText(const QTextDocument &text)
{
    const auto described = [](QTextFormat format) {
        QStringList out;
        if (CCText::hasTextTag(format.toCharFormat()))
            out << QStringLiteral("tag=%1").arg(CCText::textTag(format.toCharFormat()).tag());
        format.clearProperty(CCTextProperty::TextTag);
        QMap<int, QVariant> properties = format.properties();
        for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
            QString value = it.value().toString();
            if (it.value().canConvert<QList<QTextOption::Tab>>())
                for (const QTextOption::Tab &tab : it.value().value<QList<QTextOption::Tab>>())
                    value += QStringLiteral("%1,").arg(tab.position);
            out << QStringLiteral("%1=%2").arg(it.key()).arg(value);
        }
        return out.join(u' ');
    };
    QStringList lines;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        QString line = block.text() + QStringLiteral(" | ") + described(block.blockFormat()) + QStringLiteral(" | ")
            + described(block.charFormat());
        QString last;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString format = described(it.fragment().charFormat());
            if (format != last)
                line += QStringLiteral(" | %1: %2").arg(it.fragment().position() - block.position()).arg(format);
            last = format;
        }
        lines << line;
    }
    return lines;
}

// Where `made` differs from `expected` as described above: the count of paragraphs, or the first
// paragraph that differs, both ways, with the paragraph before it. Empty when they are alike.
inline std::string firstDifference(const QTextDocument &made, const QTextDocument &expected)
{
    const QStringList got = describedText(made), want = describedText(expected);
    if (got.size() != want.size())
        return QStringLiteral("%1 paragraphs, expected %2").arg(got.size()).arg(want.size()).toStdString();
    for (qsizetype i = 0; i < want.size(); ++i)
        if (got[i] != want[i])
            return QStringLiteral("paragraph %1:\n  %2\nexpected\n  %3\nafter\n  %4")
                .arg(i)
                .arg(got[i], want[i], i > 0 ? want[i - 1] : QString())
                .toStdString();
    return std::string();
}

} // namespace lumora::test
