#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <memory>

class CFTTextExt;
class QMimeData;

// The imported records as one block of tagged text: read-only, drawn on the pane's blue-grey
// with a hint along the bottom. Dragging it carries a ready-made text box holding the text (its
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
    const QString &formatString() const { return m_formatString; }
    const QString &delimiterString() const { return m_delimiterString; }
    bool canCropContentsWidth() const { return m_canCropContentsWidth; }
    void setCanCropContentsWidth(bool crop) { m_canCropContentsWidth = crop; }
    void setNoDataText(const QString &text);
    void setDNDText(const QString &text);
    bool hasData() const;

    // A copy of the text in the user font of `size` points, tab stops fitted to its columns.
    std::unique_ptr<QTextDocument> createTextWithFontSize(double size) const;
    // A new text box (the caller owns it) of that size holding `text`, the format and delimiter.
    std::unique_ptr<CFTTextExt> createComponentWithText(const QTextDocument &text, double width, double height) const;
    // The drag's data: the box as document data (`encodeComponents` writes it: the window's
    // document does), the text in the engine's coding and the new-box marker.
    using ComponentWriter = std::function<QByteArray(CFTTextExt *component)>;
    void setComponentWriter(ComponentWriter writer) { m_writer = std::move(writer); }
    QMimeData *createDragData() const;
    // How many window units one point of the drag picture takes: the canvas's zoom when the
    // window's focus is on the canvas, else 1.
    double dragScale() const;
    // The picture that goes with a drag: the dragged box as it stands on the page, at
    // `dragScale()`.
    QPixmap createDragImage() const;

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

private:
    friend class CCDDragTextHintStrip;
    void paintHintStrip(QWidget *strip);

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
