// Export of a document: the option dictionaries, the page bitmap with bleed, cut marks, colour
// model and resolution, its JPEG and TIFF encodings, and the writers of the save panel's types.

#include "document/CCDocumentExport.h"

#include "platform/SafeFile.h"

#include "document/CADocument.h"
#include "document/CCDocument.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CDDDrawer.h"
#include "foundation/FTBundle.h"
#include "model/CFTComponent.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QSettings>
#include <QVariantList>

#include <atomic>
#include <cmath>
#include <memory>

// Turns the page a window shows, or a given list of components, into the bytes or file of an
// export. writeToURL is the way in for the save panel: picture types and EPS go through
// dataOfType, which reads the stored options, sets up a drawer and hands back bytes to be written
// whole, while a PDF goes straight to a file through the registered vector exporter. JPEG and TIFF
// share one rasteriser, bitmapImageRepForComponents, and differ only in the encoder called after
// it. Failures travel back as an empty result or false, with the reason in an optional error
// string. The vector exporter must be registered before any PDF or EPS is asked for.
Q_LOGGING_CATEGORY(lcExport, "lumora.export")

namespace {

// Not owned and never deleted here, so whoever registers an exporter must keep it alive or set
// null first. While it is null, the PDF and EPS paths produce nothing.
CCDocumentVectorExport *g_vectorExport = nullptr;
// Atomic so that it can be read from any thread. The writers below neither set nor test it; that
// is left to the callers of setExportRunning and isExportRunning.
std::atomic<bool> g_exportRunning{false};

// The name is fixed, so successive exports through a workflow use the same temporary file.
// writeToURL does not remove it afterwards.
const char kPDFWorkflowTempDocument[] = "_PDFWorkflowTempDocument.pdf";

// Returns false every time, so that a bool function can set the reason and leave in one statement.
// A null `error` is accepted and the message is dropped.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Writes the whole file or nothing: a failure leaves what was at the path as it was.
bool writeFileSafely(const QString &path, const QByteArray &data, QString *error)
{
    // Whole and on the disk, or not at all: the earlier file stays as it was.
    const SafeFile::Result written = SafeFile::writeFile(path, data);
    // The save file's own message is preferred because it knows the cause; the general one stands
    // in only when that is empty, so a caller never gets a failure without text.
    if (!written)
        return fail(error, written.message.isEmpty() ? QObject::tr("\"%1\" cannot be written.").arg(path) : written.message);
    return true;
}

} // namespace

// The area to be drawn, in points. A component list wins over the element, and then neither bleed
// nor side matters. For an element the size grows by the bleed on both sides: a 612 × 792 page
// with a bleed of 9 gives 630 × 810, with the origin at (0, 0) being the corner of the bleed, not
// of the trimmed page.
QRectF CCExportRenderingFrame(const FTComponentList *components, const CFTCoreDoc *element, double bleed, int side)
{
    if (components) {
        // An empty list gives an empty frame instead of falling through to the element, so
        // exporting an empty selection fails rather than writing the whole page.
        if (components->empty())
            return QRectF();
        double left = 0, top = 0, right = 0, bottom = 0;
        GetBoundForComponents(&left, &top, &right, &bottom, *components, true);
        return QRectF(left, top, right - left, bottom - top);
    }
    if (element)
        return QRectF(0, 0, element->getDocumentSizeX(side, false) + 2 * bleed,
                      element->getDocumentSizeY(side, false) + 2 * bleed);
    return QRectF();
}

namespace {

// The eight cut marks of a page trimmed to (0, 0, wt, ht), in the bleed b.
void strokeCutMarks(QPainter &painter, double wt, double ht, double b)
{
    // Flat caps end each line exactly at its end points, which keeps the gap between a mark and
    // the trimmed page at its full 4.5 points.
    QPen pen(Qt::black, 0.5);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Two marks per corner, each running from the outer edge of the bleed to 4.5 points from the
    // trim edge. With b = 9 the top left horizontal mark goes from x = -9 to x = -4.5, so it is
    // 4.5 points long and never touches the page.
    const QLineF marks[] = {
        {-b, 0, -4.5, 0},         {0, -b, 0, -4.5},         {wt + 4.5, 0, wt + b, 0},  {wt, -b, wt, -4.5},
        {-b, ht, -4.5, ht},       {0, ht + 4.5, 0, ht + b}, {wt + 4.5, ht, wt + b, ht}, {wt, ht + 4.5, wt, ht + b},
    };
    painter.drawLines(marks, 8);
}

} // namespace

// ---- Types and options -------------------------------------------------------------------------

QString CCExportType::optionsKey(const QString &type)
{
    // PDF, TIFF, JPEG and EPS each keep their options under a key of their own; any other type
    // shares the general key.
    if (type == QLatin1String(kPDF))
        return QStringLiteral("FTExportPDFOptions");
    if (type == QLatin1String(kTIFF))
        return QStringLiteral("FTExportTIFFOptions");
    if (type == QLatin1String(kJPEG))
        return QStringLiteral("FTExportJPEGOptions");
    if (type == QLatin1String(kEPS))
        return QStringLiteral("FTExportEPSOptions");
    return QStringLiteral("FTExportOptions");
}

QString CCExportType::extension(const QString &type)
{
    // The first extension the bundle information lists for the type.
    const QVariantMap extensions = FTBundleInfo(QStringLiteral("FTExportExtensions")).toMap();
    // A type the bundle information does not list gives an empty string, which the caller has to
    // expect.
    const QStringList list = extensions.value(type).toStringList();
    return list.isEmpty() ? QString() : list.front();
}

// Missing keys read as 0, false or an empty string, because an absent value converts to that.
// Resolution is the exception: it is taken only when present, so that the struct's initial value
// survives instead of becoming 0, which would make the drawing scale 0.
CCExportOptions CCExportOptions::fromMap(const QVariantMap &map)
{
    CCExportOptions o;
    o.bleedsSize = map.value(QStringLiteral("BleedsSize")).toDouble();
    o.printCutMarks = map.value(QStringLiteral("PrintCutMarks")).toBool();
    o.useBleeds = map.value(QStringLiteral("UseBleeds")).toBool();
    if (map.contains(QStringLiteral("Resolution")))
        o.resolution = map.value(QStringLiteral("Resolution")).toInt();
    o.compressionFactor = map.value(QStringLiteral("CompressionFactor")).toDouble();
    o.useTIFFCompression = map.value(QStringLiteral("UseTIFFCompression")).toBool();
    o.colorModel = map.value(QStringLiteral("ColorModel")).toInt();
    o.convertTextToCurves = map.value(QStringLiteral("ConvertTextToCurves")).toBool();
    o.pdfFilterName = map.value(QStringLiteral("PDFFilterName")).toString();
    o.pdfFilterPath = map.value(QStringLiteral("PDFFilterPath")).toString();
    return o;
}

CCExportOptions CCExportOptions::read(const QString &settingsKey)
{
    // When nothing is stored under the key this converts to an empty map, so the result is what
    // fromMap makes of no keys at all.
    return fromMap(QSettings().value(settingsKey).toMap());
}

// Writes every key that fromMap reads, under the same names, so options survive a round trip. A
// new option has to be added in both places.
QVariantMap CCExportOptions::toMap() const
{
    return {
        {QStringLiteral("BleedsSize"), bleedsSize},
        {QStringLiteral("PrintCutMarks"), printCutMarks},
        {QStringLiteral("UseBleeds"), useBleeds},
        {QStringLiteral("Resolution"), resolution},
        {QStringLiteral("CompressionFactor"), compressionFactor},
        {QStringLiteral("UseTIFFCompression"), useTIFFCompression},
        {QStringLiteral("ColorModel"), colorModel},
        {QStringLiteral("PDFFilterName"), pdfFilterName},
        {QStringLiteral("PDFFilterPath"), pdfFilterPath},
        {QStringLiteral("ConvertTextToCurves"), convertTextToCurves},
    };
}

CCDocumentVectorExport *CCDocumentExportServices::vectorExport()
{
    return g_vectorExport;
}

void CCDocumentExportServices::setVectorExport(CCDocumentVectorExport *exporter)
{
    g_vectorExport = exporter;
}

bool CCDocumentExportServices::isExportRunning()
{
    return g_exportRunning.load();
}

void CCDocumentExportServices::setExportRunning(bool running)
{
    g_exportRunning.store(running);
}

// ---- Save panel --------------------------------------------------------------------------------

QString CCDocument::savePanelFolder() const
{
    switch (m_saveMode) {
    case 1: {
        // The save modes 1 and 2 last only as long as a CCDocumentSaveModeScope lives. mkpath also
        // makes missing parent folders and does no harm when the folder is already there.
        const QString templates = CCEnvironment::userTemplatesPath();
        QDir().mkpath(templates);
        return templates;
    }
    case 2: {
        // Collages the user saves go to a folder of their own beside the templates.
        const QString collages = QDir(CCEnvironment::appLocalPath()).filePath(QStringLiteral("Collages"));
        QDir().mkpath(collages);
        return collages;
    }
    default: {
        // The two keys keep exports and ordinary saves apart, so exporting to one folder does not
        // move the place where the next save panel opens.
        const QString key = m_export ? QStringLiteral("FTLastExportDirectory") : QStringLiteral("FTLastSaveDirectory");
        const QString stored = QSettings().value(key).toString();
        return stored.isEmpty() ? QDir::homePath() : stored;
    }
    }
}

void CCDocument::registerExportDefaults()
{
    // Each dictionary is stored only when its key is absent, so options the user has changed are
    // kept. It is all or nothing: a stored dictionary that lacks one key is not filled in. No
    // defaults are stored here for PDF, TIFF or EPS, whose first read therefore relies on
    // fromMap's handling of missing keys.
    QSettings settings;
    if (!settings.contains(QStringLiteral("FTExportOptions")))
        settings.setValue(QStringLiteral("FTExportOptions"),
                          QVariantMap{{QStringLiteral("BleedsSize"), 9.0},
                                      {QStringLiteral("PrintCutMarks"), false},
                                      {QStringLiteral("UseBleeds"), true},
                                      {QStringLiteral("Resolution"), 600}});
    if (!settings.contains(QStringLiteral("FTExportJPEGOptions")))
        settings.setValue(QStringLiteral("FTExportJPEGOptions"),
                          QVariantMap{{QStringLiteral("BleedsSize"), 9.0},
                                      {QStringLiteral("PrintCutMarks"), false},
                                      {QStringLiteral("UseBleeds"), false},
                                      {QStringLiteral("Resolution"), 150},
                                      {QStringLiteral("CompressionFactor"), 7.0}});
    settings.sync();
}

QList<CCExportFormat> CCDocument::exportFormats()
{
    QList<CCExportFormat> formats;
    const QVariantList types = FTBundleInfo(QStringLiteral("CFBundleDocumentTypes")).toList();
    if (types.isEmpty())
        return formats;
    // Only the first document type of the bundle information is used, and its order becomes the
    // order of the list.
    for (const QVariant &name : types.front().toMap().value(QStringLiteral("NSExportableAs")).toList()) {
        CCExportFormat format;
        format.name = name.toString();
        format.title = FTBundleInfo(format.name).toString();
        // `type` is filled in only for the four types the writers below know. Another name, such
        // as the package's own type, still gets an entry, with `type` left at its initial value.
        for (const char *known : {CCExportType::kPDF, CCExportType::kTIFF, CCExportType::kJPEG, CCExportType::kEPS})
            if (format.name == QLatin1String(known))
                format.type = format.name;
        formats << format;
    }
    return formats;
}

int CCDocument::exportPageIndex() const
{
    const CCWindowController *controller = windowController();
    return controller ? controller->currentSide() : 0;
}

// ---- The bitmap ----------------------------------------------------------------------------------

CCExportBitmap CCDocument::bitmapImageRepForComponents(const FTComponentList *components, CFTCoreDoc *element,
                                                       double b, bool cutMarks, int side, int colorMode,
                                                       CDDDrawer *drawer, QString *error)
{
    // Returned as it is on every failure, so callers test isNull() and need no separate status.
    CCExportBitmap bitmap;
    const QRectF frame = CCExportRenderingFrame(components, element, b, side);
    // Written as a negated comparison so that a NaN size is refused as well as a zero or negative
    // one.
    if (!(frame.width() > 0) || !(frame.height() > 0)) {
        fail(error, QObject::tr("There is nothing to export."));
        return bitmap;
    }
    const float s = drawer ? float(drawer->scale) : 1.0f;
    // Partial pixels at the right and bottom are dropped: 100.5 points at scale 1 make 100 pixels.
    // The sizes stay in double until they have been checked, so a huge page cannot overflow an int
    // on the way.
    const double pixelsW = std::floor(double(s) * frame.width());
    const double pixelsH = std::floor(double(s) * frame.height());
    // Checked before anything is allocated: a failed allocation must never be the first sign.
    const double bytes = pixelsW * pixelsH * 4;
    if (!(pixelsW >= 1) || !(pixelsH >= 1) || pixelsW > kMaxBitmapSide || pixelsH > kMaxBitmapSide
        || bytes > double(kMaxBitmapBytes)) {
        // The size is rounded up to whole megabytes of 1024 × 1024 bytes: 20000 × 20000 pixels at
        // 4 bytes each are reported as 1526 MB.
        fail(error, QObject::tr("The picture would be %1 × %2 pixels (%3 MB), too large to make. Choose a lower "
                                "resolution.")
                        .arg(qint64(pixelsW))
                        .arg(qint64(pixelsH))
                        .arg(qint64(std::ceil(bytes / (1024.0 * 1024.0)))));
        return bitmap;
    }
    const bool cmyk = colorMode == 1;
    // Both formats take 4 bytes a pixel, which is what the size check above counts. The check does
    // not promise that the memory can be had, hence the null test that follows.
    QImage image(int(pixelsW), int(pixelsH), cmyk ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        fail(error, QObject::tr("There is not enough memory for a picture of %1 × %2 pixels.")
                        .arg(qint64(pixelsW))
                        .arg(qint64(pixelsH)));
        return bitmap;
    }
    // CMYK has no alpha: where nothing is drawn there is no ink, which is white.
    image.fill(cmyk ? Qt::white : Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter applies these in reverse order to a point: the bleed offset first, then the
    // frame's origin, then the scale. With a bleed of 9 and a scale of 2, the page's corner (0, 0)
    // lands on pixel (18, 18), and (-9, -9) on pixel (0, 0). The bleed offset is for pages only,
    // since a component frame already has its true origin.
    painter.scale(s, s);
    painter.translate(-frame.x(), -frame.y());
    if (element && !components)
        painter.translate(b, b);

    // Declared at function level because `drawer` may point to it and is still read after the
    // drawing, when the resolution is worked out.
    std::unique_ptr<CDDDrawer> ownDrawer;
    if (!drawer) {
        ownDrawer = std::make_unique<CDDDrawer>(&painter, 1.0, false);
        drawer = ownDrawer.get();
    }
    // A caller's drawer may be in use with another painter. It is remembered here and put back at
    // the end; otherwise the drawer would keep a pointer to this function's local painter.
    QPainter *previous = drawer->painter();
    drawer->setPainter(&painter);

    // Encloses the clip set below. The matching restore removes it before the cut marks are drawn,
    // so that the clip cannot cut them off.
    painter.save();
    const bool pageOfElement = element && !components;
    if (pageOfElement) {
        painter.setClipPath(CADocument::documentSurfacePathForRect(QRectF(-b, -b, frame.width(), frame.height()),
                                                                   element, b));
        // The fill happens inside the clip, so the area outside the document's surface stays
        // transparent, or white for CMYK.
        if (drawer->whiteBackground)
            painter.fillRect(QRectF(-b, -b, frame.width(), frame.height()), Qt::white);
        // A negative side is taken as page 0. When the element has no such page nothing is drawn,
        // but the picture is still returned at its full size.
        if (CFTCoreDoc::ftSide *page = element->getPage(unsigned(std::max(side, 0)), false)) {
            // Painting order is stacking order: master background, master foreground, then the
            // page's own background and foreground, so the page's components cover those of its
            // master.
            if (page->master) {
                element->validateMasterPageObjectsValueForPage(side);
                for (const FTComponentList *list : {&page->master->background, &page->master->foreground})
                    for (CFTComponent *c : *list)
                        c->Draw(drawer, false, false, true);
            }
            for (const FTComponentList *list : {&page->background, &page->foreground})
                for (CFTComponent *c : *list)
                    c->Draw(drawer, false, false, true);
        }
    } else if (components) {
        for (CFTComponent *c : *components)
            c->Draw(drawer, false, false, true);
    }
    painter.restore();

    if (cutMarks) {
        if (pageOfElement)
            strokeCutMarks(painter, frame.width() - 2 * b, frame.height() - 2 * b, b);
        else
            strokeCutMarks(painter, frame.width(), frame.height(), 0);
    }
    // The painter has to let go of the image before its resolution is set and it is moved into the
    // result.
    painter.end();
    drawer->setPainter(previous);

    // An export, or a drawing on white, records its real resolution, so it prints at the size of
    // the page. Otherwise 72 is recorded whatever the scale, and the extra pixels make the picture
    // count as larger.
    bitmap.dpi = (drawer->whiteBackground || drawer->exportMode) ? double(s) * 72.0 : 72.0;
    // Images store dots per metre, and an inch is 0.0254 m: 150 dpi becomes 5906.
    const int dotsPerMetre = int(std::lround(bitmap.dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    bitmap.image = std::move(image);
    // The pixels are RGB in either case. This only passes the choice of CMYK on to the encoder.
    bitmap.colorModel = cmyk ? 1 : 0;
    return bitmap;
}

QByteArray CCDocument::JPEGDataForComponents(const FTComponentList *components, CFTCoreDoc *element, double bleed,
                                             bool cutMarks, int side, double compressionFactor, int colorMode,
                                             CDDDrawer *drawer, QString *error)
{
    const CCExportBitmap bitmap =
        bitmapImageRepForComponents(components, element, bleed, cutMarks, side, colorMode, drawer, error);
    // The bitmap step has already put its reason in `error`, so it is not overwritten with a
    // general message.
    if (bitmap.isNull())
        return QByteArray();
    QByteArray data = CCExportEncoding::jpeg(bitmap, compressionFactor);
    if (data.isEmpty())
        fail(error, QObject::tr("The JPEG picture could not be made."));
    return data;
}

QByteArray CCDocument::TIFFDataForComponents(const FTComponentList *components, CFTCoreDoc *element, double bleed,
                                             bool cutMarks, int side, bool useCompression, int colorMode,
                                             CDDDrawer *drawer, QString *error)
{
    const CCExportBitmap bitmap =
        bitmapImageRepForComponents(components, element, bleed, cutMarks, side, colorMode, drawer, error);
    // As for JPEG, the reason is already set by the bitmap step; only a failure of the encoder
    // gets a message below.
    if (bitmap.isNull())
        return QByteArray();
    QByteArray data = CCExportEncoding::tiff(bitmap, useCompression);
    if (data.isEmpty())
        fail(error, QObject::tr("The TIFF picture could not be made."));
    return data;
}

QByteArray CCDocument::PDFDataForComponents(const FTComponentList *components, CFTCoreDoc *element, double bleed,
                                            bool cutMarks, int side, CDDDrawer *drawer)
{
    // Without a registered exporter the answer is empty and carries no message, so a caller that
    // reports errors has to supply one.
    CCDocumentVectorExport *vector = CCDocumentExportServices::vectorExport();
    return vector ? vector->pdfData(components, element, bleed, cutMarks, side, drawer) : QByteArray();
}

QByteArray CCDocument::PDFDataForComponents(const FTComponentList *components, double bleed, bool cutMarks, int side,
                                            CDDDrawer *drawer)
{
    return PDFDataForComponents(components, ftDocument(), bleed, cutMarks, side, drawer);
}

QByteArray CCDocument::EPSDataForComponents(const FTComponentList *components, CFTCoreDoc *element, double bleed,
                                            bool cutMarks, int side, CDDDrawer *drawer)
{
    CCDocumentVectorExport *vector = CCDocumentExportServices::vectorExport();
    return vector ? vector->epsData(components, element, bleed, cutMarks, side, drawer) : QByteArray();
}

// ---- The writers -----------------------------------------------------------------------------------

QByteArray CCDocument::dataOfType(const QString &type, QString *error)
{
    // Tested before anything else because the package's own type needs neither drawer, options nor
    // a page.
    if (type == CAEnvironment::sharedEnvironment()->productDocumentType())
        return documentDataForComponents(nullptr);

    CCExportOptions options;
    // Holds only outside an export. When the document is marked as exporting, the stored options
    // replace the whole struct, this factor included.
    options.compressionFactor = 7.0;
    if (m_export)
        options = CCExportOptions::read(CCExportType::optionsKey(type));
    CDDDrawer drawer(false);
    // Drawing is in points, 72 to the inch, so a resolution of 150 gives a scale of about 2.08.
    drawer.scale = options.resolution / 72.0;
    drawer.textAsCurves = options.convertTextToCurves;
    drawer.exportMode = m_export;

    CFTCoreDoc *element = ftDocument();
    if (!element) {
        fail(error, QObject::tr("The document has no design element to export."));
        return QByteArray();
    }
    const int side = exportPageIndex();
    const double b = options.effectiveBleed();
    if (type == QLatin1String(CCExportType::kTIFF))
        return TIFFDataForComponents(nullptr, element, b, options.printCutMarks, side, options.useTIFFCompression,
                                     options.colorModel, &drawer, error);
    if (type == QLatin1String(CCExportType::kJPEG))
        return JPEGDataForComponents(nullptr, element, b, options.printCutMarks, side, options.compressionFactor,
                                     options.colorModel, &drawer, error);
    if (type == QLatin1String(CCExportType::kEPS)) {
        // Tested here, ahead of the call, to tell a missing exporter from one that failed; both
        // would give empty data.
        if (!CCDocumentExportServices::vectorExport()) {
            fail(error, QObject::tr("EPS export is not available."));
            return QByteArray();
        }
        QByteArray data = EPSDataForComponents(nullptr, element, b, options.printCutMarks, side, &drawer);
        if (data.isEmpty())
            fail(error, QObject::tr("The EPS file could not be made."));
        return data;
    }
    if (type == QLatin1String(CCExportType::kPDF)) {
        // Every page of a PDF is written by writeToURL; this path has none to give.
        fail(error, QObject::tr("A PDF holds every page and is written as a whole file."));
        return QByteArray();
    }
    fail(error, QObject::tr("The type \"%1\" cannot be exported.").arg(type));
    return QByteArray();
}

// Unlike the other writers this one needs a report that is not null; writeToURL sees to that by
// passing a local one where its caller gave none.
bool CCDocument::writePDFDataForDocument(CFTCoreDoc *element, double bleed, bool cutMarks, const QString &path,
                                         CDDDrawer *drawer, CCExportReport *report)
{
    CCDocumentVectorExport *vector = CCDocumentExportServices::vectorExport();
    if (!vector) {
        report->error = QObject::tr("PDF export is not available.");
        return false;
    }
    if (!element) {
        report->error = QObject::tr("The document has no design element to export.");
        return false;
    }
    QString title = element->getDocumentName().getData();
    // An unnamed element takes its title from the file name without its last extension, so
    // "Menu.v2.thread" gives "Menu.v2". A document that was never saved keeps an empty title.
    if (title.isEmpty() && !m_filePath.isEmpty())
        title = QFileInfo(m_filePath).completeBaseName();
    return vector->writePDF(element, bleed, cutMarks, path, drawer, title, element->getDocumentAuthor().getData(),
                            report);
}

bool CCDocument::writeToURL(const QString &path, const QString &type, CCExportReport *report)
{
    CCExportReport local;
    // Lets the rest write to `r` without null tests, whether or not the caller wants a report.
    CCExportReport &r = report ? *report : local;
    if (type != QLatin1String(CCExportType::kPDF)) {
        const QByteArray data = dataOfType(type, &r.error);
        // Empty data counts as failure and returns before the file is touched. The general message
        // is used only where dataOfType left none.
        if (data.isEmpty()) {
            if (r.error.isEmpty())
                r.error = QObject::tr("There is nothing to export.");
            return false;
        }
        return writeFileSafely(path, data, &r.error);
    }

    // These options are read whether or not the document is marked as exporting. The resolution
    // stored with them is not used: the scale is fixed at 600 / 72, about 8.33.
    const CCExportOptions options = CCExportOptions::read(QStringLiteral("FTExportPDFOptions"));
    CDDDrawer drawer(false);
    drawer.scale = 600.0 / 72.0;
    drawer.textAsCurves = options.convertTextToCurves;
    const double b = options.effectiveBleed();
    const QString workflow = options.pdfFilterPath;
    if (!workflow.isEmpty()) {
        const QString temporary = QDir(CCEnvironment::tempPath()).filePath(QLatin1String(kPDFWorkflowTempDocument));
        // The workflow's copy first; a cancel of that copy skips the workflow, and the chosen
        // file is written whatever became of it.
        CCExportReport first;
        // The copy has a report of its own so that its cancel or error does not mark the user's
        // file as failed. Trouble with the workflow reaches the caller only as workflowError, and
        // the return value depends on the final write alone.
        if (writePDFDataForDocument(ftDocument(), b, options.printCutMarks, temporary, &drawer, &first)) {
            QString why;
            // No null test is needed: writePDFDataForDocument returns true only when an exporter
            // is registered.
            if (!CCDocumentExportServices::vectorExport()->runWorkflow(workflow, {temporary}, &why))
                r.workflowError = why;
        } else if (!first.cancelled) {
            r.workflowError = first.error;
        }
    }
    return writePDFDataForDocument(ftDocument(), b, options.printCutMarks, path, &drawer, &r);
}

// ---- The scripting export ------------------------------------------------------------------------------

bool CADocument::exportDocumentToImageFile(const QString &path, const QString &fileType, int resolution,
                                           QString *error)
{
    // Takes everything from its arguments and fixed values, not from the stored export options:
    // the first page, no bleed, no cut marks, colour model 0 and a JPEG factor of 7.
    CDDDrawer drawer(false);
    drawer.scale = resolution / 72.0;
    drawer.exportMode = true;
    CFTCoreDoc *element = ftDocument();
    if (!element || path.isEmpty())
        return fail(error, QObject::tr("There is nothing to export."));
    QByteArray data;
    // The comparison is exact, so "JPG" and "jpeg" are refused. The accepted word is also used
    // unchanged as the extension of the file.
    if (fileType == QLatin1String("tif") || fileType == QLatin1String("tiff"))
        data = TIFFDataForComponents(nullptr, element, 0, false, 0, false, 0, &drawer, error);
    else if (fileType == QLatin1String("jpg"))
        data = JPEGDataForComponents(nullptr, element, 0, false, 0, 7.0, 0, &drawer, error);
    else if (fileType == QLatin1String("pdf"))
        data = PDFDataForComponents(nullptr, element, 0, false, 0, &drawer);
    else
        return fail(error, QObject::tr("The type \"%1\" cannot be exported.").arg(fileType));
    if (data.isEmpty())
        return false;
    const QFileInfo info(path);
    // The file written may differ from `path`, since its last extension is replaced by the type:
    // "cover.old.png" exported as "jpg" becomes "cover.old.jpg" in the same folder, and "flyer"
    // becomes "flyer.jpg".
    const QString target = info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + fileType);
    return writeFileSafely(target, data, error);
}
