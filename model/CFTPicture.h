#pragma once

#include "foundation/CDDPicture.h"
#include "model/CFTComponent.h"

#include <QStringList>

// The picture component: an image in its frame with a crop (source rectangle, in image units
// with y upwards), a mask, a tint (fill flag with fill type 0, the fill colour as tint colour),
// an image opacity, single or tiled placing with a tile scale, the replaceable-placeholder flag,
// and the merge data (source, on/off, image list, shown index).
//
// The image travels through the void* data interface of the component as a `CDDImageRef*`:
// GetObjectData answers a pointer to the held reference (valid until the next change) and
// SetObjectData takes a pointer to a reference (null: no image). The typed forms
// objectImage/setObjectImage say the same without casts.
class CFTPicture : public CFTComponent
{
public:
    CFTPicture();
    explicit CFTPicture(const CDDPicture &picture);
    ~CFTPicture() override;

    static constexpr int kClassID = 6;
    static constexpr float kDefaultTileScale = 7621.0f;
    // Merged image files larger than this are not read.
    static constexpr qint64 kMaxMergedImageBytes = qint64(512) << 20;

    void Copy(const CFTComponent *source) override;
    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    int getClassID() const override { return kClassID; }
    bool canRotate() const override { return true; }
    bool canFlipX() const override { return true; }
    bool canFlipY() const override { return true; }
    void Move(double dx, double dy, const CFTCoreView *view) override;
    void Draw(const CDDDrawer *drawer, bool selected, bool b, bool output) override;
    CFTComponent *PickMe(double x, double y, bool &flag, double tol, actionType &action, int n) override;
    int PickMyDot(double x, double y, double tol) override;
    void MoveDot(int &dot, double dx, double dy, const CFTCoreView *view) override;
    void ModifyVectorForConstrain(int dot, double *dx, double *dy, int modifierFlags) override;
    void StartOperation(operModeType mode, const CFTCoreView *view, int modifierFlags, int dot) override;
    bool canFill() const override { return true; }
    void SetFilled(bool filled) override;
    void SetFillingType(fillType type) override;
    std::set<fillType> supportedFillingType() const override;
    const CDDColor *GetFillColor() const override { return &mColor; }
    void SetFillColor(const CDDColor *color) override;
    float GetOpacity() const override { return mColor.getOpacity(); }
    void SetOpacity(float opacity) override;
    void SetTileScale(float scale) override;
    float GetTileScale() const override { return mfTileScale; }
    void SetFirstGradientFillColor(const CDDColor *color) override;
    void SetSecondGradientFillColor(const CDDColor *color) override;
    void SetGradientAngle(double v) override;
    void SetGradientRadialAngle(double v) override;
    void SetGradientOffset(double v) override;
    void SetGradientRadialOffset(double v) override;
    void SetGradientWidth(double v) override;
    void SetGradientRadius(double r) override;
    bool canStrok() const override { return true; }
    bool CanHaveShadow() const override { return true; }
    bool canSetImage() const override { return true; }
    bool hasImage() const override { return true; }
    bool isTintedImage() const override { return IsFilled() && GetFillingType() == kFillColor; }
    void setTintedImage(bool tinted) override;
    const CDDColor *GetTintImageColor() const override { return &mColor; }
    void SetTintImageColor(const CDDColor *color) override { SetFillColor(color); }
    bool IsMasked() const override { return mbMasked; }
    void SetMasked(bool masked) override;
    const CDDPicture *getMask() const override { return &mMask; }
    void setMask(const CDDPicture &mask) override;
    double GetImageOpacity() const override { return mfImageOpacity; }
    void SetImageOpacity(float opacity) override;
    bool hasImageOriginalSize() const override { return true; }
    bool isReplaceable() const override { return mbReplaceable; }
    void setReplaceable(bool replaceable) override { mbReplaceable = replaceable; }
    QUrl getURL() const override;
    QUrl getWebSiteURL() const override;
    int GetMenuAllowMask() const override { return 4; }
    void onDelete() override { mPicture.onDelete(); }
    void *GetObjectData() const override;
    void SetObjectData(void *data) override;
    void SetDataPlacing(placingMode mode) override;
    placingMode GetDataPlacing() const override { return mPlacingMode; }
    bool haveIterator() const override;
    void Reset() override;
    void Clear() override;
    void SetValue(int value) override;
    CFTComponent *GetFTFillingPicture() const override { return const_cast<CFTPicture *>(this); }
    void setDataRef(const CDDString &ref) override { mPicture.setDataRef(ref); }
    CDDString getDataRef() const override { return mPicture.getDataRef(); }

    // --- crop ---
    virtual void setSrcRect(double x, double y, double w, double h);
    virtual bool hasSrcRect() const { return mPicture.hasCrop; }
    virtual double getSrcRectX() const { return mPicture.crop.x(); }
    virtual double getSrcRectY() const { return mPicture.crop.y(); }
    virtual double getSrcRectWidth() const { return mPicture.crop.width(); }
    virtual double getSrcRectHeight() const { return mPicture.crop.height(); }
    virtual double getLastSrcX() const { return mdLastSrcX; }
    virtual double getLastSrcY() const { return mdLastSrcY; }
    virtual double getLastSrcWidth() const { return mdLastSrcWidth; }
    virtual double getLastSrcHeight() const { return mdLastSrcHeight; }
    virtual CDDPicture &getData() { return mPicture; }
    virtual const CDDPicture &getData() const { return mPicture; }

    // --- merging ---
    virtual void setPictureSourceState(bool on) { mbPictureSourceState = on; }
    virtual bool getPictureSourceState() const { return mbPictureSourceState; }
    virtual void setPictureSource(int source);
    virtual int getPictureSource() const { return mPictureSource; }
    void setDataArray(const QStringList &list);
    QStringList dataArray() const { return mDataArray; }
    int valueIndex() const { return mValueIndex; }
    // The image to show: the own image, or with merging on the list's image for the label.
    CDDImageRef imageSuitableToState() const;
    void clearSrcRect();
    // Replaces the image keeping the frame; with `crop` the centred part of the frame's
    // proportions is shown.
    void setDataWithoutChangingBounds(const CDDImageRef &image, bool crop);

    CDDImageRef objectImage() const;
    void setObjectImage(const CDDImageRef &image);

    // Whether `path` names a regular, readable file that holds a picture (the merge list's
    // entries are checked with it before they are loaded).
    static bool isReadablePictureFile(const QString &path);

private:
    // The picture's frame shown while its file is being read.
    void drawPlaceOfPicture(const CDDDrawer *drawer) const;
    void initDefaults();
    void readDataRef(const CDDArchive &archive, const char *key, CDDPicture &picture, QString *value);
    void afterPictureRead(const CDDArchive &archive, CDDPicture &picture, const CDDString *maskName);

    float mfImageOpacity = 1.0f;
    bool mbMasked = false;
    CDDPicture mPicture;
    CDDPicture mMask;
    placingMode mPlacingMode = 0;
    float mfTileScale = kDefaultTileScale;
    bool mbReplaceable = false;
    double mdLastSrcX = 0, mdLastSrcY = 0, mdLastSrcWidth = 0, mdLastSrcHeight = 0;
    int mPictureSource = 0;
    bool mbPictureSourceState = false;
    QStringList mDataArray;
    int mValueIndex = 0;
    mutable CDDImageRef mObjectCache; // what GetObjectData hands out
    mutable QString mMergedPath;      // the merged file last loaded, and its image
    mutable CDDImageRef mMergedImage;
};
