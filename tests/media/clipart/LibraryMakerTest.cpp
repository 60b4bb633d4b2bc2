/*
 * Checks the clip-art library maker from its results on disk. The LibraryMaker fixture makes one
 * library from the fixture pictures, and its tests read that shared result through the same
 * classes that read pictures, categories and the keyword index elsewhere. The metadata test calls
 * the SVG parser directly, with no files. The LibraryMakerTool tests each work in a temporary
 * folder of their own, and all but the one about linked folders run the maker as a separate
 * program, judging it by exit code, output and the files it leaves.
 */
#include "ClipArtFixture.h"

#include "media/clipart/CCClipArtCategories.h"
#include "media/clipart/CCClipArtFile.h"
#include "media/clipart/CCSwishIndexer.h"

#include <QDir>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A record without a "name" gives an empty string instead of being dropped, so it still shows up
// in a comparison of lists.
QStringList names(const QVariantList &records)
{
    QStringList out;
    for (const QVariant &r : records)
        out << r.toMap().value(QStringLiteral("name")).toString();
    return out;
}

// The library is made once for the whole suite, so tests of this fixture must only read it: a
// change made by one would be seen by those after it.
class LibraryMaker : public ::testing::Test
{
protected:
    // s_dir has to be set before library() is called, since library() dereferences it. The result
    // is not judged here; LayoutOfTheLibrary does that and reports the maker's error.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_result = clipart_fixture::make(s_dir->filePath(QStringLiteral("source")), library());
    }
    // Deleting the QTemporaryDir also removes the source and the library from disk.
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString library() { return s_dir->filePath(QStringLiteral("library")); }
    // `rest` is relative to the ClipArt folder and takes no leading slash.
    static QString clipArt(const QString &rest) { return library() + QStringLiteral("/ClipArt/") + rest; }

    // Static because the suite's set-up runs before any fixture object exists; a pointer so that
    // the folder is created then and not at program start.
    static QTemporaryDir *s_dir;
    static CCClipArtLibraryMaker::Result s_result;
};
QTemporaryDir *LibraryMaker::s_dir = nullptr;
CCClipArtLibraryMaker::Result LibraryMaker::s_result;

} // namespace

TEST_F(LibraryMaker, LayoutOfTheLibrary)
{
    ASSERT_TRUE(s_result.ok) << s_result.error.toStdString();
    // 20 SVGs and the PNG; the copy is kept once and the broken file left out.
    EXPECT_EQ(s_result.pictures, 21);
    // Outside BasicShapes the source holds 23 files: 20 SVGs, the copy, the broken file and the
    // PNG. 21 become pictures and one is skipped, so the copy counts as neither.
    EXPECT_EQ(s_result.skipped, 1);
    const QStringList images = QDir(clipArt(QStringLiteral("Images"))).entryList(QDir::Files);
    EXPECT_EQ(images.size(), 21);
    EXPECT_TRUE(images.contains(QStringLiteral("red_car.svg")));
    EXPECT_TRUE(images.contains(QStringLiteral("red_car_badge.hpi")));
    EXPECT_EQ(QDir(clipArt(QStringLiteral("Thumbnails"))).entryList(QDir::Files).size(), 21);
    for (const QString &image : images) {
        // completeBaseName drops only the last suffix, so red_car.svg is looked up as red_car.jpg.
        QImageReader thumb(clipArt(QStringLiteral("Thumbnails/")) + QFileInfo(image).completeBaseName() +
                           QStringLiteral(".jpg"));
        // The size is invalid when the file is missing or unreadable, so a picture without its
        // thumbnail fails here too.
        const QSize size = thumb.size();
        EXPECT_TRUE(size.isValid() && size.width() <= 100 && size.height() <= 100) << image.toStdString();
    }
    EXPECT_TRUE(QFileInfo(clipArt(QStringLiteral("English.lproj/clipart.idx"))).isFile());
    EXPECT_TRUE(QFileInfo(library() + QStringLiteral("/BasicShapes/Circle.png")).isFile());
    EXPECT_FALSE(QFileInfo::exists(library() + QStringLiteral("/.ClipArt-making")));
}

TEST_F(LibraryMaker, PngWithTransparencyBecomesAMaskedPicture)
{
    const QImage image = CCClipArtFile::read(clipArt(QStringLiteral("Images/red_car_badge.hpi")));
    ASSERT_EQ(image.size(), QSize(40, 40));
    // The disc fills the 40 x 40 square from edge to edge, so the corner lies outside it and (20,
    // 20) in its middle.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 255);
    // The disc was painted with red 220; the bound of 180 leaves room for a small change of colour
    // in storage.
    EXPECT_GT(qRed(image.pixel(20, 20)), 180);
}

TEST_F(LibraryMaker, CategoriesFromFoldersAndKeywords)
{
    // The order counts as well as the names. Flora, Pets and Things are not folders of the
    // fixture, so category names are not simply folder names copied.
    const QVariantList list =
        CCClipArtCategories::categoriesList(clipArt(QStringLiteral("English.lproj/CategoriesIndex")));
    QStringList categories;
    for (const QVariant &v : list)
        categories << v.toMap().value(QStringLiteral("catName")).toString();
    EXPECT_EQ(categories, (QStringList {QStringLiteral("Agriculture"), QStringLiteral("Animals"),
                                        QStringLiteral("Business & Office"), QStringLiteral("Flora"),
                                        QStringLiteral("Food"), QStringLiteral("Music"), QStringLiteral("Pets"),
                                        QStringLiteral("Things"), QStringLiteral("Transportation")}));
    QVariantList music;
    ASSERT_TRUE(CCClipArtCategories::readCategoryIndex(
        clipArt(QStringLiteral("English.lproj/CategoriesIndex/Music.idx")), &music));
    // Folders "recreation/music" and "Music", sorted by caption; titles from the metadata.
    EXPECT_EQ(names(music), (QStringList {QStringLiteral("drum.svg"), QStringLiteral("guitar.svg"),
                                          QStringLiteral("note.svg")}));
    // The third record is note.svg: its caption is the title "Music note", which also places it
    // after "Drum" and "Guitar".
    EXPECT_EQ(music.at(2).toMap().value(QStringLiteral("hint")).toString(), QStringLiteral("Music note"));
    QVariantList things;
    // The comparison below is of whole records, so both values must match exactly: the suffix goes
    // and the underscore of untitled_thing becomes a space.
    CCClipArtCategories::readCategoryIndex(clipArt(QStringLiteral("English.lproj/CategoriesIndex/Things.idx")),
                                           &things);
    // A picture without a title is captioned by its file name.
    EXPECT_TRUE(things.contains(QVariantMap {{QStringLiteral("name"), QStringLiteral("untitled_thing.svg")},
                                             {QStringLiteral("hint"), QStringLiteral("untitled thing")}}));
}

TEST_F(LibraryMaker, KeywordIndexFindsTitlesAndKeywords)
{
    auto indexer = CCSwishIndexer::open(clipArt(QStringLiteral("English.lproj/clipart.idx")));
    // For "red car" below, the badge and the red car hold both words. The widened search for red*
    // and car* then adds "Racing cars" (red, cars) and "Red cart" (red, cart), sorted by caption;
    // "Blue car" has no word starting with "red".
    ASSERT_TRUE(indexer);
    // "red car": the badge (hpi) before the SVG, then the widened hits.
    EXPECT_EQ(names(indexer->pathsForKeywords(QStringLiteral("red car"))),
              (QStringList {QStringLiteral("red_car_badge.hpi"), QStringLiteral("red_car.svg"),
                            QStringLiteral("racing_cars.svg"), QStringLiteral("red_cart.svg")}));
    // The creator's name is no keyword of the picture; the keywords are.
    EXPECT_TRUE(indexer->queryString(QStringLiteral("someone")).isEmpty());
    // The guitar and the drum are the two pictures with this keyword.
    EXPECT_EQ(names(indexer->queryString(QStringLiteral("instrument"))).size(), 2);
}

TEST(LibraryMakerMetadata, TitleOfTheWorkNotOfItsAgents)
{
    // svgOf nests a second dc:title, "Someone Else", inside the creator, so a parser taking
    // whichever title comes last would fail here.
    const CCClipArtLibraryMaker::Metadata meta =
        CCClipArtLibraryMaker::svgMetadata(clipart_fixture::svgOf(clipart_fixture::kPictures[0]));
    EXPECT_EQ(meta.title, QStringLiteral("Red car"));
    EXPECT_EQ(meta.keywords, (QStringList {QStringLiteral("red"), QStringLiteral("car"), QStringLiteral("vehicle")}));
    // A plain <title> stands in when the metadata has none; commas never reach a caption.
    const auto plain = CCClipArtLibraryMaker::svgMetadata(
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>Sun, moon</title><circle r=\"2\"/></svg>");
    EXPECT_EQ(plain.title, QStringLiteral("Sun moon"));
    // Markup cut off in its first tag gives an empty title.
    EXPECT_TRUE(CCClipArtLibraryMaker::svgMetadata("<svg").title.isEmpty());
}

TEST(LibraryMakerTool, ExitsWithAMessageWhenItMakesNothing)
{
    QTemporaryDir dir;
    QProcess tool;
    // LUMORA_MAKE_CLIPART must be defined by the build as a string literal, as QStringLiteral
    // needs one; it names the program to run.
    tool.start(QStringLiteral(LUMORA_MAKE_CLIPART), {dir.filePath(QStringLiteral("missing")), dir.path()});
    // This is also false when the program could not be started, so the exit code is read only
    // after a real run.
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(tool.readAllStandardError().contains("does not exist"));

    QDir().mkpath(dir.filePath(QStringLiteral("empty")));
    // The same QProcess can be started again because the first run has finished.
    tool.start(QStringLiteral(LUMORA_MAKE_CLIPART), {dir.filePath(QStringLiteral("empty")), dir.path()});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 1);
    // A source without pictures must not leave an empty library behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("ClipArt"))));
}

TEST(LibraryMakerTool, MakesALibrary)
{
    QTemporaryDir dir;
    clipart_fixture::writeSource(dir.filePath(QStringLiteral("src")));
    QProcess tool;
    // The "lib" folder does not exist yet; the tool has to create it.
    tool.start(QStringLiteral(LUMORA_MAKE_CLIPART),
               {dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("lib")), QStringLiteral("--jobs"),
                QStringLiteral("2")});
    ASSERT_TRUE(tool.waitForFinished(120000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    // The same 21 pictures and nine categories as in the suite's library. Only the start is
    // compared, as more text may follow the counts.
    EXPECT_TRUE(tool.readAllStandardOutput().startsWith("21 pictures in 9 categories"));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("lib/ClipArt/English.lproj/clipart.idx"))).isFile());
}

TEST(LibraryMakerTool, ReplacesLinkedFoldersWithoutTouchingWhatTheyPointAt)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("elsewhere"));
    clipart_fixture::writeFile(kept + QStringLiteral("/ClipArt/keep.txt"), "mine");
    clipart_fixture::writeFile(kept + QStringLiteral("/BasicShapes/keep.txt"), "mine");
    // QFile::link does not create folders, so "lib" must exist before the links are put into it.
    QDir().mkpath(dir.filePath(QStringLiteral("lib")));
    QFile::link(kept + QStringLiteral("/ClipArt"), dir.filePath(QStringLiteral("lib/ClipArt")));
    QFile::link(kept + QStringLiteral("/BasicShapes"), dir.filePath(QStringLiteral("lib/BasicShapes")));
    // Clearing the old folders by following the links would delete the two keep.txt files, which
    // the checks below look for.
    ASSERT_TRUE(clipart_fixture::make(dir.filePath(QStringLiteral("src")), dir.filePath(QStringLiteral("lib"))).ok);
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/ClipArt/keep.txt")));
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/BasicShapes/keep.txt")));
    EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("lib/ClipArt"))).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("lib/BasicShapes/Circle.png"))).isFile());
}

TEST(LibraryMakerTool, LeavesOutPicturesThatDrawBlankAndLogsEach)
{
    // A picture filled with a pattern (which the program's SVG renderer does not draw), one that
    // draws nothing but white, one that is no SVG at all, and one that draws.
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    clipart_fixture::writeFile(src + QStringLiteral("/patterns/arches.svg"),
                               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"80\">"
                               "<defs><pattern id=\"Arches-1\" width=\"10\" height=\"10\" patternUnits=\"userSpaceOnUse\">"
                               "<rect width=\"5\" height=\"5\" fill=\"#c03020\"/></pattern></defs>"
                               "<rect width=\"100\" height=\"80\" fill=\"url(#Arches-1)\"/></svg>\n");
    clipart_fixture::writeFile(src + QStringLiteral("/patterns/white.svg"),
                               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"80\">"
                               "<rect width=\"100\" height=\"80\" fill=\"#ffffff\"/></svg>\n");
    clipart_fixture::writeFile(src + QStringLiteral("/patterns/broken.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"");
    // Only the top 20 of 80 rows are painted: a picture that is mostly empty still counts as
    // drawn.
    clipart_fixture::writeFile(src + QStringLiteral("/patterns/stripes.svg"),
                               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"80\">"
                               "<rect width=\"100\" height=\"20\" fill=\"#2040c0\"/></svg>\n");
    // The log lies outside both the source and the library, so it is neither read as input nor
    // listed as output.
    const QString log = dir.filePath(QStringLiteral("left-out.log"));
    QProcess tool;
    tool.start(QStringLiteral(LUMORA_MAKE_CLIPART),
               {src, dir.filePath(QStringLiteral("lib")), QStringLiteral("--log"), log});
    ASSERT_TRUE(tool.waitForFinished(120000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_TRUE(tool.readAllStandardOutput().startsWith("1 pictures in 1 categories (3 files left out)"));

    // Only the picture that draws is in the library, its category and its thumbnail.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("lib/ClipArt/Images"))).entryList(QDir::Files),
              QStringList{QStringLiteral("stripes.svg")});
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("lib/ClipArt/Thumbnails"))).entryList(QDir::Files),
              QStringList{QStringLiteral("stripes.jpg")});
    QVariantList backgrounds;
    // The source folder "patterns" is filed under the category "Backgrounds".
    ASSERT_TRUE(CCClipArtCategories::readCategoryIndex(
        dir.filePath(QStringLiteral("lib/ClipArt/English.lproj/CategoriesIndex/Backgrounds.idx")), &backgrounds));
    EXPECT_EQ(names(backgrounds), QStringList{QStringLiteral("stripes.svg")});

    // The log names each file left out and why.
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Paths are relative to the source folder and the lines come in order of path, not in the
    // order the files were written above (arches, white, broken).
    EXPECT_EQ(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("left out patterns/arches.svg: draws blank"),
                           QStringLiteral("left out patterns/broken.svg: no SVG picture the renderer can draw"),
                           QStringLiteral("left out patterns/white.svg: draws blank")}));
}
