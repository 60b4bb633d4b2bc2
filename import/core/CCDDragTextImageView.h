#pragma once

#include "import/core/CCDTaggedText.h"

#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QSizeF>
#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CCTextLook;
class CCTextStorage;
class CFTTextExt;
class QDrag;
class QMimeData;
class QTextCharFormat;

// The imported records as one block of tagged text: read-only, drawn on the pane's blue-grey
// with a hint along the bottom. Records one per line given as tagged text are drawn by the view
// itself, only the lines in sight, so that a long import shows at once; the whole text becomes
// a document only when one is asked for (document(): a drag, a pour into the design). Dragging it carries a ready-made text box holding the text (its
// tags, format and delimiter) to the canvas; a click without a drag pours the text into the
// selected text boxes of the document (clicked).
class CCDDragTextImageView : public QTextEdit
{
    Q_OBJECT
public:
    explicit CCDDragTextImageView(QWidget *parent = nullptr);
    ~CCDDragTextImageView() override;

    // Shows new records: the text, and the format and delimiter it was made with (a null one
    // keeps the old). Records one per line never wrap; others wrap at the view's width unless
    // wrapping is off.
    void setDataText(const QTextDocument *text, const QString &format, const QString &delimiter);
    // The same for the formatter's tagged text. Text that wraps is shown through a document.
    void setTaggedText(CCDTaggedText text, const QString &format, const QString &delimiter);
    // The shown text as a document (made on first request while the view draws tagged text
    // itself) and as plain text.
    QTextDocument *document() const;
    QString toPlainText() const;
    // Whether the view draws tagged text itself, its lines, the text of one and the line drawn
    // at a point of the viewport (-1 for none).
    bool drawsTaggedText() const { return bool(m_tagged); }
    int taggedLineCount() const { return int(m_lineStarts.size()); }
    QString taggedLine(int line) const;
    int taggedLineAt(const QPoint &viewportPoint) const;
    const QString &formatString() const { return m_formatString; }
    const QString &delimiterString() const { return m_delimiterString; }
    bool canCropContentsWidth() const { return m_canCropContentsWidth; }
    void setCanCropContentsWidth(bool crop) { m_canCropContentsWidth = crop; }
    void setNoDataText(const QString &text);
    void setDNDText(const QString &text);
    bool hasData() const;

    // A copy of the text in the user font of `size` points, tab stops fitted to its columns.
    std::unique_ptr<QTextDocument> createTextWithFontSize(double size) const;
    // The lines of that text that a box `height` points high can show (the whole text unless
    // the view draws tagged text), their columns set as the whole text's are.
    std::unique_ptr<QTextDocument> firstLinesWithFontSize(double size, double height) const;
    // A new text box (the caller owns it) of that size holding `text`, the format and delimiter.
    std::unique_ptr<CFTTextExt> createComponentWithText(const QTextDocument &text, double width, double height) const;
    static std::unique_ptr<CFTTextExt> makeTextBox(const QTextDocument &text, const QSizeF &size,
                                                   const QString &format, const QString &delimiter);
    // The drag's data (CCComponentsDragData): the box, the text in the engine's coding, the
    // new-box marker and the plain text, each made when first asked for; the box's document
    // data is written by `ComponentWriter` (the window's document writes it).
    using ComponentWriter = std::function<QByteArray(CFTTextExt *component)>;
    void setComponentWriter(ComponentWriter writer) { m_writer = std::move(writer); }
    QMimeData *createDragData() const;
    // The dragged box's text: the text in the user font at this size.
    static constexpr double kDragFontSize = 8;
    // How many window units one point of the drag picture takes: the canvas's zoom when the
    // window's focus is on the canvas, else 1.
    double dragScale() const;
    // The picture that goes with a drag: the dragged box as it stands on the page (its first
    // lines), at `dragScale()`.
    QPixmap createDragImage() const;
    // The drag a press and move starts (the view owns it; none without text), with its data and
    // picture, held at `hotSpot`.
    QDrag *createDrag(const QPoint &hotSpot);

    // The hint drawn along the bottom while the view holds text ("" when none is drawn).
    QString shownHint() const;
    static constexpr int kHintStripHeight = 23;

    double getContSizeY() const;

Q_SIGNALS:
    // A click without a drag.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class CCDDragTextHintStrip;
    void paintHintStrip(QWidget *strip);
    void clearTaggedText();
    void measureTaggedText();
    void paintTaggedText(QPainter &p, const QRect &area);
    void adjustTaggedScrollBars();
    // The part of the text from line `first` up to line `last` (excluded), and where a line
    // ends (its break left out).
    QString linesText(int first, int last) const;
    static QTextCharFormat dragFormat(double size);
    static std::unique_ptr<QTextDocument> dragText(const CCDTaggedText &tagged, const QTextCharFormat &font);
    static void writeDragText(const CCDTaggedText &tagged, const QTextCharFormat &font, QTextDocument *into);
    // Writes into a new box's text what a box `height` points high shows first, and leaves the
    // rest to come (the whole text at once when it is short); `reach` is the columns' reach by
    // the letters' advances (taggedColumnReach).
    static void beginDragText(const std::shared_ptr<const CCDTaggedText> &tagged, const QTextCharFormat &font,
                              std::vector<qreal> reach, CCTextStorage *into, double height);
    // Writes the text into a text holder's emptied text `into` as the holder's `look` laid over
    // it and its columns (set from the cells with `columns`, its default stops otherwise) would
    // leave the text written at once: what a box `height` points high shows first, the rest to
    // come. The look's fields share one paragraph style.
    static void beginHolderText(const std::shared_ptr<const CCDTaggedText> &tagged, const QTextCharFormat &font,
                                const CCTextLook &look, bool columns, CCTextStorage *into, double height);
    // How far the tagged text's tab columns reach by their letters' advances in `font`, worked
    // out once for the text and font.
    const std::vector<qreal> &taggedColumnReach(const QTextCharFormat &font) const;
    static QString plainOf(const CCDTaggedText &tagged);
    qsizetype lineEnd(int line) const;

    // Tagged text drawn by the view: the text, where each of its lines begins, the lines
    // measured for its width, the height of a line, the text's width as far as known, and a
    // document of the lines last drawn.
    std::shared_ptr<const CCDTaggedText> m_tagged;
    std::vector<qsizetype> m_lineStarts;
    std::vector<int> m_widestLines;
    qreal m_linePitch = 0;
    qreal m_taggedWidth = 0;
    bool m_adjustingBars = false;
    std::unique_ptr<QTextDocument> m_drawnLines;
    int m_drawnFirst = -1;
    int m_drawnLast = -1;
    mutable std::unique_ptr<QTextDocument> m_taggedDocument;
    mutable std::optional<std::vector<qreal>> m_reach;
    mutable QFont m_reachFont;

    QWidget *m_hintStrip = nullptr;
    QString m_emptyString;
    QString m_dndString;
    QString m_formatString;
    QString m_delimiterString;
    bool m_canCropContentsWidth = true;
    ComponentWriter m_writer;
    QPoint m_pressAt;
    bool m_pressed = false;
};
