// The picture cell's image references and tool tips, and its loaders: never two for one cell.
#include "media/catalog/CCPictCell.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PictCell, TheThreeWebFormsAreReadAsOne)
{
    struct Case
    {
        const char *reference, *address, *site;
    };
    // The rows cover the three forms with both addresses, one with the site missing, and three
    // references that are not web ones. PREFIX_URLX begins with the characters of PREFIX_URL, so
    // its empty result shows that the whole first word has to match, not just its beginning.
    const Case cases[] = {
        {"PREFIX_URL_NEED_LOAD https://a.test/p.jpg https://a.test/page", "https://a.test/p.jpg", "https://a.test/page"},
        {"PREFIX_URL_LOADED https://a.test/p.jpg https://a.test/page", "https://a.test/p.jpg", "https://a.test/page"},
        {"PREFIX_URL https://a.test/p.jpg https://a.test/page", "https://a.test/p.jpg", "https://a.test/page"},
        {"PREFIX_URL_LOADED https://a.test/p.jpg", "https://a.test/p.jpg", ""},
        {"PREFIX_URLX https://a.test/p.jpg", "", ""},
        {"PREFIX_FILE/tmp/p.jpg", "", ""},
        {"border_dash", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reference);
        // Filled beforehand so that a call that left the site untouched would show: the rows
        // without a site expect it emptied, including those whose reference is no web reference at
        // all.
        QString site = QStringLiteral("left over");
        EXPECT_EQ(CCPictCell::webAddressOfReference(QString::fromUtf8(c.reference), &site), QString::fromUtf8(c.address));
        EXPECT_EQ(site, QString::fromUtf8(c.site));
    }
    // A web reference of any form never starts a loader.
    auto cell = std::make_shared<CCPictCell>();
    cell->setImageReference(QStringLiteral("PREFIX_URL_LOADED https://a.test/p.jpg"));
    EXPECT_FALSE(CCPictCell::startLoader(cell, {}, nullptr));
}

TEST(PictCell, ToolTipFormats)
{
    struct Case
    {
        int format;
        const char *hint, *reference;
        QSize pixels;
        bool fullSize;
        const char *expected;
    };
    const QSize thumb(100, 50);
    // Format 1 gives the hint alone; format 0 adds the file's name and a size. The size comes from
    // the pixels when they are known, else from the thumbnail if fullSize is set (100x50 in the
    // third row), else the line is left out, as for the bicycle. With an empty hint the name goes
    // too, and the thumbnail's size is shown even though 3000x2000 is known.
    const Case cases[] = {
        {1, "Arrow", "PREFIX_FILE/res/BasicShapes/Arrow.eps", {}, false, "Arrow"},
        {0, "Red car", "cars/red_car.hpi", {400, 200}, true, "Red car\nred_car.hpi\n400x200 pixels"},
        {0, "Red car", "cars/red_car.hpi", {}, true, "Red car\nred_car.hpi\n100x50 pixels"},
        {0, "Photo", "PREFIX_FILE/pics/photo.jpg", {3000, 2000}, false, "Photo\nphoto.jpg\n3000x2000 pixels"},
        {0, "Bicycle", "transport/bicycle.svg", {}, false, "Bicycle\nbicycle.svg"},
        {0, "", "PREFIX_FILE/pics/photo.jpg", {3000, 2000}, false, "100x50 pixels"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(CCPictCell::toolTipText(c.format, QString::fromUtf8(c.hint), QString::fromUtf8(c.reference), c.pixels,
                                          thumb, c.fullSize),
                  QString::fromUtf8(c.expected));
    }
}

TEST(PictCell, NeverTwoLoadersForOneCellAndNoToolTipWhenTheCatalogAllowsNone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.png"));
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(path));
    // Each turn makes a new cell, because one already loaded would refuse its first startLoader as
    // well.
    for (bool tips : {true, false}) {
        auto cell = std::make_shared<CCPictCell>();
        cell->setImageReference(QStringLiteral("PREFIX_FILE") + path);
        cell->setImageHint(QStringLiteral("P"));
        CCPictCell::LoadContext context;
        context.allowToolTips = tips;
        EXPECT_TRUE(CCPictCell::startLoader(cell, context, nullptr));
        // Loading or already loaded: the second call starts nothing.
        EXPECT_FALSE(CCPictCell::startLoader(cell, context, nullptr));
        // Asserted, since the checks below read what the loader leaves in the cell once it is
        // done.
        ASSERT_TRUE(CCPictCell::waitForLoaders(10000));
        EXPECT_LE(CCPictCell::loadersPeak(), CCPictCell::kMaxLoaders);
        EXPECT_TRUE(cell->isImageLoaded());
        // The size is that of the file, 800x600. Without tool tips the text stays empty although
        // the picture has loaded and the hint is set.
        EXPECT_EQ(cell->toolTip(), tips ? QStringLiteral("P\np.png\n800x600 pixels") : QString());
    }
}

// Thumbnails are read by the format the file's name gives; a file whose name lies about its
// format, or has no suffix, is still read by what it holds; a file holding no picture gives none.
TEST(PictCell, ThumbnailsOfFilesWhateverTheirNamesSay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    struct Case
    {
        const char *name, *format;
        bool picture;
    };
    // A null format marks the row whose file gets plain text instead of a picture.
    const Case cases[] = {
        {"shape.png", "PNG", true},   {"photo.JPG", "JPEG", true}, {"png-named.jpg", "PNG", true},
        {"no-suffix", "PNG", true},   {"text.png", nullptr, false},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.format) {
            // The format is passed explicitly; otherwise QImage would choose it from the suffix,
            // and png-named.jpg would hold a real JPEG.
            ASSERT_TRUE(picture.save(path, c.format)) << c.name;
        } else {
            QFile text(path);
            ASSERT_TRUE(text.open(QIODevice::WriteOnly));
            text.write("not a picture");
        }
        QSize pixels;
        const QImage thumbnail = CCPictCell::thumbnailOfFile(path, 50, &pixels);
        EXPECT_EQ(!thumbnail.isNull(), c.picture) << c.name;
        if (!c.picture)
            continue;
        // The longer side is brought to 50 and the shape kept: 200x100 becomes 50x25, while pixels
        // still reports the file's own size.
        EXPECT_EQ(thumbnail.size(), QSize(50, 25)) << c.name;
        EXPECT_EQ(pixels, QSize(200, 100)) << c.name;
        // Bounds rather than an exact red, since JPEG is lossy and may return slightly different
        // values.
        EXPECT_GE(QColor(thumbnail.pixel(25, 12)).red(), 240) << c.name;
        EXPECT_LE(QColor(thumbnail.pixel(25, 12)).green(), 15) << c.name;
    }
}
