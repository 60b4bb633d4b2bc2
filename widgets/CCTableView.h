#pragma once

#include <QTableView>

// A table in which Return, Tab and Backtab end editing a cell without starting to edit
// another one; the table keeps the focus on the same cell.
class CCTableView : public QTableView
{
    Q_OBJECT

public:
    using QTableView::QTableView;

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
};
