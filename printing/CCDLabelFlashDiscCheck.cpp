/*
 * Decides whether a label can be burnt on the disc in the chosen drive and collects the figures
 * the burn needs. check() goes from the drive to the disc to the mode page and stops at the first
 * step that fails, so later steps may rely on the earlier ones. The page must be read before
 * baseOverwrite() is asked about a mode, since its numbers come from that page.
 */
#include "printing/CCDLabelFlashDiscCheck.h"

#include "discprint/CCDLabelFlashIODriver.h"
#include "discprint/CLlsp.h"
#include "foundation/FTBundle.h"

#include <cmath>

namespace {

constexpr int kProfileDvdMinusR = 0x11;
constexpr int kProfileDvdPlusR = 0x1B;

QString vosk(const char *key)
{
    return FTLocalizedString(key, "vosk");
}

} // namespace

namespace CCDLabelFlashDiscCheck {

unsigned baseOverwrite(const CLlsp &page, unsigned mode)
{
    // The mode's own revolution count; the page's overwrite count is what a print last used.
    if (const unsigned stored = page.GetModeRev(mode))
        return stored;
    double rev = 0, enc = 0;
    const unsigned divider = page.GetSledDiv_Def();
    if (divider == 0 || !page.GetSpindleModeParam(mode, rev, enc))
        return 0;
    // With a resolution of 600, 1100 revolutions and a divider of 10 this gives 600 * 5 * 1100 /
    // 10 / 33000 = 10 passes.
    const double count = page.GetSledRes() * 5 * rev / divider / 33000;
    // The fraction is cut off. The bounds are tested first because converting a NaN or an
    // out-of-range double to unsigned is undefined.
    return std::isfinite(count) && count > 0 && count < 1e6 ? unsigned(count) : 0;
}

CCDLabelFlashDiscCheckResult check(CCDLabelFlashIODriver &driver, CLlsp &page, int index, bool discT2)
{
    CCDLabelFlashDiscCheckResult result;
    const auto fail = [&](const QString &message = QString()) {
        driver.Clear();
        if (!message.isEmpty()) {
            result.title = vosk("The Labelflash device was unable to burn the DiscT@2 label.");
            result.message = message;
        }
        result.ok = false;
        return result;
    };
    if (index < 0 || index >= driver.driveCount())
        return fail();
    driver.SelectDrive(index);
    if (!driver.TestUnitReady())
        return fail();
    if (discT2) {
        const int profile = driver.GetConfiguration();
        if (profile != kProfileDvdMinusR && profile != kProfileDvdPlusR)
            return fail(vosk("Possible reasons:\n\n- Unsupported disc type (DVD+R/DVD-R required);\n\n- The disc inserted upside "
                             "down.\n\nMake sure the disc is of correct type and the data (recordable) side is facing down."));
        const QString blank = vosk("Possible reasons:\n\n- The disc is blank;\n\n- The record session was not finalized.\n\n"
                                   "Record the disc prior to labeling, ensuring the session is finalized.");
        // The table's length is learnt first, because the full read below takes it as an argument.
        const int length = driver.ReadTocLength(0, 0, 4);
        if (length == 0)
            return fail(blank);
        const double recorded = driver.ReadToc(0, 0, length, profile);
        // Written as a negated test so that a NaN radius is refused along with zero and negative
        // ones.
        if (!(recorded > 0))
            return fail(blank);
        if (recorded >= kFullRadius)
            return fail(vosk("Possible reasons:\n\n- Disc is full, no blank drawing area.\n\nMake sure the disc is not recorded "
                             "to its maximum capacity to allow space for drawing the label."));
        result.innerRadius = recorded;
    } else {
        if (driver.ReadToc(2, 0, 260, 0) == -1)
            return fail();
        result.innerRadius = 25;
    }
    page.setDrive(&driver);
    if (!page.GetLLSPageInfomation())
        return fail();
    // A negative selection becomes mode 0; cast directly it would turn into a huge mode number.
    result.spindleMode = unsigned(std::max(0, page.GetRotEncSelect()));
    result.baseOverwrite = baseOverwrite(page, result.spindleMode);
    for (unsigned mode = 0; mode < kSpindleModes; ++mode) {
        double rev = 0, enc = 0;
        const bool usable = page.GetSpindleModeParam(mode, rev, enc) && rev >= 1 && enc > 0;
        // Both lists get an entry for every mode, usable or not, so that a list index is a mode
        // number.
        result.speeds << (usable ? std::trunc(rev) : 0.0);
        result.baseOverwrites << baseOverwrite(page, mode);
    }
    result.ok = true;
    return result;
}

} // namespace CCDLabelFlashDiscCheck
