/*
 * Reads the input as a component list, draws it into a small image, renders it through a document
 * and finally treats the same bytes as a picture. The list holds raw pointers that this function
 * deletes, so drawing and document rendering have to come before that.
 */
#include "ComponentsFuzzEntry.h"

#include "ArchiveFuzzEntry.h"

#include "barcode/CFTBarCode.h"
#include "document/CADocument.h"
#include "document/CCComponentsMimeData.h"
#include "formats/FTFormats.h"
#include "foundation/CDDDrawer.h"
#include "model/FTComponentClasses.h"

#include <QImage>
#include <QPainter>

int lumoraFuzzComponents(const uint8_t *data, size_t size)
{
    // A static initialiser runs once per process, so the classes are registered before the first
    // read and not again.
    static const bool ready = [] {
        lumoraFuzzEnsureGuiApplication();
        FTRegisterComponentClasses();
        FTRegisterBarcodeComponent();
        FTRegisterFormats();
        return true;
    }();
    (void)ready;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    FTComponentList components;
    CCDocument::listObjectsWithData(input, &components);
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The block ends painting before the components are deleted; the drawer, declared later,
        // goes before its painter.
        QPainter painter(&image);
        CDDDrawer drawer(&painter, 0.25);
        for (CFTComponent *c : components)
            c->Draw(&drawer, false, false, true);
    }
    if (!components.empty()) {
        CADocument document;
        document.documentDataForComponents(&components);
    }
    for (CFTComponent *c : components)
        delete c;
    CCComponentsRendering::whiteBackedPng(input);
    return 0;
}
