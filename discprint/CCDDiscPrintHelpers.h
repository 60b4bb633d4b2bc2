#pragma once

#include <QString>

// Texts and look-ups around direct-to-disc printing.

// The localized text of "LF Title" ("No Labelflash™ device available"), "LF Message" (what to
// check) and "D2T Message" (the same for DiscT@2 labels); empty for any other key.
QString InitLabelFlashAlertString(const QString &key);

// Document type of a DiscT@2 label.
constexpr int kDiscT2DocumentType = 29;

// Yes when the Labelflash driver finds at least one drive. For a DiscT@2 label the volumes of
// the system's optical drives are unmounted first (nothing else is).
bool isLabelFlashDevicePresent(int documentType);
