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
    // One watch per document: the one of an earlier copy goes, so that replacing our own data
    // with a newer copy is not taken for another owner.
    static const QString watchName = QStringLiteral("CCDocumentClipboard watch");
    for (QObject *old : document->findChildren<QObject *>(watchName, Qt::FindDirectChildrenOnly))
        delete old;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data);
    QPointer<CCDocument> owner(document);
    auto *watch = new QObject(document);
    watch->setObjectName(watchName);
    QObject::connect(clipboard, &QClipboard::dataChanged, watch, [clipboard, owner, watch] {
        const auto *now = qobject_cast<const CCComponentsMimeData *>(clipboard->mimeData());
        if (now && owner && now->document() == owner.data())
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
    // Our own copy reads from its archive, without its text form.
    if (const auto *own = qobject_cast<const CCComponentsMimeData *>(data)) {
        CCDocument::listObjectsWithRoot(own->root(), &components);
        return components;
    }
    CCDocument::listObjectsWithData(data->data(QLatin1String(CCComponentsMimeData::componentsMimeType())), &components);
    return components;
}
