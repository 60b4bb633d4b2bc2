// The print dialog's disc media over the program's direct-to-disc printers (discprint/).
#include "printing/ui/CCDDirectDiscOutput.h"

#include "discprint/CCDDiscPrintJob.h"
#include "discprint/CCDDiscPrinters.h"
#include "discprint/CCDLabelFlashIODriver.h"
#include "discprint/CLlsp.h"
#include "discprint/ui/CCDLightScribeDiagnosticController.h"
#include "printing/CCDLabelFlashDiscCheck.h"

#include <QObject>
#include <QPointer>

namespace CCDDirectDiscOutput {

namespace {

CCDDiscDrive::Kind driveKind(Kind kind)
{
    // The two enums are separate types, so kinds are mapped by name and not cast; whatever is not
    // LightScribe becomes Labelflash.
    return kind == LightScribe ? CCDDiscDrive::LightScribe : CCDDiscDrive::Labelflash;
}

// A print that let a quit wait says when it has stopped: one connection per printer, made anew
// for a printer made over another driver.
void connectQuitReply(CCDDiscDrive::Kind kind)
{
    // A QPointer turns null when its job is destroyed, so a new job at the same address is not
    // taken for the one already connected.
    static QPointer<CCDDiscPrintJob> connected[2];
    static QMetaObject::Connection connections[2];
    CCDDiscPrintJob *job = CCDDiscPrinters::job(kind);
    // The same job keeps its one connection; connecting again would answer a single quit several
    // times.
    if (connected[kind] == job && job)
        return;
    QObject::disconnect(connections[kind]);
    connected[kind] = job;
    // The job is also the context object, so the connection ends with it.
    if (job)
        connections[kind] = QObject::connect(job, &CCDDiscPrintJob::quitMayProceed, job, [] { quitMayProceed(); });
}

} // namespace

// Fills a backend whose functions capture nothing: each one asks CCDDiscPrinters for the job or
// driver at the moment of the call, so a printer made later is used without installing again.
void installDiscPrinters()
{
    Backend b;
    b.drives = [] {
        // Both kinds go into one list; drives(kind) picks out the wanted ones.
        QList<Drive> list;
        for (const CCDDiscDrive &drive : CCDDiscPrinters::drives())
            list << Drive{drive.kind == CCDDiscDrive::LightScribe ? LightScribe : Labelflash, drive.index, drive.name};
        return list;
    };
    b.print = [](const Request &request, QString *whyNot) {
        CCDDiscPrintRequest out;
        // Dropping empty labels closes the gaps: with copies 1, 2 and 3 where 2 has no design, two
        // images are sent and copy 3 is the second. Positions in out.labels are therefore not copy
        // numbers.
        out.drive = {driveKind(request.drive.kind), request.drive.index, request.drive.name};
        // A copy without a design is left out.
        for (const QImage &label : request.labels)
            if (!label.isNull())
                out.labels << label;
        out.labelMode = request.lightScribe.labelMode;
        out.quality = request.lightScribe.quality;
        out.optimizationLevel = request.lightScribe.optimizationLevel;
        out.labelFlashPasses = request.labelFlashPasses;
        out.innerRadius = request.innerRadius;
        return CCDDiscPrinters::print(out, whyNot);
    };
    b.isPrinting = [](Kind kind) {
        const CCDDiscPrintJob *job = CCDDiscPrinters::job(driveKind(kind));
        // No job counts as not printing.
        return job && job->isProgressLaunching();
    };
    b.terminateReply = [](Kind kind) {
        // Connected before the job is asked, so that a job answering 2 (quit later) already has
        // its quitMayProceed signal heard when it stops. Repeated at each quit check because the
        // job may have been replaced since start-up.
        connectQuitReply(driveKind(kind));
        CCDDiscPrintJob *job = CCDDiscPrinters::job(driveKind(kind));
        return job ? job->terminateReply() : 1;
    };
    b.checkLabelFlashDisc = [](int index, bool discT2) {
        DiscCheck result;
        CCDLabelFlashIODriver *driver = CCDDiscPrinters::labelFlashDriver();
        // The untouched result has ok false and no texts, which leaves the wording to the caller.
        if (!driver)
            return result;
        // A DiscT@2 disc is measured with its volumes unmounted (the drive's own only).
        if (discT2) {
            QString why;
            // A failed unmount ends the check here, with its reason as the message, before the
            // disc is measured. The drive is named by kind and index alone; its name stays empty.
            if (!CCDDiscPrinters::unmountDisc({CCDDiscDrive::Labelflash, index, QString()}, &why)) {
                result.title = QString::fromUtf8("Labelflash\u2122");
                result.message = why;
                return result;
            }
        }
        CLlsp page;
        const CCDLabelFlashDiscCheckResult check = CCDLabelFlashDiscCheck::check(*driver, page, index, discT2);
        result.ok = check.ok;
        result.innerRadius = check.innerRadius;
        result.spindleMode = check.spindleMode;
        result.baseOverwrite = check.baseOverwrite;
        result.speeds = check.speeds;
        result.baseOverwrites = check.baseOverwrites;
        result.title = check.title;
        result.message = check.message;
        return result;
    };
    b.lightScribeDiagnostic = [](int index, QWidget *parent) { CCDLightScribeDiagnosticController::runFor(index, parent); };
    b.releaseDrives = [] {
        // The drives found are held with exclusive access; while nothing burns they go back.
        const CCDDiscPrintJob *job = CCDDiscPrinters::job(CCDDiscDrive::Labelflash);
        // A missing job counts as idle, so the drives are let go then too; during a Labelflash
        // print the call does nothing.
        if (CCDLabelFlashIODriver *driver = CCDDiscPrinters::labelFlashDriver(); driver && !(job && job->isProgressLaunching()))
            driver->Clear();
    };
    b.unmountDiscs = [](QString *whyNot) { return CCDDiscPrinters::unmountOpticalDiscs(whyNot); };
    b.setLabelFlashSpeed = [](int index, int mode) {
        return CCDDiscPrinters::setLabelFlashSpeed({CCDDiscDrive::Labelflash, index, QString()}, mode);
    };
    // From here on the free functions reach the printers. The jobs that already exist are then
    // connected, one for each kind.
    setBackend(std::move(b));
    for (CCDDiscDrive::Kind kind : {CCDDiscDrive::LightScribe, CCDDiscDrive::Labelflash})
        connectQuitReply(kind);
}

} // namespace CCDDirectDiscOutput
