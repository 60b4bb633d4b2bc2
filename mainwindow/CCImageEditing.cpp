/*
 * Takes the single selected image through a pluggable editor and writes the outcome back as one
 * undo step. The window key's read side reports whether an edit is possible now, and its write
 * side starts one. Around the editor call the crop is converted from image points to pixels and
 * back. Since the editor may run its own event loop, the window and the selection are checked
 * again before the model is changed.
 */
#include "mainwindow/CCImageEditing.h"

#include "document/CADocument.h"
#include "document/CComponent.h"
#include "foundation/CCEnvironmentServices.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTCoreView.h"
#include "model/CFTPicture.h"
#include "platform/KeyValueObject.h"
#include "platform/UndoManager.h"

#include <QMessageBox>
#include <QPointer>

namespace {

// Built on first use, so an editor can be installed at any point of the start-up; an empty
// function means that none is installed.
CCImageEditing::Editor &editor()
{
    static CCImageEditing::Editor installed;
    return installed;
}

// Crop (image points, lower-left origin, of an image `points` large) to pixels of `pixels`
// (top-left origin), and back.
QRectF cropToPixels(const QRectF &crop, const QSizeF &points, const QSize &pixels)
{
    if (points.isEmpty() || pixels.isEmpty())
        return QRectF();
    const double sx = pixels.width() / points.width(), sy = pixels.height() / points.height();
    // The vertical axis flips, so the new top is measured from the crop's upper edge. With 200 x
    // 100 points and 400 x 200 pixels, the crop (10, 20, 50, 30) becomes (20, 100, 100, 60).
    return QRectF(crop.x() * sx, (points.height() - crop.y() - crop.height()) * sy, crop.width() * sx,
                  crop.height() * sy);
}

QRectF pixelsToCrop(const QRectF &rect, const QSize &pixels, const QSizeF &points)
{
    if (points.isEmpty() || pixels.isEmpty())
        return QRectF();
    const double sx = points.width() / pixels.width(), sy = points.height() / pixels.height();
    // The inverse of cropToPixels: with the same sizes, (20, 100, 100, 60) gives y = 100 - 160 *
    // 0.5 = 20, and so (10, 20, 50, 30) again.
    return QRectF(rect.x() * sx, points.height() - (rect.y() + rect.height()) * sy, rect.width() * sx,
                  rect.height() * sy);
}

// The tolerance absorbs the rounding of a trip to pixels and back, so that an untouched selection
// still counts as the same crop.
bool nearlySame(const QRectF &a, const QRectF &b)
{
    return qAbs(a.x() - b.x()) < 1e-6 && qAbs(a.y() - b.y()) < 1e-6 && qAbs(a.width() - b.width()) < 1e-6
        && qAbs(a.height() - b.height()) < 1e-6;
}

} // namespace

void CCImageEditing::setEditor(Editor e)
{
    editor() = std::move(e);
}

bool CCImageEditing::hasEditor()
{
    return bool(editor());
}

void CCImageEditing::attachToWindows()
{
    CCMainWindowController::attachCommands(&CCImageEditingCommands::staticMetaObject, [](CCMainWindowController *controller) {
        return new CCImageEditingCommands(controller);
    });
}

QStringList CCImageEditingCommands::keys() const
{
    return {QStringLiteral("openImageEditorDialog")};
}

// The key is not looked at, as keys() lists just one.
QVariant CCImageEditingCommands::valueForKey(const QString &) const
{
    return CCImageEditing::keyValue(windowController());
}

// Writing is only a trigger: neither the value nor the key matters.
void CCImageEditingCommands::setValueForKey(const QVariant &, const QString &)
{
    CCImageEditing::openImageEditor(windowController());
}

CFTComponent *CCImageEditing::editableComponent(CCMainWindowController *controller)
{
    CFTCoreView *view = controller ? controller->ftView() : nullptr;
    if (!view)
        return nullptr;
    CFTComponent *found = nullptr;
    int count = 0;
    for (CFTComponent *x : GetRespondingComponentsFromComponents(view->selection, kSituationContent)) {
        if (!x->hasImage())
            continue;
        // Skipped before the count, so such a picture selected beside one ordinary image does not
        // block the command.
        if (auto *picture = dynamic_cast<CFTPicture *>(x); picture && picture->getPictureSourceState())
            continue;
        if (!found)
            found = x;
        ++count;
    }
    // The loop counts on past the first match, so that two images give null instead of an
    // arbitrary choice.
    return count == 1 ? found : nullptr;
}

QVariant CCImageEditing::keyValue(CCMainWindowController *controller)
{
    // An invalid QVariant stands for "available" here; the marker is returned without an editor or
    // without exactly one editable component.
    return hasEditor() && editableComponent(controller) ? QVariant() : kv::notApplicableMarker();
}

void CCImageEditing::openImageEditor(CCMainWindowController *controller)
{
    CFTComponent *x = editableComponent(controller);
    if (!x || !hasEditor())
        return;
    // The image and its crop belong to the filling picture p, while x is the selected component,
    // which need not be a picture itself.
    auto *p = dynamic_cast<CFTPicture *>(x->GetFTFillingPicture());
    if (!p || !p->getData().getData())
        return;
    const CDDImageRef current = p->getData().getData();
    // The size in points before the edit; it differs from image.size(), which is in pixels, and
    // both are needed for the conversions.
    const QSizeF points0 = current->size();
    const QImage image = current->image();
    if (image.isNull() || points0.isEmpty())
        return;
    const QRectF oldCrop(p->getSrcRectX(), p->getSrcRectY(), p->getSrcRectWidth(), p->getSrcRectHeight());
    const bool hadCrop = p->hasSrcRect();

    Request request;
    request.image = image;
    request.useSelection = hadCrop;
    request.selection = hadCrop ? cropToPixels(oldCrop, points0, image.size()) : QRectF();
    request.sourceSize = QSizeF(x->GetSizeX(), x->GetSizeY());
    Result result;
    // The editor's dialog may outlive the window (it runs its own event loop).
    QPointer<CCMainWindowController> guard(controller);
    // The order matters: the editor runs first, and only then does the guard tell whether the
    // controller outlived it.
    if (!editor()(request, &result) || !guard)
        return;
    // The selection may have changed while the editor ran. The old pointer is only compared here,
    // and is used again only once it matches.
    if (editableComponent(controller) != x)
        return;

    const bool replace = !result.output.isNull();
    QRectF newCrop;
    // The selection refers to the edited image when there is one, which may have other dimensions
    // than the original.
    QSize editedPixels = replace ? result.output.size() : image.size();
    if (result.selected) {
        // Clipped to the image: in 400 x 300 pixels, (350, 250, 100, 100) shrinks to (350, 250,
        // 50, 50). A selection wholly outside counts as none.
        const QRectF inside = result.selection.intersected(QRectF(QPointF(0, 0), QSizeF(editedPixels)));
        if (inside.isEmpty())
            result.selected = false;
        else
            result.selection = inside;
    }
    // Nothing chosen that differs from what the picture shows: no step.
    if (!replace) {
        // With neither new pixels nor a selection, an existing crop stays as it was.
        if (!result.selected)
            return;
        newCrop = pixelsToCrop(result.selection, editedPixels, points0);
        if (hadCrop && nearlySame(newCrop, oldCrop))
            return;
    }

    UndoManager *undo = controller->undoManager();
    // Opened only after the last early return, so the group is always closed below and an
    // unchanged picture leaves no empty step.
    if (undo)
        undo->beginUndoGrouping();
    if (replace) {
        // The old crop was measured on the old image, so it is cleared unless a new selection is
        // about to overwrite it.
        if (!result.selected && hadCrop)
            controller->setSourceRect(QRectF(), true, p);
        const CDDImageRef edited = CDDImage::fromImage(result.output);
        if (auto *picture = dynamic_cast<CFTPicture *>(x)) {
            if (CComponent *w = CComponent::componentWithFTComponent(picture, controller->document()))
                w->replaceImage(QVariant::fromValue(edited), false);
        } else if (CComponent *w = CComponent::componentWithFTComponent(x, controller->document())) {
            // A component that is not a picture takes the edited image as its fill, through its
            // key.
            w->setValueForKey(QVariant::fromValue(edited), QStringLiteral("fillImageImage"));
        }
    }
    if (result.selected) {
        // The selection in the picture now shown, of its size in points.
        const CDDImageRef shown = p->getData().getData();
        // Read again after the replacement, because the new image may have another size in points;
        // the crop computed earlier served only for the comparison.
        const QSizeF points1 = shown ? shown->size() : points0;
        controller->setSourceRect(pixelsToCrop(result.selection, editedPixels, points1), false, p);
    }
    if (undo) {
        // Named while the group is still open, so the name goes to this step.
        undo->setActionName(FTLocalizedString(replace ? "Edit Image" : "Crop Image", "cc"));
        undo->endUndoGrouping();
    }
    controller->invalidateObject(x);
}

void CCImageEditing::reportPlugInFailure(QWidget *parent)
{
    qWarning("Failed to load Shimmerlab plug-in.");
    QMessageBox box(QMessageBox::Warning, FTLocalizedString("The image effects cannot be used.", "cc"),
                    FTLocalizedString("The image effects cannot be used.", "cc"), QMessageBox::Ok, parent);
    box.setInformativeText(CCEnvironmentServices::plugInCIFError());
    box.setObjectName(QStringLiteral("imageEffectsFailure"));
    // Blocks until the user dismisses the box, which lives on the stack.
    box.exec();
}
