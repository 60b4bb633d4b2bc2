#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QtPlugin>

// The interface of the image-effects plug-in. The plug-in is a Qt plug-in (a shared library
// made with Q_PLUGIN_METADATA) whose root object implements this interface; the image editor
// drives it and the main window asks for it when the user opens the image generator. None
// ships with the application.
class ICoreImageFilter
{
public:
    virtual ~ICoreImageFilter() = default;
    // Shows the generator's dialog for `source` inside `rect`; true when the user accepted.
    virtual bool GLIFShowDialog(const QImage &source, const QRectF &rect) = 0;
    // Shows the effects dialog, on the selection only when `useSelection`.
    virtual bool CIFShowDialog(const QImage &source, bool useSelection, const QRectF &rect) = 0;
    // The same, told the size of the picture the source was made from.
    virtual bool CIFShowDialog(const QImage &source, bool useSelection, const QRectF &rect, const QSizeF &sourceSize) = 0;
    virtual QRectF CIFSelectionRect() const = 0;
    virtual bool CIFIsSelected() const = 0;
    virtual QImage CIFOutputImage() const = 0;
};

#define ICoreImageFilter_iid "org.lumora.ICoreImageFilter/1.0"
Q_DECLARE_INTERFACE(ICoreImageFilter, ICoreImageFilter_iid)
