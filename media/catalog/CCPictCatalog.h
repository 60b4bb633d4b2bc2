#pragma once

#include "foundation/CDDImage.h"
#include "media/catalog/CCCellGrid.h"
#include "media/catalog/CCPictCell.h"

#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class QMimeData;

// The scrolling grid of picture cells of the clip-art browser and the other picture browsers
// (the cell grid's layout). Filled from item records ({"name", "hint", optional
// "image"}), each cell loading its thumbnail when first drawn. A click selects the cell and
// emits cellActivated (the owner sends its action); a drag carries the picture, or for smart
// shapes what the owner's shape-drag maker gives.
class CCPictCatalog : public CCCellGrid
{
    Q_OBJECT
public:
    explicit CCPictCatalog(QWidget *parent = nullptr);
    ~CCPictCatalog() override;

    // Refits the columns for a new width, the cells keeping their order; answers the width.
    double fitMatrixWithSize(const QSizeF &newSize, const QSizeF &oldSize, bool liveResize) override;

    // Fills the grid. The clip-art images folder yields bare clip-art names; any other folder
    // "PREFIX_FILE" + path; names starting with "QT_MOVIE_FILE" stay. Items whose file is
    // missing are skipped. May be called from any thread: the cells are set on the main thread.
    void changeBySearch(const QVariantList &items, const QString &folder);
    void clearMatrix();

    // Web results: 64 pending cells ("border_dash"), then each result in the cell of its
    // position among the search's items, named "PREFIX_URL_NEED_LOAD " + picture address + " " +
    // page address and showing its thumbnail (registered under that name, so a click or a drop
    // inserts the placeholder whose full picture the design then downloads). A thumbnail that
    // gives no picture still takes its cell.
    static constexpr int kPendingWebCells = 64;
    void prepareMatrixWithSender();
    void dynamicAddImage(int position, const QImage &thumbnail, const QString &imageUrl, const QString &webSite,
                         const QString &content, const QString &title);
    // When a web search stops: the first row holding pending cells has them emptied, the rows
    // after it go.
    void clearLoadingCells();
    // When the last page has come: cells from `count` on are emptied and rows after the one
    // holding the cell `count` - 1 go.
    void trimPendingCells(int count);

    int imagesCount() const { return m_count; }
    int cellCount() const { return int(m_cells.size()); }
    std::shared_ptr<CCPictCell> cellAt(int index) const;
    int toolTipFormat() const { return m_toolTipFormat; }

    // {"Image Path": the reference, "PREFIX_FILE" taken off where it is present} per cell.
    QVariantList getImages() const;

    void setLoadByReference(bool flag) { m_context.byReference = flag; }
    bool isLoadByReference() const { return m_context.byReference; }
    void setAllowLoadingWhileScroll(bool flag) { m_allowLoadWhileScroll = flag; }
    bool isAllowLoadingWhileScroll() const { return m_allowLoadWhileScroll; }
    void setAllowToolTips(bool flag) { m_allowToolTips = m_context.allowToolTips = flag; }
    bool allowToolTips() const { return m_allowToolTips; }
    // The clip-art library's images and thumbnails folders.
    void setClipArtFolders(const QString &images, const QString &thumbnails);
    QString clipArtFolder() const { return m_context.clipArtFolder; }

    // What a drag of a smart-shape cell carries (the owner makes the shape); null: no drag.
    using ShapeDragMaker = std::function<QMimeData *(const std::shared_ptr<CCPictCell> &cell)>;
    void setShapeDragMaker(ShapeDragMaker maker) { m_shapeDragMaker = std::move(maker); }
    // The data a drag of the cell carries (also what the tests read): a picture's image, its
    // name or file when loading by reference, and for a vector picture (SVG, PDF, EPS) its PDF
    // form as "application/pdf".
    QMimeData *dragData(int index) const;
    // Puts the same data on the clipboard (Copy, Ctrl+C, on the selected cell); false when the
    // cell gives none.
    bool copyCell(int index) const;

    // Cells skipped during a knob drag load now (the scroller's delegate).
    void stopTrackingScrollerKnob();

protected:
    int gridCellCount() const override { return int(m_cells.size()); }
    void drawCell(QPainter &painter, int index) override;
    void startDrag(int index) override;
    void scrollerKnobReleased() override { stopTrackingScrollerKnob(); }
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    void fill(const QVariantList &items, const QString &folder);
    void sizeToCells();

    std::vector<std::shared_ptr<CCPictCell>> m_cells;
    int m_count = 0;
    int m_toolTipFormat = 0;
    bool m_allowLoadWhileScroll = true;
    bool m_allowToolTips = true;
    CCPictCell::LoadContext m_context;
    ShapeDragMaker m_shapeDragMaker;
    // The registered thumbnails of the web results shown (the registry keeps no image alive).
    std::vector<CDDImageRef> m_webImages;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
