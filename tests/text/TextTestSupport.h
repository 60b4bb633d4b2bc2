#pragma once

#include "text/CCTextAttributes.h"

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

} // namespace lumora::test
