#include "widgets/CCSvgIcon.h"

#include "widgets/CCIconLooks.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <memory>

namespace {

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
        QSize actual = renderer() ? m_renderer->defaultSize() : QSize();
        if (actual.isEmpty())
            return size;
        actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize actual = actualSize(size, mode, state);
        if (actual.isEmpty() || !renderer())
            return QPixmap();
        const QString key = QStringLiteral("CCSvgIcon:%1:%2x%3:%4")
                                .arg(m_fileName)
                                .arg(actual.width())
                                .arg(actual.height())
                                .arg(int(mode));
        QPixmap drawn;
        if (QPixmapCache::find(key, &drawn))
            return drawn;
        QImage image(actual, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            m_renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(actual)));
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
    {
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
};

} // namespace

QIcon CCSvgIcon(const QString &fileName)
{
    return QIcon(new SvgIconEngine(fileName));
}
