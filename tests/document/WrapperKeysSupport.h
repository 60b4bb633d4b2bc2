/*
 * Lets a test edit a component through its wrapper's keys and look at the undo steps that result.
 * wrap adds the component to the fixture's document, event runs the writes and then the event
 * loop, and undo gives the stack to check. A write made outside event leaves its undo group open
 * until the loop next runs.
 */
#pragma once

#include "DocumentTestSupport.h"

#include "barcode/CFTBarCode.h"
#include "common/TestSupport.h"
#include "document/ui/CCEditableComponent.h"
#include "platform/UndoManager.h"

#include <cmath>
#include <functional>

namespace documenttest {

// A document with a window; every wrapper is the application's.
class KeysTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        FTRegisterBarcodeComponent();
        CCEditableComponent::install();
        document.addWindowController(&window);
    }

    CComponent *wrap(CFTComponent *c)
    {
        document.ftDocument()->AddObject(c, 0, false, false);
        return CComponent::componentWithFTComponent(c, &document);
    }
    UndoManager *undo() { return document.undoManager(); }
    // One user event: the writes, then the event loop closes the undo group.
    void event(const std::function<void()> &edit)
    {
        edit();
        lumora::test::drainEvents();
    }

    CADocument document;
    FakeWindowController window;
};

inline QVariant read(CComponent *w, const char *key)
{
    return w->valueForKey(QString::fromLatin1(key));
}

inline void write(CComponent *w, const char *key, const QVariant &v)
{
    w->setValueForKey(v, QString::fromLatin1(key));
}

// Two numbers match when they differ by less than 1e-3, so 5 matches 5.0. Other values must be
// equal as variants.
inline bool near(const QVariant &a, const QVariant &b)
{
    if (kv::isNumber(a) && kv::isNumber(b))
        return std::abs(a.toDouble() - b.toDouble()) < 1e-3;
    return a == b;
}

} // namespace documenttest
