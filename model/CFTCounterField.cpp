// The counter field.

#include "model/CFTCounterField.h"

#include "foundation/CDDArchive.h"
#include "foundation/FTBundle.h"

#include <algorithm>
#include <limits>

namespace {

// Computes start + increment x index, stopping at the 64-bit limit on the side where the true
// result lies.
qint64 saturatedCounter(qint64 start, qint64 increment, qint64 index)
{
    qint64 step = 0;
    qint64 value = 0;
    // The sign is worked out beforehand because step is unusable once the product overflows. A
    // zero factor can't overflow, so its sign doesn't matter.
    const bool negative = (increment < 0) != (index < 0);
    if (__builtin_mul_overflow(increment, index, &step))
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    // A sum can overflow only when both terms have the same sign, so the sign of step alone picks
    // the limit.
    if (__builtin_add_overflow(start, step, &value))
        return step < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return value;
}

} // namespace

CFTCounterField::CFTCounterField(const CFTComponent *tmpl) : CFTIteratedText(tmpl) {}

QString CFTCounterField::formatCounter(qint64 start, qint64 increment, int digits, int label)
{
    // Label 1 shows start itself: start 10, increment 5 and label 3 give 10 + 5 x 2 = 20. Widening
    // before the subtraction keeps the lowest int from overflowing.
    const qint64 value = saturatedCounter(start, increment, qint64(label) - 1);
    // Clamped here as well, since this static method may be called with any digit count. Width 4
    // turns -5 into "-005"; longer numbers are not cut.
    const int width = std::clamp(digits, 1, kMaxDigits);
    return QString::asprintf("%0*lld", width, static_cast<long long>(value));
}

void CFTCounterField::setStartNumber(qint64 n)
{
    mStartNumber = n;
    setLabelOutdated();
    setNeedAutoExpand(true);
}

void CFTCounterField::setIncrement(qint64 n)
{
    mIncrement = n;
    setLabelOutdated();
    setNeedAutoExpand(true);
}

void CFTCounterField::setDigitsCount(int n)
{
    mDigitsCount = std::clamp(n, 1, kMaxDigits);
    // The label text shows only start and increment, so it isn't marked outdated here.
    setNeedAutoExpand(true);
}

void CFTCounterField::SetValue(int value)
{
    CFTIteratedText::SetValue(value);
    setContentString(formatCounter(mStartNumber, mIncrement, mDigitsCount, value));
}

QString CFTCounterField::makeLabel() const
{
    QString label = FTLocalizedString("Counter %1$lld by %2$lld", "cc");
    // Each placeholder is replaced by its full numbered form, so a translation may put the two
    // numbers in either order.
    label.replace(QLatin1String("%1$lld"), QString::number(mStartNumber));
    label.replace(QLatin1String("%2$lld"), QString::number(mIncrement));
    return label;
}

bool CFTCounterField::Serialize(const CDDArchive &archive, FTComponentList *list)
{
    CFTText::Serialize(archive, list);
    if (archive.storing) {
        archive.SetData(key_StartNumber, static_cast<long long>(mStartNumber));
        archive.SetData(key_Increment, static_cast<long long>(mIncrement));
        archive.SetData(key_DigitsCount, mDigitsCount);
        return true;
    }
    // The locals begin with the current values, which therefore remain if a read stores nothing.
    long long start = mStartNumber, increment = mIncrement;
    archive.GetData(key_StartNumber, &start);
    archive.GetData(key_Increment, &increment);
    int digits = mDigitsCount;
    archive.GetData(key_DigitsCount, &digits);
    mStartNumber = start;
    mIncrement = increment;
    // The setter is bypassed on loading, so the digit range has to be enforced again.
    mDigitsCount = std::clamp(digits, 1, kMaxDigits);
    setLabelOutdated();
    Reset();
    Clear();
    return true;
}
