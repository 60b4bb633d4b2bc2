#include "import/video/CCDImportVideoView.h"

#include "foundation/FTBundle.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QStackedLayout>

namespace {

constexpr int kImageRole = Qt::UserRole + 1;
const QSize kThumbnail(96, 72);

// The grid: a drag carries the picture itself (PNG) and its caption.
class PosterGrid : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    QStringList mimeTypes() const override { return {QStringLiteral("image/png"), QStringLiteral("text/plain")}; }
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override
    {
        if (items.isEmpty())
            return nullptr;
        const QImage image = items.constFirst()->data(kImageRole).value<QImage>();
        if (image.isNull())
            return nullptr;
        auto *data = new QMimeData;
        data->setImageData(image);
        data->setText(items.constFirst()->text());
        return data;
    }
};

QImage pictureOf(const QVariantMap &entry)
{
    const QImage image = entry.value(QStringLiteral("image")).value<QImage>();
    if (!image.isNull())
        return image;
    const QString path = entry.value(QStringLiteral("Image Path")).toString();
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(size.scaled(QSize(320, 240), Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

CCDImportVideoView::CCDImportVideoView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("videoPictures"));
    m_pictCatalog = new PosterGrid(this);
    m_pictCatalog->setObjectName(QStringLiteral("pictCatalog"));
    m_pictCatalog->setViewMode(QListView::IconMode);
    m_pictCatalog->setIconSize(kThumbnail);
    m_pictCatalog->setResizeMode(QListView::Adjust);
    m_pictCatalog->setMovement(QListView::Static);
    m_pictCatalog->setDragEnabled(true);
    m_pictCatalog->setDragDropMode(QAbstractItemView::DragOnly);
    m_pictCatalog->setWordWrap(true);
    m_placeholder = new QLabel(FTLocalizedString("No Pictures", "vosk"), this);
    m_placeholder->setObjectName(QStringLiteral("placeholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setEnabled(false);
    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_pictCatalog);
    setMinimumHeight(90);
}

void CCDImportVideoView::loadVideosPreview()
{
    m_pictCatalog->clear();
    for (const QVariantMap &entry : std::as_const(m_imagesArray)) {
        const QImage image = pictureOf(entry);
        auto *item = new QListWidgetItem(entry.value(QStringLiteral("hint")).toString(), m_pictCatalog);
        item->setToolTip(entry.value(QStringLiteral("name")).toString());
        if (!image.isNull()) {
            item->setIcon(QIcon(QPixmap::fromImage(image.scaled(kThumbnail, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
            item->setData(kImageRole, image);
        }
    }
    m_pictCatalog->scrollToTop();
    m_stack->setCurrentWidget(m_imagesArray.isEmpty() ? static_cast<QWidget *>(m_placeholder) : m_pictCatalog);
}
