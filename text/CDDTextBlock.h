#pragma once

#include "foundation/CDDColor.h"
#include "foundation/CDDString.h"
#include "foundation/FTUtilities.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextList.h"
#include "text/CCTextLook.h"
#include "text/CCTextRange.h"
#include "text/CCTextStorage.h"
#include "text/CCVerticalTextFrame.h"
#include "text/CDDText.h"

#include <QFont>
#include <QList>
#include <QSharedPointer>
#include <QStringList>

#include <functional>
#include <memory>

class CCLayoutManager;
class CCTextBlockEditor;
class CCTextExtContainer;
class CDDDrawer;
class CDDPen;
class QTextDocument;

// The text of one extended text box. The block owns the box's container; all containers of a
// chain of linked boxes belong to one layout manager on one text storage (CCTextStorage), so
// every block of a chain sees the same text and each box shows the part laid out in its
// container. A box that is not linked is a chain of one.
//
// The block registers no undo (its editor does while editing) and redraws nothing itself.
// Chains are formed and broken by moving containers between layout managers; the container
// then hands its new storage to the block (setTextStorageForOwning).
class CDDTextBlock
{
public:
    CDDTextBlock(double width, double height);
    virtual ~CDDTextBlock();
    CDDTextBlock(const CDDTextBlock &) = delete;
    CDDTextBlock &operator=(const CDDTextBlock &) = delete;

    // ---- Ownership and accessors ----
    CCTextExtContainer *textContainer() const { return _textContainer.get(); }
    CCLayoutManager *layoutManager() const;
    // The whole text of the chain: any part of it still to come is added first.
    QTextDocument *textStorage() const;
    // The text as it stands, any part still to come left out: what drawing and the questions
    // about what the box shows read (the layout manager's storage).
    QTextDocument *shownStorage() const;
    // Keeps `storage` alive for this box (a CCTextStorage; anything else keeps nothing).
    void setTextStorageForOwning(QTextDocument *storage);
    QTextDocument *textStorageForOwning() const { return _textStorageForOwning.data(); }

    // ---- Geometry ----
    // Container bounds from the owner's frame: inset at top and bottom only.
    void recalculateTextContainerBounds();
    virtual bool canSetInsetOffset() const { return true; }
    virtual void SetInsetOffset(double inset);
    virtual double GetInsetOffset() const;

    // ---- Editing ----
    CCTextBlockEditor *getEditor();
    bool isEditing() const;
    // The editor is being destroyed by someone else (its window went): the block forgets it.
    void editorWillGo(CCTextBlockEditor *editor);
    bool IsHaveSelect() const;
    void startEditing();
    void endEditing();

    // ---- Text ----
    void setString(const CDDString &s, const CCTextAttributes *attributes = nullptr);
    void setAttributedString(const QTextDocument *a);
    std::unique_ptr<QTextDocument> getAttributedString() const;
    CDDString getString() const;
    // The characters laid out in this box (in a vertical box: those its columns show).
    CCTextRange characterRange() const;

    QList<CCTextRange> paragraphsRangeForRange(CCTextRange r) const;
    QList<CCTextRange> paragraphsRangeForSelection() const;
    // The paragraphs meeting `r` as separate texts (the caller owns them).
    std::vector<std::unique_ptr<QTextDocument>> paragraphsForRange(CCTextRange r) const;

    // ---- Drawing ----
    void draw(double x, double y, double w, double h, bool showFrame, bool fill, const CDDColor *fillColor,
              textAlignment alignment, const CDDDrawer *drawer, double angle, const CDDColor *strokeColor,
              const CDDPen *pen, bool drawOutlines, bool drawWhileEditing);

    // The overflow mark of the owner's selection: this box is the last of its chain and the
    // text does not fit (horizontal text), or its vertical text did not fit when last drawn.
    bool isOverflowing() const;
    // Draws the mark over the box's bottom right corner: a boxed plus of fixed device size.
    static void drawOverflowMark(const CDDDrawer *drawer, double x, double y, double w, double h, double angle);

    // The document view of the front window (none without an editing host).
    QObject *getDocView() const;

    // ---- Lists ----
    CCTextListRef selectedTextList() const;
    int GetListType() const;
    void SetListType(int t);
    void updateTextList(const CCTextListRef &list);
    double bulletTab1Location() const { return __bulletTab1Location; }
    double bulletTab2Location() const { return __bulletTab2Location; }

    // ---- Vertical text ----
    void SetVerticalForms(bool on);
    bool IsVerticalForms() const { return _bVerticalForms; }
    // Renews the vertical layout (only while vertical): the whole text takes the vertical-forms
    // attribute and a new layouter is made from it.
    void invalidateVTextLayout();
    // The vertical text did not fit when last drawn: the box is the last of its chain and its
    // frame left characters out.
    bool isNeedDrawSpecialDot() const { return _isNeedDrawSpecialDot; }
    // The vertical layout of this box (unrotated document coordinates): the text from where the
    // box before it in the chain ended. Its caret rectangles, hit tests and caret moves go by
    // grapheme cluster. None while the box is not vertical or has no layouter yet.
    const CCVerticalTextFrame::Frame *verticalFrame() const;

    // ---- Data fields and anchoring ----
    void copyAttributesToString(QTextDocument *target) const;
    // The look the box lends a text poured into it (copyAttributesToString lays it over one).
    CCTextLook textLook() const;
    QStringList containDataFields() const;
    void AnchorText(void *unused = nullptr);
    virtual void SetHighlightedDataField(textTagAttribute t);
    virtual textTagAttribute GetHighlightedDataField() const;

    // ---- Queries ----
    CCTextAttributes GetFontAttr(bool *mixed) const;
    QFont GetFont(bool *mixed) const;
    const CDDColor *getTextColor();
    textAlignment GetAlignment() const;
    float GetParagraphSpacing(paragraphSpacingType t) const;
    float GetSpacingLine() const { return GetParagraphSpacing(kLineSpacing); }
    float GetSpacingBeforeParagraph() const { return GetParagraphSpacing(kSpacingBefore); }
    float GetSpacingAfterParagraph() const { return GetParagraphSpacing(kSpacingAfter); }
    float GetSpacingCharacter() const;
    virtual bool IsHyphenation() const;

    // ---- Style operations (whole chain text, highlighted field runs or, while editing, the
    // selection) ----
    void SetFontAttr(const CCTextAttributes *attrs, bool keepColor);
    void SetFontAttr(const std::function<CCTextAttributes(const CCTextAttributes &)> &convert, bool keepColor);
    void SetFont(const QFont &font);
    void SetFont(const std::function<QFont(const QFont &)> &convert);
    void SetFontSize(const std::function<QFont(const QFont &, double)> &convert, double size);
    void ChangeFontSize(const std::function<QFont(const QFont &, double)> &convert, double delta);
    void setBold(bool on);
    void setItalic(bool on);
    void underline();
    void outline();
    virtual void setBaseline(float b);
    virtual void changeBaseline(double d);
    void setTextColor(const CDDColor &c);
    void setBackColor(const CDDColor *c);
    void SetSpacingCharacter(float k);
    void SetParagraphSpacing(paragraphSpacingType t, float v);
    void SetSpacingLine(float v) { SetParagraphSpacing(kLineSpacing, v); }
    void SetSpacingBeforeParagraph(float v) { SetParagraphSpacing(kSpacingBefore, v); }
    void SetSpacingAfterParagraph(float v) { SetParagraphSpacing(kSpacingAfter, v); }
    void SetAlignment(textAlignment a);
    // Hyphenation on (factor 1.0) or off (0.0), as asked.
    virtual void SetHyphenation(bool on);

private:
    int queryIndex() const;
    CCTextRange selection() const;
    void applyToFontRuns(const std::function<QFont(const QFont &)> &change, bool onlyHighlighted);
    void applyToRuns(const std::function<void(QTextCharFormat &)> &change, bool onlyHighlighted);
    void applyListTabs(QTextBlockFormat &style) const;
    void drawVertical(QPainter *p, double x, double y, double w, double h, bool drawOutlines);
    const CCVerticalTextFrame::Frame *verticalFrameIn(const QRectF &box) const;
    int verticalTextStart() const;

    std::unique_ptr<CCTextExtContainer> _textContainer;
    QSharedPointer<CCTextStorage> _textStorageForOwning;
    std::unique_ptr<CCTextBlockEditor> m_editor;
    bool _bVerticalForms = false;
    bool _isNeedDrawSpecialDot = false;
    CDDColor _textColorCash;
    std::unique_ptr<CCVerticalTextFrame> _framesetter;
    double __bulletTab1Location = 2.0;
    double __bulletTab2Location = 17.0;
};
