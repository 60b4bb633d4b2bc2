/*
 * Connects the document windows' image editing to a plug-in's dialog through one shared object.
 * The handler set by install starts the dialog and, once it was accepted, reads picture, selection
 * flag and rectangle back from the same plug-in, so the three getters describe the latest run.
 */
#include "media/catalog/CCImageEditorController.h"

#include "foundation/CCEnvironmentServices.h"
#include "foundation/ICoreImageFilter.h"
#include "mainwindow/CCImageEditing.h"
#include "shell/CCMainMenuBar.h"

#include <QApplication>

CCImageEditorController *CCImageEditorController::sharedImageEditor()
{
    static CCImageEditorController *shared = new CCImageEditorController;
    return shared;
}

void CCImageEditorController::install()
{
    CCImageEditing::setEditor([](const CCImageEditing::Request &request, CCImageEditing::Result *result) {
        CCImageEditorController *editor = sharedImageEditor();
        // A refused or failed run leaves *result untouched.
        if (!editor->startEditor(request.image, request.useSelection, request.selection, request.sourceSize))
            return false;
        result->output = editor->outputImage();
        result->selected = editor->isSelected();
        result->selection = editor->getSelectedRect();
        return true;
    });
    CCMainMenuBar::addAnsweredKey(QStringLiteral("openImageEditorDialog"));
}

ICoreImageFilter *CCImageEditorController::createCIFPlugInInstance()
{
    // A null answer is not remembered as a failure, so each later start asks again; a found
    // plug-in is kept and never deleted here.
    if (!m_plugIn)
        m_plugIn = CCEnvironmentServices::sharedCIFInstance();
    return m_plugIn;
}

bool CCImageEditorController::startEditor(const QImage &image, bool useSelection, const QRectF &rect,
                                          const QSizeF &sourceSize)
{
    ICoreImageFilter *plugIn = createCIFPlugInInstance();
    if (!plugIn) {
        QApplication::beep();
        CCImageEditing::reportPlugInFailure(QApplication::activeWindow());
        return false;
    }
    return plugIn->CIFShowDialog(image, useSelection, rect, sourceSize);
}

QImage CCImageEditorController::outputImage() const
{
    // Before any plug-in is loaded the getters answer a null image, false and an empty rectangle.
    return m_plugIn ? m_plugIn->CIFOutputImage() : QImage();
}

bool CCImageEditorController::isSelected() const
{
    return m_plugIn && m_plugIn->CIFIsSelected();
}

QRectF CCImageEditorController::getSelectedRect() const
{
    return m_plugIn ? m_plugIn->CIFSelectionRect() : QRectF();
}
