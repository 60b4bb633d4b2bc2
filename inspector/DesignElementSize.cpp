/*
 * Reads, builds and applies the size of a design element as one plain value. The factories fill
 * that value from the open document, a stored preset or a kind's standard format;
 * applyDesignElementSize hands it to applySize, which writes it to the document and its current
 * element. applySize first records the size it replaces for undo, then sets the new values, and
 * tells bindings and views last, so they see the complete new size.
 */
#include "inspector/DesignElementSize.h"

#include "document/CADocument.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDSizePresets.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTADocument.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"

#include <QPointer>

std::optional<DesignElementSize> DesignElementSize::of(CCMainWindowController *controller)
{
    CADocument *document = controller ? controller->document() : nullptr;
    const CFTADocument *element = document ? document->currentElement() : nullptr;
    // A null controller, a window without a document and a document without a current element all
    // end here, so callers test one optional for the three cases.
    if (!element)
        return std::nullopt;
    DesignElementSize size;
    size.width = document->getWidth();
    size.height = document->getHeight();
    size.cornerRadius = element->getLayout().cornerRadius;
    size.innerDiameter = element->getLayout().innerDiameter;
    size.outerDiameter = element->getLayout().outerDiameter;
    size.foldLines = element->getFoldLines();
    size.presetName = document->presetName();
    return size;
}

DesignElementSize DesignElementSize::fromPreset(const CCDSizePresets &preset)
{
    DesignElementSize size;
    size.width = preset.getWidth();
    size.height = preset.getHeight();
    size.cornerRadius = preset.getCornerRadius();
    size.innerDiameter = preset.getInnerDiameter();
    size.outerDiameter = preset.getOuterDiameter();
    size.foldLines = preset.foldLines();
    size.presetName = preset.getName();
    return size;
}

std::optional<DesignElementSize> DesignElementSize::standard(int documentType)
{
    const std::optional<CCDDesignElementFormat> format = CCDDesignElementFormat::designElementFormat(documentType);
    if (!format)
        return std::nullopt;
    DesignElementSize size;
    size.width = format->getWidth();
    size.height = format->getHeight();
    size.cornerRadius = format->getCornerRadius();
    size.innerDiameter = format->getInnerDiameterLarge();
    size.outerDiameter = format->getOuterDiameter();
    size.foldLines = format->getFoldLines();
    size.presetName = FTLocalizedString("Standard", "vosk");
    return size;
}

namespace {

// `exact`: width and height as given, whatever the outer diameter (undo and redo put back a size
// as it was; a business card is no square because its diameter changed).
void applySize(CCMainWindowController *controller, const DesignElementSize &size, bool exact)
{
    CADocument *document = controller ? controller->document() : nullptr;
    CFTADocument *element = document ? document->currentElement() : nullptr;
    const std::optional<DesignElementSize> before = DesignElementSize::of(controller);
    if (!element || !before)
        return;
    UndoManager *undo = document->undoManager();
    // The undo step may outlive the window, so it holds the controller through a QPointer, which
    // turns null when the controller is deleted; the step then does nothing.
    QPointer<CCMainWindowController> guard(controller);
    if (undo) {
        const DesignElementSize old = *before;
        // Registered before anything changes, with a copy of the old size. When undo runs it,
        // applySize registers the size current at that moment in turn, which becomes the redo
        // step.
        undo->registerUndo(document, [guard, old] {
            if (guard)
                applySize(guard, old, true);
        });
    }

    // Width and height move the objects by half the change, so they stay centred. A new outer
    // diameter is a disc's width and height; a business card is a disc cut at top and bottom,
    // whose diameter is its width only.
    double width = size.width, height = size.height;
    // Compared before SetOuterDiameter runs below, while the element still holds its old diameter.
    // With 340 stored and 227 asked for, a disc becomes 227 by 227, but kind 18 becomes 227 wide
    // and takes the height given in size. An unchanged diameter leaves both values as given.
    if (!exact && size.outerDiameter != element->getLayout().outerDiameter) {
        width = size.outerDiameter;
        if (element->getDocumentType() != 18)
            height = size.outerDiameter;
    }
    document->setWidth(width);
    document->setHeight(height);
    element->layout().cornerRadius = size.cornerRadius;
    element->SetInnerDiameter(size.innerDiameter);
    element->SetOuterDiameter(size.outerDiameter);
    element->setFoldLines(size.foldLines);
    document->setPresetName(size.presetName);
    element->rearrangeWrappingPath();

    if (undo)
        undo->setActionName(FTLocalizedString("Change Document Size", "vosk"));
    // Announced once all values are set, so a field that rereads one of them does not mix old and
    // new. The page keys below go out on the controller, where the sheet's width and height fields
    // are bound.
    for (const char *key : {"outerDiameter", "innerDiameter", "cornerRadius", "sizeOfFoldLine", "margineOuterDiameter",
                            "margineInnerDiameter", "presetName"})
        document->didChangeValueForKey(QString::fromLatin1(key));
    for (const char *key : {"currentPageSizeX", "currentPageSizeY", "currentPageOrientation"})
        controller->didChangeValueForKey(QString::fromLatin1(key));
    controller->postDocViewBoundsMayBeChanged(false);
    controller->setNeedsDisplay();
    NotificationCenter::defaultCenter()->post(QStringLiteral("FTMaybeChangeTextWrapping"),
                                              static_cast<const FTWindowControllerLink *>(controller));
}

} // namespace

void applyDesignElementSize(CCMainWindowController *controller, const DesignElementSize &size)
{
    applySize(controller, size, false);
}
