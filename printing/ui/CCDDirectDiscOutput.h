#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The direct-to-disc printers as the print dialog and the print start reach them: the LightScribe
// and Labelflash drives found, the check of a Labelflash drive and its disc, and one print on a
// drive. The drives' printers come earlier in the build order and are connected at start-up
// (`setBackend`); without them no drive is found and both media say why.
namespace CCDDirectDiscOutput {

// The print dialog's media that burn the disc in a drive (its medium tags).
enum Kind { LightScribe = 2, Labelflash = 3 };

struct Drive
{
    Kind kind = LightScribe;
    int index = -1;  // in that kind's own list of drives
    QString name;
};

// The LightScribe print options record: drive index, label mode (0 full, 1 title, 2 content),
// quality (0 best, 1 normal, 2 draft), optimisation level, number of copies.
struct LightScribeOptions
{
    int driveIndex = 0;
    int labelMode = 0;
    int quality = 1;
    int optimizationLevel = 0;
    int copiesNumber = 1;
};

struct Request
{
    Drive drive;
    // One 300-dpi rendering of the disc's label area per copy, from copy 1 (Labelflash prints
    // the first).
    QList<QImage> labels;
    LightScribeOptions lightScribe;
    // Labelflash: passes over each turn of the spiral and the inner radius of the label (mm).
    unsigned labelFlashPasses = 1;
    double innerRadius = 25;
};

// What the check of a Labelflash drive and its disc found.
struct DiscCheck
{
    bool ok = false;
    double innerRadius = 25;       // where the label starts (outside the data of a DiscT@2 disc)
    unsigned spindleMode = 0;      // the drive's selected spindle mode
    unsigned baseOverwrite = 0;    // passes per turn of that mode before the quality factor
    QString title, message;        // why not, for the alert
    QList<double> speeds;          // revolutions per minute of spindle modes 0..6; 0: not usable
    QList<unsigned> baseOverwrites; // passes per turn of each mode before the quality factor
};

struct Backend
{
    std::function<QList<Drive>()> drives;
    // Starts the print; false with the reason (nothing printed).
    std::function<bool(const Request &request, QString *whyNot)> print;
    // Whether a print runs on that kind of drive.
    std::function<bool(Kind kind)> isPrinting;
    // The quit check of that kind's printer: 1 quit now (nothing printing), 0 do not quit (the
    // user keeps the print running), 2 quit later (the print is being aborted; the printer calls
    // quitMayProceed when it has stopped).
    std::function<int(Kind kind)> terminateReply;
    // Checks Labelflash drive `index` and its disc (for a DiscT@2 paper: a recorded DVD±R with
    // room outside its data).
    std::function<DiscCheck(int index, bool discT2)> checkLabelFlashDisc;
    // Runs the LightScribe diagnostics window on drive `index` (modal over `parent`).
    std::function<void(int index, QWidget *parent)> lightScribeDiagnostic;
    // Lets go of the drives held for listing and checking while nothing burns.
    std::function<void()> releaseDrives;
    // Unmounts the discs of the system's optical drives before Labelflash drives are looked for
    // (a mounted disc keeps its drive from being held); false with the reason.
    std::function<bool(QString *whyNot)> unmountDiscs;
    // Makes spindle mode `mode` (the speed) current on Labelflash drive `index`.
    std::function<bool(int index, int mode)> setLabelFlashSpeed;
};

void setBackend(Backend backend);
// Connects the program's LightScribe and Labelflash printers (CCDDiscPrinters, installed before)
// as the backend; CCDPrintCommands::install does it.
void installDiscPrinters();
bool hasBackend();

QList<Drive> drives(Kind kind);
bool print(const Request &request, QString *whyNot = nullptr);
bool isPrinting(Kind kind);
bool isPrinting();
int terminateReply(Kind kind);
// The printers' quit check as the application's quit guard asks it (installed by
// CCDPrintCommands::install); a printer that asked for time calls quitMayProceed when done.
void installQuitGuard();
void quitMayProceed();
DiscCheck checkLabelFlashDisc(int index, bool discT2);
void releaseDrives();
// True when nothing needs unmounting or a backend lacks it.
bool unmountDiscs(QString *whyNot = nullptr);
// The discs unmounted once for one print: the first call unmounts, the later ones answer what it
// answered (a failure with its reason) until forgetUnmount(). File > Print… and the print
// dialog's drive list share it, so that a disc that stays mounted is tried and told once.
bool unmountDiscsForPrint(QString *whyNot = nullptr);
// Yes once after the print's unmount failed (the one who tells the user takes it), then no.
bool takeUntoldUnmountFailure();
void forgetUnmount();
// Forgets the print's unmount only where it left a disc mounted (the user may have unmounted it
// since), so that its next use tries again; a failure told stays told. True when it had failed.
bool forgetUnmountFailure();
bool setLabelFlashSpeed(int index, int mode);
bool hasLightScribeDiagnostic();
void runLightScribeDiagnostic(int index, QWidget *parent);

// Why nothing can be printed on `kind` (no drive, no printer in this program); empty when
// drives are listed.
QString unavailableReason(Kind kind);

// How the print dialog and the print start show an informational alert (title, text); tests
// replace it. The default is an application-modal message box with "OK".
using Alert = std::function<void(const QString &title, const QString &text)>;
void setAlert(Alert alert);
void showAlert(const QString &title, const QString &text);

} // namespace CCDDirectDiscOutput
