#pragma once

#include "document/CCDocumentExport.h"

// The vector half of the documents' export: PDF and EPS data of one page through the rendering
// view, the PDF file of every page through the export operation, and the PDF workflows. A
// program that exports calls install() once at start-up.
class CCPrintingExport : public CCDocumentVectorExport
{
public:
    static void install();

    QByteArray pdfData(const FTComponentList *components, CFTCoreDoc *element, double bleed, bool cutMarks, int side,
                       CDDDrawer *drawer) override;
    QByteArray epsData(const FTComponentList *components, CFTCoreDoc *element, double bleed, bool cutMarks, int side,
                       CDDDrawer *drawer) override;
    bool writePDF(CFTCoreDoc *element, double bleed, bool cutMarks, const QString &path, CDDDrawer *drawer,
                  const QString &title, const QString &author, CCExportReport *report) override;
    bool runWorkflow(const QString &fileName, const QStringList &files, QString *error) override;

    // EPS of the first page of PDF data (Poppler's PostScript converter); empty when the
    // conversion fails or its result is no EPS.
    static QByteArray epsFromPdf(const QByteArray &pdf, const QSizeF &pageSize);

private:
    QByteArray pageData(const FTComponentList *components, CFTCoreDoc *element, double bleed, bool cutMarks, int side,
                        CDDDrawer *drawer, bool fimBarcode);
};
