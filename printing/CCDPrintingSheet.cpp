/*
 * Lays a project's design elements out on the labels of a sheet and draws that sheet for the
 * preview or the printer. The constructor fills page 1 of m_map, one container per label; later
 * pages are derived from page 1 when they are first needed. processDesignElementsMap() then makes
 * a picture for each element and side on the current page and keeps it in m_images, and drawPage()
 * places those pictures label by label. Most methods work on the page m_curPage names. The bleed
 * is part of a picture's size, so m_bleed has to be set before pictures are made.
 */
#include "printing/CCDPrintingSheet.h"

#include "document/CADocument.h"
#include "document/CCDocument.h"
#include "document/CCDocumentExport.h"
#include "foundation/CDDDrawer.h"
#include "foundation/FTDocumentType.h"
#include "formats/CCDPageSizeFormats.h"
#include "formats/CCDPaperFormats.h"
#include "model/CFTADocument.h"
#include "model/CFTComponent.h"

#include <QPainter>
#include <QPainterPath>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr double kPlainGap = 28.346457;      // 10 mm between stacked elements
constexpr double kPlainMargin = 14.17322826; // 5 mm kept free on the page
constexpr double kCutMarkOffset = 5.669291;  // 2 mm off the corner
constexpr double kCutMarkLength = 20;

const char kLastPaperName[] = "FTLastPaperName";
const char kLastIndexes[] = "FTLastDesignElementsIndexes";
const char kCustomBleeds[] = "FTCustomBleeds";

bool isBookletKind(int t)
{
    return t == kDocTypeCDMultipageBooklet || t == kDocTypeDVDMultipageBooklet || t == kDocTypeBluRayMultipageBooklet;
}

// A range test: it holds only while the document types between these two constants belong to media
// burnt in the drive.
bool isDriveKind(int t)
{
    return t >= kDocTypeLightScribeFull && t <= kDocTypeDiscT2;
}

// One provider serves all sheets. As a function's static it is built on first use, whatever the
// order in which other globals are set up.
CCDPrintingSheet::CalibrationProvider &calibrationProvider()
{
    static CCDPrintingSheet::CalibrationProvider provider;
    return provider;
}

// Gives the size of side 0. A missing element gives Qt's invalid size of -1 by -1, which no sheet
// is too small for.
QSizeF elementSize(const CFTCoreDoc *element)
{
    return element ? QSizeF(element->getDocumentSizeX(0, false), element->getDocumentSizeY(0, false)) : QSizeF();
}

// The reduce-only fit of a size into a box, keeping its proportions.
QSizeF reducedToFit(QSizeF size, QSizeF box)
{
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    // Reached with one side too long and the other zero or negative; returning here avoids a
    // division by zero below.
    if (size.width() <= 0 || size.height() <= 0)
        return size;
    // The tighter side decides: 200 x 100 in a box of 100 x 100 gives min(0.5, 1) = 0.5 and so 100
    // x 50.
    const double k = std::min(box.width() / size.width(), box.height() / size.height());
    return QSizeF(size.width() * k, size.height() * k);
}

QPainterPath outlineOrEmpty(const std::optional<QPainterPath> &path)
{
    return path ? *path : QPainterPath();
}

} // namespace

// ---- Creation -----------------------------------------------------------------------------------

CCDPrintingSheet::CCDPrintingSheet(CCDPrintingSheetHost *host, CADocument *document, const QVariantMap &printSettings,
                                   const CCDPaperFormat *paper, QSizeF paperSize, bool vectorPrinting, bool plainPaper,
                                   int resolution, int viewMode, int printSide, QObject *parent)
    : QObject(parent), m_host(host), m_document(document), m_printSettings(printSettings)
{
    // The sheet's rectangle and m_singlePaper have to be set before the map is built: the plain
    // paper layout centres labels in the rectangle, and the flag chooses between the two kinds of
    // map.
    m_printRect = QRectF(QPointF(0, 0), paperSize);
    m_drawCutMarkers = booleanSetting("CutLines");
    m_drawDotMarkers = booleanSetting("DottedMark");
    m_mirrorImage = booleanSetting("MirrorImage");
    m_reverseOrder = booleanSetting("ReverseOrder");
    m_printSide = printSide;
    m_vectorPrinting = vectorPrinting;
    // Without a paper format there are no labels to fill, so the sheet is treated as plain paper
    // even if the caller did not ask for it.
    m_singlePaper = plainPaper || !paper;
    m_resolution = float(clampedResolution(resolution));
    setPrintViewMode(viewMode);
    // The sheet owns a copy, so it does not depend on how long the caller's format lives.
    if (paper)
        m_paper = std::make_unique<CCDPaperFormat>(paper->copy());
    const QString id = m_paper ? m_paper->idString() : QString();
    if (id == QLatin1String("Primera CD/DVD (CD Tray)") || id == QLatin1String("Imation D20 Disc Publisher (CD Tray)"))
        createDesignElementsMapWithDirectPrintingPaperFormat(m_paper.get());
    else
        createDesignElementsMapWithPaperFormat(m_paper.get());
    // The direct printing map does not make pictures itself, so they are made here for whichever
    // map was built.
    processDesignElementsMap();
}

CCDPrintingSheet::~CCDPrintingSheet()
{
    m_images.clear();
    if (m_document)
        for (unsigned i = 0; i < m_document->designElementsCount(); ++i)
            if (CFTADocument *e = m_document->designByIndex(i))
                e->resetObjects();
}

int CCDPrintingSheet::clampedResolution(int dpi)
{
    // A value out of range falls back to 300 and not to the nearest limit: 1500 gives 300, not
    // 1200.
    return dpi >= 72 && dpi <= 1200 ? dpi : 300;
}

bool CCDPrintingSheet::booleanSetting(const char *key) const
{
    return m_printSettings.value(QLatin1String(key)).toBool();
}

bool CCDPrintingSheet::isDirect() const
{
    // Direct paper differs in its geometry: a label's x and y are its centre there, while on other
    // paper they are its top left corner.
    return m_paper && m_paper->directToDisc();
}

bool CCDPrintingSheet::isBooklet() const
{
    return m_paper && m_paper->isMultipageBooklet();
}

CFTADocument *CCDPrintingSheet::element(int index) const
{
    // Indices come from drags, stored preferences and the map: only 0 <= index < count reaches
    // the project.
    if (!m_document || index < 0 || unsigned(index) >= m_document->designElementsCount())
        return nullptr;
    return m_document->designByIndex(unsigned(index));
}

void CCDPrintingSheet::setPaperSize(const QString &pageSizeId)
{
    // Only the sheet's rectangle changes here; labels keep their places until the map is rebuilt
    // or the plain paper layout runs again.
    m_printRect = QRectF(QPointF(0, 0), CCDPageSizeFormats::getSizeById(pageSizeId));
    Q_EMIT sheetSizeChanged();
    markForDisplay();
}

void CCDPrintingSheet::setPrintViewMode(int mode)
{
    m_viewMode = mode;
    markForDisplay();
}

// ---- The map ------------------------------------------------------------------------------------

void CCDPrintingSheet::createDesignElementsMapWithPaperFormat(const CCDPaperFormat *paper)
{
    // Rebuilds the map from nothing, which also drops later pages and any changes made to them.
    // Plain paper starts with one element; a label paper gets one empty container per label, then
    // the remembered elements if this paper was the last one used, or else the elements that match
    // its labels.
    m_map.clear();
    if (m_singlePaper) {
        // A rebuild while a later page is shown starts again at page 1.
        m_curPage = 1;
        m_map.insert(1, CCDPrintingPage());
        int e = -1;
        // The window's selection comes first, and the project's current element stands in when
        // there is none. An index of -1 means no element throughout this class.
        if (m_host && m_host->isWindowLoaded())
            e = m_host->selectedDesignElement();
        if (e == -1 && m_document)
            e = m_document->currentDesignElementIndex();
        // Set here as well because addDEOnPlainPaper() returns before its own call when the index
        // names no element.
        assignBleedsSizeWithPaperFormat(nullptr);
        addDEOnPlainPaper(e);
        markForDisplay();
        return;
    }
    CCDPrintingPage page;
    if (paper)
        for (const CCDLabelFormat &label : paper->labelArray())
            page.append({label.copy(), -1, 0});
    m_map.insert(1, page);
    assignBleedsSizeWithPaperFormat(paper);

    bool restored = false;
    QSettings settings;
    // The remembered indexes go by label position, so they mean something only for the same paper.
    if (paper && !paper->idString().isEmpty() && settings.value(kLastPaperName).toString() == paper->idString()) {
        const QVariantList indexes = settings.value(kLastIndexes).toList();
        CCDPrintingPage &first = m_map[1];
        for (int i = 0; i < indexes.size() && i < first.size(); ++i) {
            bool ok = false;
            const int e = indexes.at(i).toInt(&ok);
            // Stored indexes may be -1 for an empty label or point past a project that has become
            // smaller. With three elements, a stored list of 2, -1, 7 fills the first label and
            // leaves the other two empty.
            if (!ok || !element(e))
                continue;
            first[i].designElementIndex = e;
            restored = true;
        }
    }
    // One restored label is enough to keep the remembered choice; automatic matching runs only
    // when nothing could be restored.
    if (!restored)
        indexingFirstPageOfDesignElementsMap();
    markForDisplay();
}

void CCDPrintingSheet::createDesignElementsMapWithDirectPrintingPaperFormat(const CCDPaperFormat *paper)
{
    // Only the first label receives an element: the current one if it is a disc, else the
    // project's first disc, else element 0.
    m_map.clear();
    CCDPrintingPage page;
    if (paper)
        for (const CCDLabelFormat &label : paper->labelArray())
            page.append({label.copy(), -1, 0});
    int chosen = 0;
    if (m_document) {
        CFTADocument *current = m_document->currentElement();
        if (current && current->getDocumentType() == kDocTypeDisc) {
            chosen = m_document->currentDesignElementIndex();
        } else {
            for (unsigned i = 0; i < m_document->designElementsCount(); ++i)
                if (CFTADocument *e = m_document->designByIndex(i); e && e->getDocumentType() == kDocTypeDisc) {
                    chosen = int(i);
                    break;
                }
        }
    }
    // The lookup also covers an empty or absent project, in which case even element 0 does not
    // exist and the label stays empty.
    if (!page.isEmpty() && element(chosen))
        page[0].designElementIndex = chosen;
    m_map.insert(m_curPage, page);
    markForDisplay();
}

void CCDPrintingSheet::renewDesignElementsMap()
{
    // Page 1 is rebuilt first because the current page is derived from it. Pictures already in
    // m_images are kept and used again.
    createDesignElementsMapWithPaperFormat(m_paper.get());
    indexingCurrentPageOfDesignElementsMap();
    processDesignElementsMap();
}

void CCDPrintingSheet::clearDesignElementsMap()
{
    m_map.clear();
}

void CCDPrintingSheet::indexingFirstPageOfDesignElementsMap()
{
    // Gives each label the first element that matches in type and size. An element is used once,
    // so a second label of the same kind takes the next match or stays empty; a booklet is the
    // exception, because its labels all show sides of one element.
    if (!m_map.contains(1))
        return;
    CCDPrintingPage &page = m_map[1];
    const int count = m_document ? int(m_document->designElementsCount()) : 0;
    int repeat = -1;
    QList<int> taken;
    for (CCDPrintingDesignElementContainer &c : page) {
        const CCDLabelFormat &label = c.paperLabel;
        const int lt = label.labelType();
        int chosen = -1;
        for (int j = 0; j < count; ++j) {
            CFTADocument *e = element(j);
            if (!e)
                continue;
            const int et = e->getDocumentType();
            // Media burnt in the drive match one another, whatever their exact type; other types
            // must be equal.
            if (!(lt == et || (isDriveKind(lt) && isDriveKind(et))))
                continue;
            const double lw = label.width(), lh = label.height();
            const QSizeF es = elementSize(e);
            // Long side is compared with long side, so orientation does not matter. A label of 300
            // x 200 takes an element of 210 x 310: the long sides differ by 10 and so do the short
            // ones, well inside the tolerance.
            const double labelLong = std::max(lw, lh), labelShort = std::min(lw, lh);
            const double elemLong = std::max(es.width(), es.height()), elemShort = std::min(es.width(), es.height());
            if (std::abs(labelLong - elemLong) > 0.2 * labelLong || std::abs(labelShort - elemShort) > 0.2 * lh)
                continue;
            // A booklet was chosen for an earlier label, so this one takes it too instead of
            // looking for an unused element.
            if (repeat != -1) {
                chosen = repeat;
                break;
            }
            if (taken.contains(j))
                continue;
            chosen = j;
            taken.append(j);
            repeat = isBookletKind(lt) ? j : -1;
            break;
        }
        c.designElementIndex = chosen;
        // On direct paper the match is overruled: the label gets element 0, or none if the project
        // is empty.
        if (isDirect())
            c.designElementIndex = count > 0 ? 0 : -1;
        c.designElementSide = 0;
    }
}

CCDPrintingPage CCDPrintingSheet::buildPage(int pageNumber) const
{
    // Starts from a copy of page 1. Ordinary paper repeats it unchanged; for a booklet the sides
    // are worked out anew, so that the sheets fold into reading order. Nothing is stored, which
    // lets const callers ask about pages that are not in the map yet.
    CCDPrintingPage page = m_map.value(1);
    if (!m_paper || !isBooklet())
        return page;
    int e = -1;
    // The first label of a booklet's page 1 can be blank, so the labels are searched for one that
    // carries the element.
    for (const CCDPrintingDesignElementContainer &c : page)
        if (c.designElementIndex != -1) {
            e = c.designElementIndex;
            break;
        }
    CFTADocument *booklet = element(e);
    if (!booklet)
        return page;
    const int s = booklet->getSidesCount(false);
    int columns = m_paper->getColumns(), rows = m_paper->getRows();
    // A format without columns or rows counts as one label per page, which keeps the division
    // below away from zero.
    const int l = (columns == 0 || rows == 0) ? 1 : columns * rows;
    const int n = int(page.size());
    // Eight sides on two labels give ceil(8 / 2 * 0.5) = 2 sheets of paper. That makes x = 2 * 2 *
    // 2 = 8, and duplex printing has 4 pages where a single pass has 2.
    const int half = int(std::ceil((double(s) / double(l)) * 0.5));
    const int x = 2 * l * half;
    const int sheets = m_printSide == Duplex ? 2 * half : half;
    int p = pageNumber;
    // Further copies run through the same sheets again: with 4 sheets page 5 becomes 1, and page 8
    // leaves a remainder of 0, which stands for sheet 4. The test for sheets > 0 keeps a booklet
    // without sides from dividing by zero.
    if (sheets > 0 && p > sheets) {
        p = p % sheets;
        if (p == 0)
            p = sheets;
    }
    // The back pass counts from the last sheet when the order is reversed: with 2 sheets its page
    // 1 prints the back of sheet 2.
    if (m_printSide == BackPass && m_reverseOrder)
        p = sheets - p + 1;
    const int m = (m_printSide == FrontPass || m_printSide == BackPass) ? 2 : 1;
    for (int k = 0; k < n; ++k) {
        // Sides count from 0. With eight sides, x = 8 and two labels, front page 1 gets |8 - 2 +
        // 1| - 0 = 7 and |0 - 2 + 1| - 1 = 0, the last side beside the first. The back pass gives
        // 6 and 1 for the same sheet. Duplex pages 1 to 4 give 7 and 0, 6 and 1, 5 and 2, 4 and 3.
        const int t = m_printSide == FrontPass ? k : n - k - 1;
        int side;
        if (s > 1)
            side = std::abs(x * (n - k - 1) - m * p + 1) - t;
        else
            side = k == 0 ? s + 1 : 0;
        // Sides that do not exist become blank labels. Six sides still need 2 sheets, so the first
        // label of front page 1 asks for side 7 and stays empty.
        if (side >= s || side < 0) {
            page[k].designElementIndex = -1;
            page[k].designElementSide = 0;
        } else {
            page[k].designElementIndex = e;
            page[k].designElementSide = side;
        }
    }
    return page;
}

void CCDPrintingSheet::indexingCurrentPageOfDesignElementsMap()
{
    // An ordinary page is kept once it exists, so changes made to it survive. A booklet page is
    // worked out every time, because it depends on the print side and the order, which may have
    // changed.
    if (m_map.contains(m_curPage) && !isBooklet())
        return;
    if (!m_map.contains(1))
        return;
    m_map.insert(m_curPage, buildPage(m_curPage));
    processDesignElementsMap();
}

// Makes the pictures the current page lacks. A label whose element cannot be rendered simply has
// no entry in m_images, and drawLabel() then leaves its picture out.
void CCDPrintingSheet::processDesignElementsMap()
{
    if (!m_map.contains(m_curPage))
        return;
    const bool preview = previewMode();
    // Element sizes are in points, 72 to the inch: the preview's 150 dpi give a scale of 2.08, a
    // print at 300 dpi one of 4.17.
    const double scale = (preview ? 150.0 : double(m_resolution)) / 72.0;
    const bool vector = m_vectorPrinting && !preview;
    for (const CCDPrintingDesignElementContainer &c : m_map.value(m_curPage)) {
        const QPair<int, int> key(c.designElementIndex, c.designElementSide);
        // Labels with the same element and side share one picture. The key holds neither scale,
        // bleed nor vector choice, so after a change to one of these, or to the element itself,
        // clearImageList() must run before new pictures are made.
        if (c.designElementIndex == -1 || m_images.contains(key))
            continue;
        CFTADocument *e = element(c.designElementIndex);
        if (!e || c.designElementSide < 0 || c.designElementSide >= e->getSidesCount(false))
            continue;
        e->clearObjects();
        Picture picture;
        try {
            CDDDrawer drawer(false);
            drawer.scale = scale;
            if (vector) {
                // Drawn straight onto the printer when the label is drawn: text stays text.
                picture.direct = true;
                const QSizeF es = elementSize(e);
                // The size covers the bleed on all four sides; imageRectForImage() takes it off
                // again to find the page itself.
                picture.size = QSizeF(es.width() + 2 * m_bleed, es.height() + 2 * m_bleed);
            } else {
                drawer.whiteBackground = false;
                const CCExportBitmap bitmap = CCDocument::bitmapImageRepForComponents(
                    nullptr, e, m_bleed, false, c.designElementSide, 0, &drawer);
                picture.raster = bitmap.image;
                const QSizeF es = elementSize(e);
                picture.size = QSizeF(es.width() + 2 * m_bleed, es.height() + 2 * m_bleed);
            }
        } catch (const std::exception &) {
            // A failed element is not stored, so the other labels still get their pictures and the
            // next call tries this one again.
            continue;
        }
        ++m_renderCount;
        if (picture.raster.isNull() && !picture.direct)
            continue;
        // Pictures of media burnt in the drive show grey.
        if (m_host && (m_host->isLightScribeMediaSelected() || m_host->isLabelFlashMediaSelected())
            && !picture.raster.isNull()) {
            // The grey format has no alpha channel, so transparency is taken from the coloured
            // picture and put back; without that, clear areas would turn opaque.
            QImage grey = picture.raster.convertToFormat(QImage::Format_Grayscale8)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            grey.setAlphaChannel(picture.raster.convertToFormat(QImage::Format_Alpha8));
            picture.raster = grey;
        }
        m_images.insert(key, picture);
    }
}

void CCDPrintingSheet::processAllPagesOfDesignElementsMap()
{
    const int former = m_curPage;
    // Counted before the loop, because pageCount() looks for the booklet on the current page and
    // the loop moves m_curPage.
    const int count = pageCount();
    for (int p = 1; p <= count; ++p) {
        m_curPage = p;
        indexingCurrentPageOfDesignElementsMap();
        processDesignElementsMap();
    }
    m_curPage = former;
}

void CCDPrintingSheet::clearImageList()
{
    m_images.clear();
}

void CCDPrintingSheet::addDesignElementIntoMap(int position, int elementIndex)
{
    // An index of -1 is refused here as well; emptying a label is the job of
    // removeDesignElementFromMap().
    if (!m_map.contains(m_curPage) || !element(elementIndex))
        return;
    CCDPrintingPage &page = m_map[m_curPage];
    if (position < 0 || position >= page.size())
        return;
    page[position].designElementIndex = elementIndex;
    processDesignElementsMap();
}

void CCDPrintingSheet::removeDesignElementFromMap(int position)
{
    if (!m_map.contains(m_curPage))
        return;
    CCDPrintingPage &page = m_map[m_curPage];
    if (position < 0 || position >= page.size())
        return;
    // The picture stays in m_images, since other labels or pages may still show it.
    page[position].designElementIndex = -1;
}

// ---- Queries ------------------------------------------------------------------------------------

int CCDPrintingSheet::currentDesignIndex() const
{
    if (!isDirect())
        return -1;
    const CCDPrintingPage page = m_map.value(m_curPage);
    return page.isEmpty() ? -1 : page.first().designElementIndex;
}

int CCDPrintingSheet::isDesignElementOnPaper(int elementIndex) const
{
    // An answer other than -1 is the index that was asked for. The extra test keeps a search for
    // -1 from matching an empty label.
    for (const CCDPrintingDesignElementContainer &c : m_map.value(m_curPage))
        if (c.designElementIndex == elementIndex && elementIndex != -1)
            return elementIndex;
    return -1;
}

bool CCDPrintingSheet::notEmpty() const
{
    for (const CCDPrintingDesignElementContainer &c : m_map.value(m_curPage))
        if (c.designElementIndex != -1)
            return true;
    return false;
}

int CCDPrintingSheet::designElementForMultipageBooklet() const
{
    // Looks at the current page only, so the answer, and with it pageCount(), follows m_curPage.
    for (const CCDPrintingDesignElementContainer &c : m_map.value(m_curPage))
        if (CFTADocument *e = element(c.designElementIndex); e && isBookletKind(e->getDocumentType()))
            return c.designElementIndex;
    return -1;
}

int CCDPrintingSheet::lightScribeImageIndexForPage(int page) const
{
    // A copy not shown yet is the copy of page 1 it becomes.
    const CCDPrintingPage labels = m_map.contains(page) ? m_map.value(page) : page >= 1 && page <= pageCount() ? buildPage(page) : CCDPrintingPage();
    return labels.isEmpty() ? -1 : labels.first().designElementIndex;
}

QRectF CCDPrintingSheet::designElementRectForLightScribe() const
{
    const CCDPrintingPage labels = m_map.value(m_curPage);
    if (labels.isEmpty())
        return QRectF();
    const CCDLabelFormat &l = labels.first().paperLabel;
    return QRectF(l.x(), l.y(), l.width(), l.height());
}

// ---- Settings -----------------------------------------------------------------------------------

void CCDPrintingSheet::setCopies(int copies)
{
    m_copies = std::max(1, copies);
}

void CCDPrintingSheet::setCurPage(int page)
{
    // Page numbers start at 1 and have no upper limit here: a page past the end is built like any
    // other.
    m_curPage = std::max(1, page);
    indexingCurrentPageOfDesignElementsMap();
    markForDisplay();
}

void CCDPrintingSheet::setDrawCutMarkers(bool on)
{
    // Stored twice because drawPage() reads the member for the preview and the setting for a
    // print. Changing only one would make the two differ.
    m_drawCutMarkers = on;
    m_printSettings.insert(QStringLiteral("CutLines"), on);
    markForDisplay();
}

void CCDPrintingSheet::setDrawDotMarkers(bool on)
{
    m_drawDotMarkers = on;
    m_printSettings.insert(QStringLiteral("DottedMark"), on);
    markForDisplay();
}

void CCDPrintingSheet::setVectorPrinting(bool on)
{
    // Pictures already made keep their form, raster or direct; the choice applies to those made
    // afterwards.
    m_vectorPrinting = on;
    markForDisplay();
}

void CCDPrintingSheet::setMirrorImage(bool on)
{
    m_mirrorImage = on;
    m_printSettings.insert(QStringLiteral("MirrorImage"), on);
    markForDisplay();
}

void CCDPrintingSheet::setReverseOrder(bool on)
{
    // buildPage() uses the order for the back pass of a booklet, so such a page shows it once it
    // is indexed again.
    m_reverseOrder = on;
    m_printSettings.insert(QStringLiteral("ReverseOrder"), on);
    markForDisplay();
}

// ---- Remembered choice --------------------------------------------------------------------------

void CCDPrintingSheet::saveLastPaperPreferences() const
{
    QSettings settings;
    if (m_paper && !m_paper->idString().isEmpty())
        settings.setValue(kLastPaperName, m_paper->idString());
    // Page 1 is saved whichever page is shown, because the others are derived from it. Empty
    // labels are written as -1 to keep the positions of the rest.
    const CCDPrintingPage first = m_map.value(1);
    if (!first.isEmpty()) {
        QVariantList indexes;
        for (const CCDPrintingDesignElementContainer &c : first)
            indexes << c.designElementIndex;
        settings.setValue(kLastIndexes, indexes);
    }
    settings.sync();
}

void CCDPrintingSheet::saveLastPaperPreferencesWithDesignElementIndex(int elementIndex, const CCDPaperFormat *paper)
{
    if (!paper || paper->idString().isEmpty())
        return;
    QSettings settings;
    settings.setValue(kLastPaperName, paper->idString());
    // The element is written once for each label: index 2 on a paper with three labels is stored
    // as 2, 2, 2. A later sheet with this paper then starts filled with it.
    if (paper->labelCount() > 0) {
        QVariantList indexes;
        for (int i = 0; i < paper->labelCount(); ++i)
            indexes << elementIndex;
        settings.setValue(kLastIndexes, indexes);
    }
    settings.sync();
}

// ---- Plain paper and bleeds ---------------------------------------------------------------------

bool CCDPrintingSheet::rotateDesignElement(const QRectF &rect) const
{
    // True when the size as given is too large for the sheet in either direction; a size equal to
    // the sheet still fits. Callers that want to know whether turning helps test the swapped size
    // too.
    return rect.width() / m_printRect.width() > 1 || rect.height() / m_printRect.height() > 1;
}

CCDLabelFormat CCDPrintingSheet::labelForElement(CFTADocument *e) const
{
    // Describes an element as a label of its own size. The position is left to
    // rearrangeDEsOnPlainPaper().
    CCDLabelFormat label;
    label.setLabelType(e->getDocumentType());
    const QSizeF es = elementSize(e);
    label.setWidth(float(es.width()));
    label.setHeight(float(es.height()));
    label.setCornerRadius(float(e->getLayout().cornerRadius));
    label.setHoleDiameter(float(e->getLayout().innerDiameter));
    return label;
}

void CCDPrintingSheet::addDEOnPlainPaper(int elementIndex)
{
    CFTADocument *e = element(elementIndex);
    if (!e || !m_map.contains(m_curPage))
        return;
    // Plain paper has no fixed labels: the page's list grows with each element. Pictures come
    // last, after the layout and the bleed they are made with.
    m_map[m_curPage].append({labelForElement(e), elementIndex, 0});
    rearrangeDEsOnPlainPaper();
    assignBleedsSizeWithPaperFormat(nullptr);
    processDesignElementsMap();
}

void CCDPrintingSheet::removeDEFromPlainPaper(int position)
{
    if (!m_map.contains(m_curPage) || position < 0 || position >= m_map[m_curPage].size())
        return;
    // No pictures are made here, because the labels that remain bring no new element.
    m_map[m_curPage].removeAt(position);
    rearrangeDEsOnPlainPaper();
    assignBleedsSizeWithPaperFormat(nullptr);
}

void CCDPrintingSheet::replaceDEOnPlainPaper(int position, int elementIndex)
{
    CFTADocument *e = element(elementIndex);
    if (!e || !m_map.contains(m_curPage) || position < 0 || position >= m_map[m_curPage].size())
        return;
    CCDPrintingDesignElementContainer &c = m_map[m_curPage][position];
    c.designElementIndex = elementIndex;
    c.designElementSide = 0;
    // The label is rebuilt along with the index, as its size, corners and hole come from the
    // element that lies on it.
    c.paperLabel = labelForElement(e);
    rearrangeDEsOnPlainPaper();
    assignBleedsSizeWithPaperFormat(nullptr);
    processDesignElementsMap();
}

bool CCDPrintingSheet::canAddDesignElementIntoPlainPaper(int elementIndex, int replaceIndex) const
{
    const CCDPrintingPage page = m_map.value(m_curPage);
    // An empty sheet takes an element of whatever size, even one that is larger than the sheet.
    if (page.isEmpty())
        return true;
    CFTADocument *e = element(elementIndex);
    if (!e)
        return false;
    const QSizeF es = elementSize(e);
    // An element too large as it stands is counted with its width, the height it has after a
    // quarter turn. Labels already on the page carry their turned height, so they are added as
    // they are.
    double total = rotateDesignElement(QRectF(QPointF(), es)) ? es.width() : es.height();
    for (int i = 0; i < page.size(); ++i)
        if (i != replaceIndex)
            total += page[i].paperLabel.height();
    const int n = int(page.size());
    // 720 / 25.4 points are 10 mm. Adding to n elements makes n gaps; replacing one keeps n
    // elements and n - 1 gaps. On a sheet 792 high, a second element of 340 needs 28.3 + 680 =
    // 708.3 and fits below the limit of 777.8.
    const double gaps = replaceIndex == -1 ? n * 720 / 25.4 : (n - 1) * 720 / 25.4;
    return m_printRect.height() - kPlainMargin >= gaps + total;
}

bool CCDPrintingSheet::isTurnedOnPlainPaper(int position) const
{
    const CCDPrintingPage page = m_map.value(m_curPage);
    if (!m_singlePaper || position < 0 || position >= page.size())
        return false;
    // Goes by the element's own size, because the label's width and height are already swapped
    // once it has been turned. On 612 x 792 an element of 700 x 300 is turned, as 300 x 700 fits;
    // one of 700 x 800 fits neither way and is left upright.
    const QSizeF es = elementSize(element(page[position].designElementIndex));
    return rotateDesignElement(QRectF(QPointF(), es)) && !rotateDesignElement(QRectF(0, 0, es.height(), es.width()));
}

void CCDPrintingSheet::rearrangeDEsOnPlainPaper()
{
    if (!m_map.contains(m_curPage) || m_map[m_curPage].isEmpty())
        return;
    CCDPrintingPage &page = m_map[m_curPage];
    // Works on the label's size, so a label that was turned before now fits and is not swapped
    // back when the layout runs again.
    auto turned = [this](const CCDLabelFormat &l) {
        const QRectF r(0, 0, l.width(), l.height());
        return rotateDesignElement(r) && !rotateDesignElement(QRectF(0, 0, l.height(), l.width()));
    };
    double s = (page.size() - 1) * kPlainGap;
    for (const CCDPrintingDesignElementContainer &c : page)
        s += turned(c.paperLabel) ? c.paperLabel.width() : c.paperLabel.height();
    // Too much for the sheet: the labels keep their former places.
    // canAddDesignElementIntoPlainPaper() lets a caller find out beforehand.
    if (m_printRect.height() - kPlainMargin < s)
        return;
    // The margin is half the gap, so the two cancel out and the stack is centred. One label of 340
    // on a sheet of 792 gets (792 - 28.3 - 340) / 2 + 14.2 = 226, the same as (792 - 340) / 2.
    double y = (m_printRect.height() - kPlainGap - s) * 0.5 + kPlainMargin;
    for (CCDPrintingDesignElementContainer &c : page) {
        CCDLabelFormat &l = c.paperLabel;
        if (turned(l)) {
            // The label takes on its turned shape before it is placed, since both the centring and
            // the next label's y use the new sides.
            const float w = l.width();
            l.setWidth(l.height());
            l.setHeight(w);
        }
        l.setY(float(y));
        l.setX(float((m_printRect.width() - l.width()) * 0.5));
        y += kPlainGap + l.height();
    }
}

void CCDPrintingSheet::assignBleedsSizeWithPaperFormat(const CCDPaperFormat *paper)
{
    QSettings settings;
    const QVariant custom = settings.value(kCustomBleeds);
    // A stored custom bleed wins over the calculated one. It is in points and held between 0 and
    // 100 mm, about 283.5 points; papers printed right onto a disc take no bleed.
    if (custom.isValid()) {
        const bool disc = paper && (paper->directToDisc() || paper->isLabelFlash());
        m_bleed = disc ? 0 : std::clamp(custom.toDouble(), 0.0, 72.0 * 100 / 25.4);
        return;
    }
    m_bleed = m_singlePaper ? calculateBleedSizeWithPlainPaper() : calculateBleedSizeWithPaperFormat(paper);
}

double CCDPrintingSheet::calculateBleedSizeWithPaperFormat(const CCDPaperFormat *paper)
{
    if (!paper || paper->directToDisc() || paper->isLabelFlash())
        return 0;
    // Starts at 18 points, so the result is at most 9, which is also what a paper with a single
    // label gets.
    double gapX = 18, gapY = 18;
    const QList<CCDLabelFormat> &labels = paper->labelArray();
    for (int i = 0; i < labels.size(); ++i)
        for (int j = 0; j < labels.size(); ++j) {
            if (i == j)
                continue;
            const CCDLabelFormat &a = labels[i], &b = labels[j];
            // The loops visit each pair in both orders, so it is enough to look at labels that
            // start beyond the end of another. Labels 200 wide at x 20 and 230 leave a gap of 10.
            if (b.y() >= a.y() + a.height())
                gapY = std::min(gapY, double(b.y()) - (double(a.y()) + a.height()));
            if (b.x() >= a.x() + a.width())
                gapX = std::min(gapX, double(b.x()) - (double(a.x()) + a.width()));
        }
    // Half the smallest gap lets the bleeds of two neighbours meet without overlapping: a gap of
    // 10 gives 5, and labels that touch give 0.
    return std::min(gapX, gapY) * 0.5;
}

// ---- Pages --------------------------------------------------------------------------------------

int CCDPrintingSheet::pageCount() const
{
    // Without a booklet on the current page there is one page per copy. A booklet of eight sides
    // on two labels takes 2 pages in a single pass and 4 in duplex, so three duplex copies make
    // 12.
    const int e = designElementForMultipageBooklet();
    CFTADocument *booklet = element(e);
    if (!booklet || !m_paper)
        return m_copies;
    const int s = booklet->getSidesCount(false);
    const int columns = m_paper->getColumns(), rows = m_paper->getRows();
    const int l = (columns == 0 || rows == 0) ? 1 : columns * rows;
    const int half = int(std::ceil((double(s) / double(l)) * 0.5));
    return ((m_printSide == Duplex && s > 1) ? 2 * half : half) * m_copies;
}

QPair<int, int> CCDPrintingSheet::pageRange() const
{
    return previewMode() ? qMakePair(1, 1) : qMakePair(1, pageCount());
}

// ---- Hit testing --------------------------------------------------------------------------------

QTransform CCDPrintingSheet::plainPaperTurn(int position) const
{
    // An element turned on plain paper lies as its picture is drawn: a quarter turn clockwise,
    // its left edge along the label's top.
    const CCDPrintingPage page = m_map.value(m_curPage);
    if (position < 0 || position >= page.size())
        return QTransform();
    // For an element of 700 x 300 the corner (0, 0) goes to (300, 0) and (700, 300) goes to (0,
    // 700), which fills the label's turned box of 300 x 700.
    const QSizeF es = elementSize(element(page[position].designElementIndex));
    // (u, v) -> (dy - v, u)
    return QTransform(0, 1, -1, 0, es.height(), 0);
}

QPainterPath CCDPrintingSheet::hitOutlineForLabel(int k) const
{
    // Returns the outline in sheet coordinates, or an empty path for a label that does not exist
    // or has no shape to hit.
    const CCDPrintingPage page = m_map.value(m_curPage);
    if (k < 0 || k >= page.size())
        return QPainterPath();
    const CCDPrintingDesignElementContainer &c = page[k];
    const CCDLabelFormat &l = c.paperLabel;
    QPainterPath path;
    if (m_singlePaper) {
        CFTADocument *e = element(c.designElementIndex);
        if (!e)
            return QPainterPath();
        const QSizeF es = elementSize(e);
        if (isTurnedOnPlainPaper(k)) {
            // The outline is made at the origin, turned and only then moved into place; moved
            // first, its offset would be turned too.
            path = CADocument::documentSurfacePathForRect(QRectF(QPointF(), es), e, 0);
            path = plainPaperTurn(k).map(path);
            path.translate(l.x(), l.y());
        } else {
            path = CADocument::documentSurfacePathForRect(QRectF(l.x(), l.y(), l.width(), l.height()), e, 0);
        }
        return path;
    }
    if (m_host && m_host->isLightScribeMediaSelected()) {
        // The shape comes from the shared full label format whatever paper is chosen; only its
        // position and size come from the sheet's own label.
        CCDPaperFormatPtr full = CCDPaperFormats::getShared().paperFormatById(QStringLiteral("LightScribe Full Label"));
        const CCDLabelFormat *first = full ? full->labelAtIndex(0) : nullptr;
        if (!first)
            return QPainterPath();
        return outlineOrEmpty(first->labelSurfacePathForRect(QRectF(l.x(), l.y(), l.width(), l.height()), 0));
    }
    // On direct paper x and y name the centre, so half the size is taken off to reach the corner.
    if (isDirect())
        return outlineOrEmpty(l.labelSurfacePathForRect(
            QRectF(l.x() - l.width() / 2, l.y() - l.height() / 2, l.width(), l.height()), 0));
    return outlineOrEmpty(l.labelSurfacePathForRect(QRectF(l.x(), l.y(), l.width(), l.height()), 0));
}

int CCDPrintingSheet::designContainerIndexByPoint(QPointF point) const
{
    // If outlines overlap, the label with the lowest index is reported; a point outside them all
    // gives -1.
    const CCDPrintingPage page = m_map.value(m_curPage);
    for (int k = 0; k < page.size(); ++k) {
        const QPainterPath path = hitOutlineForLabel(k);
        if (!path.isEmpty() && path.contains(point))
            return k;
    }
    return -1;
}

void CCDPrintingSheet::setCalibrationProvider(CalibrationProvider provider)
{
    // Applies to every sheet. An empty provider turns the shift off, as drawPage() tests for one
    // before calling it.
    calibrationProvider() = std::move(provider);
}

// ---- Drawing ------------------------------------------------------------------------------------

QRectF CCDPrintingSheet::imageRectForImage(QSizeF imageSize, QSizeF containerSize, int imageDocType,
                                           int containerDocType) const
{
    // Finds where a picture goes relative to its label, bleed included. If picture and label lie
    // in different directions, the result is in the picture's own axes, and drawLabel() turns it
    // onto the label.
    const double cw = containerSize.width(), ch = containerSize.height();
    // Every picture carries the bleed around the element page.
    double iw = imageSize.width() - 2 * m_bleed, ih = imageSize.height() - 2 * m_bleed;
    double tw = cw, th = ch;
    const bool containerSquare = std::lround(cw) == std::lround(ch);
    const bool imageSquare = std::lround(iw) == std::lround(ih);
    // A picture of 300 x 200 for a label of 200 x 300 is measured against 300 x 200 and matches
    // exactly. Squares have no direction and are never swapped.
    if (!containerSquare && !imageSquare && std::abs(iw - ih) > 1 && ((iw > ih) != (cw > ch)))
        std::swap(tw, th);
    QRectF rect;
    // Differences of up to one point count as rounding, and the picture fills the label.
    if (std::abs(iw - tw) <= 1 && std::abs(ih - th) <= 1) {
        rect = QRectF(0, 0, tw, th);
    } else {
        const QSizeF fit = reducedToFit(QSizeF(iw, ih), QSizeF(tw, th));
        // A picture too large for a label of its own type is stretched to fill it. Another type
        // keeps its proportions: 400 x 200 on a label of 200 x 200 becomes 200 x 100, centred at
        // (0, 50). Smaller pictures are centred and not enlarged.
        if (fit != QSizeF(iw, ih) && imageDocType == containerDocType)
            rect = QRectF(0, 0, tw, th);
        else
            rect = QRectF((tw - fit.width()) / 2, (th - fit.height()) / 2, fit.width(), fit.height());
    }
    // The bleed goes back on outside the fitted page, so the rectangle can start at negative
    // coordinates and reach past the label.
    if (m_bleed > 0)
        rect.adjust(-m_bleed, -m_bleed, m_bleed, m_bleed);
    return rect;
}

QHash<QPair<int, int>, int> CCDPrintingSheet::labelCountsBefore(int pageNumber) const
{
    // Counts how often each pair of element and side occurs on the pages before this one, so that
    // numbering goes on from page to page.
    QHash<QPair<int, int>, int> counts;
    for (int p = 1; p < pageNumber; ++p) {
        // A page not built yet counts as the copy of page 1 it becomes.
        const CCDPrintingPage labels = m_map.contains(p) ? m_map.value(p) : buildPage(p);
        for (const CCDPrintingDesignElementContainer &c : labels)
            ++counts[{c.designElementIndex, c.designElementSide}];
    }
    return counts;
}

int CCDPrintingSheet::counterNumber(int pageNumber, int k) const
{
    const CCDPrintingPage current = m_map.contains(pageNumber) ? m_map.value(pageNumber) : buildPage(pageNumber);
    if (k < 0 || k >= current.size())
        return 1;
    return labelNumber(labelCountsBefore(pageNumber), current, k, current[k].designElementIndex,
                       current[k].designElementSide);
}

int CCDPrintingSheet::labelNumber(const QHash<QPair<int, int>, int> &before, const CCDPrintingPage &page, int k, int e,
                                  int s)
{
    // With four labels of one element on each page, the second label of page 2 gets 4 + 2 = 6.
    // Numbers start at 1 even if the pair is not found at all.
    int n = before.value({e, s});
    for (int i = 0; i <= k && i < page.size(); ++i)
        if (page[i].designElementIndex == e && page[i].designElementSide == s)
            ++n;
    return std::max(1, n);
}

void CCDPrintingSheet::drawPage(QPainter *painter, bool toScreen, int page, const QString &printerName)
{
    // Draws one sheet. Outside the preview nothing is painted on the screen, only on the printer.
    // In a print a page number above 0 becomes the current page and stays so afterwards; 0 draws
    // the page that is already current.
    const bool preview = previewMode();
    if (preview)
        painter->fillRect(m_printRect, Qt::white);
    else if (toScreen)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The calibration shift applies to printed output only and comes before all labels, so the
    // whole sheet moves together.
    if (!toScreen && calibrationProvider())
        painter->translate(calibrationProvider()(printerName, isDirect()));
    bool cutMarks = preview ? m_drawCutMarkers : booleanSetting("CutLines");
    bool dotMarks = preview ? m_drawDotMarkers : booleanSetting("DottedMark");
    const bool mirror = preview ? m_mirrorImage : booleanSetting("MirrorImage");
    if (!preview && page > 0) {
        m_curPage = page;
        // A page that is already in the map is drawn with the pictures m_images holds; a new page
        // or a booklet page has its labels worked out and its missing pictures made first.
        if (!m_map.contains(page) || isBooklet()) {
            indexingCurrentPageOfDesignElementsMap();
            processDesignElementsMap();
        }
    }
    const int pageNumber = m_curPage;
    const CCDPrintingPage labels = m_map.value(pageNumber);
    // Counted once for the page; otherwise each label would walk through all the earlier pages
    // again.
    const QHash<QPair<int, int>, int> before = labels.isEmpty() ? QHash<QPair<int, int>, int>()
                                                                : labelCountsBefore(pageNumber);
    for (int k = 0; k < labels.size(); ++k) {
        // Empty labels of direct paper are skipped except the last, for which drawLabel() uses the
        // first label. An empty direct paper thus still shows an outline in the preview.
        if (isDirect() && labels[k].designElementIndex == -1 && k != labels.size() - 1)
            continue;
        drawLabel(painter, labels, k, preview, &cutMarks, &dotMarks, mirror, pageNumber, before);
        if (isDirect() && labels[k].designElementIndex != 0)
            break;
    }
    // Undone before the border is drawn, so that the sheet's edge does not depend on anything set
    // for the labels.
    painter->restore();
    if (preview) {
        QPen pen(m_highlightSheet ? QColor(56, 117, 215) : QColor::fromRgbF(0.3, 0.3, 0.3));
        pen.setWidthF(m_highlightSheet ? 2.5 : 1.0);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(m_printRect);
    }
}

void CCDPrintingSheet::drawElementPage(QPainter *painter, CFTADocument *e, int side, const QRectF &target) const
{
    // Draws an element's components straight onto the painter instead of a raster. The target
    // includes the bleed, just as the size stored with a direct picture does.
    const QSizeF es = elementSize(e);
    CFTCoreDoc::ftSide *page = e->getPage(unsigned(std::max(side, 0)), false);
    if (!page || es.isEmpty())
        return;
    const double b = m_bleed;
    painter->save();
    painter->translate(target.topLeft());
    // Element plus bleed is scaled to the target: 340 wide with a bleed of 9 on a target of 358
    // gives 1. Moving by the bleed afterwards puts the origin at the page's own corner.
    painter->scale(target.width() / (es.width() + 2 * b), target.height() / (es.height() + 2 * b));
    painter->translate(b, b);
    painter->setClipPath(CADocument::documentSurfacePathForRect(QRectF(-b, -b, es.width() + 2 * b, es.height() + 2 * b),
                                                                e, b),
                         Qt::IntersectClip);
    CDDDrawer drawer(painter, double(m_resolution) / 72.0, false);
    e->clearObjects();
    if (page->master) {
        // The master's objects get their values for this side before they are drawn. The master
        // comes before the page's own components, so the page lies on top of it.
        e->validateMasterPageObjectsValueForPage(side);
        for (const FTComponentList *list : {&page->master->background, &page->master->foreground})
            for (CFTComponent *component : *list)
                component->Draw(&drawer, false, false, true);
    }
    for (const FTComponentList *list : {&page->background, &page->foreground})
        for (CFTComponent *component : *list)
            component->Draw(&drawer, false, false, true);
    painter->restore();
}

void CCDPrintingSheet::drawLabel(QPainter *painter, const CCDPrintingPage &labels, int k, bool preview,
                                 bool *cutMarks, bool *dotMarks, bool mirror, int pageNumber,
                                 const QHash<QPair<int, int>, int> &before)
{
    // A copy, because the last, empty label of direct paper is replaced by the first one just
    // below.
    CCDPrintingDesignElementContainer c = labels[k];
    if (isDirect() && c.designElementIndex == -1 && k == labels.size() - 1 && !labels.isEmpty()) {
        c = labels.first();
    }
    const CCDLabelFormat &label = c.paperLabel;
    CFTADocument *e = element(c.designElementIndex);
    const bool direct = isDirect(), booklet = isBooklet();
    // Every page of a back pass is a back, and in duplex the even pages are. There x is mirrored
    // across the sheet, so that a label lies behind its front: on a sheet 612 wide, x 20 with a
    // width of 200 becomes 392.
    const bool back = m_printSide == BackPass || (m_printSide == Duplex && pageNumber % 2 == 0);
    double x = label.x();
    if (back)
        x = m_printRect.width() - x - label.width();
    const QSizeF es = e ? elementSize(e) : QSizeF(label.width(), label.height());
    double w = label.width(), h = label.height();

    painter->save();
    // Centres the element on the label's point. Its own size is used and not the label's, so both
    // may differ without shifting the middle.
    if (direct)
        painter->translate(label.x() - es.width() / 2, label.y() - es.height() / 2);
    else
        painter->translate(x, label.y());
    if (direct && e) {
        w = es.width();
        h = es.height();
    }
    const bool turned = m_singlePaper && isTurnedOnPlainPaper(k);
    const QTransform turn = turned ? plainPaperTurn(k) : QTransform();
    const double b = m_bleed;

    auto picIt = m_images.constFind({c.designElementIndex, c.designElementSide});
    bool drawMarkers = true;
    if (!e) {
        // An empty label gets no marks, except in a booklet, where a blank side still belongs to a
        // sheet that is cut and folded.
        drawMarkers = booklet;
    } else if (picIt != m_images.constEnd()) {
        const Picture &pic = *picIt;
        const double dx = es.width(), dy = es.height();
        painter->save();
        // Clip path and rotate flag.
        QPainterPath clip;
        bool rotate = false;
        const bool lightScribe = m_host && m_host->isLightScribeMediaSelected();
        if (m_singlePaper) {
            clip = CADocument::documentSurfacePathForRect(QRectF(-b, -b, dx + 2 * b, dy + 2 * b), e, b);
            rotate = turned;
            if (rotate)
                clip = turn.map(clip);
        } else if (direct) {
            clip = CADocument::documentSurfacePathForRect(QRectF(-b, -b, dx + 2 * b, dy + 2 * b), e, b);
        } else if (booklet) {
            clip = outlineOrEmpty(
                label.labelSurfacePathForRect(QRectF(-b * std::abs(k - 1), -b, w + 2 * b, h + b), b));
            // Turned when one stands and the other lies. This has to agree with the swap in
            // imageRectForImage(), which gives the rectangle in turned axes in the same case.
            rotate = (dy > dx) != (h > w);
        } else if (!lightScribe) {
            const bool elemSquare = std::lround(dx) == std::lround(dy);
            const bool labelSquare = std::lround(w) == std::lround(h);
            // A square element or label has no direction to compare, so it is neither turned nor
            // clipped here.
            if (!elemSquare && !labelSquare) {
                clip = outlineOrEmpty(label.labelSurfacePathForRect(QRectF(-b, -b, w + 2 * b, h + 2 * b), b));
                rotate = (dy > dx) != (h > w);
            }
        }
        // An empty path must not be set, as it would clip away the whole picture. The odd-even
        // rule leaves an inner contour, such as a disc's hole, unpainted.
        if (!clip.isEmpty()) {
            clip.setFillRule(Qt::OddEvenFill);
            painter->setClipPath(clip, Qt::IntersectClip);
        }
        const QSizeF container = direct ? QSizeF(dx, dy) : QSizeF(w, h);
        const QRectF r = imageRectForImage(pic.size, container, e->getDocumentType(), label.labelType());
        // Picture-rectangle coordinates (0, 0, r.width, r.height) onto the label.
        if (rotate) {
            // A rectangle of 300 x 200 at the origin fills a label of 200 x 300. On the front the
            // picture's top edge comes to lie on the right, on the back on the left, which is the
            // same edge of the paper once the sheet is turned over.
            if (back) {
                painter->translate(r.y(), r.x() + r.width());
                painter->rotate(-90);
            } else {
                painter->translate(r.y() + r.height(), r.x());
                painter->rotate(90);
            }
        } else {
            painter->translate(r.x(), r.y());
        }
        // Flips the picture within its own rectangle, so the label stays where it is. The counters
        // below are drawn under the same transform and are flipped with it.
        if (mirror) {
            painter->translate(r.width(), 0);
            painter->scale(-1, 1);
        }
        const QRectF target(0, 0, r.width(), r.height());
        if (pic.direct)
            drawElementPage(painter, e, c.designElementSide, target);
        else
            painter->drawImage(target, pic.raster);
        // Per-label fields (counters), drawn over the picture in the element's own coordinates.
        const int n = labelNumber(before, labels, k, c.designElementIndex, c.designElementSide);
        // The number has to be set for each label just before its counters are drawn, because
        // labels with the same element and side share one picture.
        e->setValueObjects(n);
        if (dx > 0 && dy > 0) {
            painter->translate(b, b);
            // Maps the element's points onto the page part of the rectangle, without the bleed:
            // (358 - 18) / 340 = 1 for a width of 340 and a bleed of 9.
            painter->scale((r.width() - 2 * b) / dx, (r.height() - 2 * b) / dy);
            CDDDrawer drawer(painter, 300.0 / 72.0, false);
            e->DrawCounterComponents(c.designElementSide, &drawer);
        }
        painter->restore();
    }

    // Even duplex pages of a booklet get no marks, as the front of the same sheet already has
    // them.
    if (drawMarkers && !(booklet && m_printSide == Duplex && pageNumber % 2 == 0)) {
        painter->save();
        if (*cutMarks) {
            QPen pen(Qt::black);
            pen.setWidthF(0.5);
            painter->setPen(pen);
            const double o = kCutMarkOffset, L = kCutMarkLength;
            // The direction is -1 or 1 and points away from the label, so marks begin 2 mm outside
            // the corner and do not touch the printed area.
            auto horizontal = [&](double cx, double cy, int dir) {
                painter->drawLine(QPointF(cx + dir * o, cy), QPointF(cx + dir * (o + L), cy));
            };
            auto vertical = [&](double cx, double cy, int dir) {
                painter->drawLine(QPointF(cx, cy + dir * o), QPointF(cx, cy + dir * (o + L)));
            };
            const bool all = !booklet;
            // Ordinary labels get two marks at each corner. In a booklet label 0 takes the upper
            // corners and the horizontal marks at its lower edge, and label 1 takes the vertical
            // marks at its lower corners.
            if (all || k == 0) {
                horizontal(0, 0, -1), vertical(0, 0, -1);
                horizontal(w, 0, 1), vertical(w, 0, -1);
                horizontal(0, h, -1), horizontal(w, h, 1);
            }
            if (all || k == 1)
                vertical(0, h, 1), vertical(w, h, 1);
            // Only for a booklet: ordinary labels had these two marks drawn above already.
            if (!all && k == 1)
                horizontal(0, h, -1), horizontal(w, h, 1);
        }
        if (*dotMarks) {
            QPainterPath dotted;
            if (direct) {
                dotted = e ? CADocument::documentSurfacePathForRect(QRectF(0, 0, es.width(), es.height()), e, 0)
                           : outlineOrEmpty(label.labelSurfacePathForRect(QRectF(0, 0, w, h), 0));
            } else if (m_singlePaper) {
                if (e) {
                    dotted = CADocument::documentSurfacePathForRect(QRectF(QPointF(), es), e, 0);
                    if (turned)
                        dotted = turn.map(dotted);
                }
            } else if (booklet && k == 0) {
                // The two booklet labels are left open towards each other, label 0 at the bottom
                // and label 1 at the top, so no dotted line is printed between them.
                dotted.moveTo(0, h), dotted.lineTo(0, 0), dotted.lineTo(w, 0), dotted.lineTo(w, h);
            } else if (booklet && k == 1) {
                dotted.moveTo(0, 0), dotted.lineTo(0, h), dotted.lineTo(w, h), dotted.lineTo(w, 0);
            } else {
                dotted = outlineOrEmpty(label.labelSurfacePathForRect(QRectF(0, 0, w, h), 0));
            }
            QPen pen(Qt::black);
            pen.setWidthF(0.25);
            // Dash lengths are counted in pen widths, hence the division: 4 and 20 widths of 0.25
            // make a dot of 1 point and a gap of 5.
            pen.setDashPattern({1 / 0.25, 5 / 0.25});
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(dotted);
        }
        painter->restore();
    }

    // Outlines and fold lines help on the screen only and are not printed. They go over the
    // picture and the marks, so the highlighted label stays visible.
    if (preview) {
        QPainterPath outline;
        if (m_singlePaper) {
            if (e) {
                outline = CADocument::documentSurfacePathForRect(QRectF(QPointF(), es), e, 0);
                if (turned)
                    outline = turn.map(outline);
            }
        } else if (direct && e) {
            outline = CADocument::documentSurfacePathForRect(QRectF(QPointF(), es), e, 0);
        } else {
            outline = outlineOrEmpty(label.labelSurfacePathForRect(QRectF(0, 0, w, h), 0));
        }
        painter->save();
        QPen pen(k == m_highlightIndex ? QColor(56, 117, 215) : QColor(Qt::black));
        pen.setWidthF(k == m_highlightIndex ? 2.5 : 0.5);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(outline);
        if (!direct && !m_singlePaper) {
            CCDLabelFormat::drawFoldLinesForRect(painter, QRectF(0, 0, w, h), label, 1.0, 1.0);
        } else if (m_singlePaper && e) {
            QPen fold(QColor::fromRgbF(0, 0, 0, 0.5));
            fold.setWidthF(0.5);
            // In pen widths again: 10 and 4 widths of 0.5 make dashes of 5 points with gaps of 2.
            fold.setDashPattern({5 / 0.5, 2 / 0.5});
            painter->setPen(fold);
            // An element's fold lines are in its own upright coordinates, so the turn is added to
            // the current transform instead of replacing it, which would lose the label's
            // position.
            if (turned)
                painter->setTransform(turn, true);
            for (const _foldLine &f : e->getFoldLines())
                painter->drawLine(QPointF(f.x1, f.y1), QPointF(f.x2, f.y2));
        }
        painter->restore();
    }
    painter->restore();
}
