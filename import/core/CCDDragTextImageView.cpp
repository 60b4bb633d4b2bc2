#include "import/core/CCDDragTextImageView.h"

#include "document/CCComponentsDragData.h"
#include "foundation/FTBundle.h"
#include "import/core/CCDWrappedMessage.h"
#include "import/core/CCImportMimeTypes.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTTextExt.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextStorage.h"
#include "text/CCTextStorageCoding.h"
#include "text/CCTextTabStops.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRawFont>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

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
// The advances of letters in one font by its design metrics, at a letter spacing, each read once:
// unknown (negative) for letters whose advance depends on their neighbours (marks, scripts
// shaped together) or that the font lacks.
class LetterAdvances
{
public:
    explicit LetterAdvances(const QFont &font, float spacing = 0)
        : m_raw(QRawFont::fromFont(CCText::layoutFont(font))), m_spacing(spacing)
    {
    }

    float operator()(char16_t c)
    {
        float &a = m_advances[c];
        if (a != kUnread)
            return a;
        a = kUnknown;
        const bool simple = (c >= 0x20 && c < 0x300) || (c >= 0x370 && c < 0x590) || (c >= 0x1e00 && c < 0x2000)
            || (c >= 0x2010 && c < 0x2028) || (c >= 0x3000 && c < 0xa000) || (c >= 0xac00 && c < 0xd7a4)
            || (c >= 0xff01 && c < 0xfff0);
        if (!simple || !m_raw.isValid())
            return a;
        const QChar ch(c);
        quint32 glyph = 0;
        int count = 1;
        QPointF step;
        if (m_raw.glyphIndexesForChars(&ch, 1, &glyph, &count) && count == 1 && glyph != 0
            && m_raw.advancesForGlyphIndexes(&glyph, &step, 1, QRawFont::UseDesignMetrics))
            a = float(std::max<qreal>(0, step.x() + m_spacing));
        return a;
    }

private:
    static constexpr float kUnknown = -1, kUnread = -2;
    QRawFont m_raw;
    float m_spacing;
    std::vector<float> m_advances = std::vector<float>(0x10000, kUnread);
};

// How far each tab column of a text reaches: the default stop the widest cell's tab jumps to,
// from the advances of its letters (the text's cells are not laid out one by one: a long list
// has as many as it has records). A cell with a letter of unknown advance is left out. The text
// is walked a piece at a time, each piece's letters in one font.
class ColumnWalk
{
public:
    void walk(QStringView piece, LetterAdvances &advances)
    {
        constexpr size_t kMaxColumns = 100;
        for (const QChar letter : piece) {
            const char16_t ch = letter.unicode();
            if (ch == u'\t') {
                if (m_known && m_column < kMaxColumns) {
                    if (m_reach.size() <= m_column)
                        m_reach.resize(m_column + 1, 0);
                    const qreal stop = (std::floor(m_x / kCCDefaultTabInterval) + 1) * kCCDefaultTabInterval;
                    m_reach[m_column] = std::max(m_reach[m_column], stop);
                }
                ++m_column;
                m_x = 0;
                m_known = true;
            } else if (ch == u'\n' || ch == u'\r' || ch == 0x2029) {
                m_column = 0;
                m_x = 0;
                m_known = true;
            } else if (m_known) {
                const float a = advances(ch);
                if (a < 0)
                    m_known = false;
                else
                    m_x += a;
            }
        }
    }
    const std::vector<qreal> &reach() const { return m_reach; }

private:
    std::vector<qreal> m_reach;
    size_t m_column = 0;
    qreal m_x = 0;
    bool m_known = true;
};

// How far each tab column of `text` reaches with its cells in `font`.
std::vector<qreal> columnReach(const QString &text, const QFont &font)
{
    LetterAdvances advances(font);
    ColumnWalk columns;
    columns.walk(text, advances);
    return columns.reach();
}

// The same for a text whose runs are in formats of their own (poured into a holder's look): each
// letter takes its advance in its run's font, at the letter spacing of the run's format.
std::vector<qreal> columnReach(const CCDTaggedText &tagged, CCDTaggedText::RunFormats &formats, const QFont &base)
{
    std::vector<std::unique_ptr<LetterAdvances>> fonts;
    QHash<QString, LetterAdvances *> fontOf;
    auto advancesFor = [&](const QTextCharFormat &format) {
        const QFont font = format.font().resolve(base);
        const float spacing = float(CCText::kern(format));
        const QString key = font.key() + QLatin1Char('/') + QString::number(spacing);
        LetterAdvances *&known = fontOf[key];
        if (!known) {
            fonts.push_back(std::make_unique<LetterAdvances>(font, spacing));
            known = fonts.back().get();
        }
        return known;
    };
    LetterAdvances *plain = advancesFor(formats.plain());
    // The fonts of the runs by tag (a list has a few tags, each in runs by the thousand).
    std::vector<LetterAdvances *> ofRun;
    const QStringView text(tagged.text);
    const qsizetype n = text.size();
    ColumnWalk columns;
    qsizetype at = 0;
    for (const CCDTaggedText::Run &r : tagged.runs) {
        const qsizetype start = std::min<qsizetype>(r.start, n), end = std::min<qsizetype>(qsizetype(r.start) + r.length, n);
        if (start < at)
            continue;
        columns.walk(text.mid(at, start - at), *plain);
        LetterAdvances *own = nullptr;
        if (r.tag >= 0 && r.tag < (1 << 15)) {
            const size_t key = size_t(r.tag) * 2 + (r.second ? 1 : 0);
            if (key >= ofRun.size())
                ofRun.resize(key + 1, nullptr);
            if (!ofRun[key])
                ofRun[key] = advancesFor(formats.tagged(r));
            own = ofRun[key];
        } else {
            own = advancesFor(formats.tagged(r));
        }
        columns.walk(text.mid(start, end - start), *own);
        at = end;
    }
    columns.walk(text.mid(at), *plain);
    return columns.reach();
}

// How many tab-ended cells the text's last line has: its columns, as adjustTabstopsForString
// takes them.
size_t lastLineColumns(const QString &text)
{
    qsizetype end = text.size();
    if (end > 0 && isLineBreak(text.at(end - 1).unicode())) {
        --end;
        if (end > 0 && text.at(end) == u'\n' && text.at(end - 1) == u'\r')
            --end;
    }
    size_t columns = 0;
    for (qsizetype i = end - 1; i >= 0 && !isLineBreak(text.at(i).unicode()); --i)
        columns += text.at(i) == u'\t' ? 1 : 0;
    return columns;
}

// How far each tab column of the last line reaches with the whole text's cells as laid out, each
// with its closing tab (the distinct cells measured on other processors): the columns
// adjustTabstopsForString would set.
std::vector<qreal> laidOutColumnReach(const CCDTaggedText &tagged, const QFont &font)
{
    const QString &text = tagged.text;
    // Keyed by views into the text, which outlives the hash: no copy of each cell.
    QHash<QStringView, quint32> distinct;
    std::vector<QStringView> cells;
    // Each cell of each line: its column and which distinct cell it is.
    std::vector<std::pair<quint32, quint32>> occurrences;
    size_t column = 0;
    qsizetype cellStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text.at(i).unicode();
        if (ch == u'\t') {
            const QStringView cell = QStringView(text).mid(cellStart, i - cellStart);
            const qsizetype before = distinct.size();
            quint32 &id = distinct[cell];
            if (distinct.size() != before) {
                id = quint32(cells.size());
                cells.push_back(cell);
            }
            occurrences.emplace_back(quint32(column), id);
            ++column;
            cellStart = i + 1;
        } else if (isLineBreak(ch)) {
            if (ch == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            column = 0;
            cellStart = i + 1;
        }
    }
    distinct.clear();
    const std::vector<qreal> measured = measureTabCellsAside(std::move(cells), font).get();
    std::vector<qreal> reach(lastLineColumns(text), 0);
    for (const auto &[at, cell] : occurrences)
        if (at < reach.size())
            reach[at] = std::max(reach[at], measured[cell]);
    return reach;
}

// The laid-out column reach of a text, worked out on the machine's other processors while a box
// takes the text; the program waits for it only when it ends (the pool's work is waited for).
class ColumnReachAside
{
public:
    ColumnReachAside(std::shared_ptr<const CCDTaggedText> tagged, const QFont &font)
    {
        QThreadPool::globalInstance()->start([state = m_state, tagged = std::move(tagged), font] {
            std::vector<qreal> reach = laidOutColumnReach(*tagged, font);
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->reach = std::move(reach);
            state->done = true;
            state->ready.notify_all();
        });
    }
    bool isReady() const
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->done;
    }
    std::vector<qreal> take() const
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        m_state->ready.wait(lock, [this] { return m_state->done; });
        return m_state->reach;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable ready;
        bool done = false;
        std::vector<qreal> reach;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The parts a long text comes in after what a box shows first: some 4,000 characters ending
// after a line break where one comes soon, never between the halves of a character.
CCDTaggedText::Position partEnd(const QString &text, CCDTaggedText::Position from)
{
    constexpr qsizetype kPart = 4096;
    const qsizetype n = text.size();
    qsizetype to = std::min(n, qsizetype(from) + kPart);
    while (to < n && to < qsizetype(from) + 2 * kPart && !isLineBreak(text.at(to - 1).unicode()))
        ++to;
    if (to < n && (text.at(to - 1).isHighSurrogate() || (text.at(to - 1) == u'\r' && text.at(to) == u'\n')))
        ++to;
    return CCDTaggedText::Position(to);
}

// Writes the next part of a text coming in parts, and notes where the rest begins and how long
// the document then is.
void writeNextPart(const CCDTaggedText &tagged, CCDTaggedText::RunFormats &formats, QTextDocument *document,
                   CCDTaggedText::Position &next, int &written)
{
    const CCDTaggedText::Position to = partEnd(tagged.text, next);
    tagged.writePart(document, formats, next, to);
    next = to;
    written = document->characterCount();
}

// The height a dropped box's first lines cover: a page's, whatever the box's own (a drop on the
// canvas may size the box to the page's edges).
constexpr double kFirstLinesHeight = 1200;

// Where the part of `text` a box `height` points high shows first ends: the lines it shows at
// the smallest pitch a line of the font can have, and one more.
qsizetype firstPartEnd(const QString &text, const QTextCharFormat &font, double height)
{
    const qreal pitch = std::max<qreal>(1, QFontMetricsF(font.font()).height() * 0.5);
    const qsizetype lines = qsizetype(std::ceil(std::max(kFirstLinesHeight, height) / pitch)) + 1;
    qsizetype first = 0;
    for (qsizetype seen = 0; first < text.size() && seen < lines; ++first)
        seen += isLineBreak(text.at(first).unicode()) ? 1 : 0;
    if (first > 0 && first < text.size() && text.at(first - 1) == u'\r' && text.at(first) == u'\n')
        ++first;
    return first;
}

} // namespace

// The data of a drag of the records: the box's text is made when the drop or a reader first
// asks (a long list's text takes seconds to make and its document data more to write, none of
// which a drag that is never dropped should cost), and each type is written once.
class CCDDragTextData : public CCComponentsDragData
{
public:
    struct Text
    {
        std::function<std::shared_ptr<const QTextDocument>()> make;
        std::function<QString()> plain;
        // Writes the text into a box's empty text, where it can be made there rather than
        // copied, the lines a box of the given height shows first (optional).
        std::function<void(CCTextStorage *into, double height)> write;
        // Writes the text into a text holder's emptied text in the holder's look (optional).
        std::function<void(CCTextStorage *into, const CCTextLook &look, bool columns, double height)> pour;
    };
    CCDDragTextData(Text text, QString format, QString delimiter, const QSizeF &size,
                    CCDDragTextImageView::ComponentWriter writer);
    ~CCDDragTextData() override;

    FTComponentList makeComponents() const override;
    bool canPourInto(const CCTextLook &look) const override;
    void pourInto(CCTextStorage *into, const CCTextLook &look, bool columns, double height) const override;
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    const QTextDocument *text() const;

    std::function<std::shared_ptr<const QTextDocument>()> m_make;
    std::function<QString()> m_plain;
    std::function<void(CCTextStorage *into, double height)> m_write;
    std::function<void(CCTextStorage *into, const CCTextLook &look, bool columns, double height)> m_pour;
    QString m_format;
    QString m_delimiter;
    QSizeF m_size;
    CCDDragTextImageView::ComponentWriter m_writer;
    mutable std::shared_ptr<const QTextDocument> m_text;
    mutable QString m_plainText;
    mutable QHash<QString, QByteArray> m_written;
};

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
    m_reach.reset();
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
    return plainOf(*m_tagged);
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
        // The message in the view's whole width (less the text's 5-point inset on each side),
        // wrapped and centred, from half its height down where it fits.
        QPainter p(viewport());
        QFont font = p.font();
        font.setPointSizeF(12);
        p.setPen(Qt::gray);
        const QRectF area = QRectF(viewport()->rect()).adjusted(5, 0, -5, 0);
        const CCDWrappedMessage message(m_emptyString, font, area.width());
        message.draw(&p, message.placeIn(area).topLeft());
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
    auto *drag = new QDrag(this);
    drag->setMimeData(createDragData());
    drag->setPixmap(createDragImage());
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
    if (!hasData())
        return QPixmap();
    const double scale = dragScale();
    const double width = std::max(1, viewport()->width());
    const double height = std::max(1.0, std::min<double>(viewport()->height(), getContSizeY()));
    // The picture shows the box's first lines: records one per line drawn by the view give only
    // the lines the box's height can show, their columns as wide as the whole text makes them.
    const std::unique_ptr<QTextDocument> text =
        m_tagged ? firstLinesWithFontSize(kDragFontSize, height) : createTextWithFontSize(kDragFontSize);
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
    if (m_tagged)
        return 2 * QTextEdit::document()->documentMargin() + double(taggedLineCount()) * m_linePitch;
    return QTextEdit::document()->documentLayout() ? QTextEdit::document()->size().height() : 0;
}

QTextCharFormat CCDDragTextImageView::dragFormat(double size)
{
    QTextCharFormat font;
    QFont user = QApplication::font();
    user.setPointSizeF(size);
    font.setFont(user, QTextCharFormat::FontPropertiesSpecifiedOnly);
    return font;
}

std::unique_ptr<QTextDocument> CCDDragTextImageView::dragText(const CCDTaggedText &tagged, const QTextCharFormat &font)
{
    // Straight into a document in that font, rather than into a document, then a copy of it,
    // then the font over each run.
    std::unique_ptr<QTextDocument> text = std::make_unique<QTextDocument>();
    CCText::prepareStorage(text.get());
    writeDragText(tagged, font, text.get());
    return text;
}

void CCDDragTextImageView::writeDragText(const CCDTaggedText &tagged, const QTextCharFormat &font, QTextDocument *into)
{
    // Every character is in the one font (the runs differ by their tags alone): a cell is known
    // by its characters. The distinct cells are measured on other processors while the text is
    // written here; each column then reaches past its widest cell.
    std::future<std::vector<qreal>> measuring = std::async(
        std::launch::async,
        [&tagged, font = fontOfItsOwn(font.font().resolve(into->defaultFont()))] { return laidOutColumnReach(tagged, font); });
    tagged.writeInto(into, font);
    setTabstopsForColumnReach(into, measuring.get());
}

void CCDDragTextImageView::beginDragText(const std::shared_ptr<const CCDTaggedText> &tagged, const QTextCharFormat &font,
                                         std::vector<qreal> reach, CCTextStorage *into, double height)
{
    const QString &text = tagged->text;
    const qsizetype first = firstPartEnd(text, font, height);
    if (first >= text.size()) {
        writeDragText(*tagged, font, into);
        return;
    }
    // Those lines now, their columns as far as the whole text's cells reach by their letters'
    // advances; the rest comes a part at a time while the window waits for input. With the
    // last part the columns take the cells as laid out (measured meanwhile on other
    // processors) where those reach elsewhere, as a text written at once has them.
    auto formats = std::make_shared<CCDTaggedText::RunFormats>(font);
    tagged->writePart(into, *formats, 0, CCDTaggedText::Position(first));
    reach.resize(lastLineColumns(text), 0);
    setTabstopsForColumnReach(into, reach);
    const ColumnReachAside laidOut(tagged, fontOfItsOwn(font.font().resolve(into->defaultFont())));
    into->setTextToCome([tagged, formats, laidOut, reach = std::move(reach), next = CCDTaggedText::Position(first),
                         written = into->characterCount()](QTextDocument *document, QDeadlineTimer until) mutable {
        const auto end = CCDTaggedText::Position(tagged->text.size());
        // A text changed otherwise meanwhile takes nothing more.
        if (document->characterCount() != written)
            return true;
        while (next < end) {
            writeNextPart(*tagged, *formats, document, next, written);
            if (until.hasExpired())
                return false;
        }
        if (!until.isForever() && !laidOut.isReady())
            return false;
        const std::vector<qreal> laidOutReach = laidOut.take();
        // Over the paragraphs' style before the first columns were set (none), as the text
        // written at once has its stops.
        if (laidOutReach != reach)
            setTabstopsForColumnReach(document, laidOutReach, QTextBlockFormat());
        return true;
    });
}

void CCDDragTextImageView::beginHolderText(const std::shared_ptr<const CCDTaggedText> &tagged, const QTextCharFormat &font,
                                           const CCTextLook &look, bool columns, CCTextStorage *into, double height)
{
    // The holder's paragraph style goes on the first paragraph, and every paragraph written
    // after it takes it on; without columns of its own the holder keeps its default stops.
    const QTextBlockFormat paragraph = look.sharedParagraph().value_or(QTextBlockFormat());
    QTextBlockFormat style = paragraph;
    if (!columns) {
        style.clearProperty(QTextFormat::TabPositions);
        style.clearProperty(CCTextProperty::TextListTab);
    }
    const bool undo = into->isUndoRedoEnabled();
    into->setUndoRedoEnabled(false);
    QTextCursor(into).setBlockFormat(style);
    into->setUndoRedoEnabled(undo);
    auto formats = std::make_shared<CCDTaggedText::RunFormats>(font, look);
    const QString &text = tagged->text;
    const auto first = CCDTaggedText::Position(firstPartEnd(text, font, height));
    tagged->writePart(into, *formats, 0, first);
    // The columns the whole text's cells reach by their letters' advances now; with the last
    // part, those of the cells as laid out (measured a part at a time as the parts come) where
    // they reach elsewhere.
    std::vector<qreal> reach;
    if (columns) {
        reach = columnReach(*tagged, *formats, into->defaultFont());
        reach.resize(lastLineColumns(text), 0);
        setTabstopsForColumnReach(into, reach, paragraph);
    }
    const auto finish = [columns, paragraph, reach](QTextDocument *document, CCTabColumnsMeasure &measured) {
        if (!columns)
            return;
        const std::vector<qreal> laidOut = measured.reach();
        if (!laidOut.empty()) {
            if (laidOut != reach)
                setTabstopsForColumnReach(document, laidOut, paragraph);
            return;
        }
        // No columns: the paragraphs keep the holder's style, but an empty one after a text
        // ending in a paragraph break, which no run of the text reaches.
        QTextBlock last = document->lastBlock();
        if (last.length() <= 1 && last.previous().isValid()) {
            const bool undo = document->isUndoRedoEnabled();
            document->setUndoRedoEnabled(false);
            QTextCursor(last).setBlockFormat(QTextBlockFormat());
            document->setUndoRedoEnabled(undo);
        }
    };
    auto measured = std::make_shared<CCTabColumnsMeasure>();
    if (first >= text.size()) {
        if (columns)
            measured->measure(into, true);
        finish(into, *measured);
        return;
    }
    into->setTextToCome([tagged, formats, finish, measured, columns, next = first,
                         written = into->characterCount()](QTextDocument *document, QDeadlineTimer until) mutable {
        const auto end = CCDTaggedText::Position(tagged->text.size());
        // A text changed otherwise meanwhile takes nothing more.
        if (document->characterCount() != written)
            return true;
        for (;;) {
            if (columns && !measured->measure(document, next >= end, until))
                return false;
            if (next >= end)
                break;
            writeNextPart(*tagged, *formats, document, next, written);
            if (until.hasExpired())
                return false;
        }
        finish(document, *measured);
        return true;
    });
}

const std::vector<qreal> &CCDDragTextImageView::taggedColumnReach(const QTextCharFormat &font) const
{
    const QFont resolved = font.font().resolve(CCText::defaultFont());
    if (!m_reach || m_reachFont != resolved) {
        m_reach = m_tagged ? columnReach(m_tagged->text, resolved) : std::vector<qreal>();
        m_reachFont = resolved;
    }
    return *m_reach;
}

std::unique_ptr<QTextDocument> CCDDragTextImageView::createTextWithFontSize(double size) const
{
    const QTextCharFormat font = dragFormat(size);
    if (m_tagged)
        return dragText(*m_tagged, font);
    std::unique_ptr<QTextDocument> copy(document()->clone());
    CCText::prepareStorage(copy.get());
    QTextCursor all(copy.get());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(font);
    adjustTabstopsForString(copy.get());
    return copy;
}

std::unique_ptr<QTextDocument> CCDDragTextImageView::firstLinesWithFontSize(double size, double height) const
{
    if (!m_tagged)
        return createTextWithFontSize(size);
    // As many lines as the height holds at the smallest pitch a line of that size can have,
    // and one more.
    const QTextCharFormat font = dragFormat(size);
    const qreal pitch = std::max<qreal>(1, QFontMetricsF(font.font()).height() * 0.5);
    const int lines = int(std::min<double>(taggedLineCount(), std::ceil(std::max(0.0, height) / pitch) + 1));
    CCDTaggedText first;
    first.text = m_tagged->text.left(lines >= taggedLineCount() ? m_tagged->text.size() : m_lineStarts[size_t(lines)]);
    const auto end = CCDTaggedText::Position(first.text.size());
    for (const CCDTaggedText::Run &run : m_tagged->runs) {
        if (run.start >= end)
            break;
        CCDTaggedText::Run kept = run;
        kept.length = std::min(run.length, end - run.start);
        first.runs.push_back(kept);
    }
    std::unique_ptr<QTextDocument> text = first.toDocument(font);
    CCText::prepareStorage(text.get());
    // The columns: those lines' cells as measured, each column at least as wide as the whole
    // text's cells reach by their letters' advances.
    const std::vector<qreal> &reach = taggedColumnReach(font);
    const CCTabCellMeasure measure = rememberingCellMeasure();
    adjustTabstopsForString(text.get(), [&measure, &reach](const QTextDocument *s, int from, int to) {
        const QTextBlock block = s->findBlock(from);
        const size_t column = size_t(block.text().left(from - block.position()).count(u'\t'));
        const double measured = measure(s, from, to);
        return column < reach.size() ? std::max<double>(measured, reach[column]) : measured;
    });
    return text;
}

QString CCDDragTextImageView::plainOf(const CCDTaggedText &tagged)
{
    // As a document answers it: each line break a line end, non-breaking spaces plain.
    QString plain = tagged.text;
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

std::unique_ptr<CFTTextExt> CCDDragTextImageView::createComponentWithText(const QTextDocument &text, double width,
                                                                           double height) const
{
    return makeTextBox(text, QSizeF(width, height), m_formatString, m_delimiterString);
}

std::unique_ptr<CFTTextExt> CCDDragTextImageView::makeTextBox(const QTextDocument &text, const QSizeF &size,
                                                              const QString &format, const QString &delimiter)
{
    auto component =
        std::make_unique<CFTTextExt>(0, 0, std::max(1.0, size.width()), std::max(1.0, size.height()));
    component->SetAttributedString(text);
    component->SetFormatString(CDDString(format));
    component->SetDelimeterString(CDDString(delimiter));
    return component;
}

QMimeData *CCDDragTextImageView::createDragData() const
{
    if (!hasData())
        return nullptr;
    CCDDragTextData::Text text;
    if (m_tagged) {
        // Made only when the drop or a reader asks, from the text the view holds now.
        const QTextCharFormat font = dragFormat(kDragFontSize);
        text.make = [tagged = m_tagged, font]() -> std::shared_ptr<const QTextDocument> { return dragText(*tagged, font); };
        text.plain = [tagged = m_tagged] { return plainOf(*tagged); };
        text.write = [tagged = m_tagged, font, reach = taggedColumnReach(font)](CCTextStorage *into, double height) {
            beginDragText(tagged, font, reach, into, height);
        };
        text.pour = [tagged = m_tagged, font](CCTextStorage *into, const CCTextLook &look, bool columns, double height) {
            beginHolderText(tagged, font, look, columns, into, height);
        };
    } else {
        std::shared_ptr<const QTextDocument> made = createTextWithFontSize(kDragFontSize);
        text.make = [made] { return made; };
        text.plain = [made] { return made->toPlainText(); };
    }
    const QSizeF size(viewport()->width(), std::min<double>(viewport()->height(), getContSizeY()));
    return new CCDDragTextData(std::move(text), m_formatString, m_delimiterString, size, m_writer);
}

// ---- The drag's data ----------------------------------------------------------------------------

CCDDragTextData::CCDDragTextData(Text text, QString format, QString delimiter, const QSizeF &size,
                                 CCDDragTextImageView::ComponentWriter writer)
    : m_make(std::move(text.make)),
      m_plain(std::move(text.plain)),
      m_write(std::move(text.write)),
      m_pour(std::move(text.pour)),
      m_format(std::move(format)),
      m_delimiter(std::move(delimiter)),
      m_size(size),
      m_writer(std::move(writer))
{
}

CCDDragTextData::~CCDDragTextData() = default;

const QTextDocument *CCDDragTextData::text() const
{
    if (!m_text && m_make)
        m_text = m_make();
    return m_text.get();
}

FTComponentList CCDDragTextData::makeComponents() const
{
    if (m_write && !m_text) {
        // Written straight into the new box's text.
        const QTextDocument empty;
        std::unique_ptr<CFTTextExt> box = CCDDragTextImageView::makeTextBox(empty, m_size, m_format, m_delimiter);
        auto *into = qobject_cast<CCTextStorage *>(box->block().textStorage());
        if (!into)
            return {};
        m_write(into, m_size.height());
        return {box.release()};
    }
    const QTextDocument *made = text();
    if (!made)
        return {};
    return {CCDDragTextImageView::makeTextBox(*made, m_size, m_format, m_delimiter).release()};
}

bool CCDDragTextData::canPourInto(const CCTextLook &look) const
{
    // Only into a look whose fields share one paragraph style: every paragraph written takes it.
    return m_pour && !look.isEmpty() && look.sharedParagraph();
}

void CCDDragTextData::pourInto(CCTextStorage *into, const CCTextLook &look, bool columns, double height) const
{
    if (into && canPourInto(look))
        m_pour(into, look, columns, height);
}

QStringList CCDDragTextData::formats() const
{
    QStringList types;
    if (m_writer)
        types << CCImportMimeTypes::kComponents;
    types << CCImportMimeTypes::kAttributedText << CCImportMimeTypes::kNewTextBox << QStringLiteral("text/plain");
    return types;
}

QVariant CCDDragTextData::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (mimeType == QLatin1String("text/plain")) {
        if (m_plainText.isNull() && m_plain)
            m_plainText = m_plain();
        return m_plainText;
    }
    const auto kept = m_written.constFind(mimeType);
    if (kept != m_written.constEnd())
        return kept.value();
    QByteArray bytes;
    if (mimeType == CCImportMimeTypes::kNewTextBox) {
        bytes = "YES";
    } else if (mimeType == CCImportMimeTypes::kAttributedText) {
        if (const QTextDocument *made = text())
            bytes = CCTextStorageCoding::encode(*made);
    } else if (mimeType == CCImportMimeTypes::kComponents && m_writer) {
        const FTComponentList made = makeComponents();
        if (!made.empty()) {
            bytes = m_writer(static_cast<CFTTextExt *>(made.front()));
            for (CFTComponent *c : made)
                delete c;
        }
    } else {
        return CCComponentsDragData::retrieveData(mimeType, type);
    }
    m_written.insert(mimeType, bytes);
    return bytes;
}
