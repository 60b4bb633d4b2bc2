/*
 * Checks four independent services: looking up cursors by type number, choosing a rotation cursor
 * for an angle, opening addresses, and loading the image-effects plug-in. The functions are
 * static, so there is no fixture; the tests that replace the URL opener or set the plug-in path
 * put these back themselves.
 */
#include "foundation/CCEnvironmentServices.h"
#include "foundation/ICoreImageFilter.h"

#include <QCursor>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <cmath>

TEST(CCEnvironmentServices, CursorTableAnswersOneObjectPerType)
{
    // Type numbers without a cursor give null, whether they lie in gaps, past the end or below
    // zero.
    for (int type : {17, 100, 256, 267, -1})
        EXPECT_EQ(CCEnvironmentServices::cursorFromType(type), nullptr) << type;
    const QCursor *resize = CCEnvironmentServices::cursorFromType(0);
    const QCursor *guide = CCEnvironmentServices::cursorFromType(15);
    ASSERT_TRUE(resize && guide);
    EXPECT_NE(resize, guide) << "a guideline cursor is its own object";
    EXPECT_EQ(resize->pixmap().toImage(), guide->pixmap().toImage()) << "with the same image";
    // Asking again returns the same object, so pointers can be compared.
    EXPECT_EQ(CCEnvironmentServices::cursorFromType(9), CCEnvironmentServices::cursorFromType(9));
    EXPECT_EQ(CCEnvironmentServices::cursorFromType(12)->hotSpot(), QPoint(11, 4));
    EXPECT_EQ(CCEnvironmentServices::cursorFromType(6)->shape(), Qt::IBeamCursor);
    EXPECT_EQ(CCEnvironmentServices::cursorFromType(7)->shape(), Qt::ArrowCursor);
    ASSERT_TRUE(CCEnvironmentServices::cursorFromType(265));
    // Every image cursor has a drawn image.
    for (int type : {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 257, 258, 259, 260, 261, 262, 263, 264, 266}) {
        const QCursor *c = CCEnvironmentServices::cursorFromType(type);
        ASSERT_TRUE(c) << type;
        // Converted to a format with alpha, because a cursor counts as drawn once one pixel is
        // more than half opaque.
        const QImage img = c->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        bool inked = false;
        for (int y = 0; y < img.height() && !inked; ++y)
            for (int x = 0; x < img.width() && !inked; ++x)
                inked = qAlpha(img.pixel(x, y)) > 128;
        EXPECT_TRUE(inked) << type;
    }
}

// The circle is cut into eight sectors of a quarter pi, centred on multiples of that angle, and
// angles outside one turn are wrapped. The first sector ends at pi/8, about 0.393, so 0.3 gives
// 259 and 0.5 gives 260; -pi/2 wraps to 3*pi/2 and gives 257. An angle in no sector, NaN included,
// falls back to 259.
TEST(CCEnvironmentServices, RotationCursorBySector)
{
    struct Case { double angle; int type; } cases[] = {
        {0, 259}, {M_PI / 2, 261}, {-M_PI / 2, 257}, {3 * M_PI / 2, 257}, {0.3, 259}, {0.5, 260},
        {M_PI, 263}, {5 * M_PI / 4, 264}, {7 * M_PI / 4, 258}, {2 * M_PI + 0.1, 259},
        // Exactly on a boundary: no sector holds it.
        {M_PI / 8, 259}, {3 * M_PI / 8, 259}, {-M_PI / 8, 259},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CCEnvironmentServices::lookRotateCursorByAngle(c.angle), c.type) << c.angle;
    EXPECT_EQ(CCEnvironmentServices::lookRotateCursorByAngle(NAN), 259);
}

TEST(CCEnvironmentServices, LinksAndFeedbackOpenTheConfiguredAddresses)
{
    QList<QUrl> opened;
    CCEnvironmentServices::setURLOpener([&](const QUrl &url) { opened << url; return true; });
    CCEnvironmentServices::gotoHomePage();
    CCEnvironmentServices::gotoShimmerlab();
    CCEnvironmentServices::sendFeedBack();
    // The lambda refers to the local list, so it is removed before the assertion that could end
    // the test early.
    CCEnvironmentServices::setURLOpener(nullptr);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://lumora.example.org/")));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("https://lumora.example.org/image-effects")));
    EXPECT_EQ(opened[2].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(QUrlQuery(opened[2]).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Lumora (version 1.0 build 480)"));
}

TEST(CCEnvironmentServices, MissingOrForeignPlugInGivesNoInstance)
{
    QTemporaryDir dir;
    QSettings().setValue(QStringLiteral("CIFPlugInPath"), dir.path());
    EXPECT_EQ(CCEnvironmentServices::plugInCIFPath(), dir.path());
    EXPECT_EQ(CCEnvironmentServices::createCIFPlugInInstance(), nullptr) << "a folder is no plug-in";
    QFile bogus(dir.filePath(QStringLiteral("CoreImageFilter.so")));
    ASSERT_TRUE(bogus.open(QIODevice::WriteOnly));
    bogus.write("not a library");
    // Closing writes out the buffered text, so the loader meets a file with content that is not a
    // library.
    bogus.close();
    QSettings().setValue(QStringLiteral("CIFPlugInPath"), bogus.fileName());
    EXPECT_EQ(CCEnvironmentServices::createCIFPlugInInstance(), nullptr);
    EXPECT_EQ(CCEnvironmentServices::sharedCIFInstance(), nullptr);
    EXPECT_TRUE(CCEnvironmentServices::plugInCIFError().contains(QStringLiteral("no image-effects plug-in")));
    // With the setting gone, the path falls back to the default, which is either empty or the
    // built-in location.
    QSettings().remove(QStringLiteral("CIFPlugInPath"));
    // Without a choice: the built-in plug-in of the build tree this program runs from, if built.
    const QString builtIn = CCEnvironmentServices::plugInCIFPath();
    EXPECT_TRUE(builtIn.isEmpty() || builtIn.endsWith(QStringLiteral("/lib/lumora/plugins/CoreImageFilter.so")))
        << builtIn.toStdString();
}
