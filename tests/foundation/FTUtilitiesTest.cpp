/*
 * Pins down the edge behaviour of a set of free helper functions for angles, rectangles,
 * alignment, text, unique names, clipboard images and file ordering. Each test stands alone and
 * shares no state with the others. Two small functions build the coloured, encoded pictures for
 * the clipboard test, where the colour of one pixel tells which source was used.
 */
#include "foundation/FTUtilities.h"

#include "common/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

TEST(FTUtilities, AngleNormalisation)
{
    const double pi = M_PI;
    const struct
    {
        double in, out;
    } cases[] = { { -pi / 2, 3 * pi / 2 }, { 2 * pi, 0 }, { 0, 0 }, { 1, 1 }, { 5 * pi, pi },
        { -4 * pi - 1, 2 * pi - 1 }, { 7 * pi / 2, 3 * pi / 2 }, { -1e-20, 0 } };
    // Results lie in [0, 2 * pi). For -4 * pi - 1 three full turns are added, giving 2 * pi - 1.
    // For -1e-20 adding a turn would round to exactly 2 * pi, which is outside the range, so 0 is
    // expected.
    for (const auto &c : cases) {
        const double r = FTNormalizeMathAngle(c.in);
        EXPECT_NEAR(r, c.out, 1e-12) << c.in;
        EXPECT_TRUE(r >= 0 && r < 2 * pi) << c.in;
    }
    // -0.0 compares equal to 0, so only the sign bit shows whether a negative zero slipped
    // through.
    EXPECT_FALSE(std::signbit(FTNormalizeMathAngle(-0.0)));
    EXPECT_EQ(FTNormalizeMathAngle(2.0), 2.0); // in range: unchanged to the bit
}

TEST(FTUtilities, RotatePoint)
{
    double x = 2, y = 1;
    // The offset of (2, 1) from the centre (1, 1) is (1, 0); a quarter turn makes it (0, 1), which
    // puts the point at (1, 2).
    rotatePoint(&x, &y, M_PI / 2, 1, 1);
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, 2, 1e-12);
    // With either pointer null the other coordinate must stay as it was, so the checks below
    // expect the values from the first rotation.
    rotatePoint(nullptr, &y, 1, 0, 0); // nothing happens
    rotatePoint(&x, nullptr, 1, 0, 0);
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, 2, 1e-12);
}

TEST(FTUtilities, RectAndSizeHelpers)
{
    EXPECT_EQ(multRect(QRectF(1, 2, 3, 4), 2), QRectF(2, 4, 6, 8));
    EXPECT_EQ(centerRect(QRectF(10, 20, 4, 6)), QPointF(12, 23));
    EXPECT_EQ(makeRectByCenterAndSize(QPointF(12, 23), QSizeF(4, 6)), QRectF(10, 20, 4, 6));
    // The inset is taken from both sides: 10 - 2 * 1.5 = 7 and 8 - 2 * 1.5 = 5.
    EXPECT_EQ(insetSize(QSizeF(10, 8), 1.5), QSizeF(7, 5));
    // The width grows from 4 to 8, a factor of 2, so the height goes from 3 to 6.
    EXPECT_EQ(proportionalResizeWidthBy(QSizeF(4, 3), 8), QSizeF(8, 6));
    EXPECT_EQ(proportionalResizeHeightBy(QSizeF(4, 3), 6), QSizeF(8, 6));
    // A zero dimension gives no ratio: the other dimension stays, rather than becoming NaN.
    EXPECT_EQ(proportionalResizeWidthBy(QSizeF(0, 3), 8), QSizeF(8, 3));
    EXPECT_EQ(proportionalResizeHeightBy(QSizeF(4, 0), 6), QSizeF(4, 6));

    // Coordinates land on half steps of the scaled grid. At scale 2, 3.9 becomes 7.8, moves to 7.5
    // and comes back as 3.75. The negative -0.2 is expected at -1.5, not at -0.5.
    EXPECT_EQ(peAdjusting(QPointF(0.2, -0.2), 1), QPointF(0.5, -1.5));
    EXPECT_EQ(peAdjusting(QPointF(0, 3.9), 2), QPointF(0.25, 3.75));
}

TEST(FTUtilities, TextAlignmentMapping)
{
    // Qt mirrors a plain AlignLeft in right-to-left text; AlignAbsolute keeps it on the physical
    // left.
    EXPECT_EQ(getNSTextAlignment(0), Qt::AlignLeft | Qt::AlignAbsolute);
    EXPECT_EQ(getNSTextAlignment(1), Qt::AlignHCenter);
    EXPECT_EQ(getNSTextAlignment(2), Qt::AlignRight | Qt::AlignAbsolute);
    EXPECT_EQ(getNSTextAlignment(4), Qt::AlignJustify);
    // Qt gives AlignLeading the same value as AlignLeft, so the missing AlignAbsolute is all that
    // sets these apart from alignment 0.
    for (int natural : { 3, 5, -1 })
        EXPECT_EQ(getNSTextAlignment(natural), Qt::AlignLeading) << natural;
    // 3 is not in the round trip, because leading alignment comes back as left.
    for (int a : { 0, 1, 2, 4 })
        EXPECT_EQ(getTextAlignment(getNSTextAlignment(a)), a);
    EXPECT_EQ(getTextAlignment(Qt::AlignLeading), kTextAlignmentLeft);
    // Vertical flags must not disturb the horizontal answer.
    EXPECT_EQ(getTextAlignment(Qt::AlignTrailing | Qt::AlignVCenter), kTextAlignmentRight);
    EXPECT_EQ(getTextAlignment(Qt::AlignHCenter | Qt::AlignTop), kTextAlignmentCenter);
    EXPECT_EQ(getTextAlignment(Qt::Alignment()), kTextAlignmentLeft);
}

TEST(FTUtilities, TextHelpers)
{
    EXPECT_EQ(stringByRemovingNewLineCharacters(QStringLiteral("a\nb\n")), QStringLiteral("a b "));
    EXPECT_TRUE(stringByRemovingNewLineCharacters(QString()).isNull());

    // Markup in the text stays text.
    const QString text = QStringLiteral("<b>Shop</b> & more");
    const QTextDocumentFragment link = hyperlinkFromString(text, QUrl(QStringLiteral("https://example.org/a b")));
    QTextDocument document;
    // Inserting into a real document shows how the fragment reads there; had the text been parsed
    // as HTML, the tags would be gone from toPlainText().
    QTextCursor(&document).insertFragment(link);
    EXPECT_EQ(document.toPlainText(), text);
    // charFormat() describes the character before the cursor, so these two positions look at the
    // first and the last character of the link.
    for (int position : { 1, int(text.size()) }) {
        QTextCursor cursor(&document);
        cursor.setPosition(position);
        const QTextCharFormat format = cursor.charFormat();
        EXPECT_TRUE(format.isAnchor()) << position;
        EXPECT_EQ(format.anchorHref(), QStringLiteral("https://example.org/a%20b"));
        EXPECT_EQ(format.foreground().color(), QColor(Qt::blue));
        EXPECT_EQ(format.underlineStyle(), QTextCharFormat::SingleUnderline);
    }
}

TEST(FTUtilities, UniqueNames)
{
    const QString base = QStringLiteral("Untitled");
    // The new number is one above the highest in use and gaps are not filled: the base with " 2"
    // gives " 3", not " 1". In the last row the number does not fit an int; the result is one past
    // the largest int, so the addition must be done in a wider type.
    const struct
    {
        QStringList names;
        QString expected;
    } cases[] = {
        { {}, base }, { { QStringLiteral("Other") }, base }, { { base }, base + QStringLiteral(" 1") },
        { { base + QStringLiteral(" 1"), base }, base + QStringLiteral(" 2") },
        { { base, base + QStringLiteral(" 2") }, base + QStringLiteral(" 3") },
        { { base + QStringLiteral(" 7"), base + QStringLiteral(" 3") }, base + QStringLiteral(" 8") },
        { { base + QStringLiteral("d") }, base + QStringLiteral(" 1") }, // no number after the base: 0
        { { QStringLiteral("untitled") }, base }, // case matters
        { { base + QStringLiteral(" 99999999999") }, base + QStringLiteral(" 2147483648") }, // no overflow
    };
    for (const auto &c : cases)
        EXPECT_EQ(uniqueName(base, c.names), c.expected) << c.names.join(QLatin1Char('|')).toStdString();
}

namespace {

// Writing TIFF needs Qt's TIFF image plugin; without it save() fails and the array stays empty.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The sides differ so that a size check would notice width and height being swapped.
QImage filled(QColor colour)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(FTUtilities, ImageFromClipboardData)
{
    EXPECT_TRUE(createImageWithPasteboard(nullptr).isNull());
    QMimeData empty;
    EXPECT_TRUE(createImageWithPasteboard(&empty).isNull());

    QMimeData both; // TIFF wins over PNG
    // PNG is added first, so the blue result below cannot come from the order of insertion.
    both.setData(QStringLiteral("image/png"), encoded(filled(Qt::red), "PNG"));
    both.setData(QStringLiteral("image/tiff"), encoded(filled(Qt::blue), "TIFF"));
    EXPECT_EQ(createImageWithPasteboard(&both).pixelColor(0, 0), QColor(Qt::blue));

    QMimeData png;
    png.setData(QStringLiteral("image/png"), encoded(filled(Qt::red), "PNG"));
    const QImage fromPng = createImageWithPasteboard(&png);
    EXPECT_EQ(fromPng.size(), QSize(3, 2));
    EXPECT_EQ(fromPng.pixelColor(0, 0), QColor(Qt::red));

    QMimeData damaged; // unreadable bytes fall back to the image Qt carries itself
    damaged.setData(QStringLiteral("image/tiff"), QByteArray("not a picture"));
    damaged.setImageData(filled(Qt::green));
    EXPECT_EQ(createImageWithPasteboard(&damaged).pixelColor(0, 0), QColor(Qt::green));

    QMimeData text;
    text.setText(QStringLiteral("hello"));
    EXPECT_TRUE(createImageWithPasteboard(&text).isNull());
}

TEST(FTUtilities, FileOrdering)
{
    // The rows rank hpi before jpg and jpg before pdf, with png after pdf and level with gif.
    const struct
    {
        const char *a, *b;
        int order;
    } cases[] = { { "jpg", "JPG", 0 }, { "hpi", "jpg", -1 }, { "pdf", "jpg", 1 }, { "png", "pdf", 1 },
        { "hpi", "tif", -1 }, { "png", "gif", 0 }, { "JPG", "pdf", 1 } };
    for (const auto &c : cases) {
        EXPECT_EQ(compareFileExtensions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.order) << c.a << c.b;
        // Swapping the arguments must flip the sign, as sorting with this comparison relies on it.
        EXPECT_EQ(compareFileExtensions(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.order) << c.b << c.a;
    }

    auto item = [](const char *name, const char *hint) {
        return QVariantMap { { QStringLiteral("name"), QString::fromLatin1(name) },
            { QStringLiteral("hint"), QString::fromLatin1(hint) } };
    };
    // The extension decides first, which settles the hpi, jpg and pdf items. The gif and png items
    // tie, so their hints decide, with case ignored: "apple" comes before "Zebra", although a
    // plain character comparison would put "Z" first.
    QList<QVariantMap> items = { item("b.pdf", "a"), item("c.png", "Zebra"), item("a.jpg", "z"), item("d.gif", "apple"),
        item("e.hpi", "q") };
    // The sort is stable, so c.png would stay ahead of d.gif if the hints were not compared.
    std::stable_sort(items.begin(), items.end(),
        [](const QVariantMap &a, const QVariantMap &b) { return compareFileDescriptors(a, b) < 0; });
    QStringList order;
    for (const auto &i : items)
        order << i.value(QStringLiteral("name")).toString();
    EXPECT_EQ(order,
        (QStringList { QStringLiteral("e.hpi"), QStringLiteral("a.jpg"), QStringLiteral("b.pdf"),
            QStringLiteral("d.gif"), QStringLiteral("c.png") }));
}
