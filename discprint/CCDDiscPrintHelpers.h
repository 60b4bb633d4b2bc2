#pragma once

#include <QString>

#include <optional>

// Texts and look-ups around direct-to-disc printing.

// The localized text of "LF Title" ("No Labelflash™ device available"), "LF Message" (what to
// check) and "D2T Message" (the same for DiscT@2 labels); empty for any other key.
QString InitLabelFlashAlertString(const QString &key);

// Document type of a DiscT@2 label.
constexpr int kDiscT2DocumentType = 29;

// Yes when the Labelflash driver finds at least one drive. For a DiscT@2 label the volumes of
// the system's optical drives are unmounted first (nothing else is).
bool isLabelFlashDevicePresent(int documentType);

// The system's printer id (the CUPS queue) of the first printer in the system's printer list
// named `name` (its queue name or the description a desktop shows for it); none when the list
// cannot be read or no printer has that name.
std::optional<QString> getPrinterIdFromPrinterName(const QString &name);

// Yes when a printer id names a Primera disc publisher: it contains "Disc_Publisher" or
// "Primera" (letter case ignored).
bool isDiscPublisherId(const QString &id);

// Yes when the id of a printer in the system's printer list names a disc publisher: a Primera
// disc publisher is installed.
bool isPrimeraPrinterInstalled();
