#pragma once

#include "model/CFTText.h"

// A simple text whose content the document computes: date and time (category 129), page number
// and page count (131 to 133), title or author. The data format says how the value is written:
// codes "#" plus a letter (#P page, #C count, #A and #a the page as letters, #T title, #U author,
// #D date), or, for a format without codes, a date pattern.
class CFTSmartField : public CFTText
{
public:
    explicit CFTSmartField(const CFTComponent *tmpl);
    CFTSmartField(double x, double y, const CFTComponent *tmpl, textCategory category);
    ~CFTSmartField() override = default;

    static constexpr int kClassID = 18;

    // The value written by the format. Each code is replaced once (a value holding "#" is not
    // scanned again); a "#" at the end of the format stays as it is.
    static QString FormatValue(const CDDVariant &value, const QString &format);

    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    int getClassID() const override { return kClassID; }
    textCategory GetTextCategory() const override { return mTextCategory; }
    void SetTextCategory(textCategory category) override;
    void spellCheckingForNextSubComponent() override {}
    void startEditText(void *) override {}
    void endEditText() override {}
    compType getType() const override { return 41; }
    int GetMenuAllowMask() const override { return 128; }
    void SetDataFormat(const CDDString &format) override { mDataFormat = format.getData(); }
    CDDString GetDataFormat() const override { return CDDString(mDataFormat); }
    void SetValue2(CDDVariant value) override;

    const CDDVariant &value() const { return mValue; }

private:
    textCategory mTextCategory = -1;
    QString mDataFormat;
    CDDVariant mValue;
};

// Converts a date format of the older percent style ("%d.%m.%Y") into a date-formatter pattern
// ("dd.MM.yyyy").
QString converDateFormat10_3_to_10_5(const QString &format);
