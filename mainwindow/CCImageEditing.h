#pragma once

#include "mainwindow/CCWindowCommands.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QVariant>

#include <functional>

class CCMainWindowController;
class CFTComponent;
class QWidget;

// Format > Image > Edit… of a document window (the window key "openImageEditorDialog"): the
// selected picture goes through the image editor, which gives back an edited picture and/or a
// crop. The editor itself comes with the picture and media browsers (`setEditor`); without one
// the key answers nothing and its items stay hidden.
//
// The editor works in the picture's pixels, origin at the top-left corner; the model's crop is
// in image points from the lower-left corner, converted here both ways.
class CCImageEditing
{
public:
    struct Request
    {
        QImage image;
        bool useSelection = false;
        QRectF selection; // in the image's pixels
        QSizeF sourceSize; // the component's frame size, points
    };
    struct Result
    {
        QImage output; // null when the pixels did not change
        bool selected = false;
        QRectF selection; // in the edited image's pixels
    };
    // Runs the editor; false when it was cancelled or could not run.
    using Editor = std::function<bool(const Request &, Result *)>;

    static void setEditor(Editor editor);
    static bool hasEditor();
    // Every new window answers the key "openImageEditorDialog" (CCImageEditingCommands).
    static void attachToWindows();

    // The component the command edits: the first responding selected component with an image
    // when exactly one has an image that is not a merged list; null otherwise.
    static CFTComponent *editableComponent(CCMainWindowController *controller);
    // The key's value: nothing (available) or the not-applicable marker.
    static QVariant keyValue(CCMainWindowController *controller);
    // Runs the editor on the selected picture: one undo step "Edit Image" when the picture was
    // replaced (with its new crop, or with the crop cleared when none was chosen), "Crop Image"
    // when only the crop changed. Cancelling changes nothing and registers nothing.
    static void openImageEditor(CCMainWindowController *controller);

    // Tells the user that the image-effects plug-in cannot be used, with the reason.
    static void reportPlugInFailure(QWidget *parent);
};

// The window's key "openImageEditorDialog": reading answers `CCImageEditing::keyValue`, writing
// runs `CCImageEditing::openImageEditor`.
class CCImageEditingCommands : public CCWindowCommands
{
    Q_OBJECT
public:
    using CCWindowCommands::CCWindowCommands;
    QStringList keys() const override;
    QVariant valueForKey(const QString &key) const override;
    void setValueForKey(const QVariant &value, const QString &key) override;
};
