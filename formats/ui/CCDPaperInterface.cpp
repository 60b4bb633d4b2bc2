/*
 * Builds the actions that open the shared paper and design element dialogs over a window, and
 * installs the check for a disc printer. The paper chooser is a single shared instance, so its
 * modes and callback are set anew before it is shown. Opening does not wait for the user: the
 * outcome arrives later through the dialog's finished signal.
 */
#include "formats/ui/CCDPaperInterface.h"

#include "formats/FTPaperChoice.h"
#include "formats/ui/CCDCustomElementController.h"
#include "formats/ui/CCDFormatsUi.h"
#include "formats/ui/CCDPaperSelectionController.h"
#include "formats/ui/CCDPrintSupport.h"
#include "widgets/GUIBinder.h"

#include <QAction>

namespace CCDPaperInterface {

namespace {
void showOver(QDialog *dialog, QWidget *window)
{
    // setParent() resets the window flags, so Qt::Dialog is passed again to keep a top-level
    // window rather than a child embedded in the parent. Reparenting also hides a widget, hence
    // the test for an actual change.
    if (window && dialog->parentWidget() != window)
        dialog->setParent(window, Qt::Dialog);
    dialog->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
}
} // namespace

void openPaperChooser(QWidget *window, bool addElements, ChooserDone done)
{
    CCDPaperSelectionController *chooser = CCDPaperSelectionController::sharedPaperSelectionController();
    chooser->setSelectable(true);
    chooser->setAddElements(addElements);
    chooser->setDialogMode(false);
    chooser->setPrintViewDelegate(nullptr);
    // The chooser outlives each opening, so without this the callbacks of earlier openings would
    // run again. It drops every receiver of finished, including any connected elsewhere.
    QObject::disconnect(chooser, &QDialog::finished, nullptr, nullptr);
    if (done)
        QObject::connect(chooser, &QDialog::finished, chooser, [chooser, done](int code) {
            done(code, chooser->getSelectedFormat(), chooser->getSelectedLabel());
        });
    showOver(chooser, window);
}

QAction *makePaperChooserAction(QWidget *window, QObject *parent, ChooserDone done)
{
    auto *action = new QAction(lableFor(FTVosk("Change Paper"), kLabelEllipsis), parent);
    // The window is captured as a plain pointer and must still exist when the action is triggered.
    QObject::connect(action, &QAction::triggered, parent, [window, done] { openPaperChooser(window, false, done); });
    return action;
}

QAction *makeCustomPapersAction(QWidget *window, QObject *parent)
{
    auto *action = new QAction(lableFor(FTVosk("Custom Papers"), kLabelEllipsis), parent);
    QObject::connect(action, &QAction::triggered, parent, [window] {
        openPaperChooser(window, true);
        // openPaperChooser() has already returned while the dialog is up, so the tab can be chosen
        // now.
        CCDPaperSelectionController::sharedPaperSelectionController()->selectCustomTab();
    });
    return action;
}

QAction *makeCustomElementsAction(QWidget *window, QObject *parent)
{
    auto *action = new QAction(lableFor(FTVosk("Custom Design Elements"), kLabelEllipsis), parent);
    QObject::connect(action, &QAction::triggered, parent, [window] {
        CCDCustomElementController *dialog = CCDCustomElementController::sharedCustomElementController(window);
        dialog->prepareToRun(QString());
        showOver(dialog, window);
    });
    return action;
}

void installPrinterProbe()
{
    FTPaperChoice::setPrimeraProbe([] {
        // Looked up on each probe, so the answer follows the printers present at that moment.
        // Without the module the list is empty and the answer is false.
        const CCDPrintSupportApi *module = CCDPrintSupport::module();
        for (const QString &name : module ? module->availablePrinterNames() : QStringList())
            if (name.contains(QLatin1String("Primera"), Qt::CaseInsensitive))
                return true;
        return false;
    });
}

} // namespace CCDPaperInterface
