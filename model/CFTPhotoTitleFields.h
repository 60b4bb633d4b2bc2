#pragma once

#include "model/CFTIteratedText.h"

// The photo-title fields of earlier documents: a list of titles from a photo library, one per
// label. No command makes them; they come only from stored documents.
class CFTPhotoTitleField : public CFTIteratedText
{
public:
    CFTPhotoTitleField(const CFTComponent *tmpl, int classID, textCategory category, const char *label);
    ~CFTPhotoTitleField() override = default;

    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    int getClassID() const override { return mClassID; }
    textCategory GetTextCategory() const override { return mCategory; }
    void SetValue(int value) override;
    QString makeLabel() const override;

    void setDataArray(const QStringList &titles);
    const QStringList &dataArray() const { return mTitles; }

private:
    int mClassID;
    textCategory mCategory;
    const char *mLabelKey;
    QStringList mTitles;
};

class CFTiPhotoTitleField : public CFTPhotoTitleField
{
public:
    explicit CFTiPhotoTitleField(const CFTComponent *tmpl) : CFTPhotoTitleField(tmpl, 27, 27, "iPhoto Title") {}
};

class CFTApertureTitleField : public CFTPhotoTitleField
{
public:
    explicit CFTApertureTitleField(const CFTComponent *tmpl) : CFTPhotoTitleField(tmpl, 28, 40, "Aperture Title") {}
};

class CFTPhotosTitleField : public CFTPhotoTitleField
{
public:
    explicit CFTPhotosTitleField(const CFTComponent *tmpl) : CFTPhotoTitleField(tmpl, 29, 41, "Photos Title") {}
};
