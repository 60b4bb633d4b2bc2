/*
 * Judges each proposed text against the selection as it stands at that keystroke, and answers only
 * Acceptable or Invalid; with no barcode selected, any text is Acceptable.
 */
#include "barcode/ui/BarcodeDataFormatter.h"

#include "barcode/ui/BarcodeSelection.h"
#include "platform/KeyValueApplication.h"
#include "platform/SelectionKeyPaths.h"

BarcodeDataFormatter::BarcodeDataFormatter(QObject *parent) : QValidator(parent) {}

QValidator::State BarcodeDataFormatter::validate(QString &input, int &) const
{
    const QVariant selected = nilInsteadOfMarker(
        KeyValueApplication::instance()->valueForKeyPath(mainWCKey(".selectedComponentsController.selectedObjects")));
    return barcodeTextSuitsAll(input, barcodesOf(selected)) ? Acceptable : Invalid;
}
