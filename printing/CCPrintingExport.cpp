/*
 * Turns one page of a design into PDF or EPS bytes, writes a whole design element to a PDF file
 * and runs a PDF workflow on finished files. The PDF and EPS calls share pageData, which gathers
 * the component lists, gives them to a CCRenderingView and paints that view through a QPdfWriter;
 * the EPS call then converts the result. Single-page failures come back as empty data. The file
 * and workflow calls answer false and pass the reason out separately, with a user's cancel kept
 * apart from an error.
 */
#include "printing/CCPrintingExport.h"

#include "document/CADocument.h"
#include "foundation/CDDDrawer.h"
#include "foundation/FTBundle.h"
#include "foundation/FTPdf.h"
#include "printing/CCPDFWriteOperation.h"
#include "printing/CCRenderingView.h"
#include "printing/PTAutomatorWorkflow.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>


#include <cmath>
#include <memory>

// The exporter is a function static, so the pointer handed to the export services stays valid
// until the program ends, and a repeated call registers the same object.
void CCPrintingExport::install()
{
    static CCPrintingExport exporter;
    CCDocumentExportServices::setVectorExport(&exporter);
}

QByteArray CCPrintingExport::pageData(const FTComponentList *components, CFTCoreDoc *element, double b,
                                      bool cutMarks, int side, CDDDrawer *drawer, bool fimBarcode)
{
    // The frame is in points and includes the bleed; it fixes both the page size and the origin of
    // the drawing.
    const QRectF frame = CCExportRenderingFrame(components, element, b, side);
    // Written as a negated "greater than" so that a NaN size is refused along with zero and
    // negative ones.
    if (!(frame.width() > 0) || !(frame.height() > 0))
        return QByteArray();
    std::optional<QPainterPath> clip;
    const FTComponentList *fore = components, *back = nullptr, *master = nullptr, *masterBack = nullptr;
    if (element) {
        // The view shifts its origin inward by b before it clips, so the outline's rectangle is
        // moved back by b to cover the bleed too.
        clip = CADocument::documentSurfacePathForRect(
            QRectF(frame.x() - b, frame.y() - b, frame.width(), frame.height()), element, b);
        // Lists given by the caller win; the element's own front and back lists are fetched just
        // when none were given.
        if (!components) {
            fore = element->GetComponentsPtr(side, false, false);
            back = element->GetComponentsPtr(side, true, false);
        }
        if (element->doesPageHasMasterPage(side)) {
            // Master values are brought up to date before the master lists are fetched and drawn,
            // because the view has no document here and cannot do it.
            element->validateMasterPageObjectsValueForPage(side);
            master = element->GetMasterPageComponentsPtrForPage(side, false);
            masterBack = element->GetMasterPageComponentsPtrForPage(side, true);
        }
    }
    CCRenderingView view(QRectF(QPointF(0, 0), frame.size()), b, fore, back, clip, cutMarks, 0,
                         fimBarcode && element && element->isFIMBarcodeAllow(), 1.0, drawer);
    view.setMasterComponents(master, masterBack);
    // The constructor starts the bounds at the origin, while this frame may start elsewhere.
    view.setBounds(frame);

    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(FTBundleInfo(QStringLiteral("CFBundleName")).toString());
        writer.setResolution(600);
        writer.setPageSize(QPageSize(frame.size(), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Declared after the writer so that it is destroyed first, also on the early returns.
        QPainter painter;
        if (!painter.begin(&writer))
            return QByteArray();
        painter.setRenderHint(QPainter::Antialiasing);
        // The writer counts 600 units to the inch and the view draws in points, so 72 points
        // become 600 units.
        painter.scale(600.0 / 72.0, 600.0 / 72.0);
        painter.translate(-frame.x(), -frame.y());
        view.drawRect(&painter, frame);
        // Ending the painter finishes the PDF, so the bytes are complete before they are returned.
        if (!painter.end())
            return QByteArray();
    }
    return data;
}

QByteArray CCPrintingExport::pdfData(const FTComponentList *components, CFTCoreDoc *element, double bleed,
                                     bool cutMarks, int side, CDDDrawer *drawer)
{
    return pageData(components, element, bleed, cutMarks, side, drawer, true);
}

QByteArray CCPrintingExport::epsData(const FTComponentList *components, CFTCoreDoc *element, double bleed,
                                     bool cutMarks, int side, CDDDrawer *drawer)
{
    // The converter needs the page size, which pageData does not hand back, so it is worked out
    // again from the same arguments.
    const QRectF frame = CCExportRenderingFrame(components, element, bleed, side);
    const QByteArray pdf = pageData(components, element, bleed, cutMarks, side, drawer, false);
    return pdf.isEmpty() ? QByteArray() : epsFromPdf(pdf, frame.size());
}

QByteArray CCPrintingExport::epsFromPdf(const QByteArray &pdf, const QSizeF &pageSize)
{
    const QByteArray eps = FTPdfToEps(pdf, pageSize);
    // A wrong page still answers success with a broken file: check what came out.
    if (!eps.startsWith("%!PS-Adobe-3.0 EPSF-3.0") || !eps.contains("%%BoundingBox:") || !eps.contains("showpage"))
        return QByteArray();
    return eps;
}

bool CCPrintingExport::writePDF(CFTCoreDoc *element, double b, bool cutMarks, const QString &path, CDDDrawer *drawer,
                                const QString &title, const QString &author, CCExportReport *report)
{
    // Page 0 sets the size for the whole file. With b = 9, a 252 x 144 design gives a 270 x 162
    // sheet and a clip rectangle starting at (-9, -9).
    const double W = element->getDocumentSizeX(0, false) + 2 * b;
    const double H = element->getDocumentSizeY(0, false) + 2 * b;
    const QPainterPath clip = CADocument::documentSurfacePathForRect(QRectF(-b, -b, W, H), element, b);
    auto view = std::make_unique<CCRenderingView>(QRectF(0, 0, W, H), element, b, cutMarks, 0, clip, false, drawer);
    view->setBounds(QRectF(0, 0, W, H));
    CCPrintInfo info;
    info.paperSize = QSizeF(W, H);
    if (!title.isEmpty())
        info.dictionary.insert(QStringLiteral("FTDocumentTitle"), title);
    if (!author.isEmpty())
        info.dictionary.insert(QStringLiteral("FTDocumentAuthor"), author);
    std::shared_ptr<CCPDFWriteOperation> operation;
    try {
        // The operation takes over the view, so the local pointer is empty from here on.
        operation = CCPDFWriteOperation::operationWithView(std::move(view), path, info);
    } catch (const CCPDFWriteOperationExistsException &) {
        report->error = QObject::tr("Another PDF export is running. Try again when it has finished.");
        return false;
    }
    const bool written = operation->runOperation();
    // A cancelled run returns false with the error left untouched, so callers must look at the
    // cancelled flag before treating false as a failure.
    report->cancelled = operation->wasCancelled();
    if (!written && !report->cancelled)
        report->error = operation->errorString();
    return written;
}

bool CCPrintingExport::runWorkflow(const QString &fileName, const QStringList &files, QString *error)
{
    // A run the user cancelled answers false without an error: nothing to tell.
    bool cancelled = false;
    const QString why = PTAutomatorWorkflow::executeWorkflow(fileName, files, &cancelled);
    // Written on success as well, which clears any older text in the caller's string.
    if (error)
        *error = why;
    return why.isEmpty() && !cancelled;
}
