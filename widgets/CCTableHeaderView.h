#pragma once

#include <QHeaderView>

// A table header that draws a light line over the top of every column head and marks the
// column last clicked (the sort column of the import dialogs) in blue.
class CCTableHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit CCTableHeaderView(QWidget *parent = nullptr);

    int lastClickedColumn() const { return m_lastClickedColumn; }
    // Stores the column to mark; the owner redraws when it wants the mark to move.
    void setLastClickedColumn(int column) { m_lastClickedColumn = column; }

    // Colours of the top line and of its last point, for a marked or an unmarked column.
    static QColor lineColor(bool marked);
    static QColor endColor(bool marked);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_lastClickedColumn = -1;
};
