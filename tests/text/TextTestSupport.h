#pragma once

#include "text/CCTextAttributes.h"
#include "text/CCTextEditorSession.h"

#include <QFont>
#include <QFontInfo>
#include <QTextCharFormat>

#include <gtest/gtest.h>

namespace lumora::test {

// A pinned font; the test fails when the family is not installed (no silent fallback).
inline QFont pinnedFont(const QString &family, double size, bool bold = false, bool italic = false)
{
    QFont f(family);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    EXPECT_EQ(QFontInfo(f).family(), family) << "font not installed: " << family.toStdString();
    return f;
}

inline QTextCharFormat fontFormat(const QString &family, double size, bool bold = false, bool italic = false)
{
    QTextCharFormat f;
    f.setFont(pinnedFont(family, size, bold, italic), QTextCharFormat::FontPropertiesAll);
    return f;
}

inline CCTextAttributes fontAttributes(const QString &family, double size, bool bold = false, bool italic = false)
{
    return {fontFormat(family, size, bold, italic), QTextBlockFormat()};
}

// The shared field editor as a simple text sees it: a selection, typing attributes, a frame.
class FakeEditor : public CCTextEditorSession
{
public:
    CCTextRange selectedRange() const override { return mSelection; }
    void setSelectedRange(const CCTextRange &r) override { mSelection = r; }
    CCTextAttributes typingAttributes() const override { return mTyping; }
    void setTypingAttributes(const CCTextAttributes &a) override { mTyping = a; }
    void insertText(const QString &) override {}
    void deleteSelection() override {}
    QRectF frame() const override { return mFrame; }
    void setFrame(const QRectF &r) override { mFrame = r; }

    CCTextRange mSelection;
    CCTextAttributes mTyping;
    QRectF mFrame;
};

} // namespace lumora::test
