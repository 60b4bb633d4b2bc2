/*
 * Turns selected wrappers into barcode components through one program-wide lookup function, and
 * tests a text against a list of them. Wrappers without a component drop out silently, so the
 * result can be shorter than the selection, or empty.
 */
#include "barcode/ui/BarcodeSelection.h"

#include "barcode/BarcodeTextEncoding.h"
#include "barcode/CFTBarCode.h"
#include "platform/KeyValueObject.h"

namespace {
FTComponentOfWrapper g_lookup = nullptr;
}

void setComponentOfWrapperLookup(FTComponentOfWrapper lookup)
{
    g_lookup = lookup;
}

CFTComponent *componentOfWrapper(const QObject *wrapper)
{
    return wrapper && g_lookup ? g_lookup(wrapper) : nullptr;
}

QList<CFTBarCode *> barcodesOf(const QList<KeyValueObject *> &wrappers)
{
    QList<CFTBarCode *> barcodes;
    for (KeyValueObject *wrapper : wrappers) {
        CFTComponent *component = componentOfWrapper(wrapper);
        // The class ID check is what makes the static_cast below valid.
        if (component && component->getClassID() == CFTBarCode::kClassID)
            barcodes.append(static_cast<CFTBarCode *>(component));
    }
    return barcodes;
}

QList<CFTBarCode *> barcodesOf(const QVariant &selectedObjects)
{
    QList<KeyValueObject *> wrappers;
    for (const QVariant &item : selectedObjects.toList())
        if (KeyValueObject *object = kv::toObject(item))
            wrappers.append(object);
    return barcodesOf(wrappers);
}

bool barcodeTextSuitsAll(const QString &text, const QList<CFTBarCode *> &barcodes)
{
    // An empty list passes: callers that need a barcode must check for one themselves.
    for (CFTBarCode *barcode : barcodes) {
        Barcode *symbology = barcode->symbology();
        QByteArray bytes;
        // Encoding comes first because the symbology judges bytes, not characters.
        if (!barcodeEncodeText(text, barcodeCharsetForType(symbology->barcodeType()), &bytes))
            return false;
        if (!symbology->validStringForData(bytes))
            return false;
    }
    return true;
}
