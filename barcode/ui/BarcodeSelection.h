#pragma once

#include <QList>
#include <QString>

class CFTBarCode;
class CFTComponent;
class KeyValueObject;
class QObject;

// How the barcode panel and formatter reach the model component behind a selected wrapper.
// The document layer installs the lookup when it makes its wrappers; without one, no selected
// object is a barcode.
using FTComponentOfWrapper = CFTComponent *(*)(const QObject *wrapper);
void setComponentOfWrapperLookup(FTComponentOfWrapper lookup);
CFTComponent *componentOfWrapper(const QObject *wrapper);

// The barcodes among the wrappers (objects that are no barcode are skipped).
QList<CFTBarCode *> barcodesOf(const QList<KeyValueObject *> &wrappers);
QList<CFTBarCode *> barcodesOf(const QVariant &selectedObjects);

// Whether `text`, as the whole data value, suits every barcode: it converts to each type's
// byte encoding and the symbology accepts the bytes (also as partial input while typing).
bool barcodeTextSuitsAll(const QString &text, const QList<CFTBarCode *> &barcodes);
