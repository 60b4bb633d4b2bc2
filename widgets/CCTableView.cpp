/*
 * Ends cell editing without letting the base class move on to another cell.
 */
#include "widgets/CCTableView.h"

void CCTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool movement = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem
        || hint == QAbstractItemDelegate::SubmitModelCache;
    if (!movement) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    const QModelIndex current = currentIndex();
    // With NoHint the base class only closes the editor, so the submit that SubmitModelCache
    // stands for is made below.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (hint == QAbstractItemDelegate::SubmitModelCache && model())
        model()->submit();
    setCurrentIndex(current);
    setFocus(Qt::OtherFocusReason);
}
