/*
 * Cuts the input into rounds of six 64-bit values and passes each round to the progress, time
 * estimate and message functions, dropping their results.
 */
#include "LightScribeFuzzEntry.h"

#include "discprint/CCDLightScribePrinting.h"
#include "discprint/LSMessages.h"

#include <cstring>

namespace {
// Takes up to eight bytes off the front and advances both arguments. Missing bytes stay zero, so a
// last round of 20 bytes fills current and total, half of estimate, and leaves the rest 0.
int64_t take(const uint8_t *&data, size_t &size)
{
    int64_t v = 0;
    const size_t n = size < sizeof v ? size : sizeof v;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}
} // namespace

int lumoraFuzzLightScribeCallbacks(const uint8_t *data, size_t size)
{
    while (size > 0) {
        // Declarators are evaluated left to right; reordering them would change what saved inputs
        // mean.
        const int64_t current = take(data, size), total = take(data, size), estimate = take(data, size);
        const int64_t start = take(data, size), now = take(data, size), code = take(data, size);
        (void)CCDLightScribePrinting::barValue(current, total, 250);
        (void)CCDLightScribePrinting::barValue(current, total, 100);
        ProgressCalculator p{current, total, estimate, start};
        (void)p.getTimeRemaining(now);
        (void)p.getFuzzyEstimate(now);
        LFProgressCalculator lf;
        lf.current = current;
        lf.total = total;
        lf.startTime = start;
        lf.expectedDuration = double(estimate);
        (void)lf.getFuzzyEstimate(now);
        (void)LightScribe::getMessage(int(code));
        (void)LightScribe::isMediaError(int(code));
        (void)LightScribe::isUpdateCode(int(code));
    }
    return 0;
}
