/*
 * Turns the numbers of a drive command and its sense data into English text, with one lookup each
 * for the opcode, the sense key and the additional sense pair. The three functions are independent
 * and keep no state, so they can be called in any order. An opcode or pair without a text gives an
 * empty string, while a sense key always gets a name.
 */
#include "discprint/LFSenseTexts.h"

namespace {

// One table row. The search compares both numbers, so a row answers for its exact pair and not for
// a whole asc group.
struct SenseText
{
    int asc;
    int ascq;
    // Read as Latin-1 by the lookup, so a character outside that set would come out wrong.
    const char *text;
};

// The pairs an optical drive answers label writing with, in sentence case.
constexpr SenseText kSenseTexts[] = {
    {0x00, 0x00, "No additional sense information"},
    {0x00, 0x04, "Beginning of partition/medium detected"},
    {0x00, 0x06, "I/O process terminated"},
    {0x00, 0x16, "Operation in progress"},
    {0x02, 0x00, "No seek complete"},
    {0x04, 0x00, "Logical unit not ready, cause not reportable"},
    {0x04, 0x01, "Logical unit is in process of becoming ready"},
    {0x04, 0x02, "Logical unit not ready, initializing command required"},
    {0x04, 0x03, "Logical unit not ready, manual intervention required"},
    {0x04, 0x04, "Logical unit not ready, format in progress"},
    {0x04, 0x07, "Logical unit not ready, operation in progress"},
    {0x04, 0x08, "Logical unit not ready, long write in progress"},
    {0x05, 0x00, "Logical unit does not respond to selection"},
    {0x06, 0x00, "No reference position found"},
    {0x08, 0x00, "Logical unit communication failure"},
    {0x08, 0x01, "Logical unit communication time-out"},
    {0x09, 0x00, "Track following error"},
    {0x09, 0x01, "Tracking servo failure"},
    {0x09, 0x02, "Focus servo failure"},
    {0x09, 0x03, "Spindle servo failure"},
    {0x0C, 0x00, "Write error"},
    {0x0C, 0x07, "Write error - recovery needed"},
    {0x0C, 0x08, "Write error - recovery failed"},
    {0x0C, 0x09, "Write error - loss of streaming"},
    {0x0C, 0x0A, "Write error - padding blocks added"},
    {0x11, 0x00, "Unrecovered read error"},
    {0x15, 0x00, "Random positioning error"},
    {0x1A, 0x00, "Parameter list length error"},
    {0x20, 0x00, "Invalid command operation code"},
    {0x21, 0x00, "Logical block address out of range"},
    {0x21, 0x02, "Invalid address for write"},
    {0x24, 0x00, "Invalid field in CDB"},
    {0x25, 0x00, "Logical unit not supported"},
    {0x26, 0x00, "Invalid field in parameter list"},
    {0x26, 0x01, "Parameter not supported"},
    {0x26, 0x02, "Parameter value invalid"},
    {0x27, 0x00, "Write protected"},
    {0x28, 0x00, "Not ready to ready change, medium may have changed"},
    {0x29, 0x00, "Power on, reset, or bus device reset occurred"},
    {0x2A, 0x01, "Mode parameters changed"},
    {0x2C, 0x00, "Command sequence error"},
    {0x30, 0x00, "Incompatible medium installed"},
    {0x30, 0x02, "Cannot read medium - incompatible format"},
    {0x30, 0x05, "Cannot write medium - incompatible format"},
    {0x31, 0x00, "Medium format corrupted"},
    {0x35, 0x03, "Enclosure services transfer failure"},
    {0x39, 0x00, "Saving parameters not supported"},
    {0x3A, 0x00, "Medium not present"},
    {0x3A, 0x01, "Medium not present - tray closed"},
    {0x3A, 0x02, "Medium not present - tray open"},
    {0x3E, 0x00, "Logical unit has not self-configured yet"},
    {0x44, 0x00, "Internal target failure"},
    {0x47, 0x00, "SCSI parity error"},
    {0x4E, 0x00, "Overlapped commands attempted"},
    {0x53, 0x00, "Media load or eject failed"},
    {0x53, 0x02, "Medium removal prevented"},
    {0x57, 0x00, "Unable to recover table-of-contents"},
    {0x5A, 0x01, "Operator medium removal request"},
    {0x5B, 0x02, "Log counter at maximum"},
    {0x5D, 0x00, "Failure prediction threshold exceeded"},
    {0x63, 0x00, "End of user area encountered on this track"},
    {0x64, 0x00, "Illegal mode for this track"},
    {0x6F, 0x00, "Copy protection key exchange failure - authentication failure"},
    {0x72, 0x00, "Session fixation error"},
    {0x72, 0x01, "Session fixation error writing lead-in"},
    {0x72, 0x02, "Session fixation error writing lead-out"},
    {0x72, 0x05, "No more RZone reservations are allowed"},
    {0x73, 0x00, "CD control error"},
    {0x73, 0x01, "Power calibration area almost full"},
    {0x73, 0x02, "Power calibration area is full"},
    {0x73, 0x03, "Power calibration area error"},
    {0x73, 0x06, "Program memory area is (almost) full"},
    {0xB9, 0x00, "Play operation aborted"},
    {0xBF, 0x00, "Loss of streaming"},
};

} // namespace

// Looks at the opcode alone, so 0x1B reads Stop Unit whatever the rest of the command asks for.
// The value must arrive unsigned: 0xAA held in a signed char becomes -86 and gets the empty
// string.
QString LFCommandName(int opcode)
{
    switch (opcode) {
    case 0x35: return QStringLiteral("Synchronize cache ");
    case 0x12: return QStringLiteral("Inquiry ");
    case 0x1B: return QStringLiteral("Stop Unit ");
    case 0x00: return QStringLiteral("Test Unit Ready ");
    case 0x5A: return QStringLiteral("Mode Sense ");
    case 0xAA: return QStringLiteral("Write (12) ");
    case 0x55: return QStringLiteral("Mode Select ");
    default: return QString();
    }
}

QString LFSenseKeyName(int key)
{
    static const char *const names[] = {
        "No Sense", "Recovered Error", "Not Ready", "Medium Error", "Hardware Error", "Illegal Request",
        "Unit Attention", "Data Protect", "Blank Check", "Vendor Specific", "Copy Aborted", "Aborted Command",
        "Equal (now obsolete)", "Volume Overflow", "Miscompare", "Unknown Sense Code",
    };
    // The mask keeps the low four bits, which fits the 16 names exactly, so no key can index past
    // the array. It also drops flag bits that share the byte: 0x25 gives 5, Illegal Request.
    return QString::fromLatin1(names[key & 0x0F]);
}

QString LFAdditionalSenseText(int asc, int ascq)
{
    // Here the ascq is a component number and not half of a fixed pair, so it goes into the text
    // and the table has no row for asc 0x40. An ascq of 0x8A ends the text with $8a.
    if (asc == 0x40)
        return QString::asprintf("Diagnostic failure on component $%02x", ascq & 0xFF);
    // Likewise the ascq carries the queue tag; the mask holds it to two hex digits, so 0x105
    // prints as $05.
    if (asc == 0x4D)
        return QString::asprintf("Tagged overlapped commands, queue tag = $%02x", ascq & 0xFF);
    // A plain scan in table order: the first matching row wins, so a second row for the same pair
    // would never show.
    for (const SenseText &t : kSenseTexts)
        if (t.asc == asc && t.ascq == ascq)
            return QString::fromLatin1(t.text);
    // A known asc with an unlisted ascq ends here too: 0x04 with 0x05 gives an empty string, not
    // the general text of 0x04 with 0x00.
    return QString();
}
