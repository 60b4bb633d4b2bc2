/*
 * Draws a row of pictures around a selected one and prepares them on a worker thread. Painting
 * works out which pictures are in view, queues the missing ones and draws those already finished;
 * the worker scales each, adds its reflection and posts the result back to the view's thread,
 * which stores it and repaints. The mutex guards the queue and the stop and running flags, while
 * the finished pictures, the selection and the generation number belong to the view's thread. New
 * pictures or a new cell size raise the generation, so late results are recognised and dropped.
 */
#include "shell/CCDCoverView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QTransform>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr double kSideAngle = 45.0;         // degrees the side pictures are turned
constexpr double kSideSpacingFactor = 0.75; // how close side pictures stand, in cell widths
constexpr int kSpacing = 5;

// The reflection: the picture mirrored, fading from half to no opacity.
QImage reflectionOf(const QImage &image)
{
    QImage mirrored = image.mirrored(false, true).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&mirrored);
    // Destination-in keeps the picture's colours and multiplies its opacity by the gradient's, so
    // only the alpha of the fill matters. Past the 0.6 stop the gradient stays clear: of a picture
    // 200 pixels high only the first 120 rows show.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient fade(0, 0, 0, mirrored.height());
    fade.setColorAt(0, QColor(0, 0, 0, 128));
    fade.setColorAt(0.6, QColor(0, 0, 0, 0));
    p.fillRect(mirrored.rect(), fade);
    return mirrored;
}

} // namespace

CCDCoverView::CCDCoverView(QWidget *parent)
    : QWidget(parent), m_btnIncrement(new QToolButton(this)), m_btnDecrement(new QToolButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    m_btnDecrement->setArrowType(Qt::LeftArrow);
    m_btnIncrement->setArrowType(Qt::RightArrow);
    m_btnDecrement->setObjectName(QStringLiteral("coverDecrement"));
    m_btnIncrement->setObjectName(QStringLiteral("coverIncrement"));
    connect(m_btnIncrement, &QToolButton::clicked, this, [this] { moveSelection(1); });
    connect(m_btnDecrement, &QToolButton::clicked, this, [this] { moveSelection(-1); });
    updateButtons();
}

CCDCoverView::~CCDCoverView()
{
    stopRendering();
}

// The join happens with the mutex released, because the worker needs that mutex to wake and see
// the flag. The flag is never lowered, so later requests start no new thread. A second call finds
// nothing to join, as when the destructor follows an explicit stop.
void CCDCoverView::stopRendering()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
}

bool CCDCoverView::isRenderThreadRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

int CCDCoverView::renderedCount() const
{
    return int(m_rendered.size());
}

void CCDCoverView::setDesktopImages(const QList<QImage> &images, const QStringList &names, int selected)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
    }
    // The worker may still be busy with a picture from the old list; the new number makes its
    // result stale on arrival.
    ++m_generation;
    m_requested.clear();
    m_rendered.clear();
    m_sources = images;
    m_names = names;
    // An empty list must be sorted out before the clamp, whose upper bound would be -1. With five
    // pictures a wanted index of 9 becomes 4.
    m_selected = images.isEmpty() ? -1 : std::clamp(selected, 0, int(images.size()) - 1);
    updateButtons();
    update();
}

void CCDCoverView::setSelectedIndex(int index)
{
    if (index < 0 || index >= count() || index == m_selected)
        return;
    m_selected = index;
    updateButtons();
    update();
}

// Adds the signal that setSelectedIndex alone never emits, so code that sets the index gets no
// echo. At either end of the row the clamp gives back the same index and nothing is emitted.
void CCDCoverView::moveSelection(int delta)
{
    if (count() == 0 || delta == 0)
        return;
    const int next = std::clamp(m_selected + delta, 0, count() - 1);
    if (next == m_selected)
        return;
    setSelectedIndex(next);
    Q_EMIT selectionMoved(next);
}

void CCDCoverView::updateButtons()
{
    const bool some = count() > 1 && m_selected >= 0;
    m_btnDecrement->setEnabled(some && m_selected > 0);
    m_btnIncrement->setEnabled(some && m_selected < count() - 1);
}

QSize CCDCoverView::cellSize() const
{
    const int side = std::clamp(std::min(width() / 3, int(height() * 0.55)), 40, 400);
    return QSize(side, side);
}

QRect CCDCoverView::slotRect(int index) const
{
    if (index < 0 || index >= count() || m_selected < 0)
        return QRect();
    const QSize cell = cellSize();
    const int offset = index - m_selected;
    double x = width() / 2.0 - cell.width() / 2.0;
    // In a view 1000 wide with cells of 200, the selected picture starts at 400, the next at 400 +
    // 50 + 125 = 575 and the one after at 625. The fixed part, added once per side, sets the side
    // pictures off from the selected one.
    if (offset != 0)
        x += offset * cell.width() * (1 - kSideSpacingFactor) + (offset > 0 ? 1 : -1) * (cell.width() * 0.6 + kSpacing);
    const QRect rect(int(x), int(height() * 0.12), cell.width(), cell.height());
    // An empty rectangle marks a picture wholly outside the view: painting neither draws nor
    // requests it, and no click can hit it.
    return rect.right() < 0 || rect.left() > width() ? QRect() : rect;
}

void CCDCoverView::resizeEvent(QResizeEvent *)
{
    const int y = height() - 30;
    m_btnDecrement->setGeometry(width() / 2 - 40, y, 32, 24);
    m_btnIncrement->setGeometry(width() / 2 + 8, y, 32, 24);
}

void CCDCoverView::request(int index, const QSize &size)
{
    // Each repaint asks again for whatever is still missing; this mark keeps a picture from being
    // queued twice until the pictures or the cell size change.
    if (m_requested.value(index))
        return;
    m_requested.insert(index, true);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop)
            return;
        // The selected picture goes ahead of those waiting: after a quick run of the
        // arrow keys the one the viewer faces is made next.
        if (index == m_selected)
            m_queue.push_front({index, m_generation, m_sources[index], size});
        else
            m_queue.push_back({index, m_generation, m_sources[index], size});
        if (!m_running) {
            m_running = true;
            m_thread = std::thread([this] { renderLoop(); });
        }
    }
    m_wake.notify_one();
}

void CCDCoverView::renderLoop()
{
    for (;;) {
        Request job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            // The job is copied out so that the scaling below runs without the mutex and painting
            // does not wait for it.
            job = m_queue.front();
            m_queue.pop_front();
        }
        // Fitted into the requested size, never enlarged.
        QImage image = job.source.isNull() ? QImage(job.size, QImage::Format_ARGB32_Premultiplied) : job.source;
        if (job.source.isNull())
            image.fill(QColor(255, 255, 255, 25));
        if (image.width() > job.size.width() || image.height() > job.size.height())
            image = image.scaled(job.size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        Rendered done{image, reflectionOf(image)};
        // Queued delivery runs the lambda in the view's event loop. The generation is compared
        // there, on the thread that changes it, so it needs no lock.
        QMetaObject::invokeMethod(
            this,
            [this, job, done] {
                if (job.generation != m_generation)
                    return;
                m_rendered.insert(job.index, done);
                update();
            },
            Qt::QueuedConnection);
    }
}

void CCDCoverView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected < 0)
        return;
    const QSize cell = cellSize();
    // Renderings fit one cell size only, so a resize that alters the cell discards them all, and
    // the new generation also rejects the one in the worker's hands. m_renderedSize starts out
    // invalid, so the first paint with a selection passes here too.
    if (cell != m_renderedSize) {
        m_renderedSize = cell;
        m_rendered.clear();
        m_requested.clear();
        ++m_generation;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear(); // made at the old size, they would be thrown away
    }
    // The sides first, from the outside in, so nearer pictures cover farther ones.
    QList<int> order;
    for (int i = 0; i < count(); ++i)
        if (i != m_selected && !slotRect(i).isNull())
            order << i;
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return std::abs(a - m_selected) > std::abs(b - m_selected); });
    order << m_selected;
    // The selected picture is made first, then outwards.
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (!m_rendered.contains(*it))
            request(*it, cell);
    for (int index : order) {
        const QRect rect = slotRect(index);
        if (!m_rendered.contains(index))
            continue;
        const Rendered &r = m_rendered[index];
        // Centred across the cell but standing on its bottom edge, so pictures of different
        // heights share a base line and their reflections start at the same level.
        const QRectF target(rect.x() + (rect.width() - r.image.width()) / 2.0, rect.bottom() - r.image.height(),
                            r.image.width(), r.image.height());
        QTransform perspective;
        const int offset = index - m_selected;
        if (offset != 0) {
            // Rotation is about the origin, so the picture's centre is moved there and back;
            // without this the picture would be displaced as well as turned.
            perspective.translate(target.center().x(), target.center().y());
            perspective.rotate(offset < 0 ? kSideAngle : -kSideAngle, Qt::YAxis);
            perspective.translate(-target.center().x(), -target.center().y());
        }
        painter.setTransform(perspective);
        painter.drawImage(target, r.image);
        painter.drawImage(QRectF(target.x(), target.bottom() + 1, target.width(), target.height()), r.reflection);
        painter.resetTransform();
    }
    if (m_selected < m_names.size()) {
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, height() - 60, width(), 24), Qt::AlignCenter, m_names[m_selected]);
    }
}

void CCDCoverView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Left)
        moveSelection(-1);
    else if (event->key() == Qt::Key_Right)
        moveSelection(1);
    else
        QWidget::keyPressEvent(event);
}

void CCDCoverView::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    const QPoint point = event->position().toPoint();
    // The nearer pictures lie on top: the selected one first, then outwards.
    for (int distance = 0; distance < count(); ++distance)
        for (int index : {m_selected - distance, m_selected + distance})
            if (slotRect(index).contains(point)) {
                moveSelection(index - m_selected);
                return;
            }
}

void CCDCoverView::wheelEvent(QWheelEvent *event)
{
    if (!m_btnIncrement->isEnabled() && !m_btnDecrement->isEnabled())
        return;
    // Qt reports 120 units for a usual wheel notch. Half a notch down, -60, gives -0.5 and one
    // step right; 300 up gives 2.5 and three steps left.
    const double delta = event->angleDelta().y() / 120.0;
    if (delta == 0)
        return;
    // A notch down moves right, like the scroll of a row; rounded away from zero.
    moveSelection(int(delta > 0 ? -std::ceil(delta) : std::ceil(-delta)));
}
