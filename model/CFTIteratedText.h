#pragma once

#include "model/CFTText.h"

// A simple text whose content changes with every printed label: the core document hands it the
// label number (from 1) through SetValue before the label is drawn, and Reset/Clear empty it
// afterwards. Between printings the content is empty and a grey placeholder label says what the
// field holds. Not edited in place.
class CFTIteratedText : public CFTText
{
public:
    explicit CFTIteratedText(const CFTComponent *tmpl);
    ~CFTIteratedText() override = default;

    void startEditText(void *) override {}
    void endEditText() override {}
    void setLabel(const CDDString &) override {}
    const CDDString *getLabel() const override;
    bool haveIterator() const override { return true; }
    void Reset() override { Clear(); }
    void Clear() override;
    void SetValue(int value) override;

    // The placeholder text; none in the base.
    virtual QString makeLabel() const { return QString(); }
    void setLabelOutdated() { mLabelOutdated = 1; }
    int valueIndex() const { return mValueIndex; }

protected:
    int mValueIndex = 0;
    mutable int mLabelOutdated = 1;
};
