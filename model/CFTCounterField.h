#pragma once

#include "model/CFTIteratedText.h"

// The running number of a label: start + (label - 1) x increment, with at least "digits" digits
// (leading zeros; a minus sign counts as a digit). The arithmetic saturates at the limits of a
// 64-bit number and the digit count is kept within 1 to kMaxDigits.
class CFTCounterField : public CFTIteratedText
{
public:
    explicit CFTCounterField(const CFTComponent *tmpl);
    ~CFTCounterField() override = default;

    static constexpr int kClassID = 13;
    static constexpr int kMaxDigits = 32;

    // The text of label `label` (from 1).
    static QString formatCounter(qint64 start, qint64 increment, int digits, int label);

    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    int getClassID() const override { return kClassID; }
    textCategory GetTextCategory() const override { return 25; }
    void SetValue(int value) override;
    QString makeLabel() const override;

    qint64 startNumber() const { return mStartNumber; }
    void setStartNumber(qint64 n);
    qint64 increment() const { return mIncrement; }
    void setIncrement(qint64 n);
    int digitsCount() const { return mDigitsCount; }
    void setDigitsCount(int n);

private:
    qint64 mStartNumber = 1;
    qint64 mIncrement = 1;
    int mDigitsCount = 1;
};
