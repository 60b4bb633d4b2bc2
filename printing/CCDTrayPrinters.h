#pragma once

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CCDPaperFormat;
class CCDPrintInfo;

// One choice of a PPD option: its keyword and the text the driver shows for it.
struct CCDPpdChoice
{
    QString keyword;
    QString text;
};

struct CCDPpdPageSize
{
    QString keyword;
    QString text;
    QSizeF points;
};

// What printing on a disc tray needs of a printer's driver (its PPD): the input slots, media
// types and page sizes it offers and its model.
struct CCDPrinterDescription
{
    QString queue;
    QString model;
    QList<CCDPpdChoice> inputSlots;
    QList<CCDPpdChoice> mediaTypes;
    QList<CCDPpdPageSize> pageSizes;
    // The driver's default choice of each option it names one for ("*DefaultMediaType: Plain"
    // gives "MediaType" → "Plain"); a queue's own default set by its administrator is written
    // there too.
    QHash<QString, QString> defaults;

    // The keyword of the first input slot or media type that names a disc tray; empty when none.
    QString discSlot() const;
    QString discMedia() const;
    // The driver offers a disc-tray input slot or medium.
    bool isTrayPrinter() const { return !discSlot().isEmpty() || !discMedia().isEmpty(); }
    // The page size whose keyword or text is `name` (letter case ignored); null when none.
    const CCDPpdPageSize *pageSizeNamed(const QString &name) const;
};

// Disc-tray printers: the CUPS queues whose driver offers a CD/DVD tray, and the set-up that
// prints a tray paper there (the tray's input slot and medium, the driver's tray paper).
namespace CCDTrayPrinters {

// Whether a slot or medium (keyword or text) names a disc tray: "CD/DVD", "CD-DVD", "CDDVD",
// "Disc", "Disk" (a printable disk), "CD Tray", "CDTray", "DVD Tray" in any letter case, or
// the whole name "CD", "DVD" or "CD-R".
bool isDiscTrayName(const QString &name);

// Reads a PPD's model, input slots, media types and page sizes. Damaged or foreign text gives
// what could be read (an empty description for none).
CCDPrinterDescription parsePpd(const QByteArray &ppd, const QString &queue = QString());

// The system's id (the CUPS queue) of the printer named `name` (its queue name or the
// description a desktop shows for it); none when no printer has that name or the server
// cannot be reached. While tests answer drivers themselves, a name is its own id.
std::optional<QString> printerId(const QString &name);
// The queue's description from its PPD (through the CUPS server); none when the server has no
// PPD for it (a driverless queue, a queue that is gone) or cannot be reached.
std::optional<CCDPrinterDescription> describe(const QString &queue);
// The printers of `names` that are tray printers (looked up by their ids), in order.
QStringList trayPrinters(const QStringList &names);
// Tests answer a queue's PPD text themselves; an empty function asks the server again.
void setPpdProvider(std::function<QByteArray(const QString &queue)> provider);

// A paper for an Epson printer's CD/DVD tray: direct-to-disc, manufacturer "Epson (CD Tray)".
bool isEpsonTrayPaper(const CCDPaperFormat *paper);

// The page set-up of an Epson tray paper (nothing for any other paper): the paper the user
// chose for this printer in the page set-up ("VoskEpsonPageSetupManualPaperNames", by printer
// name), else, through the printer's id, "A4 (Manual Feed)" on an R800 (an id holding "R800"
// or a driver made for one), else the driver's "A4 (CD/DVD)" when it offers one; a printer
// without an id gets no paper name. Sets the print info's paper name (a page size keyword of
// the driver) and, from a remembered entry with both sides non-zero, its size.
void setEpsonDirectPrintingPageSetup(CCDPrintInfo &printInfo, const CCDPaperFormat *paper);

// After the user confirmed the page set-up for an Epson tray paper on a named printer:
// remembers the paper name and size for that printer.
void rememberManualPaper(const QString &printer, const QString &paperName, const QSizeF &points);

// The CUPS options that print a tray paper on the print info's printer (found by its id): its
// disc-tray input slot and medium when the driver offers them. Empty for any other paper or
// printer. `chosen` are the options the system's print panel hands over (names and values in
// turn): an input slot or medium chosen there (a value other than the driver's default) is the
// user's and stays; the tray's fills only what the user left at the default.
QStringList trayOptions(const CCDPrintInfo &printInfo, const CCDPaperFormat *paper, const QStringList &chosen = {});
// What a print job of the print info asks the driver for: the tray options above and the
// driver's named paper ("PageSize") when the print info has one.
QStringList jobOptions(const CCDPrintInfo &printInfo, const CCDPaperFormat *paper, const QStringList &chosen = {});

} // namespace CCDTrayPrinters
