/*
 * Holds the default styles for boxes and for texts, each as a component of zero size that carries
 * only attributes. The box style keeps its fill, outline and gradient colours in its own fields,
 * while the text style keeps background, colour, alignment and shadow itself and passes font,
 * kerning and baseline work to the CDDText it owns. Each constructor runs its class's Init to set
 * the starting values. Serialize then writes or reads the same fields, depending on
 * archive.storing, so a new field has to be added to both branches.
 */
#include "model/CFTDefComponent.h"

#include "foundation/CDDArchive.h"
#include "text/CDDText.h"


// --- default box style -----------------------------------------------------------------------

CFTDefComponentBox::CFTDefComponentBox()
    : CFTComponent(0, 0, 0, 0)
{
    // Qualified because a constructor never dispatches to an override in a derived class; the name
    // shows which Init runs.
    CFTDefComponentBox::Init();
}

CFTDefComponentBox::~CFTDefComponentBox() = default;

void CFTDefComponentBox::Init()
{
    m_bIsFilled = true;
    m_bIsOutlined = false;
    // Colour and pen are set although the outline is off, so turning it on gives a black line of
    // width 1 without further setup.
    m_outlineColor = CDDColor(0, 0, 0, 1);
    m_outlinePen = CDDPen(1, 0);
    const CDDColor fill(0, 0, 0, 0.5f);
    SetFillColor(&fill);
    const CDDColor first(0, 0, 0, 1);
    SetFirstGradientFillColor(&first);
    m_secondGradientColor = CDDColor(1, 1, 1, 1);
}

// Choosing a stroke attribute also turns the outline on, as the width and style setters do. A null
// color keeps the old colour but still turns it on.
void CFTDefComponentBox::SetStrokeColor(const CDDColor *color)
{
    if (color)
        m_outlineColor = *color;
    m_bIsOutlined = true;
}

void CFTDefComponentBox::SetLineWidth(double width)
{
    // Only the width changes; the pen's style is kept, and SetLineStyle likewise keeps the width.
    m_outlinePen.width = width;
    m_bIsOutlined = true;
}

void CFTDefComponentBox::SetLineStyle(lineStyle style)
{
    m_outlinePen.style = style;
    m_bIsOutlined = true;
}

bool CFTDefComponentBox::Serialize(const CDDArchive &archive, FTComponentList *)
{
    if (archive.storing) {
        archive.SetData(key_FillBackground, m_bIsFilled);
        archive.SetData(key_Stroke, m_bIsOutlined);
        archive.SetData(key_OutlineColor, m_outlineColor);
        // The whole pen goes under this key, not just its width, so the line style travels with
        // it.
        archive.SetData(key_PenWidth, m_outlinePen);
        archive.SetData(key_Color, mColor);
        archive.SetData(key_GradientFirstColor, m_firstGradientColor);
        archive.SetData(key_GradientSecondColor, m_secondGradientColor);
        return true;
    }
    archive.GetData(key_FillBackground, &m_bIsFilled);
    archive.GetData(key_Stroke, &m_bIsOutlined);
    archive.GetData(key_OutlineColor, &m_outlineColor);
    archive.GetData(key_PenWidth, &m_outlinePen);
    archive.GetData(key_Color, &mColor);
    archive.GetData(key_GradientFirstColor, &m_firstGradientColor);
    archive.GetData(key_GradientSecondColor, &m_secondGradientColor);
    return true;
}

// --- default text style ----------------------------------------------------------------------

CFTDefComponentText::CFTDefComponentText()
    : CFTComponent(0, 0, 0, 0)
    , mpText(std::make_unique<CDDText>(false))
{
    CFTDefComponentText::Init();
}

CFTDefComponentText::~CFTDefComponentText() = default;

void CFTDefComponentText::Init()
{
    // The fill is off, yet the colour below is set, so ticking the fill later needs no colour
    // choice.
    m_bFillBack = false;
    // The background a text takes when its fill is ticked: white under black text.
    const CDDColor white(1, 1, 1, 1), black(0, 0, 0, 1);
    SetFillColor(&white);
    SetTextColor(&black);
    m_alignment = kTextAlignmentLeft;
    m_bShadowed = false;
    mpText->SetDefaultFont();
    // SetTextColor writes only mTextColor, so the text storage has to be given the colour
    // separately.
    mpText->setTextColor(mTextColor.getData());
}

// Unlike the stroke setters of the box style, this leaves the fill switch alone; a null color
// changes nothing.
void CFTDefComponentText::SetFillColor(const CDDColor *color)
{
    if (color)
        mBackColor = *color;
}

// Applies to the background colour only, not to the text colour. The shadow image is invalidated
// because the opacity has changed.
void CFTDefComponentText::SetOpacity(float opacity)
{
    mBackColor.setOpacity(opacity);
    invalidateShadowImage();
}

void CFTDefComponentText::SetTextColor(const CDDColor *color)
{
    if (color)
        mTextColor = *color;
}

void CFTDefComponentText::SetSpacingCharacter(float kern) { mpText->SetSpacingCharacter(kern); }
void CFTDefComponentText::loosenKerning() { mpText->loosenKerning(); }
void CFTDefComponentText::tightenKerning() { mpText->tightenKerning(); }
QFont CFTDefComponentText::GetFont(bool *mixed) const { return mpText->GetFont(mixed); }
void CFTDefComponentText::SetFont(const QFont &font) { mpText->SetFont(font); }
// The font argument is ignored here and in ChangeFontSize: only the size or the delta reaches the
// text storage.
void CFTDefComponentText::SetFontSize(const QFont &, double size) { mpText->SetFontSize(size); }
void CFTDefComponentText::ChangeFontSize(const QFont &, double delta) { mpText->ChangeFontSize(delta); }
CCTextAttributes CFTDefComponentText::GetFontAttr(bool *mixed) const { return mpText->GetFontAttr(mixed); }
void CFTDefComponentText::SetFontAttr(const CCTextAttributes &attributes) { mpText->SetFontAttr(attributes, false); }
void CFTDefComponentText::setBaseline(float offset) { mpText->setBaseline(offset); }
void CFTDefComponentText::changeBaseline(double delta) { mpText->changeBaseline(delta); }
bool CFTDefComponentText::IsEqualFont(const QFont &font) const { return mpText->IsEqualFont(font); }
bool CFTDefComponentText::IsEqualFontAttr(const CCTextAttributes &a) const { return mpText->IsEqualFontAttr(a); }

bool CFTDefComponentText::Serialize(const CDDArchive &archive, FTComponentList *)
{
    if (archive.storing) {
        archive.SetData(key_FillBackground, m_bFillBack);
        archive.SetData(key_BackColor, mBackColor);
        archive.SetData(key_Color, mColor);
        archive.SetData(key_Shadow, m_bShadowed);
        archive.SetData(key_HorizontalAlignment, int(m_alignment));
        archive.SetData(key_TextColor, mTextColor);
        archive.SetData(key_TextStorage, *mpText);
        return true;
    }
    archive.GetData(key_FillBackground, &m_bFillBack);
    archive.GetData(key_BackColor, &mBackColor);
    archive.GetData(key_Color, &mColor);
    archive.GetData(key_Shadow, &m_bShadowed);
    // Read through an int, because the enum is stored as one, and assigned only if the key was
    // found.
    int alignment = m_alignment;
    if (archive.GetData(key_HorizontalAlignment, &alignment))
        m_alignment = textAlignment(alignment);
    // Without a text colour of its own the archive's key_Color value is used, so mColor must be
    // read before this step.
    if (!archive.GetData(key_TextColor, &mTextColor))
        mTextColor = mColor;
    // Comes after the fallback so that the text storage gets whichever colour was settled on.
    mpText->setTextColor(mTextColor.getData());
    archive.GetData(key_TextStorage, *mpText);
    QFont font;
    // This key is read but not written by the storing branch. It is applied after the text storage
    // has been read, so a font found here is set on the loaded text instead of being replaced by
    // it.
    if (archive.GetData(key_Font, &font))
        mpText->SetFont(font);
    return true;
}
