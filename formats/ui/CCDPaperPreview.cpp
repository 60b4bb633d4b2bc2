/*
 * Draws a paper's sheet into a cached picture and turns clicks on it into a label selection.
 * geometry() fits the sheet to the view and labelRect() places a label on it; drawing and hit
 * testing share both, so what is clicked matches what is seen. Changes of paper, selection or size
 * rebuild the picture through drawPaper(), and painting merely copies it to the centre. The kind
 * of the last selected label is remembered, so a newly set paper can start on a label of that
 * kind.
 */
#include "formats/ui/CCDPaperPreview.h"

#include "formats/CCDDesignElementFormat.h"
#include "formats/ui/CCDFormatsUi.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Points per millimetre, about 2.835: a diameter of 117.4 mm comes to about 332.8 points.
constexpr double kMm = 72.0 / 25.4;

// Outer and inner diameters (points) of the LightScribe rings on a sheet.
struct Ring
{
    double outer, inner;
};
std::optional<Ring> ringOf(int type)
{
    switch (type) {
    case 25:
        return Ring{float(117.4 * kMm), 47.6 * kMm};
    case 26:
        return Ring{float(73 * kMm), 50.1 * kMm};
    case 27:
        return Ring{float(73 * kMm), 62.8 * kMm};
    default:
        return std::nullopt;
    }
}

} // namespace

CCDPaperPreview::CCDPaperPreview(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(120, 120);
}

void CCDPaperPreview::setSelectable(bool s)
{
    m_selectable = s;
    drawPaper();
}

const CCDLabelFormat *CCDPaperPreview::getSelectedLabel() const
{
    // On a direct-to-disc paper the separately set label wins over the sheet's selection. The
    // pointer refers to m_direct itself, so it must not be kept across
    // setFormatForDirectPrinting().
    if (m_direct && m_format && m_format->directToDisc())
        return &*m_direct;
    if (!m_format || m_selected < 0 || m_selected >= m_format->labelCount())
        return nullptr;
    return &m_format->labelArray().at(m_selected);
}

void CCDPaperPreview::showTypeName()
{
    if (!m_client || !m_format || m_selected < 0 || m_selected >= m_format->labelCount())
        return;
    const CCDLabelFormat &l = m_format->labelArray().at(m_selected);
    m_client->setDesignTypeText(CCDDesignElementFormat::designElementUserName(l.labelType(), l.name()));
}

void CCDPaperPreview::selectLabelAtIndex(int index)
{
    // A negative index becomes 0. One past the last label is stored as it is, which highlights
    // nothing and makes getSelectedLabel() return null unless a direct label applies.
    m_selected = std::max(index, 0);
    if (m_format && m_selected < m_format->labelCount()) {
        m_docType = m_format->labelArray().at(m_selected).labelType();
        showTypeName();
    }
    drawPaper();
}

void CCDPaperPreview::setFormat(const CCDPaperFormatPtr &paper, CCDPaperPreviewClient *client, int labelIndex)
{
    m_client = client;
    m_format = paper;
    // Without a client the selection and the remembered kind stay as they were, and just the
    // picture follows the paper.
    if (paper && client) {
        // An explicit index comes first; otherwise the paper is searched for a label of the
        // remembered kind.
        m_selected = labelIndex >= 0 ? labelIndex : paper->labelIndexWithType(m_docType);
        if (paper->labelCount() > 0) {
            // Covers a failed search as well as an index too large for this paper: 7 on a sheet of
            // six labels selects label 0.
            if (m_selected < 0 || m_selected >= paper->labelCount())
                m_selected = 0;
            m_docType = paper->labelArray().at(m_selected).labelType();
            showTypeName();
        } else {
            client->setDesignTypeText(QString());
        }
        client->setPaperNameText(paper->idString());
        client->setPaperSizeText(paper->paperSizeString());
    } else if (client) {
        const QString none = FTVosk("Not Selected");
        client->setDesignTypeText(none);
        client->setPaperNameText(none);
        client->setPaperSizeText(none);
    }
    drawPaper();
}

CCDPaperPreview::Geometry CCDPaperPreview::geometry() const
{
    Geometry g;
    if (!m_format)
        return g;
    const QSizeF points = CCDPaperFormat::paperSizeForPaperFormat(*m_format);
    const float W = float(points.width() / 72), H = float(points.height() / 72);
    if (W <= 0 || H <= 0)
        return g;
    // A sheet relatively wider than the view is fitted by width, another by height. A sheet of 612
    // x 792 points is 8.5 x 11 inches; in a view of 260 x 300 its ratio 0.77 is below 0.87, so s
    // is 300 / 11 and the picture about 231 x 300.
    const float s = W / H > float(width()) / float(height()) ? float(width()) / W : float(height()) / H;
    g.size = QSize(int(W * s), int(H * s));
    // Taken from the whole-pixel height rather than from s, so labels are scaled to the picture as
    // it is really made.
    g.k = points.height() > 0 ? g.size.height() / points.height() : 0;
    return g;
}

QRectF CCDPaperPreview::labelRect(const CCDLabelFormat &l, double k) const
{
    const double x = l.x(), y = l.y(), w = l.width(), h = l.height();
    // On a disc medium x and y are the label's centre, elsewhere its corner. With k = 0.5, x = 100
    // and w = 61, the left edge is 34.5 here and 50.5 below. The added half puts thin lines on
    // pixel centres, where they stay sharp.
    if (m_format->directToDisc())
        return QRectF(std::trunc(k * x - k * w / 2) + 0.5, std::trunc(k * y - k * h / 2) + 0.5, std::trunc(k * w),
                      std::trunc(k * h));
    return QRectF(std::trunc(k * x) + 0.5, std::trunc(k * y) + 0.5, std::trunc(k * w), std::trunc(k * h));
}

QPointF CCDPaperPreview::pictureOrigin() const
{
    return QPointF((width() - m_picture.width()) / 2.0, (height() - m_picture.height()) / 2.0);
}

void CCDPaperPreview::drawPaper()
{
    // Dropped first, so that without a paper or a usable size paintEvent() finds a null picture
    // and draws nothing.
    m_picture = QImage();
    const Geometry g = geometry();
    if (!m_format || g.size.isEmpty()) {
        update();
        return;
    }
    m_picture = QImage(g.size, QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(Qt::white);
    QPainter p(&m_picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    // The half-pixel inset keeps the one-pixel border wholly inside the image.
    p.drawRect(QRectF(0.5, 0.5, g.size.width() - 1, g.size.height() - 1));
    const double k = g.k;
    const int count = m_format->directToDisc() ? std::min(1, m_format->labelCount()) : m_format->labelCount();
    const QColor selectedColour = palette().color(QPalette::Active, QPalette::Highlight);
    for (int i = 0; i < count; ++i) {
        const CCDLabelFormat &l = m_format->labelArray().at(i);
        const QRectF r = labelRect(l, k);
        QPainterPath shape;
        const std::optional<Ring> ring = m_format->directToDisc() ? std::nullopt : ringOf(l.labelType());
        if (ring) {
            // For the other two ring kinds the label's own outline goes underneath in grey, and
            // the ring is drawn over it.
            if (l.labelType() != 25) {
                if (auto outline = CCDLabelFormat::labelSurfacePathForRect(r, l, k, 0)) {
                    outline->setFillRule(Qt::OddEvenFill);
                    p.setPen(QPen(Qt::gray, 0.5));
                    p.setBrush(Qt::white);
                    p.drawPath(*outline);
                }
            }
            const double exact = ring->outer * k / 2;
            // Rounds up but never down: 40.6 becomes 41, while 40.3 stays 40.3.
            const double outerRadius = std::max(std::round(exact), exact);
            const double innerRadius = ring->inner * k / 2;
            shape.addEllipse(r.center(), outerRadius, outerRadius);
            shape.addEllipse(r.center(), innerRadius, innerRadius);
        } else if (auto outline = CCDLabelFormat::labelSurfacePathForRect(r, l, k, 0)) {
            shape = *outline;
        }
        // Makes the inner circle a hole; with winding fill the two circles would be painted as one
        // solid disc.
        shape.setFillRule(Qt::OddEvenFill);
        p.setPen(QPen(Qt::black, 0.5));
        p.setBrush(i == m_selected && m_selectable ? selectedColour : QColor(Qt::white));
        p.drawPath(shape);
        // Drawn after the fill, which would otherwise cover the fold lines.
        CCDLabelFormat::drawFoldLinesForRect(&p, r, l, k, 1.0);
    }
    p.end();
    update();
}

QPainterPath CCDPaperPreview::labelOutlineInView(int index) const
{
    const Geometry g = geometry();
    if (!m_format || index < 0 || index >= m_format->labelCount() || g.size.isEmpty())
        return {};
    const CCDLabelFormat &l = m_format->labelArray().at(index);
    const QRectF r = labelRect(l, g.k);
    QPainterPath path;
    if (m_format->directToDisc())
        path.addRect(r); // the one disc of the medium takes any click
    else if (auto outline = CCDLabelFormat::labelSurfacePathForRect(r, l, g.k, 0))
        path = *outline;
    // Label rectangles are relative to the picture, so the path is moved by the same centring that
    // pictureOrigin() applies.
    const QPointF origin((width() - g.size.width()) / 2.0, (height() - g.size.height()) / 2.0);
    return path.translated(origin);
}

int CCDPaperPreview::labelAt(const QPointF &point) const
{
    if (!m_format)
        return -1;
    const int count = m_format->directToDisc() ? std::min(1, m_format->labelCount()) : m_format->labelCount();
    // No outline is tested here, so a click beside the sheet also counts as a hit on the disc.
    if (m_format->directToDisc() && count == 1)
        return 0;
    int hit = -1;
    // Later labels are painted over earlier ones, so where they overlap the hit goes to the one on
    // top.
    for (int i = 0; i < count; ++i)
        if (labelOutlineInView(i).contains(point))
            hit = i; // the last one wins
    return hit;
}

void CCDPaperPreview::mousePressEvent(QMouseEvent *event)
{
    if (!m_selectable)
        return;
    if (!m_format) {
        if (m_client)
            m_client->setDesignTypeText(FTVosk("Not Selected"));
        drawPaper();
        return;
    }
    // A click between labels keeps the selection.
    const int hit = labelAt(event->position());
    if (hit >= 0) {
        m_selected = hit;
        m_docType = m_format->labelArray().at(hit).labelType();
        showTypeName();
    }
    drawPaper();
}

void CCDPaperPreview::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_selectable || !m_format)
        return;
    // Only a double click on a label confirms.
    if (labelAt(event->position()) < 0)
        return;
    // Selects the label before confirming, so a client that asks for the selection in
    // confirmChoice() gets the one just clicked.
    mousePressEvent(event);
    if (m_client)
        m_client->confirmChoice();
}

void CCDPaperPreview::resizeEvent(QResizeEvent *)
{
    // The scale depends on the view's size, so the picture is made anew rather than stretched.
    drawPaper();
}

void CCDPaperPreview::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.drawImage(pictureOrigin(), m_picture);
}
