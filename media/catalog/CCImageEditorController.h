#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

class ICoreImageFilter;

// The image editor: hosts the image-effects plug-in's editing dialog for the document windows'
// Format > Image > Edit… (and the picture context menu's Edit…). One shared instance; the
// plug-in is loaded the first time the editor starts. Main thread only.
class CCImageEditorController
{
public:
    static CCImageEditorController *sharedImageEditor();
    // Gives every document window the editor (its key "openImageEditorDialog" and the menu
    // items bound to it). Called once by the program's start-up.
    static void install();

    // The plug-in's object, loaded on the first call; null while none loads (tried again on
    // the next call).
    ICoreImageFilter *createCIFPlugInInstance();
    // Runs the plug-in's dialog on the image; true when the user accepted. Without a plug-in
    // it logs, tells the user why and answers false.
    bool startEditor(const QImage &image, bool useSelection, const QRectF &rect, const QSizeF &sourceSize);
    QImage outputImage() const;
    bool isSelected() const;
    QRectF getSelectedRect() const;

private:
    CCImageEditorController() = default;
    ICoreImageFilter *m_plugIn = nullptr;
};
