// The photo-title fields.

#include "model/CFTPhotoTitleFields.h"

#include "foundation/CDDArchive.h"
#include "foundation/FTBundle.h"

CFTPhotoTitleField::CFTPhotoTitleField(const CFTComponent *tmpl, int classID, textCategory category,
                                       const char *label)
    : CFTIteratedText(tmpl), mClassID(classID), mCategory(category), mLabelKey(label)
{
}

void CFTPhotoTitleField::setDataArray(const QStringList &titles)
{
    if (titles != mTitles)
        mTitles = titles;
}

void CFTPhotoTitleField::SetValue(int value)
{
    // The base turns the label number into mValueIndex, so it has to run first. The titles repeat
    // when there are more labels than titles: with three titles, label 5 has index 4, and 4 % 3 =
    // 1 picks the second. With no titles, or a value below 1, the content stays as it was.
    CFTIteratedText::SetValue(value);
    if (!mTitles.isEmpty() && mValueIndex >= 0)
        setContentString(mTitles.at(mValueIndex % mTitles.size()));
}

QString CFTPhotoTitleField::makeLabel() const
{
    return FTLocalizedString(mLabelKey, "cc");
}

bool CFTPhotoTitleField::Serialize(const CDDArchive &archive, FTComponentList *list)
{
    CFTText::Serialize(archive, list);
    if (archive.storing) {
        if (!mTitles.isEmpty()) {
            QVariantList titles;
            for (const QString &t : mTitles)
                titles << t;
            archive.SetData(key_DataArray, titles);
        }
        return true;
    }
    QVariantList stored;
    QStringList titles;
    if (archive.GetData(key_DataArray, &stored))
        for (const QVariant &v : stored)
            titles << v.toString();
    // A record without the key gives an empty list here, which replaces the titles held before.
    setDataArray(titles);
    setLabelOutdated();
    Reset();
    Clear();
    return true;
}
