#pragma once

#include "foundation/ICoreImageFilter.h"

#include <QObject>

// The root object of the built-in image-effects plug-in: the editor and the generator of
// random backgrounds, each a modal dialog over the application's active window.
class CIFPlugIn : public QObject, public ICoreImageFilter
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ICoreImageFilter_iid)
    Q_INTERFACES(ICoreImageFilter)
public:
    bool GLIFShowDialog(const QImage &source, const QRectF &rect) override;
    bool CIFShowDialog(const QImage &source, bool useSelection, const QRectF &rect) override;
    bool CIFShowDialog(const QImage &source, bool useSelection, const QRectF &rect, const QSizeF &sourceSize) override;
    QRectF CIFSelectionRect() const override { return m_selection; }
    bool CIFIsSelected() const override { return m_selected; }
    QImage CIFOutputImage() const override { return m_output; }

private:
    QImage m_output;
    QRectF m_selection;
    bool m_selected = false;
};
