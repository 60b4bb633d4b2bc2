// The lumorapeek command end to end: its outputs, bad and hostile input, installation.
#include "PeekFixtures.h"
#include "QuickLookGenerator/CCDProcessLimits.h"
#include "common/TestSupport.h"

#include "foundation/CDDArchive.h"
#include "foundation/CDDImage.h"
#include "foundation/FTDocumentPackage.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"
#include "platform/PropertyList.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <poppler-qt6.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the lumorapeek command as a process of its own on packages written to temporary folders,
// then judges it by exit status, error text, running time and the files it leaves. Thumbnails are
// read back as images and previews through Poppler, and pixels are sampled where the 400-point
// drawing puts the content. Expected statuses are 0 for success, 1 for an input that is not a
// local file, 2 for a package that cannot be read, 3 for one without a design element and 4 for an
// unwritable output, with higher ones for the limits. The tests share only helpers and this paper
// colour.
const QColor kPaper(250, 220, 120);

// A file that cannot be opened gives an empty array, the same as an empty file, so comparing the
// result with known bytes also catches a missing file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The assertion ends only this helper, not the test that called it, and needs the void return
// type. The data reaches the disk when the QFile is destroyed on return.
void writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

// One tolerance for every paper check, so the edge scans and the ink count below agree on what is
// paper.
bool isPaper(const QImage &image, int x, int y)
{
    return peek::near(image.pixelColor(x, y), kPaper, 60);
}

} // namespace

TEST(Lumorapeek, DiscThumbnailsAtThreeSizes)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Disc.voskdoc"));
    ASSERT_TRUE(peek::writeProject(package, {[](CFTADocument &e) { peek::makeDisc(e, kPaper); }}));
    for (int size : {128, 256, 512}) {
        const QString png = dir.filePath(QStringLiteral("disc-%1.png").arg(size));
        const peek::Run run = peek::runPeek({QStringLiteral("--thumbnail"), QString::number(size), package, png});
        ASSERT_FALSE(run.crashed);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QImage image(png);
        ASSERT_EQ(image.size(), QSize(size, size));
        lumora::test::saveArtifact(image, QStringLiteral("lumorapeek-disc-%1.png").arg(size));
        // The 340.16-point disc at scale 1 in the 400-point drawing: across 29.92 to 370.08,
        // down 57.84 to 398 (2 points above the lower edge), centre (200, 227.92).
        const double f = size / 400.0;
        // At 256 pixels f is 0.64, so the centre (200, 227.92) falls on pixel (128, 145).
        const int cx = int(200 * f), cy = int(227.92 * f);
        EXPECT_TRUE(peek::near(image.pixelColor(cx, cy), Qt::black)) << "hole at " << size;
        // 60 points below the centre is past the hole and well inside the 170.08-point radius, so
        // this must be paper.
        EXPECT_TRUE(isPaper(image, cx, int((227.92 + 60) * f))) << size;
        for (QPoint corner : {QPoint(1, 1), QPoint(size - 2, 1), QPoint(1, size - 2), QPoint(size - 2, size - 2)})
            EXPECT_TRUE(peek::near(image.pixelColor(corner), Qt::black)) << size;
        // The first and last paper pixels in the row through the centre give the disc's sides,
        // whatever the hole does between them; the last one in the centre column gives its lower
        // edge. Where no paper is found the value stays -1 and the checks below fail.
        int left = -1, right = -1, bottom = -1;
        for (int x = 0; x < size; ++x)
            if (isPaper(image, x, cy)) {
                if (left < 0)
                    left = x;
                right = x;
            }
        for (int y = 0; y < size; ++y)
            if (isPaper(image, cx, y))
                bottom = y;
        EXPECT_NEAR(left, 29.92 * f, 1.5) << size;
        // A pixel index names the pixel's near edge, so the far edge is one more. At 256 pixels
        // the right edge is expected at 370.08 * 0.64 = 236.85, which a last paper pixel of 236
        // meets as 237.
        EXPECT_NEAR(right + 1, 370.08 * f, 1.5) << size;
        EXPECT_NEAR(bottom + 1, 398 * f, 1.5) << size;
    }
}

// The thumbnail's text is drawn with the desktop's font configuration, and still drawn where
// that configuration is missing or names no cache (fontconfig's own fallback then).
TEST(Lumorapeek, TextIsDrawnWithAndWithoutTheFontConfiguration)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Text.voskdoc"));
    ASSERT_TRUE(peek::writeProject(package, {[](CFTADocument &e) {
        peek::makeDisc(e, kPaper);
        // Placed in the element's own coordinates. The disc starts 29.92 points across the
        // drawing, so the box covers about 70 to 330 there, the columns counted below.
        auto *text = new CFTTextExt(40, 250, 260, 60);
        text->SetString(CDDString(QStringLiteral("Summer Mix")));
        e.AddObject(text, 0, false, false);
    }}));
    // Names a font folder but no cache folder, so fontconfig has fonts to find and no configured
    // place to keep its cache.
    const QString noCache = dir.filePath(QStringLiteral("fonts-no-cache.conf"));
    writeAll(noCache, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                      "<fontconfig><dir>/usr/share/fonts</dir></fontconfig>\n");
    const std::vector<std::pair<const char *, QStringList>> cases{
        {"the desktop's configuration", {}},
        {"no configuration file", {QStringLiteral("FONTCONFIG_FILE=") + dir.filePath(QStringLiteral("missing.conf"))}},
        {"a configuration without a cache", {QStringLiteral("FONTCONFIG_FILE=") + noCache}},
    };
    for (const auto &[name, environment] : cases) {
        const QString png = dir.filePath(QStringLiteral("text.png"));
        // The cases share one output path; removing the picture keeps an earlier case's result
        // from passing for this one's.
        QFile::remove(png);
        const peek::Run run = peek::runPeek({QStringLiteral("--thumbnail"), QStringLiteral("400"), package, png}, environment);
        ASSERT_FALSE(run.crashed) << name;
        ASSERT_EQ(run.exitCode, 0) << name << ": " << run.errors.toStdString();
        const QImage image(png);
        ASSERT_EQ(image.size(), QSize(400, 400)) << name;
        // The text box lies on the paper below the hole (page y 250 to 310, drawn 57.84 lower).
        int ink = 0;
        // At 400 pixels one pixel is one drawing point. A pixel counts as ink only when it is both
        // off the paper colour and dark, which leaves out pale smoothed edges. More than 150 of
        // the box's 15,600 pixels must be ink, about one in a hundred.
        for (int y = 308; y < 368; ++y)
            for (int x = 70; x < 330; ++x)
                ink += !isPaper(image, x, y) && qGray(image.pixel(x, y)) < 100;
        EXPECT_GT(ink, 150) << name << ": no text drawn";
    }
}

TEST(Lumorapeek, PreviewHasOnePagePerDesignElement)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Three.voskdoc"));
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    std::vector<peek::ElementSetup> elements;
    // Each setup keeps its own copy of the colour, because the functions run later, inside
    // writeProject, when the loop is over.
    for (const QColor &c : colours)
        elements.push_back([c](CFTADocument &e) { peek::makeRectangle(e, 300, 200, c); });
    ASSERT_TRUE(peek::writeProject(package, elements));

    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    // The input is given here as an encoded file URI, where other tests pass a plain path; the
    // command has to take both.
    const QString uri = QString::fromUtf8(QUrl::fromLocalFile(package).toEncoded());
    const peek::Run run = peek::runPeek({QStringLiteral("--preview"), uri, pdf});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->numPages(), 3);
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<Poppler::Page> page = document->page(i);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->pageSizeF(), QSizeF(400, 400)) << i;
        // At 72 dots per inch one pixel is one point, so the positions sampled below are page
        // points.
        const QImage image = page->renderToImage(72, 72);
        // The 300 × 200 rectangle is centred across and ends 398 points down, so it covers columns
        // 50 to 350 and rows 198 to 398. Row 298 is its middle, and row 100 lies above it on the
        // black ground. The colour also proves the page order.
        EXPECT_TRUE(peek::near(image.pixelColor(200, 298), colours[i], 30)) << "page " << i;
        EXPECT_TRUE(peek::near(image.pixelColor(200, 100), Qt::black, 30)) << "page " << i;
    }
}

// A camera's picture far larger than a preview shows is drawn where it belongs, and the preview
// holds it no larger than the largest thumbnail (a 160-megapixel photograph decoded whole did
// not fit the run's memory, and a smaller one made a preview of tens of megabytes).
TEST(Lumorapeek, PreviewOfALargePhotographHoldsItAtPreviewSize)
{
    QTemporaryDir dir;
    // Two flat halves make it possible to tell from a few pixels whether the whole picture is
    // shown, unshifted and uncropped.
    QImage photo(8192, 2048, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    {
        QPainter painter(&photo);
        painter.fillRect(0, 0, 4096, 2048, Qt::red);
    }
    QByteArray jpeg;
    {
        // The block closes the buffer before the bytes are used.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(photo.save(&buffer, "JPEG", 90));
    }
    // Gives back the decoded pixels, 8192 × 2048 × 4 bytes or 64 MiB; only the JPEG is needed from
    // here on.
    photo = QImage();
    const QString package = dir.filePath(QStringLiteral("Photo.voskdoc"));
    ASSERT_TRUE(peek::writeProject(package, {[&](CFTADocument &e) {
        peek::makeRectangle(e, 300, 200, kPaper);
        auto *picture = new CFTPicture;
        picture->setObjectImage(CDDImage::fromData(jpeg));
        // The picture fills the element exactly. Its 4:1 shape is stretched to 300 × 200, which
        // moves nothing sideways: the colours still meet in the middle.
        picture->SetOrigin(0, 0);
        picture->SetSize(300, 200);
        e.AddObject(picture, 0, false, false);
    }}));

    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    const peek::Run run = peek::runPeek({QStringLiteral("--preview"), package, pdf});
    ASSERT_FALSE(run.crashed);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QByteArray bytes = readAll(pdf);
    // An image's size stands as plain text in its PDF dictionary, so the raw bytes can be
    // searched. Latin-1 maps every byte to one character, which lets the compressed streams pass
    // through the search unharmed.
    const QRegularExpression width(QStringLiteral("/Width (\\d+)"));
    int pictures = 0;
    // The loop both checks and counts: each step takes the next match, and the counter goes up
    // after it.
    for (auto match = width.globalMatch(QString::fromLatin1(bytes)); match.hasNext(); ++pictures)
        EXPECT_LE(match.next().captured(1).toInt(), 4096);
    // With no match the loop above would have checked nothing, so the count shows that the
    // photograph was really embedded, and only once.
    EXPECT_EQ(pictures, 1);

    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    ASSERT_TRUE(document);
    std::unique_ptr<Poppler::Page> page = document->page(0);
    ASSERT_TRUE(page);
    const QImage image = page->renderToImage(72, 72);
    // The element spans (50, 100) to (350, 300) on the page; the photograph covers it.
    EXPECT_TRUE(peek::near(image.pixelColor(60, 200), Qt::red, 30));
    // The colours meet at 50 + 150 = 200 points across. The samples at 190 and 210 lie close to
    // either side, so a shift of more than 10 points would show.
    EXPECT_TRUE(peek::near(image.pixelColor(190, 200), Qt::red, 30));
    EXPECT_TRUE(peek::near(image.pixelColor(210, 200), Qt::blue, 30));
    EXPECT_TRUE(peek::near(image.pixelColor(340, 200), Qt::blue, 30));
    EXPECT_TRUE(peek::near(image.pixelColor(200, 90), Qt::black, 30));
}

namespace {

// The dark runs across columns [from, to) of the rows [y0, y1] of a white picture: per column
// the darkest of the rows, a run where that passes `threshold`. Lengths and starts in pixels.
struct Runs
{
    // `on` has the length of each dark run, `off` the gap between one run and the next. Light
    // stretches before the first run and after the last are not recorded, so n runs give n - 1
    // gaps.
    std::vector<double> on, off;
};
// Walks the columns once and keeps the open run's start, or -1 outside a run. With columns 4 to 6
// and 10 to 11 dark in the range 0 to 12, `on` becomes 3, 2 and `off` becomes 3. Darkness is taken
// from the red channel alone, which is enough for dark lines on white.
Runs darkRuns(const QImage &image, int from, int to, int y0, int y1, int threshold)
{
    Runs runs;
    int start = -1, lastEnd = -1;
    // Goes one column past the range on purpose: at `to` no pixel is read and the column counts as
    // light, which closes a run that reaches the end.
    for (int x = from; x <= to; ++x) {
        int dark = 0;
        for (int y = y0; y <= y1 && x < to; ++y)
            dark = std::max(dark, 255 - image.pixelColor(x, y).red());
        const bool isDark = x < to && dark > threshold;
        if (isDark && start < 0) {
            start = x;
            if (lastEnd >= 0)
                runs.off.push_back(x - lastEnd);
        } else if (!isDark && start >= 0) {
            runs.on.push_back(x - start);
            // The first light column after the run, so that the next start minus this is the width
            // of the gap.
            lastEnd = x;
            start = -1;
        }
    }
    return runs;
}

// An empty list gives 0 instead of a division by zero, so a picture without any dashes fails the
// length checks with a plain number.
double mean(const std::vector<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

} // namespace

// Fold lines are dashed 6 points on and 4 off in page points, scaled with the drawing, on
// every output: the PDF preview (read back at 4 pixels per point) and a 256-pixel thumbnail.
TEST(Lumorapeek, FoldLineDashesKeepTheirLengthOnEveryOutput)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        double width, height; // the page, in points
        double scale;         // of the drawing: 1, or 400 / width for a wider page
        double left, foldY;   // where the page starts across and the fold line, in drawing points
    };
    // 380 × 300 at scale 1 starts 10 points across and 98 down; 800 × 400 at half size starts at
    // 0 across and 198 down.
    const Case cases[] = {{"page at scale 1", 380, 300, 1, 10, 98 + 150.5}, {"page at half size", 800, 400, 0.5, 0, 198 + 100.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The width tells the two cases' files apart in the shared folder.
        const QString package = dir.filePath(QStringLiteral("%1.voskdoc").arg(c.width));
        // Turns the drawing position back into page points, by taking off where the page starts
        // and undoing the scale. The first case gives 248.5 - 98 = 150.5, the second (298.5 - 198)
        // / 0.5 = 201.
        const double foldInPage = (c.foldY - (398 - c.height * c.scale)) / c.scale;
        ASSERT_TRUE(peek::writeProject(package, {[&](CFTADocument &e) {
            peek::makeRectangle(e, c.width, c.height, Qt::white);
            e.setFoldLines({_foldLine{0, foldInPage, c.width, foldInPage}});
        }}));
        const double on = 6 * c.scale, off = 4 * c.scale; // in drawing points
        // A dash and its gap take 10 page points, so 380 points hold 38 dashes and 800 hold 80.
        // The drawing's scale shrinks the dashes and the page alike and does not change the count.
        const int dashes = int(std::ceil(c.width / 10));

        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(c.width));
        peek::Run run = peek::runPeek({QStringLiteral("--preview"), package, pdf});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdf);
        ASSERT_TRUE(document);
        // Without smoothing a dash ends on a whole pixel, so the run lengths do not depend on how
        // grey its ends are.
        document->setRenderHint(Poppler::Document::Antialiasing, false);
        std::unique_ptr<Poppler::Page> page = document->page(0);
        ASSERT_TRUE(page);
        // 288 dots per inch is the 4 pixels per point used in the sums below.
        const QImage shown = page->renderToImage(288, 288);
        lumora::test::saveArtifact(shown, QStringLiteral("lumorapeek-fold-%1.png").arg(c.width));
        const int y = int(c.foldY * 4);
        // Two pixels are cut off at each side so that the dark ground beside the page is not taken
        // for a dash. The five rows around the line allow for rounding of its height: 248.5 * 4 =
        // 994 is searched from 992 to 996.
        Runs runs = darkRuns(shown, int(c.left * 4) + 2, int((c.left + c.width * c.scale) * 4) - 2, y - 2, y + 2, 20);
        EXPECT_NEAR(double(runs.on.size()), dashes, 1);
        // Divided by 4 to get back to drawing points. At half size the dashes should come out 3
        // points long with gaps of 2.
        EXPECT_NEAR(mean(runs.on) / 4, on, 0.5);
        EXPECT_NEAR(mean(runs.off) / 4, off, 0.5);

        // The thumbnail: 0.64 pixels per drawing point (at half size a dash of 1.9 pixels is
        // too fine to measure).
        if (c.scale != 1)
            continue;
        const QString png = dir.filePath(QStringLiteral("%1.png").arg(c.width));
        run = peek::runPeek({QStringLiteral("--thumbnail"), QStringLiteral("256"), package, png});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QImage thumb(png);
        ASSERT_EQ(thumb.size(), QSize(256, 256));
        // 256 pixels for the 400 points of the drawing.
        const double f = 0.64;
        const int ty = int(c.foldY * f);
        // The line is thin and smoothed at this size and so only faintly dark, which is why the
        // threshold drops from 20 to 8.
        runs = darkRuns(thumb, int(c.left * f) + 1, int((c.left + c.width * c.scale) * f) - 1, ty - 1, ty + 1, 8);
        EXPECT_NEAR(double(runs.on.size()), dashes, 2);
        // Only the sum of dash and gap is compared, 10 * 0.64 = 6.4 pixels. Blurred ends move
        // pixels from one to the other, but the distance from dash to dash stays.
        EXPECT_NEAR(mean(runs.on) + mean(runs.off), (on + off) * f, 0.5);
    }
}

TEST(Lumorapeek, BadInputWritesNothing)
{
    QTemporaryDir dir;
    // Makes a package folder around the given doc.thread bytes. A null array leaves the file out
    // altogether, which is how the folder without one is made.
    const auto packageWith = [&](const QString &name, const QByteArray &thread) {
        const QString package = dir.filePath(name);
        QDir().mkpath(package);
        if (!thread.isNull())
            writeAll(QDir(package).filePath(QStringLiteral("doc.thread")), thread);
        return package;
    };
    // 100,000 arrays opened and never closed. A reader that recursed for each level could run out
    // of stack, so the run has to end with a status, not a crash.
    QByteArray deep = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Orbisette Pages</key>";
    for (int i = 0; i < 100000; ++i)
        deep += "<array>";
    // Written by the document model itself, so the file is well formed and lacks nothing but a
    // design element. That is why status 3 is expected of it and not 2.
    QByteArray empty;
    {
        CFTDocumentController project;
        CDDArchive archive(true, kPackageDocument);
        project.Serialize(archive);
        QString error;
        ASSERT_TRUE(PropertyList::write(archive.Dettach(), PropertyList::Format::Xml, &empty, &error));
    }
    const QString valid = dir.filePath(QStringLiteral("valid.voskdoc"));
    ASSERT_TRUE(peek::writeProject(valid, {[](CFTADocument &e) { peek::makeDisc(e, kPaper); }}));
    // The bytes of a good package, cut in half below to give XML that starts properly and breaks
    // off.
    const QByteArray whole = readAll(QDir(valid).filePath(QStringLiteral("doc.thread")));

    struct Case
    {
        const char *name;
        QString input;
        int status;
    };
    const std::vector<Case> cases{
        {"no such path", dir.filePath(QStringLiteral("missing.voskdoc")), 2},
        {"folder without doc.thread", packageWith(QStringLiteral("bare.voskdoc"), QByteArray()), 2},
        {"not a dictionary", packageWith(QStringLiteral("array.voskdoc"), "<plist><array><string>x</string></array></plist>"), 2},
        {"truncated XML", packageWith(QStringLiteral("cut.voskdoc"), whole.left(whole.size() / 2)), 2},
        {"deep nesting", packageWith(QStringLiteral("deep.voskdoc"), deep), 2},
        {"no design element", packageWith(QStringLiteral("empty.voskdoc"), empty), 3},
        {"not a local file", QStringLiteral("http://example.org/x.voskdoc"), 1},
    };
    const QString png = dir.filePath(QStringLiteral("out/thumb.png"));
    const QString pdf = dir.filePath(QStringLiteral("out/preview.pdf"));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    // The thumbnail exists beforehand and the preview does not, so the loop can show both that a
    // failed run keeps an old output and that it creates no new one.
    writeAll(png, "earlier thumbnail");
    for (const Case &c : cases) {
        // Every input goes through both modes, which must agree on the status.
        for (const QStringList &arguments : {QStringList{QStringLiteral("--thumbnail"), QStringLiteral("256"), c.input, png},
                                             QStringList{QStringLiteral("--preview"), c.input, pdf}}) {
            const peek::Run run = peek::runPeek(arguments);
            EXPECT_FALSE(run.crashed) << c.name;
            EXPECT_EQ(run.exitCode, c.status) << c.name << ": " << run.errors.toStdString();
            EXPECT_LT(run.milliseconds, 6000) << c.name; // the 4 s watchdog and the exit
            EXPECT_TRUE(run.errors.contains(QLatin1String("lumorapeek: "))) << c.name;
        }
        EXPECT_EQ(readAll(png), QByteArray("earlier thumbnail")) << c.name;
        EXPECT_FALSE(QFile::exists(pdf)) << c.name;
        // Hidden entries are listed too, so a temporary file left beside the output would be seen.
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("thumb.png")})
            << c.name;
    }
}

// An output replaces the file at its path whole: with that file's permissions, through a link
// to the file the link names, and with nothing left beside it. A new output gets the usual
// permissions; a folder that cannot be written gets a clear error and keeps what it holds.
TEST(Lumorapeek, OutputReplacesTheEarlierFileWhole)
{
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Disc.voskdoc"));
    ASSERT_TRUE(peek::writeProject(package, {[](CFTADocument &e) { peek::makeDisc(e, kPaper); }}));
    const QDir out(dir.filePath(QStringLiteral("out")));
    ASSERT_TRUE(QDir().mkpath(out.path()));
    const auto thumbnail = [&](const QString &png) {
        return peek::runPeek({QStringLiteral("--thumbnail"), QStringLiteral("64"), package, png});
    };
    // Includes hidden and system entries, the latter covering broken links, so that nothing left
    // beside the outputs escapes the count.
    const auto entries = [&] { return out.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System); };

    const QString kept = out.filePath(QStringLiteral("kept.png"));
    writeAll(kept, "earlier thumbnail");
    // Mode 0600 is not what a new file gets under the usual umask of 022, which would be 0644, so
    // a file made afresh without copying the mode would show.
    ASSERT_TRUE(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner));
    const QString fresh = out.filePath(QStringLiteral("fresh.png"));
    const QString target = out.filePath(QStringLiteral("target.png"));
    writeAll(target, "earlier thumbnail");
    const QString link = out.filePath(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(target, link));
    // Covers an existing file, a path with nothing at it, and a link to an existing file.
    for (const QString &png : {kept, fresh, link}) {
        const peek::Run run = thumbnail(png);
        ASSERT_EQ(run.exitCode, 0) << png.toStdString() << ": " << run.errors.toStdString();
        EXPECT_EQ(QImage(png).size(), QSize(64, 64)) << png.toStdString();
    }
    const auto mode = [](const QString &path) {
        // stat follows links and gives the target's mode. On failure the result is 07777, which no
        // mode cut to 0777 can equal, so a missing file fails the comparison.
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 07777u;
    };
    // The umask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode(kept), 0600u);
    // With a umask of 022 this is 0644.
    EXPECT_EQ(mode(fresh), 0666u & ~mask);
    // The link must still be a link, with the new picture in the file it names; writing over the
    // link itself would fail one of these two checks.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QImage(target).size(), QSize(64, 64));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("fresh.png"), QStringLiteral("kept.png"), QStringLiteral("link.png"),
                                      QStringLiteral("target.png")}));

    if (::geteuid() != 0) { // root writes into any folder
        // The folder can still be listed and entered, but no entry can be made, renamed or removed
        // in it.
        ASSERT_TRUE(QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::ExeOwner));
        const peek::Run denied = thumbnail(kept);
        // Put back before any check, so that the temporary folder can be removed whatever the
        // checks say.
        QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(denied.exitCode, 4);
        EXPECT_TRUE(denied.errors.contains(QLatin1String("cannot be written"))) << denied.errors.toStdString();
        // The four files from above, with no partial output added.
        EXPECT_EQ(entries().size(), 4);
    }
}

// A package missing after an interrupted save, with the save's copies beside it: a preview
// looks and reports it missing; it puts nothing back (that is Lumora's, when it opens it).
TEST(Lumorapeek, LeftoversOfAnInterruptedSaveStayUntouched)
{
    QTemporaryDir dir;
    // The two hidden names follow the pattern of a save in progress: the new copy, and the earlier
    // package moved aside as ".old". Both are complete packages, while Disc.voskdoc itself is
    // never made.
    const QString finished = dir.filePath(QStringLiteral(".Disc.voskdoc.saving-AbC123"));
    const QString aside = dir.filePath(QStringLiteral(".Disc.voskdoc.saving-AbC123.old"));
    ASSERT_TRUE(peek::writeProject(finished, {[](CFTADocument &e) { peek::makeDisc(e, kPaper); }}));
    ASSERT_TRUE(peek::writeProject(aside, {[](CFTADocument &e) { peek::makeDisc(e, kPaper); }}));
    // Every file below the folder with its bytes, hidden ones included.
    const auto snapshot = [&] {
        // Maps each relative path to the file's bytes and each folder to a fixed marker, so that a
        // new empty folder also changes the result.
        QMap<QString, QByteArray> files;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(dir.path()).relativeFilePath(path), QFileInfo(path).isFile() ? readAll(path) : QByteArray("<dir>"));
        }
        return files;
    };
    const auto before = snapshot();
    // Makes sure the snapshot looks inside the hidden folders; otherwise comparing two snapshots
    // would prove little.
    ASSERT_TRUE(before.contains(QStringLiteral(".Disc.voskdoc.saving-AbC123/doc.thread")));

    const QString package = dir.filePath(QStringLiteral("Disc.voskdoc"));
    const QString out = dir.filePath(QStringLiteral("thumb.png"));
    // Both outputs would land in the watched folder, so an unchanged snapshot also shows that the
    // failed runs wrote no picture and no PDF.
    for (const QStringList &arguments : {QStringList{QStringLiteral("--thumbnail"), QStringLiteral("128"), package, out},
                                         QStringList{QStringLiteral("--preview"), package, dir.filePath(QStringLiteral("p.pdf"))}}) {
        const peek::Run run = peek::runPeek(arguments);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 2) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QLatin1String("missing"))) << run.errors.toStdString();
        const auto after = snapshot();
        EXPECT_TRUE(after == before) << arguments.first().toStdString() << ": "
                                     << QStringList(after.keys()).join(QLatin1Char(' ')).toStdString();
    }

    // Reading to open it (not only to look) still puts the package back.
    QVariantMap root;
    // Comes last because this read changes the folder. It also shows that the copies were usable,
    // so the refusals above were not due to damaged leftovers.
    FTDocumentPackage::ReadReport report;
    ASSERT_TRUE(FTDocumentPackage::read(package, &root, nullptr, &report));
    EXPECT_TRUE(report.recovered);
}

TEST(Lumorapeek, LimitsEndTheRunCleanly)
{
    QTemporaryDir dir;
    const QString disc = dir.filePath(QStringLiteral("Disc.voskdoc"));
    ASSERT_TRUE(peek::writeProject(disc, {[](CFTADocument &e) { peek::makeDisc(e, kPaper); }}));
    // 200,000 design elements in 15 MB: more model than a preview may build.
    const QString crowded = dir.filePath(QStringLiteral("Crowded.voskdoc"));
    QDir().mkpath(crowded);
    // Each element takes 75 bytes, which makes 15,000,000 for all of them. The file is well formed
    // and only its count is extreme.
    QByteArray thread = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Orbisette Pages</key><array>";
    const QByteArray element = "<dict><key>a</key><string>x</string><key>b</key><integer>1</integer></dict>";
    thread.reserve(200000 * element.size() + 64);
    for (int i = 0; i < 200000; ++i)
        thread += element;
    thread += "</array></dict></plist>";
    writeAll(QDir(crowded).filePath(QStringLiteral("doc.thread")), thread);

    struct Case
    {
        const char *name;
        QString package;
        QString limit;
        std::vector<int> statuses;
    };
    // The limits are lowered through the environment, so a small test document and a modest file
    // are enough to reach them.
    const std::vector<Case> cases{
        {"time", disc, QStringLiteral("LUMORAPEEK_TIME_LIMIT_MS=1"), {5}},
        // On a loaded machine the watchdog may end the crowded run before the memory does: either
        // limit is a clean end.
        {"memory", crowded, QStringLiteral("LUMORAPEEK_MEMORY_LIMIT_MB=300"), {5, 6, 7}},
    };
    const QString png = dir.filePath(QStringLiteral("thumb.png"));
    writeAll(png, "earlier thumbnail");
    const QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    for (const Case &c : cases) {
#if defined(LUMORA_ADDRESS_SANITIZER)
        // Only the memory case accepts more than one status, so this condition picks it out and
        // leaves the time case to run.
        if (c.statuses.size() > 1) // no address-space limit under the sanitizer
            continue;
#endif
        const peek::Run run = peek::runPeek({QStringLiteral("--thumbnail"), QStringLiteral("128"), c.package, png}, {c.limit});
        EXPECT_FALSE(run.crashed) << c.name;
        // Passes when the status is any one of those the case accepts.
        EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), run.exitCode), c.statuses.end())
            << c.name << ": " << run.exitCode << " " << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QLatin1String("lumorapeek: "))) << c.name;
        EXPECT_LT(run.milliseconds, 6000) << c.name; // the 4 s watchdog and the exit
        // A run stopped part way must not have touched the output from before.
        EXPECT_EQ(readAll(png), QByteArray("earlier thumbnail")) << c.name;
        // Looks for the run's own folder by its name pattern, since a process ended by a limit has
        // to clean up as well.
        EXPECT_TRUE(runtime.entryList({QStringLiteral("lumorapeek-*")}, QDir::AllEntries | QDir::Hidden).isEmpty())
            << c.name << ": the run's temporary folder was left behind";
    }
}

TEST(Lumorapeek, FuzzCorpusRunsThroughWithinLimits)
{
    QTemporaryDir dir;
    // Takes the files directly in the corpus folder, found through the source path set at build
    // time.
    QDirIterator it(QStringLiteral(LUMORA_SOURCE_DIR "/tests/fuzz/corpus/project"), QDir::Files);
    int inputs = 0;
    while (it.hasNext()) {
        const QString source = it.next();
        // The running number gives each input a package and outputs of its own, so no result can
        // come from an earlier input.
        const QString package = dir.filePath(QStringLiteral("case%1.voskdoc").arg(inputs++));
        QDir().mkpath(package);
        writeAll(QDir(package).filePath(QStringLiteral("doc.thread")), readAll(source));
        const QString png = package + QStringLiteral(".png");
        const QString pdf = package + QStringLiteral(".pdf");
        for (const QStringList &arguments : {QStringList{QStringLiteral("--thumbnail"), QStringLiteral("128"), package, png},
                                             QStringList{QStringLiteral("--preview"), package, pdf}}) {
            const peek::Run run = peek::runPeek(arguments);
            // A run that did not finish ends the test here, so a hang is not repeated for the rest
            // of the corpus.
            ASSERT_TRUE(run.finished) << source.toStdString();
            EXPECT_FALSE(run.crashed) << source.toStdString();
            // Read and drawn, refused as damaged, or (on a loaded machine) ended by the time or
            // memory limit: never a crash or a hang.
            EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 2 || run.exitCode == 3 || run.exitCode == CCDProcessLimits::kExitTimeLimit
                        || run.exitCode == CCDProcessLimits::kExitMemoryLimit)
                << source.toStdString() << ": " << run.exitCode << " " << run.errors.toStdString();
            // The last argument is the output path. The file must exist after a success and must
            // not after any other end.
            EXPECT_EQ(QFile::exists(arguments.last()), run.exitCode == 0) << source.toStdString();
        }
    }
    // An empty or missing corpus would skip the loop, and the test would pass without having run
    // anything.
    EXPECT_GT(inputs, 0);
}

TEST(Lumorapeek, HostilePicturesAreLeftOutAndNothingOutsideIsRead)
{
    QTemporaryDir dir;
    // The file a document tries to reach: green, in a folder of its own that is watched.
    const QString outsideFolder = dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(outsideFolder);
    const QString outside = QDir(outsideFolder).filePath(QStringLiteral("secret.png"));
    // Green is used for everything that must not appear, so one colour scan at the end covers all
    // the hostile pictures.
    QImage green(64, 64, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(outside));

    // A PNG whose header declares 100,000 × 100,000 pixels.
    QImage tiny(4, 4, QImage::Format_RGB32);
    tiny.fill(Qt::green);
    QByteArray huge;
    {
        QBuffer buffer(&huge);
        buffer.open(QIODevice::WriteOnly);
        tiny.save(&buffer, "PNG");
    }
    // PNG stores its numbers with the highest byte first: 100000 is written as 00 01 86 A0.
    const auto be32 = [](quint32 v) {
        const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(bytes, 4);
    };
    // After the 8-byte signature come the header chunk's length and type, 4 bytes each. Width and
    // height therefore start at byte 16 and take 8 bytes together.
    huge.replace(16, 8, be32(100000) + be32(100000));

    const QString package = dir.filePath(QStringLiteral("Hostile.voskdoc"));
    ASSERT_TRUE(peek::writeProject(package, {[&](CFTADocument &e) {
        peek::makeDisc(e, kPaper);
        // Four placeholders in a 2 × 2 grid at 60 and 120 points, one for each reference rewritten
        // below. They are green themselves, so a picture shown by mistake is noticed at any of
        // these places.
        for (int i = 0; i < 4; ++i) {
            auto *picture = new CFTPicture;
            picture->setObjectImage(CDDImage::fromImage(tiny));
            picture->SetOrigin(60 + 60 * (i % 2), 60 + 60 * (i / 2));
            picture->SetSize(50, 50);
            e.AddObject(picture, 0, false, false);
        }
        // A picture of the package's own, which shows.
        QImage blue(4, 4, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        auto *own = new CFTPicture;
        own->setObjectImage(CDDImage::fromImage(blue));
        own->SetOrigin(200, 200);
        own->SetSize(50, 50);
        e.AddObject(own, 0, false, false);
    }}));
    // Point the pictures' references at the huge picture, outside the package (by "..", by an
    // absolute path, and through a link inside the package).
    QVariantMap root;
    ASSERT_TRUE(FTDocumentPackage::read(package, &root));
    const QStringList refs{QStringLiteral("huge.png"), QStringLiteral("../outside/secret.png"), outside,
                           QStringLiteral("link.png")};
    int changed = 0;
    // Rebuilds the tree with changed references. It is a std::function because it has to call
    // itself, and it returns copies because the lists and maps inside a QVariant cannot be edited
    // in place.
    std::function<QVariant(const QVariant &)> rewrite = [&](const QVariant &v) -> QVariant {
        if (v.typeId() == QMetaType::QVariantMap) {
            QVariantMap m = v.toMap();
            // Stops after the four prepared references. The hostile pictures were added first, so
            // theirs are meant to be met first, and the blue picture's fifth reference stays as it
            // was; the blue sample below confirms this.
            if (m.contains(QStringLiteral("Data Ref")) && changed < refs.size())
                m[QStringLiteral("Data Ref")] = refs[changed++];
            for (auto i = m.begin(); i != m.end(); ++i)
                i.value() = rewrite(i.value());
            return m;
        }
        if (v.typeId() == QMetaType::QVariantList) {
            QVariantList l = v.toList();
            for (QVariant &e : l)
                e = rewrite(e);
            return l;
        }
        return v;
    };
    root = rewrite(root).toMap();
    // With fewer replaced, one of the hostile references would go untested.
    ASSERT_EQ(changed, 4);
    QByteArray thread;
    ASSERT_TRUE(PropertyList::write(root, PropertyList::Format::Xml, &thread));
    writeAll(QDir(package).filePath(QStringLiteral("doc.thread")), thread);
    writeAll(QDir(package).filePath(QStringLiteral("huge.png")), huge);
    ASSERT_TRUE(QFile::link(outside, QDir(package).filePath(QStringLiteral("link.png"))));

    // Non-blocking, so that the read at the end returns at once when nothing was recorded instead
    // of waiting for an event.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // Set up only after the test has finished with the file itself, so every open or read it
    // records comes from the run.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(outsideFolder).constData(), IN_OPEN | IN_ACCESS), 0);

    const QString png = dir.filePath(QStringLiteral("hostile.png"));
    const peek::Run run = peek::runPeek({QStringLiteral("--thumbnail"), QStringLiteral("400"), package, png});
    EXPECT_FALSE(run.crashed);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(400, 400));
    // The blue picture starts at 29.92 + 200 across and 57.84 + 200 down. Half its 50 points
    // further is about (255, 283), its centre. It must show, since a run that dropped every
    // picture would pass the green scan too.
    EXPECT_TRUE(peek::near(image.pixelColor(255, 283), Qt::blue, 40));
    // Every second pixel each way is enough, as a picture of 50 points cannot fall between the
    // samples.
    for (int y = 0; y < 400; y += 2)
        for (int x = 0; x < 400; x += 2)
            ASSERT_FALSE(peek::near(image.pixelColor(x, y), Qt::green, 40)) << x << "," << y;

    char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    ::close(watch);
    // A read without events fails with -1, so any positive length means that the folder's file was
    // opened or read.
    EXPECT_LE(got, 0) << "a file outside the package was opened";
}

TEST(Lumorapeek, InstalledTypeAndThumbnailer)
{
    QTemporaryDir prefix;
    QProcess install;
    // Installs just this component into an empty prefix, so whatever the command needs at run time
    // must belong to the component.
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(LUMORA_BUILD_DIR),
                                            QStringLiteral("--prefix"), prefix.path(), QStringLiteral("--component"),
                                            QStringLiteral("lumorapeek")});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    // The PDF and SVG modules come with the command, below the prefix's library folder.
    QStringList modules;
    for (QDirIterator it(prefix.path(), {QStringLiteral("lumora-pdf.so"), QStringLiteral("lumora-svg.so")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        modules << QDir(prefix.path()).relativeFilePath(it.next());
    EXPECT_EQ(modules.size(), 2) << modules.join(u' ').toStdString();
    // The library folder differs between systems, such as lib or lib64, so only the start of the
    // path is compared.
    for (const QString &module : modules)
        EXPECT_TRUE(module.startsWith(QLatin1String("lib"))) << module.toStdString();
    QProcess update;
    // Type lookups use the database this tool builds from the installed description, so it has to
    // run before the probe.
    update.start(QStringLiteral("update-mime-database"), {prefix.filePath(QStringLiteral("share/mime"))});
    ASSERT_TRUE(update.waitForFinished(60000));
    ASSERT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The prefix comes before the system's data, and the data home points to a folder of the
    // test's own, so types the user has installed cannot decide the result.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), prefix.filePath(QStringLiteral("share")) + QStringLiteral(":/usr/share"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), prefix.filePath(QStringLiteral("home-data")));
    QProcess probe;
    probe.setProcessEnvironment(env);
    // Nothing exists at this path, so the type has to be found from the name alone.
    probe.start(QStringLiteral(LUMORA_MIME_PROBE_PATH), {QStringLiteral("/somewhere/My Disc.voskdoc")});
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.readAllStandardOutput().trimmed(), QByteArray("application/x-lumora-document"));

    // The thumbnailer's own command line, as a file manager runs it.
    QStringList exec;
    QString mimeTypes;
    // Reads the two needed keys by their prefixes, 5 characters for "Exec=" and 9 for "MimeType=".
    for (const QByteArray &line : readAll(prefix.filePath(QStringLiteral("share/thumbnailers/lumora-document.thumbnailer"))).split('\n')) {
        if (line.startsWith("Exec="))
            exec = QString::fromUtf8(line.mid(5)).split(QLatin1Char(' '));
        else if (line.startsWith("MimeType="))
            mimeTypes = QString::fromUtf8(line.mid(9));
    }
    EXPECT_EQ(mimeTypes, QStringLiteral("application/x-lumora-document;"));
    // The command name and four arguments; the document's place is index 3, which the check after
    // the replacement relies on.
    ASSERT_EQ(exec.size(), 5) << exec.join(QLatin1Char(' ')).toStdString();
    QTemporaryDir documents;
    // Spaces, an umlaut and a dash outside ASCII make sure that the address has to be encoded and
    // decoded properly.
    const QString package = documents.filePath(QStringLiteral("Mein Über Disc – Ærø.voskdoc"));
    // A PDF picture, which the installed command reads with the module installed beside it.
    QByteArray redPdf;
    {
        QBuffer buffer(&redPdf);
        buffer.open(QIODevice::WriteOnly);
        // The objects are destroyed in reverse order: the painter ends, the writer completes the
        // PDF and the buffer closes, so the bytes are whole after the block.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QSizeF(100, 100), QPageSize::Point));
        writer.setPageMargins(QMarginsF());
        QPainter painter(&writer);
        painter.fillRect(painter.viewport(), Qt::red);
    }
    ASSERT_TRUE(peek::writeProject(package, {[&](CFTADocument &e) {
        peek::makeDisc(e, kPaper);
        auto *picture = new CFTPicture;
        picture->setObjectImage(CDDImage::fromData(redPdf));
        picture->SetOrigin(140, 40);
        picture->SetSize(60, 60);
        e.AddObject(picture, 0, false, false);
        // And an SVG picture, read with the SVG module.
        auto *drawing = new CFTPicture;
        drawing->setObjectImage(CDDImage::fromData("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                                                   "<rect width=\"100\" height=\"100\" fill=\"#0000ff\"/></svg>"));
        drawing->SetOrigin(140, 120);
        drawing->SetSize(60, 60);
        e.AddObject(drawing, 0, false, false);
    }}));
    const QString png = documents.filePath(QStringLiteral("thumb.png"));
    // Fills in the placeholders the way a file manager does: %s is the size, %u the document's
    // address and %o the output path.
    for (QString &arg : exec) {
        if (arg == QLatin1String("%s"))
            arg = QStringLiteral("256");
        else if (arg == QLatin1String("%u"))
            arg = QString::fromUtf8(QUrl::fromLocalFile(package).toEncoded());
        else if (arg == QLatin1String("%o"))
            arg = png;
    }
    // %20 is the space and %C3%9C the two UTF-8 bytes of Ü, which proves that the encoded form is
    // what the command receives.
    EXPECT_TRUE(exec[3].contains(QLatin1String("%20")) && exec[3].contains(QLatin1String("%C3%9C")));
    QProcess thumbnailer;
    env.insert(QStringLiteral("PATH"), prefix.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    // The test run may set a platform for Qt; without it the command has to start on its own
    // settings.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    thumbnailer.setProcessEnvironment(env);
    // takeFirst also removes the command name from the list, so what remains are the arguments for
    // the start below.
    const QString program = QStandardPaths::findExecutable(exec.takeFirst(), env.value(QStringLiteral("PATH")).split(QLatin1Char(':')));
    // Another installed copy further along the path would make the test check the wrong program.
    ASSERT_EQ(program, prefix.filePath(QStringLiteral("bin/lumorapeek")));
    thumbnailer.start(program, exec);
    ASSERT_TRUE(thumbnailer.waitForFinished(20000));
    EXPECT_EQ(thumbnailer.exitCode(), 0) << thumbnailer.readAllStandardError().toStdString();
    EXPECT_EQ(QImageReader(png).size(), QSize(256, 256));
    // The red page and the blue drawing show, about 40 pixels square each.
    const QImage thumbnail(png);
    // A 60-point picture is 60 * 0.64 = 38.4 pixels wide, nearly 1,475 pixels in all. Asking for
    // more than 900 leaves room for blurred edges but not for a missing picture.
    int red = 0, blue = 0;
    for (int y = 0; y < thumbnail.height(); ++y)
        for (int x = 0; x < thumbnail.width(); ++x) {
            red += peek::near(thumbnail.pixelColor(x, y), Qt::red);
            blue += peek::near(thumbnail.pixelColor(x, y), Qt::blue);
        }
    EXPECT_GT(red, 30 * 30);
    EXPECT_GT(blue, 30 * 30);
}

// Neither the widgets nor Poppler (PDF pictures are read by a module loaded when one is met),
// nor Qt Network (a thumbnail downloads nothing).
TEST(Lumorapeek, LinksNoWidgetsAndNoPoppler)
{
    // ldd also lists what the libraries themselves pull in, so a dependency that comes in
    // indirectly is found as well.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(LUMORAPEEK_PATH)});
    ASSERT_TRUE(ldd.waitForFinished(20000));
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    // The one library that must be there. Without this check an empty listing would satisfy the
    // three that follow.
    EXPECT_TRUE(libraries.contains(QLatin1String("libQt6Gui")));
    EXPECT_FALSE(libraries.contains(QLatin1String("Widgets"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QLatin1String("libpoppler"))) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains(QLatin1String("libQt6Network"))) << libraries.toStdString();
}
