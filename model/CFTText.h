#pragma once

#include <QMetaObject>

#include "model/CFTComponent.h"
#include "text/CDDText.h"

// A one-box text that sizes itself to its content: the base of every text-like component but
// the linked text boxes (address text, circle text, smart field, counter, file and photo-title
// fields).
//
// A change marks the box; the next read of its geometry fits it to the measured text
// (ExpandByText). The alignment value holds the horizontal alignment in bits 0-3 (1 centre,
// 2 right, 4 justified) and the vertical expansion in bits 4-5 (0 the top edge stays, 1 the
// middle, 2 the bottom edge). The capitalisation (1 upper, 2 lower, 4 capitalised words) is
// applied to a cached copy at drawing time, with full case mapping.
class CFTText : public CFTComponent
{
public:
    CFTText(double x, double y, const CFTComponent *tmpl, bool circle);
    CFTText(double x, double y, double w, double h, const CFTComponent *tmpl, bool circle);
    CFTText(const CFTComponent *tmpl, bool circle);
    ~CFTText() override;

    static constexpr int kClassID = 3;
    static QColor labelColor() { return QColor::fromRgbF(0.48f, 0.48f, 0.48f, 1.0f); }
    // The text transformed by a capitalisation (1 upper, 2 lower, 4 capitalised words), with full
    // case mapping (a sharp s upper-cases to "SS").
    static QString capitalized(const QString &text, enTextCapitalization capitalization);

    void Copy(const CFTComponent *source) override;
    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    int getClassID() const override { return kClassID; }
    double GetOriginX() const override;
    double GetOriginY() const override;
    double GetSizeX() const override;
    double GetSizeY() const override;
    bool canRotate() const override { return true; }
    void Draw(const CDDDrawer *drawer, bool selected, bool b, bool output) override;
    void DrawSelection(CDDDrawer *drawer, const CFTCoreView *view) override;
    CFTComponent *PickMe(double x, double y, bool &flag, double tol, actionType &action, int n) override;
    int PickMyDot(double x, double y, double tol) override;
    int getCursorRectsByType(cursorType type, SRect *out, double tol, pointsOfRectForCursorRects which) override;
    void MoveDot(int &dot, double dx, double dy, const CFTCoreView *view) override;
    void StartOperation(operModeType mode, const CFTCoreView *view, int modifierFlags, int dot) override;
    bool canFill() const override { return true; }
    bool IsFilled() const override { return mFillBackground; }
    void SetFilled(bool filled) override;
    std::set<fillType> supportedFillingType() const override { return {kFillColor}; }
    const CDDColor *GetFillColor() const override { return &mBackgroundColor; }
    void SetFillColor(const CDDColor *color) override;
    float GetOpacity() const override { return mBackgroundColor.getOpacity(); }
    void SetOpacity(float opacity) override;
    bool canStrok() const override { return true; }
    bool CanHaveShadow() const override { return true; }
    bool canSetText() const override { return true; }
    bool canChangeTextStyle() const override { return true; }
    std::unique_ptr<QTextDocument> GetAttributedString() const override;
    void SetAttributedString(const QTextDocument &text) override;
    const CDDColor *GetTextColor() const override;
    void SetTextColor(const CDDColor *color) override;
    textAlignment GetAlignment() const override { return textAlignment(mAlignment); }
    void SetAlignment(textAlignment alignment) override;
    float GetSpacingCharacter() const override { return mText.GetSpacingCharacter(); }
    void SetSpacingCharacter(float kern) override;
    void loosenKerning() override;
    void tightenKerning() override;
    float GetSpacingLine() const override { return mText.GetSpacingLine(); }
    void SetSpacingLine(float v) override;
    float GetSpacingBeforeParagraph() const override { return mText.GetSpacingBeforeParagraph(); }
    void SetSpacingBeforeParagraph(float v) override { mText.SetSpacingBeforeParagraph(v); }
    float GetSpacingAfterParagraph() const override { return mText.GetSpacingAfterParagraph(); }
    void SetSpacingAfterParagraph(float v) override { mText.SetSpacingAfterParagraph(v); }
    QFont GetFont(bool *mixed) const override { return mText.GetFont(mixed); }
    void SetFont(const QFont &font) override;
    void SetFontSize(const QFont &font, double size) override;
    void ChangeFontSize(const QFont &font, double delta) override;
    CCTextAttributes GetFontAttr(bool *mixed) const override { return mText.GetFontAttr(mixed); }
    void SetFontAttr(const CCTextAttributes &attributes) override;
    void setBaseline(float offset) override;
    void changeBaseline(double delta) override;
    void setBold(bool bold) override;
    void setItalic(bool italic) override;
    void outline() override;
    void underline() override;
    bool IsEqualFont(const QFont &font) const override { return mText.IsEqualFont(font); }
    bool IsEqualFontAttr(const CCTextAttributes &a) const override { return mText.IsEqualFontAttr(a); }
    void SetString(const CDDString &string) override;
    const CDDText *GetTextData() const override { return &mText; }
    CDDText *GetText() override { return &mText; }
    bool canSetTextCapitalization() const override { return true; }
    enTextCapitalization textCapitalization() const override { return mCapitalization; }
    void setTextCapitalization(enTextCapitalization c) override;
    bool isFieldEditor() const override { return false; }
    void startEditText(void *view) override;
    void endEditText() override;
    int GetMenuAllowMask() const override { return 8; }
    void setLabel(const CDDString &label) override;
    const CDDString *getLabel() const override;

    // The content's plain string.
    QString plainText() const { return mText.plainString(); }
    // Whether `storage` is the content's own text storage.
    bool isTextStorage(const QTextDocument *storage) const { return storage == mText.contents(); }
    bool isTextEqual(const QTextDocument *storage) const override { return storage && isTextStorage(storage); }
    const CDDText &labelText() const { return mLabel; }

    virtual CDDText &getCapTextRef() const;
    virtual void updateJustifyAligment() const;
    virtual void setNeedAutoExpand(bool need) { mNeedAutoExpand = need; }
    bool needAutoExpand() const { return mNeedAutoExpand; }
    virtual void ExpandByText() const;
    virtual bool isEmpty() const { return mText.isEmpty(); }
    virtual void SetMinMax(int code);
    virtual void TextStartMoveDot(int code);
    virtual double TextMoveDotX(int code, double d);
    virtual double TextMoveDotY(int code, double d);
    virtual bool onRightSide() const { return true; }

    bool dontAutoResize() const { return mDontAutoResize; }
    void setDontAutoResize(bool on) { mDontAutoResize = on; }
    int lineNumber() const { return mLineNumber; }
    void setLineNumber(int n) { mLineNumber = n; }

protected:
    void init(const CFTComponent *tmpl);
    // The text that is measured and drawn: the label while the content is empty and not edited.
    CDDText *measuredText() const;
    // Sets the content keeping its current font attributes (used by the fields).
    void setContentString(const QString &string);

    mutable CDDText mText;
    bool mFillBackground = false;
    CDDColor mBackgroundColor;
    int mAlignment = 0;
    double mDragAnchorX = 0, mDragAnchorY = 0;
    double mDragMinX = 0, mDragMinY = 0;
    double mDragMaxX = 0, mDragMaxY = 0;
    mutable bool mNeedAutoExpand = true;
    // While the text is edited in place, every change of its content lets the box grow.
    QMetaObject::Connection mGrowWhileEditing;
    mutable CDDText mLabel;
    mutable CDDText mCapText;
    enTextCapitalization mCapitalization = 0;
    mutable bool mDontAutoResize = false;
    int mLineNumber = -1;

private:
    mutable CDDString mLabelString; // what getLabel answers
    mutable bool mCapTextValid = false;
};
