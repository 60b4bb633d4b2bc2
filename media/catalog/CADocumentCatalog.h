#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include <memory>
#include <vector>

class QMimeData;
class CADocumentPreviewLoader;

// One cell of the document catalog: the entry's path, its caption and its preview once loaded.
struct CADocumentCell
{
    QString imageReference;
    QString imageHint;
    bool drawFrame = false;
    bool isImageLoaded = false;
    bool isLoading = false;
    QImage image;

    void setImageReference(const QString &reference);
};

// The matrix of preview cells of the collages and backgrounds browsers (and, with pictures,
// of the picture collection): cells of 74 x 90 points, 3 apart, as many columns as fit the
// width. A cell's preview is asked for the first time the cell is drawn and arrives from a
// worker thread (saved documents through the document preview cache, pictures scaled from
// their files); a drag carries the entry's path in the catalog's own private type.
class CADocumentCatalog : public QWidget
{
    Q_OBJECT
public:
    enum class Content { Collages, Backgrounds, Pictures };
    static constexpr int kCellWidth = 74, kCellHeight = 90, kSpacing = 3;
    static constexpr int kColumnWidth = kCellWidth + kSpacing;
    // The private drag types: the UTF-8 path of a collage or background package.
    static QString collageMimeType();
    static QString backgroundMimeType();

    explicit CADocumentCatalog(Content content, QWidget *parent = nullptr);
    ~CADocumentCatalog() override;

    Content content() const { return m_content; }
    bool isBackground() const { return m_content == Content::Backgrounds; }

    // Fills the cells from entries {"name", "root", "hint"}: the path is `folder` (or the
    // entry's "root" when no folder is given) joined with the name; a missing file is skipped.
    void changeBySearch(const QVariantList &entries, const QString &folder = QString());
    void clearMatrix();
    int imagesCount() const { return m_countImages; }
    int numberOfRows() const { return m_rows; }
    int numberOfColumns() const { return m_columns; }
    // The cell at a row and column (null outside the matrix).
    const CADocumentCell *cellAt(int row, int column) const;
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

    // Fits the columns to a width (each column 77 points; a remainder above 0.4 of a column
    // when shrinking, 0.5 when growing, adds one); during a live resize the count only moves
    // the way the width does. Answers the width.
    double fitMatrixWithSize(const QSizeF &size, const QSizeF &oldSize, bool liveResize);
    void renewRows(int rows, int columns);
    QRect cellFrame(int index) const;
    int indexAt(const QPoint &point) const;

    // The drag data of a filled cell: the path in the catalog's type (pictures: as a file
    // address too). Null for an empty cell.
    QMimeData *dragDataForCell(int index) const;
    // Whether every filled cell has its preview (loaded or failed).
    bool allPreviewsSettled() const;
    // Asks for the previews of every filled cell (as drawing them would).
    void loadAllPreviews();

    QSize sizeHint() const override;

    // Where the loader's answers arrive (on the main thread): a preview, or (`render`) word that
    // the document's cached preview must be made first.
    Q_INVOKABLE void previewArrivedFromLoader(const QString &reference, const QImage &image, bool render);
    QSize minimumSizeHint() const override { return QSize(kColumnWidth, kCellHeight); }

Q_SIGNALS:
    // A click chose a cell (its path).
    void cellActivated(const QString &path);
    void previewLoaded(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void sizeToCells();
    void requestPreview(int index);
    void previewArrived(const QString &reference, const QImage &image);

    Content m_content;
    std::vector<CADocumentCell> m_cells;
    int m_rows = 1, m_columns = 2;
    int m_countImages = 0;
    int m_selected = -1;
    int m_pressed = -1;
    QPoint m_pressPoint;
    std::shared_ptr<CADocumentPreviewLoader> m_loader;
};
