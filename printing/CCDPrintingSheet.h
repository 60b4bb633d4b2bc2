#pragma once

#include "formats/CCDLabelFormat.h"
#include "document/CADocument.h"
#include "formats/CCDPaperFormat.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTransform>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class CFTADocument;
class QPainter;

// One label of one printed page: the label's geometry and kind (an own copy), the design
// element printed there (its index in the project, -1: empty) and which page of that element.
struct CCDPrintingDesignElementContainer
{
    CCDLabelFormat paperLabel;
    int designElementIndex = -1;
    int designElementSide = 0;
};
using CCDPrintingPage = QList<CCDPrintingDesignElementContainer>;

// What the sheet asks of the print dialog that owns it; every answer defaults to "none".
class CCDPrintingSheetHost
{
public:
    virtual ~CCDPrintingSheetHost() = default;
    // The element picked in the dialog's picker, -1 when none.
    virtual int selectedDesignElement() const { return -1; }
    virtual bool isWindowLoaded() const { return false; }
    // Burnt-in-the-drive media; not offered until direct-to-disc printing lands.
    virtual bool isLightScribeMediaSelected() const { return false; }
    virtual bool isLabelFlashMediaSelected() const { return false; }
};

// The label sheet of a print: for every printed page the paper's labels and the design element
// page each one shows (the design-elements map), the assignment of elements to labels, plain
// paper (elements stacked on one page), bleeds, the rendered element pages, and the drawing of
// one page for the preview or the printer. Qt Core and Gui only: the preview widget
// (CCDPrintingView, printing/ui) and the print run draw through it.
//
// Pages count from 1; page 1 is the master copy from which every later page is made when first
// needed. Everything runs on the main thread.
class CCDPrintingSheet : public QObject
{
    Q_OBJECT
public:
    enum ViewMode { PrintMode = 0, PreviewMode = 1, CalibrationMode = 2 };
    enum PrintSide { FrontPass = 0, BackPass = 1, Duplex = 2 };

    // The print settings carry "CutLines", "DottedMark", "MirrorImage" and "ReverseOrder"
    // (booleans). `paper` null: plain paper of `paperSize` points (also when `plainPaper`).
    // Resolutions outside 72 to 1200 dpi print at 300.
    CCDPrintingSheet(CCDPrintingSheetHost *host, CADocument *document, const QVariantMap &printSettings,
                     const CCDPaperFormat *paper, QSizeF paperSize, bool vectorPrinting, bool plainPaper,
                     int resolution, int viewMode, int printSide, QObject *parent = nullptr);
    ~CCDPrintingSheet() override;

    CADocument *document() const { return m_document; }
    const CCDPaperFormat *paper() const { return m_paper.get(); }
    QRectF printRect() const { return m_printRect; }
    // The sheet takes the size of a page-size id (Letter for an unknown one).
    void setPaperSize(const QString &pageSizeId);
    QVariantMap printSettings() const { return m_printSettings; }
    void setPrintSettings(const QVariantMap &settings) { m_printSettings = settings; }
    static int clampedResolution(int dpi);

    // ---- The map --------------------------------------------------------------------------
    void createDesignElementsMapWithPaperFormat(const CCDPaperFormat *paper);
    void createDesignElementsMapWithDirectPrintingPaperFormat(const CCDPaperFormat *paper);
    void renewDesignElementsMap();
    void clearDesignElementsMap();
    void indexingFirstPageOfDesignElementsMap();
    void indexingCurrentPageOfDesignElementsMap();
    void processDesignElementsMap();
    void processAllPagesOfDesignElementsMap();
    void clearImageList();
    // On the current page; missing pages, positions or elements change nothing.
    void addDesignElementIntoMap(int position, int elementIndex);
    void removeDesignElementFromMap(int position);

    // The containers of the current page (empty when none) and of any built page.
    CCDPrintingPage designElementsMap() const { return m_map.value(m_curPage); }
    bool hasPage(int page) const { return m_map.contains(page); }
    CCDPrintingPage pageAt(int page) const { return m_map.value(page); }
    int currentDesignIndex() const;
    int isDesignElementOnPaper(int elementIndex) const;
    bool notEmpty() const;
    // The booklet element of the current page (kinds 41 to 43); -1 when none.
    int designElementForMultipageBooklet() const;
    int lightScribeImageIndexForPage(int page) const;
    int labelFlashImageIndexForPage(int page) const { return lightScribeImageIndexForPage(page); }

    // ---- Settings ---------------------------------------------------------------------------
    bool isSinglePaper() const { return m_singlePaper; }
    int viewMode() const { return m_viewMode; }
    bool previewMode() const { return m_viewMode == PreviewMode; }
    bool calibrationMode() const { return m_viewMode == CalibrationMode; }
    static int resolutionForViewMode(int mode) { return mode == PreviewMode ? 150 : 600; }
    int copies() const { return m_copies; }
    void setCopies(int copies);
    int curPage() const { return m_curPage; }
    void setCurPage(int page);
    int printSide() const { return m_printSide; }
    void setPrintSide(int side) { m_printSide = side; }
    void setDrawCutMarkers(bool on);
    void setDrawDotMarkers(bool on);
    void setVectorPrinting(bool on);
    bool vectorPrinting() const { return m_vectorPrinting; }
    void setMirrorImage(bool on);
    void setReverseOrder(bool on);
    void setResolution(int dpi) { m_resolution = float(clampedResolution(dpi)); }
    int resolution() const { return int(m_resolution); }
    void setSinglePaper(bool on) { m_singlePaper = on; }
    void setPrintViewMode(int mode);

    // ---- Remembered choice ("FTLastPaperName", "FTLastDesignElementsIndexes") ---------------
    void saveLastPaperPreferences() const;
    static void saveLastPaperPreferencesWithDesignElementIndex(int elementIndex, const CCDPaperFormat *paper);

    // ---- Plain paper and bleeds -------------------------------------------------------------
    void addDEOnPlainPaper(int elementIndex);
    void removeDEFromPlainPaper(int position);
    void replaceDEOnPlainPaper(int position, int elementIndex);
    bool canAddDesignElementIntoPlainPaper(int elementIndex, int replaceIndex) const;
    void rearrangeDEsOnPlainPaper();
    void assignBleedsSizeWithPaperFormat(const CCDPaperFormat *paper);
    static double calculateBleedSizeWithPlainPaper() { return 18; }
    static double calculateBleedSizeWithPaperFormat(const CCDPaperFormat *paper);
    double bleeds() const { return m_bleed; }
    // Whether a rectangle does not fit the sheet.
    bool rotateDesignElement(const QRectF &rect) const;
    // Plain paper: whether the element at that position is turned a quarter on the page.
    bool isTurnedOnPlainPaper(int position) const;

    // ---- Drawing and pages ------------------------------------------------------------------
    // Draws the current page (print mode: `page`, which becomes current) in the sheet's
    // coordinates (points, y down). `toScreen` says where the painter paints: outside the
    // preview nothing is drawn on screen, and only off screen the calibration offset of
    // `printerName` moves the page.
    void drawPage(QPainter *painter, bool toScreen, int page = 0, const QString &printerName = QString());
    // The number the counter fields of label k of a page show: how many labels up to it, on
    // that page and every earlier one, hold the same element page.
    int counterNumber(int pageNumber, int k) const;
    QRectF imageRectForImage(QSizeF imageSize, QSizeF containerSize, int imageDocType, int containerDocType) const;
    int pageCount() const;
    // The first and the number of pages the printer is given (one page in the preview).
    QPair<int, int> pageRange() const;
    QRectF designElementRectForLightScribe() const;
    QRectF designElementRectForLabelFlash() const { return designElementRectForLightScribe(); }
    // The outline, in sheet coordinates, that catches the pointer over a label of the current
    // page; empty for an empty plain-paper entry.
    QPainterPath hitOutlineForLabel(int position) const;
    int designContainerIndexByPoint(QPointF point) const;

    // Highlights drawn by the preview while a drag is over it.
    int highlightedLabel() const { return m_highlightIndex; }
    void setHighlightedLabel(int position) { m_highlightIndex = position; }
    bool isSheetHighlighted() const { return m_highlightSheet; }
    void setSheetHighlighted(bool on) { m_highlightSheet = on; }

    // Where the printer's calibration offset comes from (points to move the page, in the
    // sheet's coordinates); none installed: no offset.
    using CalibrationProvider = std::function<QPointF(const QString &printerName, bool directPrinting)>;
    static void setCalibrationProvider(CalibrationProvider provider);

    // How many element pages have been rendered since the sheet was made (for tests and the
    // benchmark).
    int renderCount() const { return m_renderCount; }
    bool hasCachedPicture(int elementIndex, int side) const { return m_images.contains({elementIndex, side}); }

Q_SIGNALS:
    // The sheet wants to be drawn again.
    void needsDisplay();
    // The sheet's size changed.
    void sheetSizeChanged();

private:
    struct Picture
    {
        QImage raster;
        bool direct = false; // vector printing: the element page is drawn onto the printer
        QSizeF size; // points, bleed included
    };
    bool isDirect() const;
    bool isBooklet() const;
    CFTADocument *element(int index) const;
    CCDPrintingPage buildPage(int page) const;
    void drawElementPage(QPainter *painter, CFTADocument *e, int side, const QRectF &target) const;
    CCDLabelFormat labelForElement(CFTADocument *element) const;
    void drawLabel(QPainter *painter, const CCDPrintingPage &labels, int k, bool preview, bool *cutMarks,
                   bool *dotMarks, bool mirror, int pageNumber, const QHash<QPair<int, int>, int> &before);
    // How many labels of each element page the pages before `pageNumber` hold.
    QHash<QPair<int, int>, int> labelCountsBefore(int pageNumber) const;
    static int labelNumber(const QHash<QPair<int, int>, int> &before, const CCDPrintingPage &page, int k, int e,
                           int s);
    QTransform plainPaperTurn(int position) const;
    bool booleanSetting(const char *key) const;
    void markForDisplay() { Q_EMIT needsDisplay(); }

    CCDPrintingSheetHost *m_host = nullptr;
    QPointer<CADocument> m_document; // null once the project is gone
    std::unique_ptr<CCDPaperFormat> m_paper;
    QVariantMap m_printSettings;
    QMap<int, CCDPrintingPage> m_map;
    QHash<QPair<int, int>, Picture> m_images;
    int m_copies = 1;
    int m_curPage = 1;
    int m_printSide = 0;
    bool m_singlePaper = false;
    bool m_drawCutMarkers = false, m_drawDotMarkers = false;
    bool m_vectorPrinting = false;
    bool m_mirrorImage = false;
    bool m_reverseOrder = false;
    float m_resolution = 300;
    double m_bleed = 0;
    int m_viewMode = PreviewMode;
    QRectF m_printRect;
    int m_highlightIndex = -1;
    bool m_highlightSheet = false;
    int m_renderCount = 0;
};
