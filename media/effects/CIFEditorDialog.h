#pragma once

#include "media/effects/CIFEffects.h"

#include <QDialog>
#include <QImage>
#include <QRectF>
#include <QWidget>

class QCheckBox;
class QSlider;
class CIFSelectionView;

// The picture shown scaled, with a selection rectangle dragged out by the mouse (in the
// picture's pixel coordinates).
class CIFSelectionView : public QWidget
{
    Q_OBJECT
public:
    explicit CIFSelectionView(QWidget *parent = nullptr);
    void setPicture(const QImage &preview, const QSize &sourceSize);
    QRectF selection() const { return m_selection; }
    void setSelection(const QRectF &rect);
    QSize sizeHint() const override { return QSize(360, 300); }

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF pictureArea() const;
    QPointF toSource(const QPointF &point) const;

    QImage m_preview;
    QSize m_sourceSize;
    QRectF m_selection;
    QPointF m_anchor;
    bool m_dragging = false;
};

// The image editor: brightness, contrast, saturation, hue, sepia, grey, blur and sharpen on a
// live preview, and cropping to a selection drawn on the picture. Accepting gives the edited
// picture (none when no adjustment was made: a crop alone changes no pixel) and the crop.
class CIFEditorDialog : public QDialog
{
    Q_OBJECT
public:
    CIFEditorDialog(const QImage &source, bool useSelection, const QRectF &selection, QWidget *parent = nullptr);

    CIFEffects::Adjustments adjustments() const;
    // The edited picture at full size; null when nothing was adjusted.
    QImage outputImage() const;
    bool isCropChosen() const;
    // The crop in the source picture's pixels, inside the picture.
    QRectF cropRect() const;

private:
    void updatePreview();
    void reset();

    QImage m_source;
    QImage m_small; // the source scaled for the live preview
    double m_scale = 1.0;
    CIFSelectionView *m_view = nullptr;
    QSlider *m_brightness = nullptr, *m_contrast = nullptr, *m_saturation = nullptr, *m_hue = nullptr;
    QSlider *m_blur = nullptr, *m_sharpen = nullptr;
    QCheckBox *m_sepia = nullptr, *m_grey = nullptr, *m_crop = nullptr;
};
