#pragma once

#include "model/CFTIteratedText.h"
#include "model/FTOpenFileDataOptions.h"

// One line or one column of a delimited text file per label. The values are read when the
// field is made (readDataFromFile) and stored with the document; the file is not read again.
class CFTFileField : public CFTIteratedText
{
public:
    explicit CFTFileField(const CFTComponent *tmpl);
    ~CFTFileField() override = default;

    static constexpr int kClassID = 14;

    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    int getClassID() const override { return kClassID; }
    textCategory GetTextCategory() const override { return 26; }
    int GetMenuAllowMask() const override { return 512; }
    void SetValue(int value) override;
    QString makeLabel() const override;

    void setFTOpenFileDataOptions(const FTOpenFileDataOptions &options);
    const FTOpenFileDataOptions &ftOpenFileDataOptions() const { return mOptions; }
    void setDataArray(const QStringList &values);
    const QStringList &dataArray() const { return mDataArray; }

private:
    QStringList mDataArray;
    FTOpenFileDataOptions mOptions;
};
