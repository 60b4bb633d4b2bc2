#include "import/core/CCDDragTextImageView.h"

#include "foundation/FTBundle.h"
#include "import/core/CCImportMimeTypes.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTTextExt.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextStorageCoding.h"
#include "text/CCTextTabStops.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

namespace {
const QColor kBackground(214, 221, 229);
const QColor kEdge(142, 142, 142);
} // namespace

// The strip below the text (the view keeps its bottom 23 points free of text): the hint and the
// bottom edge line.
class CCDDragTextHintStrip : public QWidget
{
public:
    explicit CCDDragTextHintStrip(CCDDragTextImageView *view) : QWidget(view), m_view(view)
    {
        setObjectName(QStringLiteral("hintStrip"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override { m_view->paintHintStrip(this); }

private:
    CCDDragTextImageView *m_view;
};

CCDDragTextImageView::CCDDragTextImageView(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("recordsView"));
    m_emptyString = FTLocalizedString("No Data", "vosk");
    m_dndString = QStringLiteral("   ") + FTLocalizedString("Drag this Text to the Design", "vosk");
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::NoWrap);
    document()->setDocumentMargin(5);
    viewport()->setAutoFillBackground(false);
    setViewportMargins(0, 0, 0, kHintStripHeight);
    viewport()->setCursor(Qt::OpenHandCursor);
    // The canvas keeps the focus, so that a drag is pictured at its zoom.
    setFocusPolicy(Qt::NoFocus);
    m_hintStrip = new CCDDragTextHintStrip(this);
}

CCDDragTextImageView::~CCDDragTextImageView() = default;

void CCDDragTextImageView::setDataText(const QTextDocument *text, const QString &format, const QString &delimiter)
{
    if (text) {
        const bool wrap = m_canCropContentsWidth && delimiter != QLatin1String("\n")
            && (!delimiter.isNull() || m_delimiterString != QLatin1String("\n"));
        setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        // The editor's own first document goes with the change; ours are deleted here.
        QPointer<QTextDocument> old = document();
        QTextDocument *shown = text->clone(this);
        shown->setDocumentMargin(5);
        setDocument(shown);
        if (old && old != shown && old->parent() == this)
            old->deleteLater();
    }
    if (!format.isNull())
        m_formatString = format;
    if (!delimiter.isNull())
        m_delimiterString = delimiter;
    viewport()->update();
    m_hintStrip->update();
    if (parentWidget())
        parentWidget()->update();
}

void CCDDragTextImageView::setNoDataText(const QString &text)
{
    m_emptyString = text;
    viewport()->update();
}

void CCDDragTextImageView::setDNDText(const QString &text)
{
    m_dndString = QStringLiteral("   ") + text;
    viewport()->update();
    m_hintStrip->update();
}

QString CCDDragTextImageView::shownHint() const
{
    return hasData() ? m_dndString : QString();
}

void CCDDragTextImageView::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    const QRect inside = contentsRect();
    m_hintStrip->setGeometry(inside.left(), inside.bottom() + 1 - kHintStripHeight, inside.width(), kHintStripHeight);
    m_hintStrip->raise();
}

void CCDDragTextImageView::paintHintStrip(QWidget *strip)
{
    QPainter p(strip);
    p.fillRect(strip->rect(), kBackground);
    p.setPen(kEdge);
    p.drawLine(0, strip->height() - 1, strip->width(), strip->height() - 1);
    const QString hint = shownHint();
    if (hint.isEmpty())
        return;
    QFont font = QApplication::font();
    font.setPointSizeF(10);
    p.setFont(font);
    p.setPen(Qt::gray);
    // Twenty points high, 22 above the bottom edge.
    p.drawText(QRect(0, strip->height() - 22, strip->width(), 20), Qt::AlignLeft | Qt::AlignVCenter, hint);
}

bool CCDDragTextImageView::hasData() const
{
    return !document()->isEmpty();
}

void CCDDragTextImageView::paintEvent(QPaintEvent *event)
{
    {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), kBackground);
        p.setPen(kEdge);
        p.drawLine(0, 0, viewport()->width(), 0);
    }
    if (!hasData()) {
        QPainter p(viewport());
        QFont font = p.font();
        font.setPointSizeF(12);
        p.setFont(font);
        p.setPen(Qt::gray);
        p.drawText(QRect(0, viewport()->height() / 2 - 10, viewport()->width(), 24), Qt::AlignHCenter | Qt::AlignTop,
                   m_emptyString);
        return;
    }
    QTextEdit::paintEvent(event);
}

void CCDDragTextImageView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept(); // a right click does nothing
}

void CCDDragTextImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !hasData()) {
        event->accept();
        return;
    }
    m_pressed = true;
    m_pressAt = event->position().toPoint();
    event->accept();
}

void CCDDragTextImageView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_pressed || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    m_pressed = false;
    QMimeData *data = createDragData();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(createDragImage());
    drag->setHotSpot(m_pressAt);
    drag->exec(Qt::CopyAction);
}

void CCDDragTextImageView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        Q_EMIT clicked();
    }
}

double CCDDragTextImageView::dragScale() const
{
    QWidget *focus = window() ? window()->focusWidget() : nullptr;
    if (auto *canvas = dynamic_cast<CCDocView *>(focus)) {
        const double zoom = canvas->convertToPoint(1);
        if (zoom > 0)
            return zoom;
    }
    return 1;
}

QPixmap CCDDragTextImageView::createDragImage() const
{
    const double scale = dragScale();
    const std::unique_ptr<QTextDocument> text = createTextWithFontSize(8);
    const double width = std::max(1, viewport()->width());
    const double height = std::max(1.0, std::min<double>(viewport()->height(), getContSizeY()));
    QPixmap picture(std::max(1, qRound(width * scale)), std::max(1, qRound(height * scale)));
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setOpacity(0.7);
    p.scale(scale, scale);
    text->drawContents(&p, QRectF(0, 0, width, height));
    return picture;
}

double CCDDragTextImageView::getContSizeY() const
{
    return document()->documentLayout() ? document()->size().height() : 0;
}

std::unique_ptr<QTextDocument> CCDDragTextImageView::createTextWithFontSize(double size) const
{
    std::unique_ptr<QTextDocument> copy(document()->clone());
    CCText::prepareStorage(copy.get());
    QTextCursor all(copy.get());
    all.select(QTextCursor::Document);
    QTextCharFormat font;
    QFont user = QApplication::font();
    user.setPointSizeF(size);
    font.setFont(user, QTextCharFormat::FontPropertiesSpecifiedOnly);
    all.mergeCharFormat(font);
    adjustTabstopsForString(copy.get());
    return copy;
}

std::unique_ptr<CFTTextExt> CCDDragTextImageView::createComponentWithText(const QTextDocument &text, double width,
                                                                           double height) const
{
    auto component = std::make_unique<CFTTextExt>(0, 0, std::max(1.0, width), std::max(1.0, height));
    component->SetAttributedString(text);
    component->SetFormatString(CDDString(m_formatString));
    component->SetDelimeterString(CDDString(m_delimiterString));
    return component;
}

QMimeData *CCDDragTextImageView::createDragData() const
{
    if (!hasData())
        return nullptr;
    const std::unique_ptr<QTextDocument> text = createTextWithFontSize(8);
    const double width = viewport()->width();
    const double height = std::min<double>(viewport()->height(), getContSizeY());
    const std::unique_ptr<CFTTextExt> component = createComponentWithText(*text, width, height);
    auto *data = new QMimeData;
    if (m_writer) {
        const QByteArray components = m_writer(component.get());
        if (!components.isEmpty())
            data->setData(CCImportMimeTypes::kComponents, components);
    }
    data->setData(CCImportMimeTypes::kAttributedText, CCTextStorageCoding::encode(*text));
    data->setData(CCImportMimeTypes::kNewTextBox, "YES");
    data->setText(text->toPlainText());
    return data;
}
