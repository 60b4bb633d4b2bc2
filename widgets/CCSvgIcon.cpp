#include "widgets/CCSvgIcon.h"

#include "widgets/CCIconLooks.h"
#include "platform/ThreadPlacement.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QMutex>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QScreen>
#include <QSvgRenderer>
#include <QWaitCondition>

#include <deque>
#include <future>
#include <map>
#include <memory>
#include <system_error>

namespace {

// The size an SVG of `defaultSize` is drawn at within `size`: as large as fits, its shape kept.
QSize fittedSize(QSize defaultSize, const QSize &size)
{
    if (defaultSize.isEmpty())
        return size;
    defaultSize.scale(size, Qt::KeepAspectRatio);
    return defaultSize;
}

// An SVG drawn into a picture of `size`, as every icon here is drawn.
QImage drawSvg(QSvgRenderer &renderer, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// What the thread that draws ahead made of a file: whether it could be read, the SVG's own size
// and its pictures within the sizes asked for.
struct DrawnAhead
{
    bool read = false;
    QSize defaultSize;
    QList<QImage> images;

    QImage imageOfSize(const QSize &size) const
    {
        for (const QImage &image : images)
            if (image.size() == size)
                return image;
        return {};
    }
};

// The files being drawn ahead, in turn on one thread, started when there is work and ending a
// while after there is none left. A file is drawn ahead once, at the sizes first asked for.
class AheadDrawing
{
public:
    static AheadDrawing &shared()
    {
        static AheadDrawing drawing;
        return drawing;
    }

    void add(const QString &fileName, const QList<QSize> &sizes)
    {
        QMutexLocker lock(&m_mutex);
        if (m_drawn.count(fileName))
            return;
        Job job{fileName, sizes, {}};
        m_drawn[fileName] = job.result.get_future().share();
        m_jobs.push_back(std::move(job));
        if (m_running) {
            m_work.wakeOne();
            return;
        }
        try {
            m_thread = std::async(std::launch::async, ThreadPlacement::awayFromCaller([this] { run(); }));
            m_running = true;
        } catch (const std::system_error &) {
            // No thread to spare: the icons draw themselves when first shown.
            for (Job &left : m_jobs)
                left.result.set_value({});
            m_jobs.clear();
        }
    }

    // What was drawn ahead for the file, waited for; none when it was not asked for.
    std::shared_future<DrawnAhead> find(const QString &fileName)
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_drawn.find(fileName);
        return found == m_drawn.end() ? std::shared_future<DrawnAhead>() : found->second;
    }

    // Waits until every picture asked for is drawn. A thread with nothing left to draw only
    // waits for more, and is left to end when its wait runs out: waking it to end it made Quit
    // wait for the thread's turn on a processor, and for its end (0.7 ms of a quit).
    void finish()
    {
        QMutexLocker lock(&m_mutex);
        while (m_running && (!m_jobs.empty() || m_drawing))
            m_drawnAll.wait(&m_mutex);
    }

    ~AheadDrawing()
    {
        std::future<void> thread;
        {
            QMutexLocker lock(&m_mutex);
            m_finishing = true;
            m_work.wakeOne();
            thread = std::move(m_thread);
        }
        if (thread.valid())
            thread.wait();
    }

private:
    struct Job
    {
        QString fileName;
        QList<QSize> sizes;
        std::promise<DrawnAhead> result;
    };

    void run()
    {
        for (;;) {
            Job job;
            {
                QMutexLocker lock(&m_mutex);
                // The thread waits a while for more: a window's tool bars ask in turns (the
                // document window's, then the inspector's), and starting a thread again costs
                // the main thread what a picture takes to draw.
                if (m_jobs.empty() && !m_finishing)
                    m_work.wait(&m_mutex, QDeadlineTimer(kLinger));
                if (m_jobs.empty()) {
                    m_running = false;
                    return;
                }
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                m_drawing = true;
            }
            DrawnAhead drawn;
            {
                QSvgRenderer renderer(job.fileName);
                if (renderer.isValid()) {
                    drawn.read = true;
                    drawn.defaultSize = renderer.defaultSize();
                    for (const QSize &asked : std::as_const(job.sizes)) {
                        const QSize size = fittedSize(drawn.defaultSize, asked);
                        if (!size.isEmpty() && drawn.imageOfSize(size).isNull())
                            drawn.images.append(drawSvg(renderer, size));
                    }
                }
            }
            job.result.set_value(std::move(drawn));
            QMutexLocker lock(&m_mutex);
            m_drawing = false;
            if (m_jobs.empty())
                m_drawnAll.wakeAll();
        }
    }

    static constexpr int kLinger = 1000; // ms

    QMutex m_mutex;
    QWaitCondition m_work;
    QWaitCondition m_drawnAll; // the jobs are through
    std::deque<Job> m_jobs;
    std::map<QString, std::shared_future<DrawnAhead>> m_drawn;
    bool m_running = false;
    bool m_drawing = false; // a job taken is being drawn
    bool m_finishing = false; // the program ends: the thread ends at once
    // Last, so that it is waited for before the rest goes.
    std::future<void> m_thread;
};

class SvgIconEngine final : public QIconEngine
{
public:
    explicit SvgIconEngine(const QString &fileName)
        : m_fileName(fileName)
    {
    }

    QIconEngine *clone() const override { return new SvgIconEngine(*this); }

    QString key() const override { return QStringLiteral("CCSvgIcon"); }

    bool isNull() override
    {
        if (m_exists < 0)
            m_exists = QFile::exists(m_fileName) ? 1 : 0;
        return m_exists == 0;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        return fittedSize(defaultSize(), size);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize actual = actualSize(size, mode, state);
        if (actual.isEmpty())
            return QPixmap();
        const QString key = QStringLiteral("CCSvgIcon:%1:%2x%3:%4")
                                .arg(m_fileName)
                                .arg(actual.width())
                                .arg(actual.height())
                                .arg(int(mode));
        QPixmap drawn;
        if (QPixmapCache::find(key, &drawn))
            return drawn;
        QImage image;
        if (const DrawnAhead *ahead = drawnAhead())
            image = ahead->imageOfSize(actual);
        if (image.isNull()) {
            if (!renderer())
                return QPixmap();
            image = drawSvg(*m_renderer, actual);
        }
        drawn = CCStyledIconLook(mode, QPixmap::fromImage(std::move(image)));
        QPixmapCache::insert(key, drawn);
        return drawn;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        CCPaintIconPixmap(this, painter, rect, mode, state);
    }

private:
    SvgIconEngine(const SvgIconEngine &other)
        : QIconEngine(other)
        , m_fileName(other.m_fileName)
        , m_renderer(other.m_renderer)
        , m_read(other.m_read)
        , m_exists(other.m_exists)
        , m_ahead(other.m_ahead)
        , m_aheadLooked(other.m_aheadLooked)
    {
    }

    // The SVG's own size: from the picture drawn ahead where there is one, else from the file.
    QSize defaultSize()
    {
        if (!m_read)
            if (const DrawnAhead *ahead = drawnAhead(); ahead && ahead->read)
                return ahead->defaultSize;
        return renderer() ? m_renderer->defaultSize() : QSize();
    }

    // What was drawn ahead of this file, once it is through; null when nothing was asked for.
    const DrawnAhead *drawnAhead()
    {
        if (!m_aheadLooked) {
            m_aheadLooked = true;
            m_ahead = AheadDrawing::shared().find(m_fileName);
        }
        return m_ahead.valid() ? &m_ahead.get() : nullptr;
    }

    // The file read on first use; null when it cannot be read.
    QSvgRenderer *renderer()
    {
        if (!m_read) {
            m_read = true;
            auto loaded = std::make_shared<QSvgRenderer>(m_fileName);
            if (loaded->isValid())
                m_renderer = std::move(loaded);
        }
        return m_renderer.get();
    }

    QString m_fileName;
    // Shared with the engine's copies (a QIcon copied and changed clones its engine).
    std::shared_ptr<QSvgRenderer> m_renderer;
    bool m_read = false;
    // Whether the file exists, looked up when first asked (-1 until then).
    int m_exists = -1;
    std::shared_future<DrawnAhead> m_ahead;
    bool m_aheadLooked = false;
};

} // namespace

QIcon CCSvgIcon(const QString &fileName)
{
    return QIcon(new SvgIconEngine(fileName));
}

QIcon CCSvgIcon(const QString &fileName, const QSize &drawnAt)
{
    return CCSvgIcon(fileName, QList<QSize>{drawnAt});
}

QIcon CCSvgIcon(const QString &fileName, const QList<QSize> &drawnAt)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    QList<QSize> sizes;
    for (const QSize &size : drawnAt)
        if (!size.isEmpty())
            sizes.append((QSizeF(size) * ratio).toSize());
    if (!sizes.isEmpty())
        AheadDrawing::shared().add(fileName, sizes);
    return CCSvgIcon(fileName);
}

void CCFinishSvgIconsAhead()
{
    AheadDrawing::shared().finish();
}
