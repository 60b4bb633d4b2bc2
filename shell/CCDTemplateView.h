#pragma once

#include <QImage>
#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <memory>

class CADocument;
class CCPictureFileReader;

// The grid of templates of the new-project assistant: one cell (220 x 238, 32 x 16 apart, one
// spacing of margin) per template with its preview and name below. The selected cell is framed;
// a template with several design elements shows arrows under its preview that step through
// their previews. A double click finishes the assistant. Previews are read lazily while a cell
// draws (from the cache, else rendered), one design element at a time.
class CCDTemplateView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCellWidth = 220, kCellHeight = 238, kSpacingX = 32, kSpacingY = 16;

    struct Cell
    {
        QString templateRef, templateName, prefferedCategory;
        int currentDesignElement = 0;
        int countDesignElement = 0;
        QList<QImage> previews;     // read so far, by design element
        bool waiting = false;       // the shown preview waits for pictures being read
        std::shared_ptr<CADocument> reading; // the template as read for it, meanwhile
        bool isMultiDesignElements() const { return countDesignElement > 1; }
        bool canChangeDesignElement(bool next) const
        {
            return next ? currentDesignElement < countDesignElement - 1 : currentDesignElement >= 1;
        }
    };

    explicit CCDTemplateView(QWidget *parent = nullptr);

    // Refills the grid with the entries that have a "Path" and whose name holds `filter`.
    void changeTemplateCategory(const QList<QVariantMap> &entries, const QString &filter);
    void clearMatrix();
    int numberOfTemplates() const { return m_cells.size(); }
    int numberOfColumns() const { return m_columns; }
    int numberOfRows() const;
    // The column count for a new width of the surrounding view (grows or shrinks by at most
    // what the width allows; a shrinking view never adds columns, a growing one never drops any).
    void resizeWithOldSuperviewSize(int oldWidth, int newWidth);

    int selectedIndex() const { return m_selected; }
    const Cell *selectedCell() const;
    const Cell *cellAt(int index) const;
    // Selects a template (−1 clears); an empty slot cannot be selected.
    void selectCell(int row, int column);
    void selectIndex(int index);
    QRect cellFrame(int index) const;
    // The preview's rectangle and the step buttons' (0 previous, 1 next) in a cell.
    QRect previewRect(int index) const;
    QRect designElementButtonRect(int index, int type) const;
    // Reads the preview of a cell's current design element now (drawing does it lazily).
    QImage previewOf(int index);

Q_SIGNALS:
    void selectionChanged();
    void templateActivated();
    void designElementChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    QSize sizeHint() const override;

private:
    void relayout();
    int indexAt(const QPoint &point) const;

    QList<Cell> m_cells;
    // Reads the templates' picture files away from the window's thread (made when first needed).
    CCPictureFileReader *m_pictureReader = nullptr;
    int m_columns = 3;
    int m_selected = -1;
};
