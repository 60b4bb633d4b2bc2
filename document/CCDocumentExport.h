#pragma once

#include "model/CFTCoreDoc.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class CDDDrawer;

// The four export types a document writes besides its own package, named as the bundle
// information lists them under "NSExportableAs".
namespace CCExportType {
inline const char kJPEG[] = "JPEGImageType";
inline const char kTIFF[] = "NSTIFFPboardType";
inline const char kEPS[] = "NSPostScriptPboardType";
inline const char kPDF[] = "NSPDFPboardType";

// "FTExportJPEGOptions", "FTExportTIFFOptions", "FTExportEPSOptions", "FTExportPDFOptions";
// "FTExportOptions" for any other type.
QString optionsKey(const QString &type);
// The file extension of a type ("jpg", "tiff", "eps", "pdf"); empty for an unknown type.
QString extension(const QString &type);
} // namespace CCExportType

// One item of the save panel's format list: the name in "NSExportableAs", the title (the bundle
// information's value of that name) and the type it writes (empty for a name not understood).
struct CCExportFormat
{
    QString name;
    QString title;
    QString type;
};

// One option dictionary of the export, as stored in the settings under its type's key. Values
// never written read as 0 or false, the resolution as 600.
struct CCExportOptions
{
    double bleedsSize = 0;
    bool printCutMarks = false;
    bool useBleeds = false;
    int resolution = 600;
    double compressionFactor = 0;
    bool useTIFFCompression = false;
    int colorModel = 0; // 0 RGB with alpha, 1 CMYK without alpha
    bool convertTextToCurves = false;
    QString pdfFilterName;
    QString pdfFilterPath;

    static CCExportOptions fromMap(const QVariantMap &map);
    static CCExportOptions read(const QString &settingsKey);
    // All ten keys.
    QVariantMap toMap() const;
    // The bleed the writers use: 0 unless bleeds are used.
    double effectiveBleed() const { return useBleeds ? bleedsSize : 0; }
};

// A rendered page: RGB with alpha, or (colour model 1) an opaque picture that the encoders
// turn into CMYK. `dpi` is the resolution the files record.
struct CCExportBitmap
{
    QImage image;
    int colorModel = 0;
    double dpi = 72;
    bool isNull() const { return image.isNull(); }
};

// What an export reports beyond success: why it failed, whether the user cancelled, and why a
// PDF workflow failed (the file was written all the same).
struct CCExportReport
{
    QString error;
    bool cancelled = false;
    QString workflowError;
};

// The vector output of the export, provided by the printing library (it owns the rendering
// view and the PDF export operation) and installed at start-up. Without it, PDF and EPS are
// not available and say so.
class CCDocumentVectorExport
{
public:
    virtual ~CCDocumentVectorExport() = default;
    // One page of PDF or EPS of the components, or of page `side` of `element`, with bleed and
    // cut marks; empty on failure.
    virtual QByteArray pdfData(const FTComponentList *components, CFTCoreDoc *element, double bleed, bool cutMarks,
                               int side, CDDDrawer *drawer) = 0;
    virtual QByteArray epsData(const FTComponentList *components, CFTCoreDoc *element, double bleed, bool cutMarks,
                               int side, CDDDrawer *drawer) = 0;
    // Every page of the element as one PDF file, through the export operation with its progress
    // window. False when cancelled (report->cancelled) or failed (report->error); either way
    // a file that was at `path` stays as it was.
    virtual bool writePDF(CFTCoreDoc *element, double bleed, bool cutMarks, const QString &path, CDDDrawer *drawer,
                          const QString &title, const QString &author, CCExportReport *report) = 0;
    // Runs the PDF workflow of that file name (inside the user's workflows folder) on the files;
    // false with an empty error when the user cancelled it.
    virtual bool runWorkflow(const QString &fileName, const QStringList &files, QString *error) = 0;
};

// The frame of a rendering: the components' own bounds (no bleed added), else page `side` of the
// element with twice the bleed; empty without either.
QRectF CCExportRenderingFrame(const FTComponentList *components, const CFTCoreDoc *element, double bleed, int side);

namespace CCDocumentExportServices {
CCDocumentVectorExport *vectorExport();
void setVectorExport(CCDocumentVectorExport *exporter);
// True while a PDF export draws on its worker thread: nothing may change the model (the
// autosave waits).
bool isExportRunning();
void setExportRunning(bool running);
} // namespace CCDocumentExportServices

// Bitmaps of more than this many bytes, or wider or higher than kMaxBitmapSide pixels, are
// refused before anything is allocated.
inline constexpr qint64 kMaxBitmapBytes = qint64(1) << 30;
inline constexpr int kMaxBitmapSide = 32000;

// Encoders of export bitmaps: RGB through Qt's writers, CMYK (sRGB converted with the CMYK
// profile that ghostscript installs, profile embedded) through libtiff and libjpeg.
namespace CCExportEncoding {
// JPEG with quality factor × 10 (7.0 gives 70).
QByteArray jpeg(const CCExportBitmap &bitmap, double compressionFactor);
// TIFF, LZW-compressed or not.
QByteArray tiff(const CCExportBitmap &bitmap, bool lzw);
// The CMYK profile used for the conversion; empty when none is installed.
QString cmykProfilePath();
} // namespace CCExportEncoding
