#pragma once

#include "model/CFTComponent.h"
#include "text/CCTextWrap.h"
#include "text/CDDTextBlock.h"

#include <QPointer>

#include <atomic>

#include <functional>
#include <vector>

class CCLayoutManager;
class CFTCoreDoc;
class UndoManager;

// The rich text box of a design: a box of fixed size in which text wraps, with paragraph styles,
// lists, tab stops, hyphenation and data fields, optionally vertical. Boxes link into a chain:
// the chain is the ordered list of text containers of one layout manager over one text storage,
// so the text flows from the first box through the next ones. A box that is alone is a chain of
// one; a box taken out of its chain (deleted and kept for undo) has no layout manager.
//
// Stored chains are identified by numbers unique within one archive; links read from a
// document are made only when both boxes agree on them and the result is a simple chain (no
// self-links, no cycles, no box with two predecessors).
class CFTTextExt : public CFTComponent, public CCTextContainerOwner
{
public:
    CFTTextExt(double x, double y, double width, double height);
    ~CFTTextExt() override;

    static constexpr int kClassID = 15;
    static constexpr int kNotFound = 2147483647;
    static constexpr int kInPort = 29;
    static constexpr int kOutPort = 31;

    // Where the boxes find the undo manager of chain changes. The document layer installs it;
    // it may stay empty. (The wrapping obstacles come from the element holding the box.)
    static std::function<UndoManager *(const CFTTextExt *)> &undoManagerHook();

    // --- the chain ---
    int textExtIndex() const;
    int textExtCount() const;
    CFTTextExt *textExtAtIndex(int index) const;
    CFTTextExt *prevTextExt() const { return textExtAtIndex(textExtIndex() - 1); }
    CFTTextExt *nextTextExt() const { return textExtAtIndex(textExtIndex() + 1); }
    CCLayoutManager *layoutManager() const { return mBlock.layoutManager(); }
    QTextDocument *textStorage() const { return mBlock.textStorage(); }
    bool isTextEqual(const QTextDocument *storage) const override { return storage && storage == textStorage(); }
    CDDTextBlock &block() { return mBlock; }
    // Puts this box's container into the chain of `chainBox` at `index` (undoable with
    // "CONNECT_TEXT_EXT" when an undo manager is given). False when that would not be a simple
    // chain.
    bool insertIntoChain(CFTTextExt *chainBox, int index, UndoManager *undo);
    // Takes this box's container out of its chain; undo puts it back at the same place
    // ("UNCONNECT_TEXT_EXT").
    void removeFromChain(UndoManager *undo);
    // The characters this box shows.
    CCTextRange shownCharacters() const;
    // A new box linked from `source` takes its look.
    void copyInheritedAttributes(const CFTComponent *source);

    // --- component interface ---
    bool Serialize(const CDDArchive &archive, FTComponentList *list) override;
    int getClassID() const override { return kClassID; }
    void SetOrigin(double x, double y) override;
    void SetSize(double w, double h) override;
    bool canRotate() const override { return true; }
    void SetAngle(double a) override;
    void Move(double dx, double dy, const CFTCoreView *view) override;
    void Draw(const CDDDrawer *drawer, bool selected, bool b, bool output) override;
    void DrawSelection(CDDDrawer *drawer, const CFTCoreView *view) override;
    CFTComponent *PickMe(double x, double y, bool &flag, double tol, actionType &action, int n) override;
    int PickMyDot(double x, double y, double tol) override;
    int getCursorRectsByType(cursorType type, SRect *out, double tol, pointsOfRectForCursorRects which) override;
    void MoveDot(int &dot, double dx, double dy, const CFTCoreView *view) override;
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
    std::unique_ptr<QTextDocument> GetAttributedString() const override { return mBlock.getAttributedString(); }
    void SetAttributedString(const QTextDocument &text) override { mBlock.setAttributedString(&text); }
    const CDDColor *GetTextColor() const override;
    void SetTextColor(const CDDColor *color) override;
    textAlignment GetAlignment() const override { return mBlock.GetAlignment(); }
    void SetAlignment(textAlignment alignment) override { mBlock.SetAlignment(alignment); }
    bool canSetListType() const override { return true; }
    void SetListType(listType type) override { mBlock.SetListType(type); }
    listType GetListType() const override { return mBlock.GetListType(); }
    float GetSpacingCharacter() const override { return mBlock.GetSpacingCharacter(); }
    void SetSpacingCharacter(float kern) override { mBlock.SetSpacingCharacter(kern); }
    float GetSpacingLine() const override { return mBlock.GetSpacingLine(); }
    void SetSpacingLine(float v) override { mBlock.SetSpacingLine(v); }
    float GetSpacingBeforeParagraph() const override { return mBlock.GetSpacingBeforeParagraph(); }
    void SetSpacingBeforeParagraph(float v) override { mBlock.SetSpacingBeforeParagraph(v); }
    float GetSpacingAfterParagraph() const override { return mBlock.GetSpacingAfterParagraph(); }
    void SetSpacingAfterParagraph(float v) override { mBlock.SetSpacingAfterParagraph(v); }
    bool canSetInsetOffset() const override { return true; }
    double GetInsetOffset() const override { return mBlock.GetInsetOffset(); }
    void SetInsetOffset(double v) override { mBlock.SetInsetOffset(v); }
    QFont GetFont(bool *mixed) const override { return mBlock.GetFont(mixed); }
    void SetFont(const QFont &font) override { mBlock.SetFont(font); }
    // Every run of the text takes the size (or its size changed by `delta`), at least one point.
    void SetFontSize(const QFont &font, double size) override;
    void ChangeFontSize(const QFont &font, double delta) override;
    CCTextAttributes GetFontAttr(bool *mixed) const override { return mBlock.GetFontAttr(mixed); }
    void SetFontAttr(const CCTextAttributes &attributes) override { mBlock.SetFontAttr(&attributes, false); }
    void setBaseline(float offset) override { mBlock.setBaseline(offset); }
    void changeBaseline(double delta) override { mBlock.changeBaseline(delta); }
    void setBold(bool bold) override { mBlock.setBold(bold); }
    void setItalic(bool italic) override { mBlock.setItalic(italic); }
    void outline() override { mBlock.outline(); }
    void underline() override { mBlock.underline(); }
    bool IsHyphenation() const override { return mBlock.IsHyphenation(); }
    void SetHyphenation(bool on) override { mBlock.SetHyphenation(on); }
    void SetString(const CDDString &string) override;
    bool isEditing() const override { return mBlock.isEditing() || m_bEditing; }
    void startEditText(void *view) override;
    void endEditText() override;
    compType getType() const override { return 40; }
    int GetMenuAllowMask() const override { return 8; }
    void onDelete() override;
    // Checks the characters this box shows (FTSpellCheckStep).
    void spellCheckingForNextSubComponent() override;
    bool ownsTextContainer(const void *container) const override { return container == mBlock.textContainer(); }

    // The plain text of the whole chain.
    QString chainText() const;

    // --- container owner ---
    double GetOriginX() const override { return CFTComponent::GetOriginX(); }
    double GetOriginY() const override { return CFTComponent::GetOriginY(); }
    double GetSizeX() const override { return CFTComponent::GetSizeX(); }
    double GetSizeY() const override { return CFTComponent::GetSizeY(); }
    double GetAngle() const override { return CFTComponent::GetAngle(); }
    const CCTextObstacleSource *obstacleSource() const override;
    void setTextStorageForOwning(QTextDocument *storage) override { mBlock.setTextStorageForOwning(storage); }

    // --- imported data ---
    virtual void SetDelimeterString(const CDDString &s) { mDelimiterString = s; }
    virtual CDDString GetDelimiterString() const { return mDelimiterString; }
    virtual void SetFormatString(const CDDString &s) { mFormatString = s; }
    virtual CDDString GetFormatString() const { return mFormatString; }
    virtual void SetVerticalForms(bool on) { mBlock.SetVerticalForms(on); }
    virtual bool IsVerticalForms() const { return mBlock.IsVerticalForms(); }
    bool needAutoAdjustTabstops() const { return mNeedAutoAdjustTabstops; }
    void setNeedAutoAdjustTabstops(bool on) { mNeedAutoAdjustTabstops = on; }

private:
    bool readBlocks(const CDDArchive &archive, FTComponentList *list);
    void readFillKeys(const CDDArchive &archive);
    void writeFillKeys(const CDDArchive &archive) const;
    QPointF portPoint(bool out) const;
    void registerChainUndo(UndoManager *undo, std::function<void()> inverse);

    mutable CDDTextBlock mBlock;
    // Undo managers holding actions of this box; they forget them when the box goes.
    std::vector<QPointer<UndoManager>> mUndoManagers;
    bool mFillBackground = false;
    // White, so a box filled before a colour is chosen keeps its (black) text readable.
    CDDColor mBackgroundColor{1, 1, 1, 1};
    int mStoredAlignment = 0;
    double mSavedAngle = 0;
    CDDString mFormatString;
    CDDString mDelimiterString;
    bool mNeedAutoAdjustTabstops = false;
    // The numbers this box was read with (0: none); they decide whether links agree.
    quint32 mReadID = 0, mReadPrevID = 0, mReadNextID = 0;
    // The element that held the box at the last look for its obstacles (checked every time).
    mutable std::atomic<const CFTCoreDoc *> mObstacleElement{nullptr};
};
