/*
 * Forwards each disc-printing request from the dialog and the print start to one replaceable set
 * of functions, and gives a fixed answer where a function is not set. The set, the alert and the
 * print's unmount answer live in function-local statics, so they last for the whole run and are
 * shared by every caller. A quit passes through the guard objects here to the set's quit check; a
 * printer that asked for time reports back through quitMayProceed. For one print, forgetUnmount
 * comes first, then unmountDiscsForPrint.
 */
#include "printing/ui/CCDDirectDiscOutput.h"

#include "document/ui/CADocumentController.h"
#include "foundation/FTBundle.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <optional>

namespace CCDDirectDiscOutput {

namespace {

Backend &backend()
{
    static Backend b;
    return b;
}

Alert &alert()
{
    static Alert a;
    return a;
}

} // namespace

void setBackend(Backend b)
{
    backend() = std::move(b);
}

bool hasBackend()
{
    return bool(backend().drives);
}

// Asks the backend anew on each call and keeps nothing, so an index is only as current as the call
// that returned it.
QList<Drive> drives(Kind kind)
{
    QList<Drive> found;
    if (backend().drives)
        for (const Drive &drive : backend().drives())
            if (drive.kind == kind)
                found << drive;
    return found;
}

bool print(const Request &request, QString *whyNot)
{
    if (backend().print)
        return backend().print(request, whyNot);
    if (whyNot)
        *whyNot = FTLocalizedString("This program cannot print on discs.", "vosk");
    return false;
}

bool isPrinting(Kind kind)
{
    return backend().isPrinting && backend().isPrinting(kind);
}

bool isPrinting()
{
    return isPrinting(LightScribe) || isPrinting(Labelflash);
}

// With no backend function the answer is 1, quit now, so a program without disc printers is never
// held open.
int terminateReply(Kind kind)
{
    return backend().terminateReply ? backend().terminateReply(kind) : 1;
}

namespace {

// One kind of drive's printer as the quit guard sees it.
class QuitGuard : public CCDiscPrinter
{
public:
    explicit QuitGuard(Kind kind) : m_kind(kind) {}
    bool isProgressLaunching() const override { return isPrinting(m_kind); }
    TerminateReply terminationReply() override
    {
        // Only 0 and 2 hold the quit back; 1 and any unexpected number let it go on.
        switch (terminateReply(m_kind)) {
        case 0:
            return TerminateCancel;
        case 2:
            return TerminateLater;
        default:
            return TerminateNow;
        }
    }

private:
    Kind m_kind;
};

} // namespace

void installQuitGuard()
{
    // Static because the controller is given their addresses, which must stay valid after this
    // function returns.
    static QuitGuard lightScribe(LightScribe), labelFlash(Labelflash);
    CADocumentController::setProgramDiscPrinters(&lightScribe, &labelFlash);
}

void quitMayProceed()
{
    if (CADocumentController *controller = CADocumentController::shared())
        controller->replyToApplicationShouldTerminate(true);
}

DiscCheck checkLabelFlashDisc(int index, bool discT2)
{
    if (backend().checkLabelFlashDisc)
        return backend().checkLabelFlashDisc(index, discT2);
    // ok stays false and only the title is filled; measureDiscT2 puts its own text in place of the
    // empty message.
    DiscCheck failed;
    failed.title = FTLocalizedString("No Labelflash\u2122 device available", "vosk");
    return failed;
}

void releaseDrives()
{
    if (backend().releaseDrives)
        backend().releaseDrives();
}

bool unmountDiscs(QString *whyNot)
{
    return !backend().unmountDiscs || backend().unmountDiscs(whyNot);
}

namespace {

// The answer of the print's unmount: none before it, else its reason (empty: unmounted).
std::optional<QString> &printUnmount()
{
    static std::optional<QString> outcome;
    return outcome;
}

bool &unmountFailureTold()
{
    static bool told = false;
    return told;
}

} // namespace

bool unmountDiscsForPrint(QString *whyNot)
{
    if (!printUnmount()) {
        QString why;
        // An empty string is kept for success, so a failure without a reason is stored as one
        // space. It then still counts as a failure, and trimmed() below hands the caller an empty
        // reason.
        printUnmount() = unmountDiscs(&why) ? QString() : (why.isEmpty() ? QStringLiteral(" ") : why);
    }
    if (whyNot)
        *whyNot = printUnmount()->trimmed();
    return printUnmount()->isEmpty();
}

bool takeUntoldUnmountFailure()
{
    if (!printUnmount() || printUnmount()->isEmpty() || unmountFailureTold())
        return false;
    unmountFailureTold() = true;
    return true;
}

void forgetUnmount()
{
    printUnmount().reset();
    unmountFailureTold() = false;
}

bool forgetUnmountFailure()
{
    if (!printUnmount() || printUnmount()->isEmpty())
        return false;
    // The told flag is left alone, unlike in forgetUnmount, so a second failure in the same print
    // is not announced again.
    printUnmount().reset();
    return true;
}

bool setLabelFlashSpeed(int index, int mode)
{
    return backend().setLabelFlashSpeed && backend().setLabelFlashSpeed(index, mode);
}

bool hasLightScribeDiagnostic()
{
    return bool(backend().lightScribeDiagnostic);
}

void runLightScribeDiagnostic(int index, QWidget *parent)
{
    if (backend().lightScribeDiagnostic)
        backend().lightScribeDiagnostic(index, parent);
}

QString unavailableReason(Kind kind)
{
    // Tested before the drives, so a program that cannot print says so without looking for any.
    if (!backend().print)
        return FTLocalizedString("This program cannot print on discs.", "vosk");
    if (!drives(kind).isEmpty())
        return {};
    return kind == LightScribe ? FTLocalizedString("No LightScribe device available", "vosk")
                               : FTLocalizedString("No Labelflash\u2122 device available", "vosk");
}

void setAlert(Alert a)
{
    alert() = std::move(a);
}

void showAlert(const QString &title, const QString &text)
{
    if (alert()) {
        alert()(title, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.button(QMessageBox::Ok)->setText(FTLocalizedString("OK", "vosk"));
    box.exec();
}

} // namespace CCDDirectDiscOutput
