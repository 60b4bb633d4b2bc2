#include "ProjectFuzzEntry.h"

#include "ArchiveFuzzEntry.h"

#include "barcode/CFTBarCode.h"
#include "document/CADocument.h"
#include "formats/FTFormats.h"
#include "foundation/CDDDrawer.h"
#include "foundation/CDDPicture.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTDocumentController.h"
#include "model/FTComponentClasses.h"
#include "platform/PropertyList.h"
#include "text/CCTextStorageCoding.h"

#include <QImage>
#include <QPainter>
#include <QTextDocument>

namespace {
// A picture of a usual size (up to some four million pixels) is made whole, so that it is the
// same wherever it is shown; one larger only in the part shown. A 64 × 48 preview never makes
// more than that (with the whole pixels around it).
constexpr qint64 kLargestPreviewComposite = qint64(5) * 1024 * 1024;
} // namespace

int lumoraFuzzProject(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        lumoraFuzzEnsureGuiApplication();
        FTRegisterComponentClasses();
        FTRegisterBarcodeComponent();
        FTRegisterFormats();
        return true;
    }();
    (void)ready;
    // A stored text on its own ("LTXS..."): straight into the text decoder, which every text of
    // a project passes through.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    if (input.startsWith("LTXS")) {
        QTextDocument text;
        if (CCTextStorageCoding::decode(input, &text))
            CCTextStorageCoding::encode(text);
        return 0;
    }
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
    CDDPicture::takeLargestComposite();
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
    // The time a small preview takes is bounded whatever the frames of its pictures: a picture
    // made in an image (translucent, tinted, masked) is made only as far as the preview shows
    // it, never as a raster of tens of millions of pixels (seconds and 150 MB a draw).
    if (CDDPicture::takeLargestComposite() > kLargestPreviewComposite)
        __builtin_trap();
    document.documentDataForComponents(nullptr);
    return 0;
}
