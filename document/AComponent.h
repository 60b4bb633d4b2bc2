#pragma once

#include "document/CComponent.h"

// The application's wrapper: the shared wrapper plus the keys only the application offers (a
// replaceable picture, the reading direction of circle text, the whole text with its tab stops
// by columns, the distance of the component from the page centre) and the shorter list of
// barcode types. Its action names come from the table "vosk".
class QTextDocument;

class AComponent : public CComponent
{
    Q_OBJECT
public:
    explicit AComponent(CFTComponent *component) : CComponent(component) {}

    // The barcode types the application offers, in menu order.
    static KeyValueArrayController *barcodeTypes();
    // The whole text in the text engine's lossless coding; every write is one undo step.
    void setAttrString(const QByteArray &text);
    // The same whole text given as a document (one undo step; no coding of the text itself).
    void setAttributedText(const QTextDocument &text);

    // Registers the product wrapper's dependent keys (once).
    static void registerDependentKeys();

protected:
    const Key *findKey(const QString &key) const override;
};
