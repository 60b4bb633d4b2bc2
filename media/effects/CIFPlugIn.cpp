/*
 * Runs the generator or editor dialog modally and keeps its result in members for the caller to
 * read afterwards. Each run clears them first, so a cancelled dialog leaves no earlier result
 * behind.
 */
#include "media/effects/CIFPlugIn.h"

#include "media/effects/CIFEditorDialog.h"
#include "media/effects/CIFGeneratorDialog.h"

#include <QApplication>

#include <algorithm>

namespace {

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

} // namespace

bool CIFPlugIn::GLIFShowDialog(const QImage &, const QRectF &rect)
{
    m_output = QImage();
    m_selected = false;
    m_selection = QRectF();
    QSize size = rect.size().toSize();
    if (size.isEmpty())
        size = QSize(400, 400);
    // Each side is limited separately, so 5000 x 300 becomes 4096 x 300.
    size = size.boundedTo(QSize(4096, 4096));
    CIFGeneratorDialog dialog(size, dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_output = dialog.outputImage();
    return !m_output.isNull();
}

// Returning true means the dialog was accepted; the output may still be null when nothing was
// adjusted, with the crop held in the selection members.
bool CIFPlugIn::CIFShowDialog(const QImage &source, bool useSelection, const QRectF &rect)
{
    m_output = QImage();
    m_selected = false;
    m_selection = QRectF();
    if (source.isNull())
        return false;
    CIFEditorDialog dialog(source, useSelection, rect, dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_output = dialog.outputImage();
    m_selected = dialog.isCropChosen();
    m_selection = dialog.cropRect();
    return true;
}

bool CIFPlugIn::CIFShowDialog(const QImage &source, bool useSelection, const QRectF &rect, const QSizeF &)
{
    return CIFShowDialog(source, useSelection, rect);
}
