/*
 * Turns dropped content into page objects or into the fill or picture of an existing one. Files
 * and local addresses end in insertImage(); picture data is decoded first and then goes either to
 * the target object through its CComponent wrapper or to insertImage() as well. Text becomes a new
 * text box. New components are handed to the window's object commands, and a false result means
 * that nothing was inserted or set.
 */
#include "mainwindow/CCCanvasDropMakers.h"

#include "document/CComponent.h"
#include "foundation/CDDImage.h"
#include "foundation/CDDPicture.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCObjectCommands.h"
#include "model/CFTCoreView.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"

#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTextDocument>

namespace {

// A new picture centred on `centre` at its own size, made smaller to fit the page shown.
bool insertImage(CCMainWindowController *controller, const CDDImageRef &image, const QPointF &centre)
{
    CFTCoreView *view = controller ? controller->ftView() : nullptr;
    if (!image || !view || !(image->width() > 0) || !(image->height() > 0))
        return false;
    double w = image->width(), h = image->height();
    const double W = view->getDocumentSizeX(), H = view->getDocumentSizeY();
    if (W > 0 && H > 0 && (w > W || h > H)) {
        // One factor for both sides keeps the proportions, and it only ever shrinks. A 1200 x 900
        // image on a 600 x 800 page gets min(0.5, 0.89) = 0.5 and becomes 600 x 450.
        const double k = std::min(W / w, H / h);
        w *= k;
        h *= k;
    }
    auto *picture = new CFTPicture(CDDPicture(image));
    picture->SetSize(w, h);
    // The origin is the top left corner, so half the final size is taken off: centre 300, 400 with
    // 600 x 450 gives 0, 175.
    picture->SetOrigin(centre.x() - w / 2, centre.y() - h / 2);
    CCObjectCommands::of(controller)->insertObject(picture);
    return true;
}

CDDImageRef imageOfMimeData(const QMimeData *data)
{
    if (!data)
        return {};
    // An image the drag already offers decoded is preferred; if it turns out null, the raw picture
    // types below are still tried.
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull())
            return CDDImage::fromImage(image);
    }
    // TIFF first, then any other picture type offered.
    QStringList types = data->formats();
    // The sort is stable, so the other types keep the order in which the source offered them: png,
    // tiff, jpeg becomes tiff, png, jpeg.
    std::stable_sort(types.begin(), types.end(), [](const QString &a, const QString &b) {
        return a == QLatin1String("image/tiff") && b != QLatin1String("image/tiff");
    });
    // A type whose data does not decode is passed over, and the next one gets its turn.
    for (const QString &type : types)
        if (type.startsWith(QLatin1String("image/")))
            if (CDDImageRef image = CDDImage::fromData(data->data(type)))
                return image;
    return {};
}

} // namespace

bool CCDropMakers::imageFromFile(CCMainWindowController *controller, const QString &path, const QPointF &centre)
{
    // A relative path would depend on the program's current directory, so it is refused.
    if (!QFileInfo(path).isAbsolute())
        return false;
    return insertImage(controller, CDDImage::fromFile(path), centre);
}

bool CCDropMakers::imageFromUrl(CCMainWindowController *controller, const QUrl &url, const QPointF &centre)
{
    return url.isLocalFile() && imageFromFile(controller, url.toLocalFile(), centre);
}

bool CCDropMakers::imageFromMimeData(CCMainWindowController *controller, const QMimeData *data,
                                     const QPointF &centre, CFTComponent *object, CFTComponent *basicShape,
                                     bool isBasicShape)
{
    const CDDImageRef image = imageOfMimeData(data);
    if (!image || !controller)
        return false;
    // With a target nothing new is inserted. `basicShape` is looked at before `object`, so when
    // both are given the shape's fill is set and the object stays as it is.
    if (object || isBasicShape) {
        CCDocument *document = controller->document();
        if (basicShape) {
            if (CComponent *w = CComponent::componentWithFTComponent(basicShape, document)) {
                w->setValueForKey(true, QStringLiteral("hasFill"));
                w->setValueForKey(1, QStringLiteral("fillingType"));
                w->setValueForKey(QVariant::fromValue(image), QStringLiteral("fillImageImage"));
            }
        } else if (object) {
            if (CComponent *w = CComponent::componentWithFTComponent(object, document))
                w->setForCFTPictureImage(QVariant::fromValue(image), false);
        }
        return true;
    }
    return insertImage(controller, image, centre);
}

bool CCDropMakers::textFromMimeData(CCMainWindowController *controller, const QMimeData *data,
                                    const QPointF &topLeft)
{
    if (!controller || !data || !(data->hasHtml() || data->hasText()))
        return false;
    QTextDocument text;
    // Rich text wins when both are offered, since the plain form would lose the formatting.
    if (data->hasHtml())
        text.setHtml(data->html());
    else
        text.setPlainText(data->text());
    auto *box = new CFTTextExt(topLeft.x(), topLeft.y(), 100, 100);
    box->SetAttributedString(text);
    CCObjectCommands::of(controller)->insertObject(box);
    return true;
}
