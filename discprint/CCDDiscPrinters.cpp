/*
 * Finds the disc drives of both kinds, starts prints on them and answers for their state.
 * LightScribe work goes to the shared controller and LSLibrary; Labelflash work goes to a driver,
 * a page and a writer held in one static Printers object. A Labelflash drive needs a driver from
 * install() or setLabelFlashDriver() first, and the writer is built when first asked for. Calls
 * that act on a Labelflash drive list the drives again, check the index against that list and then
 * select the drive.
 */
#include "discprint/CCDDiscPrinters.h"

#include "discprint/CCDLabelFlashIODriver.h"
#include "discprint/CCDLabelFlashWriter.h"
#include "discprint/CLlsp.h"
#include "discprint/CCDLightScribePrinting.h"
#include "discprint/LSLibrary.h"
#include "discprint/ScsiTransport.h"
#include "foundation/FTBundle.h"

#include <QVariantMap>

#include <algorithm>
#include <memory>

namespace {

// The writer is given the driver and the page, so it is declared after them and is destroyed
// before them.
struct Printers
{
    std::unique_ptr<CCDLabelFlashIODriver> labelFlashDriver;
    CLlsp labelFlashPage;
    std::unique_ptr<CCDLabelFlashWriter> labelFlashWriter;
    CCDDiscPrintFeedback *labelFlashFeedback = nullptr;
    bool installed = false;

    // Builds the writer on first use and hands it the feedback stored so far. Null as long as
    // there is no driver.
    CCDLabelFlashWriter *writer()
    {
        if (!labelFlashWriter && labelFlashDriver) {
            labelFlashPage.setDrive(labelFlashDriver.get());
            labelFlashWriter = std::make_unique<CCDLabelFlashWriter>(*labelFlashDriver, labelFlashPage);
            labelFlashWriter->setFeedback(labelFlashFeedback);
        }
        return labelFlashWriter.get();
    }
};

Printers &printers()
{
    static Printers p;
    return p;
}

QString vosk(const char *text)
{
    return FTLocalizedString(text, "vosk");
}

} // namespace

void CCDDiscPrinters::install()
{
    Printers &p = printers();
    if (p.installed)
        return;
    p.installed = true;
    // A driver set before install() is kept.
    if (!p.labelFlashDriver)
        p.labelFlashDriver = std::make_unique<CCDLabelFlashIODriver>(std::make_unique<LinuxScsiDeviceSource>());
}

// Returns whether the choice was accepted, not whether a library is loaded: an empty path asks for
// the default library and gives true even if none is installed, with the message telling which. A
// path that fails to load gives false, and the former library is loaded again.
bool CCDDiscPrinters::useLightScribeLibrary(const QString &path, QString *message)
{
    auto say = [message](const QString &text) {
        if (message)
            *message = text;
    };
    if (CCDDiscPrintJob *j = job(CCDDiscDrive::LightScribe); j && j->isProgressLaunching()) {
        say(vosk("The LightScribe library cannot be changed while a disc is printed."));
        return false;
    }
    LSLibrary &library = LSLibrary::shared();
    if (path.isEmpty()) {
        if (library.load(QString::fromLatin1(LSLibrary::kDefaultPath)))
            say(vosk("The LightScribe host library is in use."));
        else
            say(vosk("No LightScribe host library is installed: LightScribe drives are not offered."));
        return true;
    }
    if (library.load(path)) {
        say(vosk("The LightScribe host library is in use."));
        return true;
    }
    // The reason is taken before the next load, which may change it.
    const QString why = library.loadError();
    // The library that was in use before comes back.
    library.LoadLightScribeLibrary();
    say(vosk("This file is no LightScribe host library:") + QLatin1Char(' ') + why);
    return false;
}

// Takes ownership of the driver; null leaves no Labelflash printer. The writer goes first, then
// the page lets go of the old driver, and only then is that driver deleted. Pointers got earlier
// from job() or labelFlashDriver() are invalid afterwards.
void CCDDiscPrinters::setLabelFlashDriver(CCDLabelFlashIODriver *driver)
{
    Printers &p = printers();
    p.labelFlashWriter.reset();
    p.labelFlashPage.setDrive(nullptr);
    p.labelFlashDriver.reset(driver);
}

CCDLabelFlashIODriver *CCDDiscPrinters::labelFlashDriver()
{
    return printers().labelFlashDriver.get();
}

// The index counts within a kind, so two LightScribe drives and one Labelflash drive get 0, 1 and
// 0. A drive is identified by kind and index together, not by its place in this list.
QList<CCDDiscDrive> CCDDiscPrinters::drives()
{
    QList<CCDDiscDrive> list;
    const QStringList lightScribe = LSLibrary::shared().driveNames();
    for (int i = 0; i < lightScribe.size(); ++i)
        list.append({CCDDiscDrive::LightScribe, i, lightScribe.at(i)});
    if (CCDLabelFlashIODriver *driver = labelFlashDriver()) {
        // A print holds the driver; its drives are listed as they were.
        const QVariantList names = driver->InitializeScsi();
        for (int i = 0; i < names.size(); ++i)
            list.append({CCDDiscDrive::Labelflash, i,
                         names.at(i).toMap().value(QStringLiteral("User Name")).toString()});
    }
    return list;
}

// Checks the request, sets up the printer of the drive's kind and opens its window. whyNot is
// written only on refusal, and true means the window was shown, not that a disc was burned.
bool CCDDiscPrinters::print(const CCDDiscPrintRequest &request, QString *whyNot)
{
    auto refuse = [whyNot](const QString &why) {
        if (whyNot)
            *whyNot = why;
        return false;
    };
    if (request.labels.isEmpty() || request.labels.first().isNull())
        return refuse(vosk("There is no label to print."));
    if (request.drive.kind == CCDDiscDrive::LightScribe) {
        CCDLightScribePrinting *printer = CCDLightScribePrinting::sharedLightScribeController();
        if (printer->isProgressLaunching())
            return refuse(vosk("A LightScribe disc is being printed."));
        const QStringList names = LSLibrary::shared().driveNames();
        if (request.drive.index < 0 || request.drive.index >= names.size())
            return refuse(LightScribe::getMessage(563));
        // The images are keyed from 1: three labels give keys 1, 2 and 3 and a copies number of 3.
        QMap<int, QImage> images;
        for (int i = 0; i < request.labels.size(); ++i)
            images.insert(i + 1, request.labels.at(i));
        _lsPrintOptions options;
        options._driveIndex = request.drive.index;
        options._labelMode = request.labelMode;
        options._quality = request.quality;
        options._optimizationLevel = request.optimizationLevel;
        options._copiesNumber = int(request.labels.size());
        printer->setOption(options, images);
        printer->showWindow();
        return true;
    }
    Printers &p = printers();
    CCDLabelFlashWriter *writer = p.writer();
    const QString noDevice = vosk("No Labelflash\u2122 device available");
    if (!writer)
        return refuse(noDevice);
    // Tested before the drives are listed and one is selected, so that a running print does not
    // have its drive changed.
    if (writer->isProgressLaunching())
        return refuse(vosk("A Labelflash disc is being printed."));
    const QVariantList names = p.labelFlashDriver->InitializeScsi();
    if (request.drive.index < 0 || request.drive.index >= names.size())
        return refuse(noDevice);
    // The order matters: the page is read from the selected drive, changed and sent back. Any step
    // that fails refuses the print before the writer's label is touched.
    p.labelFlashDriver->SelectDrive(request.drive.index);
    if (!p.labelFlashPage.GetLLSPageInfomation())
        return refuse(noDevice);
    // The passes chosen go to the drive in its page (sent again, with write select 1, when the
    // print starts); the passes the drive keeps are those printed.
    p.labelFlashPage.SetOverWriteNum(request.labelFlashPasses == 0 ? 1 : request.labelFlashPasses);
    if (!p.labelFlashPage.SetLLSPageInfomation())
        return refuse(noDevice);
    // A request for 0 passes was sent as 1. The page's number is used here, not the request's, and
    // is raised to at least 1, so a page that reads 2 after a request for 3 prints 2.
    writer->label().setOverWriteCount(std::max(1u, p.labelFlashPage.GetOverWriteNum()));
    writer->label().setInnerRadius(request.innerRadius);
    // A Labelflash print uses the first label alone.
    writer->setImage(request.labels.first());
    writer->showWindow();
    return true;
}

// A LightScribe drive needs no unmounting here and gives true at once. For Labelflash, whyNot is
// filled here when the drive is not found, else it is left to the driver.
bool CCDDiscPrinters::unmountDisc(const CCDDiscDrive &drive, QString *whyNot)
{
    if (drive.kind == CCDDiscDrive::LightScribe)
        return true;
    CCDLabelFlashIODriver *driver = labelFlashDriver();
    if (!driver || drive.index < 0 || drive.index >= driver->InitializeScsi().size()) {
        if (whyNot)
            *whyNot = vosk("No Labelflash\u2122 device available");
        return false;
    }
    driver->SelectDrive(drive.index);
    return driver->UnmountDisk(whyNot);
}

bool CCDDiscPrinters::unmountOpticalDiscs(QString *whyNot)
{
    CCDLabelFlashIODriver *driver = labelFlashDriver();
    // Drives held are not mounted (a mounted disc refuses exclusive access).
    if (!driver || driver->driveCount() > 0)
        return true;
    return driver->UnmountOpticalVolumes(whyNot);
}

// Accepts modes 0 to 7 and refuses while a Labelflash disc is printed, since selecting a drive
// would disturb that print.
bool CCDDiscPrinters::setLabelFlashSpeed(const CCDDiscDrive &drive, int mode)
{
    Printers &p = printers();
    CCDLabelFlashIODriver *driver = p.labelFlashDriver.get();
    if (drive.kind != CCDDiscDrive::Labelflash || !driver || mode < 0 || mode > 7)
        return false;
    if (CCDDiscPrintJob *j = job(CCDDiscDrive::Labelflash); j && j->isProgressLaunching())
        return false;
    if (drive.index < 0 || drive.index >= driver->InitializeScsi().size())
        return false;
    driver->SelectDrive(drive.index);
    // A page of its own leaves the one shared with the writer untouched. The chain below stops at
    // the first failure, so nothing is sent unless the page was read and the mode accepted.
    CLlsp page;
    page.setDrive(driver);
    return page.GetLLSPageInfomation() && page.SetRotEncSelect(unsigned(mode)) && page.SetLLSPageInfomation();
}

// Null for Labelflash while there is no driver, so callers test the result. Asking for the
// Labelflash job also creates its writer.
CCDDiscPrintJob *CCDDiscPrinters::job(CCDDiscDrive::Kind kind)
{
    if (kind == CCDDiscDrive::LightScribe)
        return CCDLightScribePrinting::sharedLightScribeController();
    return printers().writer();
}

bool CCDDiscPrinters::isPrinting()
{
    for (CCDDiscDrive::Kind kind : {CCDDiscDrive::LightScribe, CCDDiscDrive::Labelflash})
        if (CCDDiscPrintJob *j = job(kind); j && j->isProgressLaunching())
            return true;
    return false;
}

int CCDDiscPrinters::terminateReply()
{
    // The Labelflash printer is asked only when no LightScribe print runs.
    CCDDiscPrintJob *lightScribe = job(CCDDiscDrive::LightScribe);
    if (lightScribe->isProgressLaunching())
        return lightScribe->terminateReply();
    if (CCDDiscPrintJob *labelFlash = job(CCDDiscDrive::Labelflash))
        return labelFlash->terminateReply();
    // With no Labelflash printer and no LightScribe print running, nothing holds up the quit.
    return 1;
}

// The pointer is stored as given and not owned. A Labelflash feedback set before the writer exists
// is kept and passed on when writer() builds it.
void CCDDiscPrinters::setFeedback(CCDDiscDrive::Kind kind, CCDDiscPrintFeedback *feedback)
{
    if (kind == CCDDiscDrive::LightScribe) {
        // The argument is false when the feedback is being removed, and a null controller is then
        // simply skipped.
        if (CCDLightScribePrinting *printer = CCDLightScribePrinting::sharedLightScribeController(feedback != nullptr))
            printer->setFeedback(feedback);
        return;
    }
    Printers &p = printers();
    p.labelFlashFeedback = feedback;
    if (p.labelFlashWriter)
        p.labelFlashWriter->setFeedback(feedback);
}
