#pragma once

#include "model/CFTCoreDoc.h"

#include <memory>

class CDDWrappingPath;

// The design element that the application and the previews create: a core document with the
// shape data of its label (paper-format and preset names, indents and skews of folded covers,
// the margin rings of a disc) and the outlines that text flows around.
class CFTADocument : public CFTCoreDoc
{
public:
    CFTADocument();
    ~CFTADocument() override;

    double GetLeftIndent() const override { return mLeftIndent; }
    void SetLeftIndent(double v) override { mLeftIndent = v; }
    double GetLeftHeightIndent() const override { return mLeftHeightIndent; }
    void SetLeftHeightIndent(double v) override { mLeftHeightIndent = v; }
    double GetRightIndent() const override { return mRightIndent; }
    void SetRightIndent(double v) override { mRightIndent = v; }
    double GetRightHeightIndent() const override { return mRightHeightIndent; }
    void SetRightHeightIndent(double v) override { mRightHeightIndent = v; }
    double GetSkewHeight() const override { return mSkewHeight; }
    void SetSkewHeight(double v) override { mSkewHeight = v; }
    double GetSkewLength() const override { return mSkewLength; }
    void SetSkewLength(double v) override { mSkewLength = v; }
    bool Serialize(const CDDArchive &archive) override;
    CDDString getDocumentAuthor() const override { return mAuthor; }
    CDDString getDocumentName() const override { return mName; }
    std::vector<CDDWrappingPath *> GetPathsForTextWrap(const CDDDrawer *drawer, const QRectF &testRect, bool flag,
                                                       textWrap wrapType) override;

    void rearrangeWrappingPath();
    void SetInnerDiameter(double d);
    void SetOuterDiameter(double d);
    double GetMargineInnerDiameter() const;
    double GetMargineOuterDiameter() const;
    bool isEmpty() const;

    CDDString mAuthor, mName;
    CDDString mPaperFormatName, mPresetName;
    double mLeftIndent = 0, mLeftHeightIndent = 0, mRightIndent = 0, mRightHeightIndent = 0, mSkewHeight = 0,
           mSkewLength = 0;
    double mMargineInnerDiameter = 5, mMargineOuterDiameter = 5;
    bool mIsWrap = true;

private:
    std::unique_ptr<CDDWrappingPath> mHolePath, mRightRimPath, mLeftRimPath;
};
