#include "shell/CCScripting.h"

#include "common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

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

// Only the line asked for is read into fields, and at most kMaxMergeFields of them: a line of
// 20,000 fields gives the first 10,000. Lines end at "\r\n", "\n" or "\r".
TEST(ReadMergeFields, OneLineBoundedInFields)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    QByteArray wide;
    for (int i = 0; i < 2 * kMaxMergeFields; ++i)
        wide += (i ? "," : "") + QByteArray("f") + QByteArray::number(i);
    struct Case
    {
        QByteArray bytes;
        int line;
        QStringList fields;
    };
    const Case cases[] = {
        {"a,b\r\nc,d\re\nf", 1, {QStringLiteral("c"), QStringLiteral("d")}},
        {"a,b\r\nc,d\re\nf", 2, {QStringLiteral("e")}},
        {"a,b\r\nc,d\re\nf\n", 9, {QStringLiteral("f")}},
        {"a\n\nb", 1, {}},
        {"", 0, {}},
        {"x\n" + wide + "\ny,z\n", 2, {QStringLiteral("y"), QStringLiteral("z")}},
        // A spreadsheet's UTF-8 file begins with a byte order mark, which is no part of the text
        // (the UTF-8 decoding leaves it out).
        {"\xEF\xBB\xBF\"Smith, Anna\",b\nc", 0, {QStringLiteral("Smith, Anna"), QStringLiteral("b")}},
        {"\xEF\xBB\xBF\"Smith, Anna\"", 3, {QStringLiteral("Smith, Anna")}},
    };
    for (const Case &c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        QStringList fields;
        EXPECT_TRUE(readMergeFields(path, c.line, &fields));
        EXPECT_EQ(fields, c.fields) << c.bytes.left(40).toStdString() << " line " << c.line;
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("x\n" + wide + "\ny,z\n");
    file.close();
    QStringList fields;
    ASSERT_TRUE(readMergeFields(path, 1, &fields));
    ASSERT_EQ(fields.size(), kMaxMergeFields);
    EXPECT_EQ(fields.first(), QStringLiteral("f0"));
    EXPECT_EQ(fields.last(), QStringLiteral("f%1").arg(kMaxMergeFields - 1));
}

// The file is read in pieces against the bounds in force: a line just over the line bound is
// refused with the line named, a longer line before the one asked for is passed over, and a line
// end split between two pieces ("\r" ending one, "\n" starting the next) still ends one line.
TEST(ReadMergeFields, ALineOverTheBoundIsRefusedAndPassedOverOnTheWay)
{
    const MergeFileLimits earlier = setMergeFileLimits(MergeFileLimits{kMaxMergeFileBytes, 64, kMaxMergeFields});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.csv"));
    struct Case
    {
        QByteArray bytes;
        int line;
        bool ok;
        QStringList fields;
    };
    const QByteArray piece(64 * 1024 - 1, 'p'); // with "\r" it fills the first piece read
    const Case cases[] = {
        {QByteArray(64, 'x') + "\nb", 0, true, {QString(64, QLatin1Char('x'))}},
        {QByteArray(65, 'x') + "\nb", 0, false, {}},
        {QByteArray(100000, 'x') + "\r\nb,c", 1, true, {QStringLiteral("b"), QStringLiteral("c")}},
        {QByteArray(100000, 'x') + "\n", 5, false, {}},
        {piece + "\r\nb", 1, true, {QStringLiteral("b")}},
        {piece + "\r\nb", 2, true, {QStringLiteral("b")}},
    };
    for (const Case &c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        QStringList fields;
        QString error;
        EXPECT_EQ(readMergeFields(path, c.line, &fields, &error), c.ok) << c.bytes.size() << " line " << c.line;
        EXPECT_EQ(fields, c.fields) << c.bytes.size() << " line " << c.line;
        EXPECT_EQ(error.contains(QStringLiteral("longer than the limit of 64 bytes")), !c.ok) << error.toStdString();
    }
    setMergeFileLimits(earlier);
}
