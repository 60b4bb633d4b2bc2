#pragma once

#include <QImage>
#include <QList>
#include <QString>

class CCDDiscPrintFeedback;
class CCDDiscPrintJob;
class CCDLabelFlashIODriver;
class CCDLightScribePrinting;

// One drive that prints on the disc itself.
struct CCDDiscDrive
{
    enum Kind { LightScribe, Labelflash };
    Kind kind = LightScribe;
    int index = -1;  // in the LightScribe library's enumeration, or the Labelflash driver's list
    QString name;

    bool operator==(const CCDDiscDrive &o) const { return kind == o.kind && index == o.index && name == o.name; }
};

// One design printed on a drive.
struct CCDDiscPrintRequest
{
    CCDDiscDrive drive;
    // One 300-dpi rendering of the disc's full square per copy (Labelflash prints the first).
    QList<QImage> labels;
    // LightScribe: 0 full label, 1 title, 2 content; the library's quality and media optimisation.
    int labelMode = 0;
    int quality = 0;
    int optimizationLevel = 0;
    // Labelflash: passes over each turn of the spiral (they reach the drive in its mode page) and
    // the printed ring's inner radius (mm). The drive prints at the speed its page selects.
    unsigned labelFlashPasses = 1;
    double innerRadius = 25;
};

// The direct-to-disc printers of the program: the drives they find and one print at a time on
// each, with progress and Abort through its job. The start-up installs them; the program's
// windows install their progress windows and questions.
class CCDDiscPrinters
{
public:
    // Loads the LightScribe host library (its file a user default) and makes the Labelflash
    // driver over the system's optical drives. Once per process.
    static void install();
    // Tests: the Labelflash driver to use (over a virtual drive); owned from now on.
    static void setLabelFlashDriver(CCDLabelFlashIODriver *driver);
    static CCDLabelFlashIODriver *labelFlashDriver();

    // Takes the LightScribe host library at `path` (empty: the default file) into use at once;
    // `message` says what now holds. No, with the reason, while a LightScribe print runs or when
    // `path` names no usable host library: the library in use before stays. The default file
    // missing is no refusal: LightScribe drives are then not listed.
    static bool useLightScribeLibrary(const QString &path, QString *message);

    // The LightScribe drives the host library lists, then the Labelflash drives found.
    static QList<CCDDiscDrive> drives();

    // Starts printing `request` on its drive; no (with the reason in `whyNot`) when the drive is
    // gone, a print already runs on that kind of drive, or there is no label. Progress, questions
    // and the end go through the drive's job and its window.
    static bool print(const CCDDiscPrintRequest &request, QString *whyNot = nullptr);

    // Unmounts the volumes of a Labelflash drive's disc (through UDisks2), that drive's only; no,
    // with the reason, when one refuses. A LightScribe drive needs nothing: yes.
    static bool unmountDisc(const CCDDiscDrive &drive, QString *whyNot = nullptr);

    // Unmounts the discs of every optical drive of the system (through UDisks2) before the
    // Labelflash drives are looked for: a drive whose disc is mounted cannot be held. A disc
    // not mounted needs nothing, also without UDisks2. No, with the reason, when one stays
    // mounted.
    static bool unmountOpticalDiscs(QString *whyNot = nullptr);

    // Makes spindle mode `mode` (the speed) current in the mode page of Labelflash drive
    // `drive`; no when the drive or its page does not answer.
    static bool setLabelFlashSpeed(const CCDDiscDrive &drive, int mode);

    static CCDDiscPrintJob *job(CCDDiscDrive::Kind kind);
    static bool isPrinting();
    // The quit check of both printers: 1 quit now, 0 do not quit, 2 quit later.
    static int terminateReply();

    // The progress window and questions of each kind of drive (not owned).
    static void setFeedback(CCDDiscDrive::Kind kind, CCDDiscPrintFeedback *feedback);
};
