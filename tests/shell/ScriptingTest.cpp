#include "shell/CCScripting.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

// The service itself is tested on the running program (tests/app); here its text helpers.

TEST(DivideString, FieldsAndQuotes)
{
    struct Case
    {
        QString line, separator;
        QStringList fields;
    };
    const Case cases[] = {
        {QStringLiteral("a,\"b,c\",d"), QStringLiteral(","), {QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("d")}},
        {QStringLiteral("\"\",x"), QStringLiteral(","), {QStringLiteral("\"\""), QStringLiteral("x")}},
        {QStringLiteral("\"x\""), QStringLiteral(","), {QStringLiteral("x")}},
        // An unterminated quote swallows the rest, its last field included.
        {QStringLiteral("a,\"b,c"), QStringLiteral(","), {QStringLiteral("a")}},
        // A quote inside an unquoted field toggles the quote state.
        {QStringLiteral("ab\"c,d\"e,f"), QStringLiteral(","), {QStringLiteral("ab\"c,d\"e"), QStringLiteral("f")}},
        // Only the separator's first character separates.
        {QStringLiteral("a;b,c"), QStringLiteral(";,"), {QStringLiteral("a"), QStringLiteral("b,c")}},
        {QStringLiteral("a,b"), QString(), {QStringLiteral("a,b")}},
        {QString(), QStringLiteral(","), {QString()}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DivideString(c.line, c.separator), c.fields) << c.line.toStdString();
}
