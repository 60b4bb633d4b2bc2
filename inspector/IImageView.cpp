/*
 * Shows a picture scaled to fit and replaces it with one dropped on it. A drop is decoded by
 * imageFromMimeData(), which tries a named picture, then local files, then raw picture data; the
 * result is stored first and only then announced by valueEdited and activated. Setting a picture
 * from code repaints without either signal. Pictures read from files are named in the image
 * registry, so one already known by that name can be shared.
 */
#include "inspector/IImageView.h"

#include "foundation/CCEnvironment.h"
#include "foundation/CDDImageRegistry.h"
#include "foundation/FTUtilities.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {

const QString kNamedImageType = QStringLiteral("Named Image PasteBoard Type");
const QString kDataRefType = QStringLiteral("DataRef");

QString textOf(const QMimeData *data, const QString &type)
{
    return data->hasFormat(type) ? QString::fromUtf8(data->data(type)) : QString();
}

// A copy of a picture, to carry a name of its own.
CDDImageRef copyOf(const CDDImageRef &image)
{
    return image ? CDDImage::fromImage(image->image()) : CDDImageRef();
}

// A picture file, named by its path as the wells name the pictures they take.
CDDImageRef imageOfFile(const QString &path)
{
    // Folders and paths that do not exist stop here, before any reading is tried.
    if (!QFileInfo(path).isFile())
        return {};
    CDDImageRef image = CDDImage::fromFile(path);
    if (!image)
        return {};
    const QString name = QStringLiteral("PREFIX_MASK") + path;
    // When the name cannot be given, the picture already registered under it is returned instead
    // of this new copy; if there is none, the new one goes out without the name.
    if (!CDDImageRegistry::setName(image, name))
        if (CDDImageRef known = CDDImageRegistry::imageNamed(name))
            return known;
    return image;
}

} // namespace

IImageView::IImageView(QWidget *parent) : QFrame(parent)
{
    setAcceptDrops(true);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setFixedSize(66, 65);
}

QVariant IImageView::value() const
{
    // An empty well gives an invalid QVariant rather than one wrapping a null picture.
    return m_image ? QVariant::fromValue(m_image) : QVariant();
}

void IImageView::setValue(const QVariant &value)
{
    // A value of another type empties the well.
    setImage(value.canConvert<CDDImageRef>() ? value.value<CDDImageRef>() : CDDImageRef());
}

void IImageView::setImage(const CDDImageRef &image)
{
    m_image = image;
    update();
}

void IImageView::setOn(bool on)
{
    m_on = on;
    update();
}

CDDImageRef IImageView::imageFromMimeData(const QMimeData *data)
{
    if (!data)
        return {};
    // Once this format is present it decides the outcome: if its name leads to no picture, the
    // result is null and the files and picture data below are not tried.
    if (data->hasFormat(kNamedImageType)) {
        const QString s = textOf(data, kNamedImageType);
        if (s.startsWith(QLatin1String("FULLSIZE_")) || s.startsWith(QLatin1String("PREFIX_URL")))
            return copyOf(CDDImageRegistry::imageNamed(s));
        // The prefix has eleven characters; what follows them is the file's path.
        if (s.startsWith(QLatin1String("PREFIX_FILE")))
            return imageOfFile(s.mid(11));
        const QImage full = CCEnvironment::loadFullSizedImage(s);
        return full.isNull() ? CDDImageRef() : CDDImage::fromImage(full);
    }
    // Files dropped from the file manager: the first that reads as a picture.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            if (CDDImageRef image = imageOfFile(url.toLocalFile()))
                return image;
    const QImage picture = createImageWithPasteboard(data);
    if (picture.isNull())
        return {};
    CDDImageRef image = CDDImage::fromImage(picture);
    const QString ref = textOf(data, kDataRefType);
    // The name is an extra here: the picture is returned whether or not it could be registered.
    if (!ref.isEmpty())
        CDDImageRegistry::setName(image, QStringLiteral("PREFIX_MASK") + ref);
    return image;
}

void IImageView::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect inner = contentsRect().adjusted(4, 4, -4, -4);
    if (m_image) {
        const QImage picture = m_image->image();
        if (!picture.isNull()) {
            QSizeF size = picture.size();
            // Fits the picture without distortion, enlarging small ones too: in an area of 50 x
            // 50, a picture of 200 x 100 is drawn 50 x 25 and centred.
            size.scale(inner.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(), size);
            target.moveCenter(QRectF(inner).center());
            p.drawImage(target, picture);
        }
    }
    if (m_on) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 3));
        // Half the pen's width of 3 is the inset, so the whole frame falls inside the widget.
        p.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

void IImageView::mouseReleaseEvent(QMouseEvent *event)
{
    // A click chooses the picture already there, so it emits activated alone; nothing was edited.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_image && isEnabled())
        Q_EMIT activated();
    QFrame::mouseReleaseEvent(event);
}

void IImageView::dragEnterEvent(QDragEnterEvent *event)
{
    // Takes any drag while enabled and leaves the test of its contents to dropEvent(), since
    // decoding may mean reading a file.
    if (isEnabled())
        event->acceptProposedAction();
}

void IImageView::dropEvent(QDropEvent *event)
{
    CDDImageRef image = imageFromMimeData(event->mimeData());
    // A drop without a usable picture leaves the old one in place and emits nothing.
    if (!image)
        return;
    event->acceptProposedAction();
    // Set before the signals, whose receivers read the picture back through value() or image().
    setImage(image);
    Q_EMIT valueEdited();
    Q_EMIT activated();
}
