/*
 * Lets the user adjust a picture with sliders and check boxes and drag out a part to crop to. The
 * dialog holds the picture at full size and a small copy: each change of a control runs the
 * effects on the small copy and hands the result to the selection view, while outputImage() runs
 * them on the full one. The view keeps its selection in source pixels, whatever size it is drawn
 * at, and its selectionChanged signal drives the crop box. Cropping is not applied here; the
 * caller reads cropRect() beside outputImage().
 */
#include "media/effects/CIFEditorDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Limit in pixels for the longer side of the small copy, which bounds the work done at each slider
// step.
constexpr int kPreviewSide = 480;

} // namespace

// ---- Selection view -------------------------------------------------------------------------

CIFSelectionView::CIFSelectionView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("preview"));
    setMinimumSize(240, 200);
    setCursor(Qt::CrossCursor);
}

void CIFSelectionView::setPicture(const QImage &preview, const QSize &sourceSize)
{
    // The selection is left alone, so moving a slider does not lose it. The source size is passed
    // separately because the preview may be smaller than the picture it stands for.
    m_preview = preview;
    m_sourceSize = sourceSize;
    update();
}

void CIFSelectionView::setSelection(const QRectF &rect)
{
    const QRectF bounds(QPointF(0, 0), QSizeF(m_sourceSize));
    // Clipping needs the source size, so setPicture has to come first. A rectangle from (350, 250)
    // to (450, 350) on a 400 by 300 source becomes 50 by 50; one wholly outside becomes empty.
    m_selection = rect.normalized().intersected(bounds);
    update();
    emit selectionChanged();
}

QRectF CIFSelectionView::pictureArea() const
{
    if (m_sourceSize.isEmpty())
        return QRectF();
    // Leaves at least 4 pixels free on every side. A 4800 by 3200 source in a 488 by 408 widget is
    // shown at 480 by 320, starting at (4, 44). Without a source the area is empty, and callers
    // test for that before dividing by it.
    QSizeF shown = QSizeF(m_sourceSize).scaled(QSizeF(size()) - QSizeF(8, 8), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

QPointF CIFSelectionView::toSource(const QPointF &point) const
{
    const QRectF area = pictureArea();
    if (area.isEmpty())
        return QPointF();
    // In that same example the widget point (244, 204) lies 240 and 160 into the area and gives
    // the source point (2400, 1600).
    const double x = (point.x() - area.left()) * m_sourceSize.width() / area.width();
    const double y = (point.y() - area.top()) * m_sourceSize.height() / area.height();
    // A drag that leaves the picture stops at its edge.
    return QPointF(std::clamp(x, 0.0, double(m_sourceSize.width())), std::clamp(y, 0.0, double(m_sourceSize.height())));
}

void CIFSelectionView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QRectF area = pictureArea();
    if (area.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, m_preview);
    if (m_selection.isEmpty())
        return;
    // The reverse of toSource: the selection is scaled from source pixels to the widget at each
    // paint, so it follows a resized dialog.
    const double sx = area.width() / m_sourceSize.width(), sy = area.height() / m_sourceSize.height();
    const QRectF shown(area.left() + m_selection.left() * sx, area.top() + m_selection.top() * sy,
                       m_selection.width() * sx, m_selection.height() * sy);
    // The part outside the selection is dimmed.
    QPainterPath outside;
    // Under the path's default odd-even rule the inner rectangle cancels the outer one, so the
    // fill leaves the selection clear.
    outside.addRect(area);
    outside.addRect(shown);
    painter.fillPath(outside, QColor(0, 0, 0, 110));
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawRect(shown);
}

void CIFSelectionView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // The anchor is kept in source pixels, like the selection itself. Clearing the old selection
    // also unticks the crop box through the signal.
    m_anchor = toSource(event->position());
    setSelection(QRectF());
}

void CIFSelectionView::mouseMoveEvent(QMouseEvent *event)
{
    // The rectangle may have negative sides when dragging up or left; setSelection normalizes it.
    if (m_dragging)
        setSelection(QRectF(m_anchor, toSource(event->position())));
}

void CIFSelectionView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    const QRectF chosen = QRectF(m_anchor, toSource(event->position())).normalized();
    // A click without a drag clears the selection.
    setSelection(chosen.width() >= 2 && chosen.height() >= 2 ? chosen : QRectF());
}

// ---- Dialog ---------------------------------------------------------------------------------

CIFEditorDialog::CIFEditorDialog(const QImage &source, bool useSelection, const QRectF &selection, QWidget *parent)
    : QDialog(parent)
    , m_source(source.convertToFormat(QImage::Format_ARGB32))
{
    setObjectName(QStringLiteral("CIFEditorDialog"));
    setWindowTitle(tr("Edit Image"));
    setModal(true);

    // A 4800 by 3200 picture gets a 480 by 320 copy and a scale of 0.1. Smaller pictures are not
    // enlarged, and a null one takes the other branch.
    if (!m_source.isNull() && std::max(m_source.width(), m_source.height()) > kPreviewSide) {
        m_small = m_source.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_scale = double(m_small.width()) / m_source.width();
    } else {
        m_small = m_source;
    }

    m_view = new CIFSelectionView(this);
    m_view->setPicture(m_small, m_source.size());

    auto slider = [this](const char *name, int min, int max) {
        auto *s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QLatin1String(name));
        s->setRange(min, max);
        s->setValue(0);
        s->setMinimumWidth(160);
        // Connected last, so setting up a slider cannot start updatePreview, which reads all the
        // controls, before the others exist.
        connect(s, &QSlider::valueChanged, this, &CIFEditorDialog::updatePreview);
        return s;
    };
    m_brightness = slider("brightness", -100, 100);
    m_contrast = slider("contrast", -100, 100);
    m_saturation = slider("saturation", -100, 100);
    m_hue = slider("hue", -180, 180);
    m_blur = slider("blur", 0, 20);
    m_sharpen = slider("sharpen", 0, 100);
    auto check = [this](const char *name, const QString &title) {
        auto *c = new QCheckBox(title, this);
        c->setObjectName(QLatin1String(name));
        connect(c, &QCheckBox::toggled, this, &CIFEditorDialog::updatePreview);
        return c;
    };
    m_sepia = check("sepia", tr("Sepia"));
    m_grey = check("grey", tr("Grey"));
    m_crop = check("cropToSelection", tr("Crop to Selection"));

    auto *form = new QFormLayout;
    form->addRow(tr("Brightness:"), m_brightness);
    form->addRow(tr("Contrast:"), m_contrast);
    form->addRow(tr("Saturation:"), m_saturation);
    form->addRow(tr("Hue:"), m_hue);
    form->addRow(tr("Blur:"), m_blur);
    form->addRow(tr("Sharpen:"), m_sharpen);
    form->addRow(QString(), m_sepia);
    form->addRow(QString(), m_grey);
    form->addRow(QString(), m_crop);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *resetButton = buttons->addButton(tr("Reset"), QDialogButtonBox::ResetRole);
    resetButton->setObjectName(QStringLiteral("reset"));
    connect(resetButton, &QPushButton::clicked, this, &CIFEditorDialog::reset);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *hint = new QLabel(tr("Drag over the picture to choose the part to keep."), this);
    hint->setWordWrap(true);
    auto *left = new QVBoxLayout;
    left->addWidget(m_view, 1);
    left->addWidget(hint);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(form);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);

    // Must be connected before the initial selection is set below, as that selection enables and
    // ticks the crop box only through this handler.
    connect(m_view, &CIFSelectionView::selectionChanged, this, [this] {
        const bool has = !m_view->selection().isEmpty();
        m_crop->setEnabled(has);
        // Drawing a selection means cropping to it; clearing it means no crop.
        m_crop->setChecked(has);
    });
    m_crop->setEnabled(false);
    if (useSelection && !selection.isEmpty())
        m_view->setSelection(selection);
    updatePreview();
}

CIFEffects::Adjustments CIFEditorDialog::adjustments() const
{
    CIFEffects::Adjustments a;
    a.brightness = m_brightness->value();
    a.contrast = m_contrast->value();
    a.saturation = m_saturation->value();
    a.hue = m_hue->value();
    a.blur = m_blur->value();
    a.sharpen = m_sharpen->value();
    a.sepia = m_sepia->isChecked();
    a.grey = m_grey->isChecked();
    return a;
}

QImage CIFEditorDialog::outputImage() const
{
    const CIFEffects::Adjustments a = adjustments();
    // A null image means that no adjustment was made or that there is no source, so the caller
    // must not take it for a result.
    if (a.isIdentity() || m_source.isNull())
        return QImage();
    return CIFEffects::apply(m_source, a);
}

bool CIFEditorDialog::isCropChosen() const
{
    // Both are tested because the user can untick the box and keep the selection.
    return m_crop->isChecked() && !m_view->selection().isEmpty();
}

QRectF CIFEditorDialog::cropRect() const
{
    // In source pixels, so it fits the full-size image.
    return isCropChosen() ? m_view->selection() : QRectF();
}

void CIFEditorDialog::updatePreview()
{
    // The scale tells the effects how far the copy was reduced. The size passed on stays that of
    // the full picture, which keeps the selection's coordinates valid.
    m_view->setPicture(CIFEffects::apply(m_small, adjustments(), m_scale), m_source.size());
}

void CIFEditorDialog::reset()
{
    for (QSlider *s : {m_brightness, m_contrast, m_saturation, m_hue, m_blur, m_sharpen}) {
        // Blocked controls start no preview of their own, which saves a run for each one; the call
        // at the end makes up for it.
        const QSignalBlocker block(s);
        s->setValue(0);
    }
    for (QCheckBox *c : {m_sepia, m_grey}) {
        const QSignalBlocker block(c);
        c->setChecked(false);
    }
    // The crop box is missing from the loop above because clearing the selection unticks and
    // disables it.
    m_view->setSelection(QRectF());
    updatePreview();
}
