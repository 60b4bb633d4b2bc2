#pragma once

#include "model/CFTText.h"

// The text the user makes with the text tool, and the class in which a stored text of class 3
// is read back. A simple text with a text category (128 for every text the program makes), four
// address settings that documents keep, and its step of the document-wide spell check.
class CFTAddressText : public CFTText
{
public:
    CFTAddressText(double x, double y, textCategory category, const CFTComponent *tmpl);
    explicit CFTAddressText(const CFTComponent *tmpl);
    ~CFTAddressText() override = default;

    static constexpr int kClassID = 9;

    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    int getClassID() const override { return kClassID; }
    bool sizeDependsOnContents() const override { return true; }
    textCategory GetTextCategory() const override { return mTextCategory; }
    void SetTextCategory(textCategory category) override;
    void spellCheckingForNextSubComponent() override;
    compType getType() const override { return 5; }
    int GetMenuAllowMask() const override { return 16; }
    addressType GetAddressType() const override { return mAddressSource; }
    void SetAddressType(addressType type) override { mAddressSource = type; }
    bool IsPreferredAddress() const override { return mPreferred; }
    void SetPreferredAddress(bool preferred) override { mPreferred = preferred; }
    bool GetToFrom() const override { return mToFrom; }
    void SetToFrom(bool toFrom) override { mToFrom = toFrom; }

    int fieldMode() const { return mFieldMode; }

private:
    void init();

    int mFieldMode = 2;
    textCategory mTextCategory = 128;
    bool mToFrom = true;
    addressType mAddressSource = 1;
    bool mPreferred = true;
};
