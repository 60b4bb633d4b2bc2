#pragma once

#include "formats/CCDPaperFormat.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <vector>

class CADocument;
class CCDPrintingSheet;
class CFTComponent;
class QPrinter;

// What the document window's Print command does around the print dialog: the print settings and
// paper the dialog opens with, the paper print when it closes with Print, the project's
// preferred paper, and the disc images of the drive printers.
namespace CCDPrintStart {

// "DottedMark", "CutLines", "MirrorImage" (absent: NO) and "ReverseOrder" (absent: YES) from
// the user's settings.
QVariantMap printOptionsFromDefaults();

struct Preparation
{
    QVariantMap printSettings;    // the four options; "MirrorImage" on for tattoo papers
    CCDPaperFormatPtr paper;      // null: plain paper
    bool plainPaper = true;
    QString paperTitle;           // to select in the dialog's paper pop-up
    QSizeF paperSize;             // points
};
// The settings and paper the print dialog opens with for the project's current element.
Preparation preparePrint(CADocument *document);

// The print dialog closed with `code` (0 cancel, 1 print): the paper it showed becomes the
// project's preferred paper (also on cancel). Nothing else of the project changes.
void finishPrint(CADocument *document, int code, const QString &paperFormatID);

// Prints the sheet on the printer (set up as the sheet needs it); false with `error` when the
// printer could not print.
bool printOnPaper(CCDPrintingSheet *sheet, QPrinter *printer, bool duplexBooklet, QString *error = nullptr);

// A disc image: the rect's size (points) centred on design element `index`, at `resolution`
// dots per inch, its counters and data fields at copy `counterValue`. Without components the
// element's page 0 on white; with them only those, on transparency. Null for an element
// without size or an index outside the project.
QImage discImage(CADocument *document, const std::vector<CFTComponent *> *components, int index, double bleed,
                 int resolution, const QRectF &rect, int counterValue);

} // namespace CCDPrintStart
