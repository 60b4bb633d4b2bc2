#pragma once

#include "foundation/CDDColor.h"
#include "foundation/CDDString.h"
#include "foundation/FTUtilities.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextRange.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <vector>

class CCLayoutManager;
class CCTextContainer;
class CCTextEditorSession;
class CCFieldEditorSession;
class QEvent;
class CDDDrawer;
class CDDPen;
class CDDShadow;
class QPainter;

// One glyph drawn along a circle: baseline origin (x, y) on the page, minus its box width, its
// box height, and the rotation about (x, y) that turns the box (x, y)-(x + width, y + height)
// onto the glyph. The circle text component hit-tests its glyphs with these.
struct FTAGlyphLocation
{
    double x = 0;
    double y = 0;
    double width = 0;  // negative: minus the glyph box width
    double height = 0;
    double angle = 0;
};

// Which paragraph value SetParagraphSpacing and GetParagraphSpacing act on.
enum paragraphSpacingType { kLineSpacing = 0, kSpacingBefore = 1, kSpacingAfter = 2 };

// The styled text of every simple text object (text boxes, address text, circle text, counter,
// file and title fields, smart fields, the default style of a design element).
//
// The content is a QTextDocument laid out by a CCLayoutManager into one container: a plain
// container for ordinary text (padding 1 point), a CCircleTextContainer for circle text. A
// one-letter default text "M" keeps the style to use while the content is empty.
//
// None of the operations redraws or registers undo: the owning component does both.
class CDDText
{
public:
    explicit CDDText(bool isCircleText = false);
    ~CDDText();
    CDDText(const CDDText &) = delete;
    CDDText &operator=(const CDDText &) = delete;

    // ---- Content ----
    // Replaces the content by plain characters with `attributes` on all of them (none: the
    // storage's defaults). Nothing happens when `s` equals the current characters.
    void setString(const CDDString &s, const CCTextAttributes *attributes = nullptr);
    // Replaces the content by a copy of `text`.
    void setAttributedString(const QTextDocument &text);
    // A copy of the content (the caller owns it).
    std::unique_ptr<QTextDocument> getAttributedString() const;
    CDDString getString() const;
    QString plainString() const;
    bool isEmpty() const;
    int length() const;

    QTextDocument *contents() { return &mContents; }
    const QTextDocument *contents() const { return &mContents; }
    const QTextDocument *defaultText() const { return &mDefText; }
    CCLayoutManager *layoutManager() const { return mLayoutManager.get(); }
    CCTextContainer *getContainer() const { return mContainer.get(); }
    bool isCircleText() const { return m_bIsCircleText; }
    bool isNewText() const { return m_bIsNewText; }

    // ---- In-place editing in the shared field editor ----
    // The shared editor (none when no editing library registered one).
    static CCFieldEditorSession *sharedEditor();
    // Lays the shared editor over (x, y, width, height) less the inset, in document
    // coordinates, and edits this text's content in it; `event` (a key or a click) is replayed
    // in the editor. Alignment and angle are not used.
    void startEditing(double x, double y, double width, double height, textAlignment alignment, const QEvent *event,
                      bool addressField, double angle);
    // Ends editing when under way: the default text takes the style of the result.
    void endEditing();
    void selectAll();

    bool isEditing() const { return m_bIsEditing; }
    void setEditingSession(CCTextEditorSession *session); // nullptr ends it
    CCTextEditorSession *editingSession() const { return mEditor; }
    QRectF editorFrame() const { return _editorFrame; }
    void setEditorFrame(const QRectF &r) { _editorFrame = r; }
    // The editor's selection; an empty selection (or no editor) answers the whole text.
    CCTextRange getEditorSelectedRange() const;

    // ---- Style setters ----
    // All of the content (when not empty) and all of the default text get exactly `d`.
    void SetFontAttr(const CCTextAttributes &d, bool keepColour);
    // Each run gets `convert` of its own attributes; with keepColour a converted foreground
    // colour is replaced by the content's own (that of its first character) when it has one.
    void SetFontAttr(const std::function<CCTextAttributes(const CCTextAttributes &)> &convert, bool keepColour);
    void SetFont(const QFont &font);
    void SetFont(const std::function<QFont(const QFont &)> &convert);
    // SetFont with the environment's default font ("FTDefaultFont").
    void SetDefaultFont();
    void SetFontSize(double size);
    void ChangeFontSize(double delta);
    void setBold(bool bold);
    void setItalic(bool italic);
    void outline();   // toggles outline text (stroke width 3)
    void underline(); // toggles single underline
    void setTextColor(const CDDColor &colour);
    void setBaseline(float offset);
    void changeBaseline(double delta);
    void loosenKerning();
    void tightenKerning();
    void SetSpacingCharacter(float kern);
    void SetParagraphSpacing(paragraphSpacingType t, float v);
    void SetSpacingLine(float v) { SetParagraphSpacing(kLineSpacing, v); }
    void SetSpacingBeforeParagraph(float v) { SetParagraphSpacing(kSpacingBefore, v); }
    void SetSpacingAfterParagraph(float v) { SetParagraphSpacing(kSpacingAfter, v); }
    void SetAlignment(textAlignment a);

    // ---- Queries ----
    CCTextAttributes GetFontAttr(bool *mixed) const;
    bool IsEqualFontAttr(const CCTextAttributes &a) const;
    QFont GetFont(bool *mixed) const;
    bool IsEqualFont(const QFont &f) const;
    // Null while a range is selected in the editor.
    const CDDColor *getTextColor();
    float GetSpacingCharacter() const;
    float GetParagraphSpacing(paragraphSpacingType t) const;
    float GetSpacingLine() const { return GetParagraphSpacing(kLineSpacing); }
    float GetSpacingBeforeParagraph() const { return GetParagraphSpacing(kSpacingBefore); }
    float GetSpacingAfterParagraph() const { return GetParagraphSpacing(kSpacingAfter); }
    // The alignment of the first paragraph.
    textAlignment GetAlignment() const;
    QList<CCTextRange> paragraphsRangeForRange(CCTextRange r) const;
    QList<CCTextRange> paragraphsRangeForSelection() const;

    // ---- Measuring and fitting ----
    double GetBaseLineOffset();
    double getContSizeX();
    double getContSizeY();
    double minSizeY() const;
    double getContOffsetX() const;
    double getDefXSpacing();
    double getSpaceXSpacing(const char *s) const;
    // The kern that makes a single line `width` wide (0 for one character or none).
    float getCharacterSpacingForJustifyAligment(double width);
    void SetJustifiedSpacingCharacter(float kern);
    // Gives each data field of `target` the style its tag has in this text.
    void copyAttributesToString(QTextDocument *target) const;

    // ---- Drawing ----
    // Draws the frame (fill, outline) and the text laid out in (x, y, width, height), rotated
    // by `angle` about the frame's centre, through the drawer's painter. The drawer's scale
    // sets the width of the editing frame; `asCurves` (the caller passes the drawer's
    // textAsCurves) draws glyph outlines instead of text. `alignment`, `shadowFlag` and
    // `shadow` are the caller's and not used: alignment lives in the paragraph styles, and the
    // caller draws the shadow.
    void draw(double x, double y, double width, double height, bool fill, const CDDColor *fillColour,
              textAlignment alignment, bool shadowFlag, const CDDDrawer *drawer, double angle, const CDDShadow *shadow,
              const CDDColor *outlineColour, const CDDPen *pen, bool asCurves);

    // Lays the text along the ellipse inscribed in (x, y, width, height) and draws it; fills
    // `glyphs` with one record per glyph drawn. Right alignment ends the line at the start
    // angle, centre centres it there; glyphs are outlines when the drawer's textAsCurves is set.
    void drawCircleText(double x, double y, double width, double height, bool fill, const CDDColor *fillColour,
                        const CDDDrawer *drawer, double angle, double startAngle, bool alongBottom, textAlignment alignment,
                        std::vector<FTAGlyphLocation> *glyphs);

    double inset() const { return _inset; }
    void setInset(double inset) { _inset = inset; }

private:
    void InitLayoutManager();
    void copyFirstStyleToDefaultText();
    QTextCharFormat firstCharFormat() const;
    void applyToRuns(QTextDocument *doc, const std::function<void(QTextCharFormat &)> &change);
    void applyToDefault(const std::function<void(QTextCharFormat &)> &change);
    int placeForGetters() const;
    void resetEditorContainer();

    QTextDocument mContents;
    QTextDocument mDefText;
    std::unique_ptr<CCLayoutManager> mSpacingLayoutManager;
    std::unique_ptr<CCTextContainer> mSpacingTextContainer;
    QRectF _editorFrame;
    bool m_bIsEditing = false;
    bool m_bIsNewText = true;
    std::unique_ptr<CCLayoutManager> mLayoutManager;
    std::unique_ptr<CCTextContainer> mContainer;
    QImage mShadowCash;
    CDDColor _textColorCash;
    CDDColor _backColorCash = CDDColor(QColor(Qt::white));
    bool m_bIsCircleText = false;
    double _dSnapshotFontSize = 3.0;
    double _inset = 0.0;
    bool _editorWithScrolling = false;
    CCTextEditorSession *mEditor = nullptr;
};
