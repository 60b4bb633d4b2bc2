/*
 * Turns LightScribe result codes into localized messages, sorts those codes into two overlapping
 * groups, and projects the time left on a label. The code functions are plain switches that keep
 * no state. The two calculators read public fields that their owner fills before asking, with
 * `now` and `startTime` on the same clock in seconds. Each getFuzzyEstimate builds its text from
 * the getTimeRemaining of its own class, and an empty string means there is nothing new to show.
 */
#include "discprint/LSMessages.h"

#include "foundation/FTBundle.h"

#include <algorithm>
#include <cmath>

namespace {
QString vosk(const char *text)
{
    return FTLocalizedString(text, "vosk");
}
} // namespace

namespace LightScribe {

QString getMessage(int code)
{
    switch (code) {
    case 517:
        return vosk("In order to label your disc, please turn the LightScribe disc over.");
    case 520:
    case 573:
        return vosk("Cannot recognize the disc in the LightScribe drive. Please make sure the disc is a LightScribe "
                    "disc and positioned correctly. You may also try cleaning the disc as per the LightScribe "
                    "documentation.");
    case 521:
    case 544:
    case 572:
        return vosk("This disc is incompatible with the selected LightScribe drive. Please refer to your LightScribe "
                    "documentation");
    case 529:
    case 530:
    case 541:
    case 547:
        return vosk("An internal error has occured. Please contact your labeling software support.");
    case 537:
        return vosk("LightScribe labelling has been cancelled.");
    case 538:
    case 539:
    case 550:
    case 553:
    // 559 is kCannotCreateManager, so a host library that cannot be loaded ends in the restart
    // text too.
    case 559:
        return vosk("An internal error has occurred. Please restart the software application.");
    case 542:
    case 554:
        return vosk("The LightScribe drive is currently in use.");
    case 555:
    case 558:
    case 564:
    case 569:
        return vosk("An update is required to use your LightScribe system.\nWould you like to look for an update now?");
    case 556:
        return vosk("The LightScribe drive cannot print to the current media at full quality. An update may fix "
                    "this.\nWould you like to look for an update now?");
    case 563:
        return vosk("The LightScribe drive has changed. Please re-select the LightScribe drive you wish to use.");
    case 567:
        return vosk("An update is required to label this kind of media.\nWould you like to look for an update now?");
    case 571:
        return vosk("The LightScribe drive cannot print to the current media at full quality. Please replace the "
                    "disc with a compatible one and try again.");
    case 574:
        return vosk("An error was detected in the LightScribe software installation - please reinstall and try again.");
    case 4114:
        return vosk("No LightScribe disc detected in the drive. Please insert a LightScribe disc with the label side "
                    "down.");
    case 4224:
    case 4225:
        return vosk("Communication with the LightScribe drive interrupted. Please restart your computer and try again.");
    default:
        return vosk("An unknown error occurred.");
    }
}

// 556 and 567 are also update codes, so a caller that tests both predicates has to decide which
// one goes first. Cancellation (537) belongs to neither group.
bool isMediaError(int code)
{
    switch (code) {
    case 517:
    case 520:
    case 521:
    case 544:
    case 556:
    case 567:
    case 571:
    case 572:
    case 573:
    case 4114:
        return true;
    default:
        return false;
    }
}

// These six codes are exactly the ones whose getMessage text ends by asking whether to look for an
// update; keep the two switches in step when adding one.
bool isUpdateCode(int code)
{
    switch (code) {
    case 555:
    case 556:
    case 558:
    case 564:
    case 567:
    case 569:
        return true;
    default:
        return false;
    }
}

} // namespace LightScribe

int64_t ProgressCalculator::getTimeRemaining(int64_t now) const
{
    // In doubles: the clock and the start come from outside and may lie far apart.
    const double elapsed = std::max(0.0, double(now) - double(startTime));
    // A total of 0 counts as no progress, and a current beyond the total as finished, so f stays
    // within 0 to 1 and the divisions below are guarded by f > 0.
    const double f = total > 0 ? std::clamp(double(current) / double(total), 0.0, 1.0) : 0.0;
    double duration;
    // While the estimate still exceeds the elapsed time, it is scaled by the undone share:
    // estimate 600, elapsed 120, f 0.25 give 450 + 120 = 570, so 450 seconds remain. Once the
    // estimate is used up, the pace so far decides: elapsed 700 at f 0.5 projects 1400, leaving
    // 700.
    if (estimate > 0 && double(estimate) > elapsed)
        duration = f > 0 ? double(estimate) * (1.0 - f) + (elapsed / f) * f : double(estimate);
    else if (f > 0)
        duration = elapsed / f;
    else
        return -1; // nothing done and no estimate: no duration to project
    // A tiny f can make the projection huge, and converting a double outside the int64_t range is
    // undefined, so such values are given up before the casts.
    if (!std::isfinite(duration) || duration > 9.0e15 || elapsed > 9.0e15)
        return -1;
    return std::max<int64_t>(0, int64_t(duration) - int64_t(elapsed));
}

QString ProgressCalculator::getFuzzyEstimate(int64_t now) const
{
    const int64_t remaining = getTimeRemaining(now);
    if (remaining < 0)
        return {};
    QString text;
    // Rounds to the nearest minute above 60 seconds: 89 gives 1, 90 gives 2.
    if (remaining <= 60)
        text = vosk("Less than 1 minute");
    else
        text = QString::number(int64_t(std::floor(double(remaining) / 60.0 + 0.5))) + vosk(" minutes");
    return text + vosk(" remaining");
}

double LFProgressCalculator::getTimeRemaining(int64_t now) const
{
    const double elapsed = double(now) - double(startTime);
    // Expected 600 with 200 elapsed leaves 500. A clock behind the start counts as no time
    // elapsed, and the result never drops below 0.
    const double remaining = std::max(0.0, expectedDuration - std::max(0.0, elapsed * 0.5));
    return std::isfinite(remaining) ? remaining : 0.0;
}

QString LFProgressCalculator::getFuzzyEstimate(int64_t now)
{
    const double remaining = getTimeRemaining(now);
    if (remaining > 60 && remaining < 9.0e15) {
        const double minutes = std::floor(remaining / 60.0 + 0.5);
        // With lastMinutes at its initial 100, 500 seconds left gives 8 and a text; at 480 the
        // value is still 8 and the result is empty. lastMinutes only falls here, so a rise in the
        // remaining time is not shown.
        if (minutes < double(lastMinutes)) {
            lastMinutes = int(minutes);
            return QString::number(lastMinutes) + vosk(" minutes") + vosk(" remaining");
        }
        return {};
    }
    if (remaining > 50 && remaining < 60)
        return vosk("Less than 1 minute") + vosk(" remaining");
    return {};
}
