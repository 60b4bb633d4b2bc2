#pragma once

#include <QList>
#include <QString>

class CCDLabelFlashIODriver;
class CLlsp;

// The check of a Labelflash drive and the disc in it before a label is burnt: the drive is
// ready; a DiscT@2 disc is a recorded (finalized) DVD-R or DVD+R with room outside its data, and
// the label starts where the data ends; any other Labelflash disc answers its table of contents
// and the label starts at 25 mm; the drive's mode page reads. The mode page then gives the
// spindle mode and the passes over each turn of that mode.
struct CCDLabelFlashDiscCheckResult
{
    bool ok = false;
    double innerRadius = 25;
    unsigned spindleMode = 0;
    unsigned baseOverwrite = 0;
    // Why not: a DiscT@2 disc's own title and reason; both empty for a drive that is not ready or
    // a disc that did not answer (the caller shows the drive's general alert).
    QString title, message;
    // Revolutions per minute of spindle modes 0..6 (0: the mode cannot be used) and the passes
    // over each turn of each.
    QList<double> speeds;
    QList<unsigned> baseOverwrites;
};

namespace CCDLabelFlashDiscCheck {

// A recorded radius at or beyond this leaves no room for a label (mm).
constexpr double kFullRadius = 58.0;
// The spindle modes a drive offers (its page's modes 0..6).
constexpr unsigned kSpindleModes = 7;

// Checks drive `index` of `driver`, reading `page` from it. Every failure lets go of the drives.
CCDLabelFlashDiscCheckResult check(CCDLabelFlashIODriver &driver, CLlsp &page, int index, bool discT2);

// Passes over each turn of the page's spindle mode `mode`: the mode's revolution count, else the
// count that the mode's speed and the sled's resolution give (0 when the page has none); 14 for
// the default page's mode 1.
unsigned baseOverwrite(const CLlsp &page, unsigned mode);

} // namespace CCDLabelFlashDiscCheck
