// The base of the per-label fields: placeholder label and the per-label value hooks.

#include "model/CFTIteratedText.h"

CFTIteratedText::CFTIteratedText(const CFTComponent *tmpl) : CFTText(tmpl, false) {}

const CDDString *CFTIteratedText::getLabel() const
{
    if (mLabelOutdated == 1) {
        mLabelOutdated = 0;
        const_cast<CFTIteratedText *>(this)->CFTText::setLabel(CDDString(makeLabel()));
    }
    return CFTText::getLabel();
}

void CFTIteratedText::Clear()
{
    setContentString(QString());
}

void CFTIteratedText::SetValue(int value)
{
    mValueIndex = value - 1;
    setNeedAutoExpand(true);
}
