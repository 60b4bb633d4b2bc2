#include "document/ui/CCDocumentClipboard.h"

#include "document/CCComponentsMimeData.h"
#include "document/CCDocument.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

bool CCDocumentClipboard::copy(CCDocument *document, const FTComponentList &components)
{
    if (!document)
        return false;
    QMimeData *data = document->mimeDataForComponents(components);
    if (!data)
        return false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data);
    QPointer<CCDocument> owner(document);
    QPointer<QMimeData> ours(data);
    auto *watch = new QObject(document);
    QObject::connect(clipboard, &QClipboard::dataChanged, watch, [clipboard, owner, ours, watch] {
        if (ours && clipboard->mimeData() == ours.data())
            return;
        if (owner)
            owner->pasteboardChangedOwner();
        watch->deleteLater();
    });
    return true;
}

FTComponentList CCDocumentClipboard::paste()
{
    FTComponentList components;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QLatin1String(CCComponentsMimeData::componentsMimeType())))
        return components;
    CCDocument::listObjectsWithData(data->data(QLatin1String(CCComponentsMimeData::componentsMimeType())), &components);
    return components;
}
