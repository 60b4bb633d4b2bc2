#include "import/core/CCDDragTextImageView.h"

#include "foundation/FTBundle.h"
#include "import/core/CCImportMimeTypes.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTTextExt.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextStorageCoding.h"
#include "text/CCTextTabStops.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
const QColor kBackground(214, 221, 229);
const QColor kEdge(142, 142, 142);

// Where a document starts a new line: the breaks its cursor makes blocks of, and the line
// separator.
bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2029 || c == 0x2028 || c == 0xfdd0 || c == 0xfdd1;
}

// How many of the longest lines are measured when tagged text is shown (the lines drawn later
// widen the text further when wider).
constexpr size_t kMeasuredLines = 32;
// Tab cells measured once for each text in its formats: the columns of a long list repeat most of
// their cells (an artist, a genre), and each measure lays a line out. A cell is known by its
// characters, the formats of its pieces and its paragraph's format, all a measure reads of it.
class RepeatedCellMeasure
{
public:
    double operator()(const QTextDocument *s, int from, int to)
    {
        if (to <= from)
            return measureTabCell(s, from, to);
        if (!m_block.isValid() || m_document != s || from < m_block.position()
            || from >= m_block.position() + m_block.length())
            m_block = s->findBlock(from);
        m_document = s;
        Cell cell;
        cell.formats.push_back(m_block.charFormatIndex());
        for (auto it = m_block.begin(); !it.atEnd(); ++it) {
            const QTextFragment piece = it.fragment();
            if (piece.position() >= to)
                break;
            const int start = std::max(from, piece.position());
            const int end = std::min(to, piece.position() + piece.length());
            if (start >= end)
                continue;
            cell.text += piece.text().mid(start - piece.position(), end - start);
            cell.formats.push_back(start - from);
            cell.formats.push_back(piece.charFormatIndex());
        }
        const auto known = m_widths.constFind(cell);
        if (known != m_widths.constEnd())
            return known.value();
        const double width = measureTabCell(s, from, to);
        m_widths.insert(cell, width);
        return width;
    }

private:
    struct Cell
    {
        QString text;
        QList<int> formats;
        friend bool operator==(const Cell &a, const Cell &b) { return a.text == b.text && a.formats == b.formats; }
        friend size_t qHash(const Cell &c, size_t seed = 0) { return qHashMulti(seed, c.text, c.formats); }
    };
    const QTextDocument *m_document = nullptr;
    QTextBlock m_block;
    QHash<Cell, double> m_widths;
};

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
    // The editor sets its bars from its own (empty) document: tagged text keeps its own.
    for (QScrollBar *bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::rangeChanged, this, [this] {
            if (m_tagged && !m_adjustingBars)
                adjustTaggedScrollBars();
        });
}

CCDDragTextImageView::~CCDDragTextImageView() = default;

void CCDDragTextImageView::setDataText(const QTextDocument *text, const QString &format, const QString &delimiter)
{
    if (text) {
        clearTaggedText();
        const bool wrap = m_canCropContentsWidth && delimiter != QLatin1String("\n")
            && (!delimiter.isNull() || m_delimiterString != QLatin1String("\n"));
        setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        // The editor's own first document goes with the change; ours are deleted here.
        QPointer<QTextDocument> old = QTextEdit::document();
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

void CCDDragTextImageView::setTaggedText(CCDTaggedText text, const QString &format, const QString &delimiter)
{
    // The view's own document is left empty; it decides the wrapping as for any text.
    const QTextDocument empty;
    setDataText(&empty, format, delimiter);
    // No records: the empty document says so (nothing to measure).
    if (text.text.isEmpty())
        return;
    if (lineWrapMode() != QTextEdit::NoWrap) {
        // Records run together wrap at the view's width: the document lays them out.
        const std::unique_ptr<QTextDocument> document = text.toDocument();
        setDataText(document.get(), QString(), QString());
        return;
    }
    // Where each line begins, and the lines likely widest: the longest, a tab counting as 8
    // letters (a heap of the few kept, the narrowest on top).
    const QString &all = text.text;
    const char16_t *c = reinterpret_cast<const char16_t *>(all.constData());
    const qsizetype n = all.size();
    std::vector<qsizetype> starts;
    starts.reserve(size_t(text.breaks.size() / 2 + 1));
    using Weight = std::pair<qsizetype, int>;
    std::vector<Weight> widest;
    auto weigh = [&widest](qsizetype weight, int line) {
        if (widest.size() == kMeasuredLines) {
            if (weight <= widest.front().first)
                return;
            std::pop_heap(widest.begin(), widest.end(), std::greater<Weight>());
            widest.pop_back();
        }
        widest.emplace_back(weight, line);
        std::push_heap(widest.begin(), widest.end(), std::greater<Weight>());
    };
    qsizetype start = 0, tabs = 0;
    for (qsizetype i = 0; i < n; ++i) {
#if defined(__SSE2__)
        // Eight characters at a time up to the next line break (tabs are counted).
        const __m128i zero = _mm_setzero_si128();
        while (i + 8 <= n) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + i));
            const __m128i tab = _mm_cmpeq_epi16(x, _mm_set1_epi16(u'\t'));
            const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(x, _mm_set1_epi16(u'\r')), zero);
            const __m128i belowSeparators = _mm_cmpeq_epi16(_mm_subs_epu16(x, _mm_set1_epi16(0x2027)), zero);
            const __m128i special = _mm_or_si128(_mm_andnot_si128(tab, control), _mm_andnot_si128(belowSeparators, _mm_set1_epi16(-1)));
            const quint32 tabs8 = quint32(_mm_movemask_epi8(tab));
            if (const int look = _mm_movemask_epi8(special)) {
                // Up to the first line break (or other control character) of the eight.
                const uint before = qCountTrailingZeroBits(quint32(look));
                tabs += qPopulationCount(tabs8 & ((1u << before) - 1)) / 2;
                i += before / 2;
                break;
            }
            tabs += qPopulationCount(tabs8) / 2;
            i += 8;
        }
        if (i >= n)
            break;
#endif
        const char16_t ch = c[i];
        if (ch > u'\r' && ch < 0x2028)
            continue;
        if (ch == u'\t') {
            ++tabs;
        } else if (isLineBreak(ch)) {
            weigh(i - start + 7 * tabs, int(starts.size()));
            starts.push_back(start);
            if (ch == u'\r' && i + 1 < n && c[i + 1] == u'\n')
                ++i;
            start = i + 1;
            tabs = 0;
        }
    }
    weigh(n - start + 7 * tabs, int(starts.size()));
    starts.push_back(start);
    m_tagged = std::make_shared<const CCDTaggedText>(std::move(text));
    m_lineStarts = std::move(starts);
    m_widestLines.clear();
    for (const Weight &line : widest)
        m_widestLines.push_back(line.second);
    measureTaggedText();
}

void CCDDragTextImageView::measureTaggedText()
{
    // The height of a line and the width of the widest lines, laid out as the document would.
    m_drawnLines.reset();
    m_drawnFirst = m_drawnLast = -1;
    std::unique_ptr<QTextDocument> probe(QTextEdit::document()->clone());
    probe->setDocumentMargin(0);
    probe->setPlainText(QStringLiteral("X\nX"));
    const QTextBlock firstBlock = probe->begin();
    m_linePitch = probe->documentLayout()->blockBoundingRect(firstBlock.next()).top()
        - probe->documentLayout()->blockBoundingRect(firstBlock).top();
    if (m_linePitch <= 0)
        m_linePitch = QFontMetricsF(probe->defaultFont()).lineSpacing();
    QStringList widest;
    for (const int line : m_widestLines)
        widest << taggedLine(line);
    probe->setPlainText(widest.join(QLatin1Char('\n')));
    m_taggedWidth = probe->documentLayout()->documentSize().width() + 2 * QTextEdit::document()->documentMargin();
    adjustTaggedScrollBars();
    viewport()->update();
}

void CCDDragTextImageView::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    // A new font (the editor's zoom among others) lays the lines out anew.
    if (m_tagged && event->type() == QEvent::FontChange)
        measureTaggedText();
}

void CCDDragTextImageView::clearTaggedText()
{
    m_tagged.reset();
    m_lineStarts.clear();
    m_widestLines.clear();
    m_drawnLines.reset();
    m_drawnFirst = m_drawnLast = -1;
    m_taggedDocument.reset();
}

QString CCDDragTextImageView::linesText(int first, int last) const
{
    if (!m_tagged || first >= last)
        return QString();
    return m_tagged->text.mid(m_lineStarts[size_t(first)], lineEnd(last - 1) - m_lineStarts[size_t(first)]);
}

qsizetype CCDDragTextImageView::lineEnd(int line) const
{
    if (line + 1 >= taggedLineCount())
        return m_tagged->text.size();
    // Before the break that begins the next line ("\r\n" is one).
    const qsizetype next = m_lineStarts[size_t(line) + 1];
    const QChar *c = m_tagged->text.constData();
    qsizetype end = next - 1;
    if (end > m_lineStarts[size_t(line)] && c[end] == u'\n' && c[end - 1] == u'\r')
        --end;
    return end;
}

QString CCDDragTextImageView::taggedLine(int line) const
{
    if (line < 0 || line >= taggedLineCount())
        return QString();
    return linesText(line, line + 1);
}

int CCDDragTextImageView::taggedLineAt(const QPoint &viewportPoint) const
{
    if (!m_tagged || m_linePitch <= 0 || !viewport()->rect().contains(viewportPoint))
        return -1;
    const qreal y = viewportPoint.y() + verticalScrollBar()->value() - QTextEdit::document()->documentMargin();
    if (y < 0)
        return -1;
    const auto line = qsizetype(std::floor(y / m_linePitch));
    return line < taggedLineCount() ? int(line) : -1;
}

void CCDDragTextImageView::adjustTaggedScrollBars()
{
    if (!m_tagged)
        return;
    m_adjustingBars = true;
    const QSize shown = viewport()->size();
    const double margin = QTextEdit::document()->documentMargin();
    const int height = int(std::ceil(2 * margin + double(taggedLineCount()) * m_linePitch));
    const int width = int(std::ceil(m_taggedWidth));
    verticalScrollBar()->setRange(0, std::max(0, height - shown.height()));
    verticalScrollBar()->setPageStep(shown.height());
    horizontalScrollBar()->setRange(0, std::max(0, width - shown.width()));
    horizontalScrollBar()->setPageStep(shown.width());
    m_adjustingBars = false;
}

void CCDDragTextImageView::paintTaggedText(QPainter &p, const QRect &area)
{
    if (m_linePitch <= 0)
        return;
    const double margin = QTextEdit::document()->documentMargin();
    // As the editor scrolls: right to left, the bar's value counts from its right end.
    const QScrollBar *across = horizontalScrollBar();
    const int dx = isRightToLeft() ? across->maximum() - across->value() : across->value();
    const int dy = verticalScrollBar()->value();
    const qreal top = dy + area.top() - margin;
    const qreal bottom = dy + area.bottom() + 1 - margin;
    const int first = int(std::clamp<qreal>(std::floor(top / m_linePitch), 0, taggedLineCount()));
    const int last = int(std::clamp<qreal>(std::ceil(bottom / m_linePitch) + 1, 0, taggedLineCount()));
    if (first >= last)
        return;
    // The lines in sight, laid out as the view's document lays out its lines (its font, tabs
    // and colours), kept while they stay in sight.
    if (!m_drawnLines || first != m_drawnFirst || last != m_drawnLast) {
        m_drawnLines.reset(QTextEdit::document()->clone());
        m_drawnLines->setDocumentMargin(0);
        m_drawnLines->setPlainText(linesText(first, last));
        m_drawnFirst = first;
        m_drawnLast = last;
        const qreal width = m_drawnLines->documentLayout()->documentSize().width() + 2 * margin;
        if (width > m_taggedWidth + 0.5) {
            m_taggedWidth = width;
            QMetaObject::invokeMethod(this, [this] { adjustTaggedScrollBars(); }, Qt::QueuedConnection);
        }
    }
    const QPointF origin(margin - dx, margin + first * m_linePitch - dy);
    p.save();
    p.translate(origin);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = QRectF(area).translated(-origin);
    p.setClipRect(context.clip);
    m_drawnLines->documentLayout()->draw(&p, context);
    p.restore();
}

QTextDocument *CCDDragTextImageView::document() const
{
    if (!m_tagged)
        return QTextEdit::document();
    if (!m_taggedDocument) {
        m_taggedDocument = m_tagged->toDocument();
        m_taggedDocument->setDefaultFont(QTextEdit::document()->defaultFont());
        m_taggedDocument->setDocumentMargin(QTextEdit::document()->documentMargin());
    }
    return m_taggedDocument.get();
}

QString CCDDragTextImageView::toPlainText() const
{
    if (!m_tagged)
        return QTextEdit::toPlainText();
    // As a document answers it: each line break a line end, non-breaking spaces plain.
    QString plain = m_tagged->text;
    qsizetype out = 0;
    const qsizetype n = plain.size();
    QChar *c = plain.data();
    for (qsizetype i = 0; i < n; ++i) {
        QChar ch = c[i];
        if (ch == u'\r' && i + 1 < n && c[i + 1] == u'\n')
            continue;
        if (isLineBreak(ch.unicode()))
            ch = u'\n';
        else if (ch == QChar::Nbsp)
            ch = u' ';
        c[out++] = ch;
    }
    plain.truncate(out);
    return plain;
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
    if (m_tagged) {
        QAbstractScrollArea::resizeEvent(event);
        adjustTaggedScrollBars();
    } else {
        QTextEdit::resizeEvent(event);
    }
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
    return m_tagged ? !m_tagged->text.isEmpty() : !QTextEdit::document()->isEmpty();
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
    if (m_tagged) {
        QPainter p(viewport());
        paintTaggedText(p, event->rect());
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
    if (QDrag *drag = createDrag(m_pressAt))
        drag->exec(Qt::CopyAction);
}

QDrag *CCDDragTextImageView::createDrag(const QPoint &hotSpot)
{
    if (!hasData())
        return nullptr;
    // One text for the dragged box and its picture.
    const std::unique_ptr<QTextDocument> text = createTextWithFontSize(kDragFontSize);
    auto *drag = new QDrag(this);
    drag->setMimeData(createDragData(*text));
    drag->setPixmap(createDragImage(*text));
    drag->setHotSpot(hotSpot);
    return drag;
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
    return createDragImage(*createTextWithFontSize(kDragFontSize));
}

QPixmap CCDDragTextImageView::createDragImage(QTextDocument &text) const
{
    const double scale = dragScale();
    const double width = std::max(1, viewport()->width());
    const double height = std::max(1.0, std::min<double>(viewport()->height(), getContSizeY()));
    QPixmap picture(std::max(1, qRound(width * scale)), std::max(1, qRound(height * scale)));
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setOpacity(0.7);
    p.scale(scale, scale);
    text.drawContents(&p, QRectF(0, 0, width, height));
    return picture;
}

double CCDDragTextImageView::getContSizeY() const
{
    if (m_tagged)
        return 2 * QTextEdit::document()->documentMargin() + double(taggedLineCount()) * m_linePitch;
    return QTextEdit::document()->documentLayout() ? QTextEdit::document()->size().height() : 0;
}

std::unique_ptr<QTextDocument> CCDDragTextImageView::createTextWithFontSize(double size) const
{
    QTextCharFormat font;
    QFont user = QApplication::font();
    user.setPointSizeF(size);
    font.setFont(user, QTextCharFormat::FontPropertiesSpecifiedOnly);
    std::unique_ptr<QTextDocument> copy;
    if (m_tagged) {
        // Tagged text drawn by the view goes straight into a document in that font, rather
        // than into the view's document, then a copy of it, then the font over each run.
        copy = m_tagged->toDocument(font);
        CCText::prepareStorage(copy.get());
    } else {
        copy.reset(document()->clone());
        CCText::prepareStorage(copy.get());
        QTextCursor all(copy.get());
        all.select(QTextCursor::Document);
        all.mergeCharFormat(font);
    }
    adjustTabstopsForString(copy.get(), RepeatedCellMeasure());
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
    return createDragData(*createTextWithFontSize(kDragFontSize));
}

QMimeData *CCDDragTextImageView::createDragData(const QTextDocument &text) const
{
    const double width = viewport()->width();
    const double height = std::min<double>(viewport()->height(), getContSizeY());
    const std::unique_ptr<CFTTextExt> component = createComponentWithText(text, width, height);
    auto *data = new QMimeData;
    if (m_writer) {
        const QByteArray components = m_writer(component.get());
        if (!components.isEmpty())
            data->setData(CCImportMimeTypes::kComponents, components);
    }
    data->setData(CCImportMimeTypes::kAttributedText, CCTextStorageCoding::encode(text));
    data->setData(CCImportMimeTypes::kNewTextBox, "YES");
    data->setText(text.toPlainText());
    return data;
}
