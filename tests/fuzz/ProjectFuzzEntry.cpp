#include "ProjectFuzzEntry.h"

#include "ArchiveFuzzEntry.h"

#include "document/CADocument.h"
#include "foundation/CDDDrawer.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTDocumentController.h"
#include "model/FTComponentClasses.h"
#include "platform/PropertyList.h"

#include <QImage>
#include <QPainter>

int lumoraFuzzProject(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        lumoraFuzzEnsureGuiApplication();
        FTRegisterComponentClasses();
        return true;
    }();
    (void)ready;
    PropertyListLimits limits;
    limits.maxNodes = 200000;
    const auto result =
        PropertyList::read(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)), limits);
    if (!result.ok || result.value.typeId() != QMetaType::QVariantMap)
        return 0;
    // Read through the document layer, as the application opens a project.
    CADocument document;
    if (!document.readFromDictionary(result.value.toMap()))
        return 0;
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    for (CFTCoreDoc *element : document.ftDocumentController()->documents) {
        for (bool master : {false, true}) {
            for (int page = 0; page < element->getSidesCount(master) && page < 16; ++page) {
                image.fill(Qt::white);
                QPainter painter(&image);
                CDDDrawer drawer(&painter, 0.25);
                element->DrawPage(page, &drawer, master);
            }
        }
    }
    document.documentDataForComponents(nullptr);
    return 0;
}
