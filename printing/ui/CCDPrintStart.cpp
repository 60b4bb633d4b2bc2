/*
 * Gathers what a print needs before and after the dialog: the option flags and paper it opens
 * with, the preferred paper stored on the project at its end, and the output on a printer or into
 * an image. Paper printing goes through CCDPrintRun, which first sets the printer up for the sheet
 * and then draws the pages. Disc images are drawn here straight from the design element's
 * components, with the iterated fields switched to one copy's value for the drawing and reset
 * afterwards.
 */
#include "printing/ui/CCDPrintStart.h"

#include "document/CADocument.h"
#include "foundation/CDDDrawer.h"
#include "formats/CCDPageSizeFormats.h"
#include "model/CFTADocument.h"
#include "model/CFTComponent.h"
#include "model/CFTDocumentController.h"
#include "printing/CCDDefaultPaper.h"
#include "printing/CCDPrintingSheet.h"
#include "printing/ui/CCDPrintRun.h"

#include <QPainter>
#include <QSettings>

#include <cmath>

namespace CCDPrintStart {

QVariantMap printOptionsFromDefaults()
{
    QSettings settings;
    QVariantMap options;
    for (const char *key : {"DottedMark", "CutLines", "MirrorImage"})
        options.insert(QLatin1String(key), settings.value(QLatin1String(key), false).toBool());
    options.insert(QStringLiteral("ReverseOrder"), settings.value(QStringLiteral("ReverseOrder"), true).toBool());
    return options;
}

Preparation preparePrint(CADocument *document)
{
    Preparation prep;
    prep.printSettings = printOptionsFromDefaults();
    QVariantMap settings;
    // Without a document both the element and the document are passed as null. The call also fills
    // `settings`, from which the lines below read the plain paper flag, the title and the default
    // size.
    prep.paper = CCDDefaultPaper::defaultPaperFormatForFTDocument(document ? document->currentElement() : nullptr,
                                                                  document, &settings, false);
    // A missing paper counts as plain whatever the flag says, so the branch below that
    // dereferences the paper runs only when there is one.
    prep.plainPaper = settings.value(QStringLiteral("Is Plain Paper")).toBool() || !prep.paper;
    prep.paperTitle = settings.value(QStringLiteral("Paper Title")).toString();
    if (prep.plainPaper)
        prep.paperSize = CCDPageSizeFormats::getSizeById(settings.value(QStringLiteral("Default Paper Size")).toString());
    else
        prep.paperSize = CCDPaperFormat::paperSizeForPaperFormat(*prep.paper);
    // The mirror flag changes only in this preparation and not in the user's settings, so the
    // user's own choice is still there for other papers.
    if (prep.paper && prep.paper->idString().contains(QLatin1String("Tattoos"), Qt::CaseInsensitive))
        prep.printSettings.insert(QStringLiteral("MirrorImage"), true);
    return prep;
}

void finishPrint(CADocument *document, int, const QString &paperFormatID)
{
    if (CFTDocumentController *root = document ? document->ftDocumentController() : nullptr)
        root->preferredPaperID = CDDString(paperFormatID.isNull() ? QStringLiteral("") : paperFormatID);
}

bool printOnPaper(CCDPrintingSheet *sheet, QPrinter *printer, bool duplexBooklet, QString *error)
{
    CCDPrintRun::preparePrinter(printer, sheet, duplexBooklet);
    return CCDPrintRun::printSheet(sheet, printer, error);
}

QImage discImage(CADocument *document, const std::vector<CFTComponent *> *components, int index, double bleed,
                 int resolution, const QRectF &rect, int counterValue)
{
    if (!document || index < 0 || unsigned(index) >= document->designElementsCount())
        return QImage();
    CFTADocument *e = document->designByIndex(unsigned(index));
    CFTCoreDoc::ftSide *page = e ? e->getPage(0, false) : nullptr;
    const float W = float(e ? e->getDocumentSizeX(0, false) : 0), H = float(e ? e->getDocumentSizeY(0, false) : 0);
    if (!page || !(W > 0) || !(H > 0) || rect.isEmpty())
        return QImage();
    const double w = rect.width(), h = rect.height();
    // Half of what the rect leaves over on each side: a 340-point element and a 334-point rect
    // give an offset of 3 points. A rect larger than the element gives a negative offset and so an
    // empty border.
    const double offX = (W - w) / 2, offY = (H - h) / 2;
    // Pixels per point: 300 dpi gives about 4.17, so a 340-point side becomes 1417 pixels.
    // Resolutions outside 72 to 1200 are clamped rather than refused.
    const double s = std::clamp(resolution, 72, 1200) / 72.0;
    QImage image(int(std::lround(s * w)), int(std::lround(s * h)), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(components ? Qt::transparent : Qt::white);
    const int dpm = int(std::lround(s * 72 / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaled before it is translated, so the offsets, the clip path and the components all stay in
    // the element's points.
    painter.scale(s, s);
    painter.translate(-offX, -offY);
    painter.setClipPath(CADocument::documentSurfacePathForRect(QRectF(0, 0, W, H), e, bleed));
    CDDDrawer drawer(&painter, s, false);
    // Iterated fields draw once, with the copy's value, over the rest.
    e->clearObjects();
    const FTComponentList &list = components ? *components : page->foreground;
    if (!components)
        for (CFTComponent *c : page->background)
            c->Draw(&drawer, false, false, true);
    for (CFTComponent *c : list)
        c->Draw(&drawer, false, false, true);
    // The counters take this copy's value only now, after the other components are drawn;
    // resetObjects below puts the project's fields back before the image is returned.
    e->setValueObjects(counterValue);
    e->DrawCounterComponents(0, &drawer);
    painter.end();
    e->resetObjects();
    return image;
}

} // namespace CCDPrintStart
