/*
 * Builds the projects, design elements, labels and papers that the sheet and drag tests combine,
 * in memory and without reading format files. Sizes are in points.
 */
#pragma once

#include "document/CADocument.h"
#include "foundation/FTDocumentType.h"
#include "formats/CCDPaperFormat.h"
#include "model/CFTADocument.h"
#include "model/CFTCounterField.h"
#include "model/CFTDocumentController.h"
#include "model/CFTFilledBasicShape.h"

#include <QSettings>

#include <memory>

namespace sheettest {

// A project with no elements yet.
inline std::unique_ptr<CADocument> emptyProject()
{
    return std::make_unique<CADocument>(std::make_unique<CFTDocumentController>());
}

inline CFTADocument *addElement(CADocument *doc, int type, double w, double h, int pages = 1)
{
    auto *e = new CFTADocument;
    e->setDocumentType(type);
    e->setDocumentSizeX(w, 0, false);
    e->setDocumentSizeY(h, 0, false);
    // A disc takes its outer diameter from the width and gets a 41 mm hole (116.22 points). Other
    // types have the round measures cleared, so only width and height shape them.
    if (type == kDocTypeDisc) {
        e->SetOuterDiameter(w);
        e->SetInnerDiameter(41.0 * 72 / 25.4);
    } else {
        e->layout().outerDiameter = e->layout().innerDiameter = e->layout().cornerRadius = 0;
    }
    while (e->getSidesCount(false) < pages)
        e->addPage(2, 0, -1);
    doc->addDesignElement(e);
    return e;
}

inline CCDLabelFormat label(int type, double x, double y, double w, double h, double hole = 0)
{
    CCDLabelFormat l;
    l.setLabelType(type);
    l.setX(float(x));
    l.setY(float(y));
    l.setWidth(float(w));
    l.setHeight(float(h));
    l.setHoleDiameter(float(hole));
    return l;
}

// Six 117 mm discs on an A4 sheet, two across, three down.
inline CCDPaperFormat sixDiscSheet()
{
    CCDPaperFormat paper;
    paper.setId(QStringLiteral("Test Six Discs"));
    paper.setPaperSize(QStringLiteral("A4"));
    const double d = 117 * 72 / 25.4;
    // Labels run row by row, so label 1 is right of label 0. The block reaches x 683.31 and y
    // 1024.96; the tests therefore give the sheet 720 by 1080 points.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            paper.addLabel(label(kDocTypeDisc, 10 + c * (d + 10), 10 + r * (d + 10), d, d, 41 * 72 / 25.4));
    return paper;
}

} // namespace sheettest
