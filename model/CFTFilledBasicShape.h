#pragma once

#include "model/CFTBoxField.h"

#include <memory>

class CFTPicture;

// The box-field shape whose fill may be a colour, a linear or radial gradient, or an image
// clipped to the outline. The image fill lives in an owned picture component, which keeps the
// image, its reference, mask, tint, opacity, placing and tile scale; the shape adds how the
// image fills the outline ("Stretch" 0, "Fill" 1, "Fit" 2).
//
// Every stored box field (class 1 or 19) is read back as this class.
class CFTFilledBasicShape : public CFTBoxField
{
public:
    explicit CFTFilledBasicShape(const CFTComponent *tmpl = nullptr);
    CFTFilledBasicShape(double x, double y, double w, double h, const CFTComponent *tmpl);
    ~CFTFilledBasicShape() override;

    static constexpr int kClassID = 19;

    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    int getClassID() const override { return kClassID; }
    void Draw(const CDDDrawer *drawer, bool selected, bool b, bool output) override;
    // A picture fill draws through the picture layer.
    bool drawsWithPainterOnly() const override { return !isImageFillActive(); }
    const CDDPicture *GetFillingPicture() const override;
    void SetFillingPicture(const QImage *image, const CDDString &reference) override;
    void SetFillingStyle(fillingMode mode) override;
    fillingMode GetFillingStyle() const override { return mFillingStyle; }
    void SetTileScale(float scale) override;
    float GetTileScale() const override;
    bool canSetImage() const override { return true; }
    bool hasImage() const override { return IsFilled() && GetFillingType() == kFillImage; }
    bool isTintedImage() const override;
    void setTintedImage(bool tinted) override;
    const CDDColor *GetTintImageColor() const override;
    void SetTintImageColor(const CDDColor *color) override;
    bool IsMasked() const override;
    void SetMasked(bool masked) override;
    const CDDPicture *getMask() const override;
    void setMask(const CDDPicture &mask) override;
    double GetImageOpacity() const override;
    void SetImageOpacity(float opacity) override;
    bool isReplaceable() const override;
    void setReplaceable(bool replaceable) override;
    void SetCurveRadius(double r) override;
    void SetSideCount(double n) override;
    int GetMenuAllowMask() const override { return hasImage() ? 4 : 64; }
    void SetDataPlacing(placingMode mode) override;
    placingMode GetDataPlacing() const override;
    CFTComponent *GetFTFillingPicture() const override;
    void SetFTFillingPicture(CFTComponent *picture) override;

    // The holder of the image fill (whether or not the image fill is on).
    CFTPicture *fillPicture() const { return mpFillPicture.get(); }
    // The picture exists, the fill flag is on and the fill type is the image.
    bool isImageFillActive() const;

private:
    void init(const CFTComponent *tmpl);

    std::unique_ptr<CFTPicture> mpFillPicture;
    fillingMode mFillingStyle = 1;
};
