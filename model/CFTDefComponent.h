/*
 * Declares two components that hold default attributes instead of drawn content, one for the line
 * of shapes and one for text with its background. Both answer the same CFTComponent calls as
 * ordinary objects, so attribute editing can reach the defaults without a separate interface.
 * Simple accessors work directly on the public fields, while the setters that need more are
 * defined out of line. The two classes share no state.
 */
#pragma once

#include "model/CFTComponent.h"

#include <memory>

class CDDText;

// The line and fill that new shapes take. Never placed on a page; stored inside the design
// element under "Default Settings".
class CFTDefComponentBox : public CFTComponent
{
public:
    CFTDefComponentBox();
    ~CFTDefComponentBox() override;

    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    void Init() override;
    bool canFill() const override { return true; }
    // Solid colour is the one kind offered, so a gradient or an image cannot be chosen as a
    // default fill.
    std::set<fillType> supportedFillingType() const override { return {kFillColor}; }
    bool canStrok() const override { return true; }
    bool IsStroked() const override { return m_bIsOutlined; }
    // Changes the flag alone. Colour and pen keep their values while the outline is off, so
    // switching it on again brings back the same line.
    void SetStroked(bool stroked) override { m_bIsOutlined = stroked; }
    const CDDColor *GetStrokeColor() const override { return &m_outlineColor; }
    void SetStrokeColor(const CDDColor *color) override;
    // Narrows to float while SetLineWidth takes a double, so a width such as 0.1 need not compare
    // equal after being set and read back.
    float GetStrokeWidth() const override { return float(m_outlinePen.width); }
    void SetLineWidth(double width) override;
    lineStyle GetLineStyle() const override { return m_outlinePen.style; }
    void SetLineStyle(lineStyle style) override;

    bool m_bIsOutlined = false;
    CDDColor m_outlineColor{0, 0, 0, 1};
    CDDPen m_outlinePen;
};

// The attributes that new text objects take. Never placed on a page; stored inside the design
// element under "Default Settings Text".
class CFTDefComponentText : public CFTComponent
{
public:
    CFTDefComponentText();
    // Must be defined where CDDText is a complete type, because destroying mpText deletes it and
    // this header only forward-declares the class.
    ~CFTDefComponentText() override;

    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    void Init() override;
    bool canFill() const override { return true; }
    bool IsFilled() const override { return m_bFillBack; }
    void SetFilled(bool filled) override { m_bFillBack = filled; }
    int GetFillingType() const override { return kFillColor; }
    // Does nothing on purpose: the type is fixed to the kFillColor that GetFillingType returns,
    // and a request for another type is dropped silently.
    void SetFillingType(fillType) override {}
    std::set<fillType> supportedFillingType() const override { return {kFillColor}; }
    const CDDColor *GetFillColor() const override { return &mBackColor; }
    void SetFillColor(const CDDColor *color) override;
    // Opacity is part of the background colour, so there is no second value to keep in step with
    // mBackColor.
    float GetOpacity() const override { return mBackColor.getOpacity(); }
    void SetOpacity(float opacity) override;
    bool HasShadow() const override { return m_bShadowed; }
    const CDDColor *GetTextColor() const override { return &mTextColor; }
    void SetTextColor(const CDDColor *color) override;
    textAlignment GetAlignment() const override { return m_alignment; }
    void SetAlignment(textAlignment alignment) override { m_alignment = alignment; }
    void SetSpacingCharacter(float kern) override;
    void loosenKerning() override;
    void tightenKerning() override;
    QFont GetFont(bool *mixed) const override;
    void SetFont(const QFont &font) override;
    void SetFontSize(const QFont &font, double size) override;
    void ChangeFontSize(const QFont &font, double delta) override;
    CCTextAttributes GetFontAttr(bool *mixed) const override;
    void SetFontAttr(const CCTextAttributes &attributes) override;
    void setBaseline(float offset) override;
    void changeBaseline(double delta) override;
    bool IsEqualFont(const QFont &font) const override;
    bool IsEqualFontAttr(const CCTextAttributes &attributes) const override;
    // Lends the text object; mpText stays the owner, so callers must not delete it. The result is
    // null as long as mpText is unset.
    CDDText *GetText() override { return mpText.get(); }
    bool isFieldEditor() const override { return false; }
    addressType GetAddressType() const override { return m_addressType; }
    void SetAddressType(addressType type) override { m_addressType = type; }
    virtual void SetShadow(bool shadowed) { m_bShadowed = shadowed; }

    bool m_bFillBack = false;
    CDDColor mBackColor{0, 0, 0, 1};
    textAlignment m_alignment = kTextAlignmentLeft;
    bool m_bShadowed = false;
    std::unique_ptr<CDDText> mpText;
    CDDColor mTextColor{0, 0, 0, 1};
    addressType m_addressType = 0;
};
