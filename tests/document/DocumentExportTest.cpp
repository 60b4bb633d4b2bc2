// Export of a page as JPEG and TIFF: bleed, resolution, compression, colour model, the size
// refused before allocating, the data path's errors and the save panel's folder and formats.
#include "DocumentTestSupport.h"

#include "document/CCDocumentExport.h"
#include "foundation/CCEnvironment.h"
#include "foundation/CDDDrawer.h"
#include "foundation/CDDPen.h"
#include "foundation/FTDocumentType.h"
#include "model/CFTFilledBasicShape.h"

#include <QBuffer>
#include <QImageReader>
#include <QSettings>
#include <QTemporaryDir>

#include <tiffio.h>

#include <cstdio>
#include <cstring>

extern "C" {
#include <jpeglib.h>
}

using namespace documenttest;

namespace {

// A document whose current element is a plain label of the size, a red box covering its page.
std::unique_ptr<CADocument> labelDocument(double w, double h, int kind = kDocTypeLabel)
{
    auto document = std::make_unique<CADocument>();
    CFTCoreDoc *element = document->ftDocument();
    element->setDocumentType(kind);
    // Zero diameters and corner radius leave a plain w by h rectangle, so the tests can expect red
    // close to the page's corners.
    element->layout().outerDiameter = 0;
    element->layout().innerDiameter = 0;
    element->layout().cornerRadius = 0;
    // The measures are set after the type, so the given w and h are the ones that stay whatever
    // the type brings with it.
    element->setDocumentSizeX(w, 0, false);
    element->setDocumentSizeY(h, 0, false);
    auto *box = new CFTFilledBasicShape(0, 0, w, h, nullptr);
    CDDColor red(QColor(255, 0, 0));
    box->SetFillColor(&red);
    box->SetFilled(true);
    // The box goes to the element and is not deleted here, unlike the loose shape in the data path
    // test, which is never added and is deleted by the test itself.
    element->AddObject(box, 0, false, false);
    return document;
}

// What the tests compare of a written TIFF. Everything stays zero or empty when libtiff cannot
// open the data.
struct TiffFacts
{
    uint32_t width = 0, height = 0;
    uint16_t samples = 0, compression = 0, photometric = 0, extra = 0;
    float dpi = 0;
    std::vector<unsigned char> firstPixel;
};

// Puts the bytes into read.tiff in the folder, because TIFFOpen takes a path, then reads the tags
// and the first scanline of the first image. Each call truncates the same file, so a test may call
// it in a loop.
TiffFacts readTiff(const QByteArray &data, const QString &folder)
{
    const QString path = folder + QStringLiteral("/read.tiff");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    TiffFacts facts;
    TIFF *tif = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!tif)
        return facts;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &facts.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &facts.height);
    // The Defaulted variant fills in the TIFF standard's default when the writer left the tag out,
    // so a missing compression tag reads as no compression.
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &facts.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &facts.compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &facts.photometric);
    // This tag answers with two values, a count and a pointer to the sample types. The array
    // belongs to libtiff, so it is not freed here, and only the count is kept.
    uint16_t *types = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &facts.extra, &types);
    float x = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Per centimetre becomes per inch, so 28.35 dots per centimetre compare as about 72 dpi
    // whichever unit the writer chose.
    facts.dpi = unit == RESUNIT_CENTIMETER ? x * 2.54f : x;
    // The buffer must hold a whole scanline even though only its first pixel is kept. One byte per
    // sample is taken, which fits interleaved 8-bit data.
    std::vector<unsigned char> row(TIFFScanlineSize(tif));
    if (TIFFReadScanline(tif, row.data(), 0, 0) >= 0)
        facts.firstPixel.assign(row.begin(), row.begin() + facts.samples);
    TIFFClose(tif);
    return facts;
}

struct JpegFacts
{
    int components = 0, quantDC = 0, density = 0;
    bool adobe = false;
    std::vector<unsigned char> firstPixel;
};

// Decodes the header and a single row from memory. libjpeg reads straight from the bytes of data,
// so they must stay alive until the decompressor is destroyed.
JpegFacts readJpeg(const QByteArray &data)
{
    JpegFacts facts;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    // The error manager has to be in place before jpeg_create_decompress, which already reports
    // its own failures through it.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()), (unsigned long)data.size());
    jpeg_read_header(&cinfo, TRUE);
    facts.components = cinfo.num_components;
    // The entry shrinks as the quality rises, which makes it a fingerprint of the quality the
    // writer used. The quotient for quality 70 is 9.6, which libjpeg rounds to 10.
    facts.quantDC = cinfo.quant_tbl_ptrs[0] ? cinfo.quant_tbl_ptrs[0]->quantval[0] : 0;
    facts.density = cinfo.X_density;
    facts.adobe = cinfo.saw_Adobe_marker;
    // Four-component data comes out as CMYK just as it is stored: libjpeg does not undo Adobe's
    // inversion, so the CMYK test sees the raw polarity.
    jpeg_start_decompress(&cinfo);
    std::vector<unsigned char> row(size_t(cinfo.output_width) * cinfo.output_components);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    facts.firstPixel.assign(row.begin(), row.begin() + cinfo.output_components);
    // Only one row was read, and jpeg_finish_decompress treats unread rows as an error, so the
    // decompression is aborted instead.
    jpeg_abort_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return facts;
}

// Gives each test its own temporary folder and empty settings. Without the clearing, export
// options stored by one test would decide the size and format another one gets.
class DocumentExportTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        QSettings().clear();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(DocumentExportTest, BleedAddsToTheFrameAndMovesTheDesignIn)
{
    auto document = labelDocument(100, 50);
    CDDDrawer drawer(false);
    drawer.scale = 1.0;
    // No component list is passed, so the whole element is rendered. At scale 1 one point is one
    // pixel, which is why the bitmap reports 72 dpi.
    const CCExportBitmap plain = CCDocument::bitmapImageRepForComponents(nullptr, document->ftDocument(), 0, false, 0,
                                                                         0, &drawer);
    EXPECT_EQ(plain.image.size(), QSize(100, 50));
    EXPECT_EQ(plain.dpi, 72);

    // Through the data path: bleed 9 set but unused, then used.
    document->setExport(true);
    QSettings().setValue(QStringLiteral("FTExportTIFFOptions"),
                         QVariantMap{{"BleedsSize", 9.0}, {"UseBleeds", false}, {"Resolution", 72}});
    QImage image = QImage::fromData(document->dataOfType(QLatin1String(CCExportType::kTIFF)));
    EXPECT_EQ(image.size(), QSize(100, 50));
    QSettings().setValue(QStringLiteral("FTExportTIFFOptions"),
                         QVariantMap{{"BleedsSize", 9.0}, {"UseBleeds", true}, {"Resolution", 72}});
    image = QImage::fromData(document->dataOfType(QLatin1String(CCExportType::kTIFF)));
    // Bleed is added on both sides: 100 + 2 × 9 = 118 and 50 + 2 × 9 = 68. A wrong size stops the
    // test here, because the pixels read below would lie elsewhere.
    ASSERT_EQ(image.size(), QSize(118, 68));
    EXPECT_EQ(qAlpha(image.pixel(4, 4)), 0);            // the bleed holds nothing
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));    // the design starts 9 pixels in
    // The design covers pixels 9 to 108 across and 9 to 58 down, so (100, 50) is still red while
    // (113, 63) lies in the far corner of the bleed.
    EXPECT_EQ(image.pixel(100, 50), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(image.pixel(113, 63)), 0);

    // Cut marks: black in the bleed along the trimmed edges, stopping 4.5 points short.
    const CCExportBitmap marked =
        CCDocument::bitmapImageRepForComponents(nullptr, document->ftDocument(), 9, true, 0, 0, &drawer);
    // The trimmed edges lie at 9. Pixel (2, 9) is on the mark along the top edge, before the gap
    // begins, while (6, 3) is on neither that line nor the one at x = 9.
    EXPECT_GT(qAlpha(marked.image.pixel(2, 9)), 0);
    EXPECT_EQ(qAlpha(marked.image.pixel(6, 3)), 0);
}

TEST_F(DocumentExportTest, FirstJpegIs150DpiAtQuality70)
{
    auto document = labelDocument(100, 50);
    document->setExport(true);
    // SetUp has emptied the settings, so the resolution and quality found below come from the
    // defaults written here.
    CCDocument::registerExportDefaults();
    const QByteArray jpeg = document->dataOfType(QLatin1String(CCExportType::kJPEG));
    // An empty result must stop the test here: libjpeg's standard error handler ends the process
    // when it finds no JPEG to read.
    ASSERT_FALSE(jpeg.isEmpty());
    const JpegFacts facts = readJpeg(jpeg);
    EXPECT_EQ(facts.components, 3);
    EXPECT_EQ(facts.density, 150);
    // The luminance table's first entry at quality 70: 16 × (200 − 140) / 100.
    EXPECT_EQ(facts.quantDC, 10);
    // 100 × 150 / 72 = 208.3 and 50 × 150 / 72 = 104.2, both cut to whole pixels. The first export
    // also has no bleed, or the sides would be larger.
    EXPECT_EQ(QImage::fromData(jpeg).size(), QSize(208, 104));
    // The defaults are written once and not over what the user stored.
    QSettings().setValue(QStringLiteral("FTExportJPEGOptions"), QVariantMap{{"Resolution", 300}});
    CCDocument::registerExportDefaults();
    EXPECT_EQ(QSettings().value(QStringLiteral("FTExportJPEGOptions")).toMap().value("Resolution").toInt(), 300);
}

TEST_F(DocumentExportTest, TiffCompressionResolutionAndColourModel)
{
    auto document = labelDocument(100, 50);
    document->setExport(true);
    struct Case
    {
        bool lzw;
        int colorModel;
        int resolution;
    };
    // Both compressions meet both colour models, each time at another resolution, so a value left
    // over from the round before would show up.
    for (const Case &c : {Case{false, 0, 144}, Case{true, 0, 300}, Case{false, 1, 72}, Case{true, 1, 150}}) {
        SCOPED_TRACE(testing::Message() << "lzw " << c.lzw << " colour " << c.colorModel);
        QSettings().setValue(QStringLiteral("FTExportTIFFOptions"),
                             QVariantMap{{"UseTIFFCompression", c.lzw}, {"ColorModel", c.colorModel},
                                         {"Resolution", c.resolution}, {"UseBleeds", true}, {"BleedsSize", 9.0}});
        const TiffFacts facts = readTiff(document->dataOfType(QLatin1String(CCExportType::kTIFF)), dir.path());
        // The width with bleed is 118 points, and the fraction is dropped: 236 pixels at 144 dpi,
        // 491 at 300 (from 491.7), 118 at 72 and 245 at 150 (from 245.8).
        const int side = int(118 * c.resolution / 72.0);
        EXPECT_EQ(int(facts.width), side);
        EXPECT_EQ(facts.compression, c.lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
        // The tolerance absorbs the rounding of a float resolution, which may also have been
        // converted from centimetres.
        EXPECT_NEAR(facts.dpi, c.resolution, 0.5);
        if (c.colorModel == 1) {
            EXPECT_EQ(facts.samples, 4);
            EXPECT_EQ(facts.photometric, PHOTOMETRIC_SEPARATED);
            // The four samples are all inks. Transparency has been flattened, so no alpha is left
            // over as a fifth sample.
            EXPECT_EQ(facts.extra, 0);
            // The bleed's corner is paper white: no ink.
            EXPECT_EQ(facts.firstPixel, (std::vector<unsigned char>{0, 0, 0, 0}));
        } else {
            EXPECT_EQ(facts.photometric, PHOTOMETRIC_RGB);
            EXPECT_EQ(facts.extra, 1); // RGB keeps its alpha
        }
    }
}

TEST_F(DocumentExportTest, CmykJpegHasFourSamplesAndWhiteWithoutInk)
{
    auto document = labelDocument(100, 50);
    document->setExport(true);
    QSettings().setValue(QStringLiteral("FTExportJPEGOptions"),
                         QVariantMap{{"ColorModel", 1}, {"Resolution", 72}, {"CompressionFactor", 9.0},
                                     {"UseBleeds", true}, {"BleedsSize", 9.0}});
    // The bleed puts the first pixel outside the red box, where there is no ink. Inverted, that is
    // 255 in all four samples, and the limit of 253 below leaves room for JPEG's loss.
    const JpegFacts facts = readJpeg(document->dataOfType(QLatin1String(CCExportType::kJPEG)));
    EXPECT_EQ(facts.components, 4);
    // The Adobe marker is how a reader learns that the inks are inverted. Without it the same
    // samples could be taken for full ink.
    EXPECT_TRUE(facts.adobe);
    ASSERT_EQ(facts.firstPixel.size(), 4u);
    // Stored the way every reader of Adobe CMYK JPEG expects it: inverted.
    for (unsigned char v : facts.firstPixel)
        EXPECT_GE(v, 253);
    ASSERT_FALSE(CCExportEncoding::cmykProfilePath().isEmpty());
}

TEST_F(DocumentExportTest, HugeBitmapIsRefusedBeforeAllocatingAndNothingIsWritten)
{
    // A DVD cover at 2400 dpi would need 1.7 GB (the scale in single precision: 25999 pixels).
    auto document = labelDocument(780, 520, kDocTypeDVDCover);
    document->setExport(true);
    QSettings().setValue(QStringLiteral("FTExportTIFFOptions"), QVariantMap{{"Resolution", 2400}});
    // The file exists beforehand with known content, so the last check can tell a refused export
    // from one that had already truncated or replaced its target.
    const QString path = dir.filePath(QStringLiteral("cover.tiff"));
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    CCExportReport report;
    EXPECT_FALSE(document->writeToURL(path, QLatin1String(CCExportType::kTIFF), &report));
    // Exact arithmetic would give 780 × 2400 / 72 = 26000, but the float factor lies just below
    // 33.33…, so the product is cut to 25999. The height is 17333 either way.
    EXPECT_TRUE(report.error.contains(QStringLiteral("25999 × 17333"))) << qPrintable(report.error);
    EXPECT_EQ(fileBytes(path), QByteArray("earlier"));
}

TEST_F(DocumentExportTest, DataPathAnswersErrorsInsteadOfEndingTheProgram)
{
    auto document = labelDocument(100, 50);
    document->setExport(true);
    QString error;
    // PDF is among the formats offered to the user, yet this call answers it with no data and an
    // error text, as it does an unknown type.
    EXPECT_TRUE(document->dataOfType(QLatin1String(CCExportType::kPDF), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // Cleared before the next call, so that each check sees the text of its own failure and not
    // the previous one.
    error.clear();
    EXPECT_TRUE(document->dataOfType(QStringLiteral("GIFImageType"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // Without the printing library installed, EPS says it is not available.
    CCDocumentExportServices::setVectorExport(nullptr);
    error.clear();
    EXPECT_TRUE(document->dataOfType(QLatin1String(CCExportType::kEPS), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // Components render inside their own bounds, without bleed.
    auto *shape = new CFTFilledBasicShape(30, 40, 20, 10, nullptr);
    FTComponentList list{shape};
    CDDDrawer drawer(false);
    drawer.scale = 2.0;
    // Bleed 9 is passed on purpose and has no effect: 20 × 10 at scale 2 gives 40 × 20, where a
    // bleed would have made it 76 × 56.
    EXPECT_EQ(CCDocument::bitmapImageRepForComponents(&list, nullptr, 9, false, 0, 0, &drawer).image.size(),
              QSize(40, 20));
    delete shape;
    // An empty list of components is nothing to render.
    FTComponentList none;
    // Neither an element nor a drawer is given here: an empty list is answered with a null bitmap
    // and does not fall back to a page.
    EXPECT_TRUE(CCDocument::bitmapImageRepForComponents(&none, nullptr, 0, false, 0, 0, nullptr).isNull());
}

TEST_F(DocumentExportTest, SavePanelFolderByModeAndFormatsFromTheBundle)
{
    auto document = labelDocument(100, 50);
    document->setExport(true);
    // The settings are empty at this point, so there is no last export folder and the home folder
    // stands in for it.
    EXPECT_EQ(document->savePanelFolder(), QDir::homePath());
    QSettings().setValue(QStringLiteral("FTLastExportDirectory"), dir.path());
    EXPECT_EQ(document->savePanelFolder(), dir.path());
    {
        // Each save mode is held by a scope object in its own block, so the first mode is over
        // before the second begins.
        CCDocumentSaveModeScope collage(document.get(), 2);
        const QString folder = document->savePanelFolder();
        EXPECT_TRUE(folder.endsWith(QStringLiteral("/Collages")));
        // The folder must exist once it has been asked for, since a save panel is going to open in
        // it.
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
    {
        CCDocumentSaveModeScope templates(document.get(), 1);
        EXPECT_EQ(document->savePanelFolder(), CCEnvironment::userTemplatesPath());
    }

    const QList<CCExportFormat> formats = CCDocument::exportFormats();
    // The number is asserted first, then the order: the two lists compared at the end fix both
    // which formats appear and in what sequence.
    ASSERT_EQ(formats.size(), 4);
    QStringList types, extensions;
    for (const CCExportFormat &f : formats) {
        EXPECT_FALSE(f.title.isEmpty());
        types << f.type;
        extensions << CCExportType::extension(f.type);
    }
    EXPECT_EQ(types, (QStringList{"JPEGImageType", "NSTIFFPboardType", "NSPDFPboardType", "NSPostScriptPboardType"}));
    EXPECT_EQ(extensions, (QStringList{"jpg", "tiff", "pdf", "eps"}));
}

// The resolution comes in as an argument, and unlike the other tests this one does not call
// setExport first.
TEST_F(DocumentExportTest, ScriptingExportReplacesTheExtension)
{
    auto document = labelDocument(100, 50);
    const QString base = dir.filePath(QStringLiteral("out.doc"));
    EXPECT_TRUE(document->exportDocumentToImageFile(base, QStringLiteral("tiff"), 144));
    // The extension .doc gives way to .tiff. At 144 dpi each point becomes two pixels, and the
    // cleared settings add no bleed, hence 200 × 100.
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("out.tiff"))).size(), QSize(200, 100));
    EXPECT_TRUE(document->exportDocumentToImageFile(base, QStringLiteral("jpg"), 72));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("out.jpg"))));
    EXPECT_FALSE(document->exportDocumentToImageFile(base, QStringLiteral("gif"), 72));
    // A refused format must not leave an empty file behind either.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out.gif"))));
}
