// The address text: class identity, text category and address settings, spell-check step.

#include "model/CFTAddressText.h"

#include "foundation/CCEnvironment.h"
#include "foundation/CDDArchive.h"
#include "model/FTSpellCheckStep.h"

// init sets category 128 along with the other defaults, so the caller's category has to be applied
// after it.
CFTAddressText::CFTAddressText(double x, double y, textCategory category, const CFTComponent *tmpl)
    : CFTText(x, y, tmpl, false)
{
    init();
    SetTextCategory(category);
}

CFTAddressText::CFTAddressText(const CFTComponent *tmpl) : CFTText(tmpl, false)
{
    init();
}

void CFTAddressText::init()
{
    SetTextCategory(128);
    mToFrom = true;
    mAddressSource = CCEnvironment::preferredDefaultAddressSource();
    mFieldMode = 2;
    mPreferred = true;
    setTextCapitalization(0);
    setNeedAutoExpand(true);
}

void CFTAddressText::SetTextCategory(textCategory category)
{
    mTextCategory = category;
    // The environment has no label for any category: the placeholder stays empty.
    setLabel(CDDString(CCEnvironment::getLabelFromTextCategory(QString::number(category))));
}

void CFTAddressText::spellCheckingForNextSubComponent()
{
    FTSpellCheckStep::run(this, plainText());
}

// Handles the base keys first and stops if they fail, leaving this class's settings as they were.
// The list is not used: the base gets null in its place.
bool CFTAddressText::Serialize(const CDDArchive &archive, FTComponentList *list)
{
    if (!CFTText::Serialize(archive, nullptr))
        return false;
    (void)list;
    if (archive.storing) {
        archive.SetData(key_TextCategory, int(mTextCategory));
        archive.SetData(key_FieldMode, mFieldMode);
        archive.SetData(key_AddressPanelToFrom, mToFrom);
        archive.SetData(key_AddressSource, int(mAddressSource));
        archive.SetData(key_IsPreferred, mPreferred);
        return true;
    }
    bool enabled = false;
    int mode = 2;
    // The mere presence of key_Enabled forces mode 2, whatever value it holds; otherwise the
    // stored mode counts, and 2 stands in when neither key is there.
    if (archive.GetData(key_Enabled, &enabled))
        mFieldMode = 2;
    else if (archive.GetData(key_FieldMode, &mode))
        mFieldMode = mode;
    else
        mFieldMode = 2;
    // A missing category or a stored -1 keeps the current one.
    int category = -1;
    if (archive.GetData(key_TextCategory, &category) && category != -1)
        mTextCategory = category;
    archive.GetData(key_AddressPanelToFrom, &mToFrom);
    archive.GetData(key_AddressSource, &mAddressSource);
    archive.GetData(key_IsPreferred, &mPreferred);
    // Runs even when the category did not change, so that the label is set again; the qualified
    // name bypasses any subclass override.
    CFTAddressText::SetTextCategory(mTextCategory);
    return true;
}
