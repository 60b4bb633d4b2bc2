/*
 * Lays text out in columns that read top to bottom and follow each other from right to left, and
 * answers carets, hit tests and drawing from the result. shaped() turns paragraphs into cells of
 * glyphs whose shaping depends on no rectangle; frame() breaks those cells into columns for one
 * rectangle and start. Both results are kept: an edit drops the shaped paragraphs it touches and
 * the whole frame. Cells hold document positions, so paragraphs kept after an edit have to be
 * shifted. A Frame reference holds only until a frame() call with other arguments or a text
 * change.
 */
#include "text/CCVerticalTextFrame.h"

#include "text/CCTextAttributes.h"
#include "text/CCStorageLayout_p.h"
#include "text/CCTextRuns_p.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qreal kEps = 0.001;

// ---- HarfBuzz faces over Qt's fonts ----------------------------------------------------------

// A face reads its tables through a QRawFont of the same font file. Faces live as long as the
// process (one per font in use), shared by every thread.
struct FaceSource
{
    QRawFont font;
};

// The table's bytes go to the heap and belong to the blob, whose destroy function frees them, so
// they outlive this call. A table the font lacks answers null, which HarfBuzz takes as an empty
// table.
hb_blob_t *referenceTable(hb_face_t *, hb_tag_t tag, void *user)
{
    const auto *source = static_cast<const FaceSource *>(user);
    char name[5] = {};
    hb_tag_to_string(tag, name);
    auto *data = new QByteArray(source->font.fontTable(name));
    if (data->isEmpty()) {
        delete data;
        return nullptr;
    }
    return hb_blob_create(data->constData(), unsigned(data->size()), HB_MEMORY_MODE_READONLY, data,
                          [](void *d) { delete static_cast<QByteArray *>(d); });
}

hb_face_t *faceFor(const QRawFont &font)
{
    static QMutex mutex;
    // Never destroyed: the faces stay valid until the process ends.
    static auto *const faces = new QHash<QString, hb_face_t *>;
    // The key holds no size, since a face works in design units: one font at 12 and at 40 pixels
    // shares a face, and HbFont does the scaling.
    const QString key = font.familyName() + QLatin1Char('\x1f') + font.styleName() + QLatin1Char('\x1f')
                        + QString::number(font.weight()) + QLatin1Char('\x1f') + QString::number(int(font.style()));
    QMutexLocker lock(&mutex);
    if (hb_face_t *face = faces->value(key))
        return face;
    auto *source = new FaceSource{font};
    hb_face_t *face = hb_face_create_for_tables(referenceTable, source, [](void *s) { delete static_cast<FaceSource *>(s); });
    faces->insert(key, face);
    return face;
}

// An hb_font at the face's design units; positions are scaled to the raw font's pixel size.
struct HbFont
{
    explicit HbFont(const QRawFont &raw)
    {
        hb_face_t *face = faceFor(raw);
        // With the scale set to the units per em, HarfBuzz answers in design units and `scale`
        // turns them into pixels: at 1000 units per em and 20 pixels, scale is 0.02 and an advance
        // of 500 becomes 10. The lower bound of 1 keeps the division valid.
        const unsigned upem = qMax(1u, hb_face_get_upem(face));
        font = hb_font_create(face);
        hb_ot_font_set_funcs(font);
        hb_font_set_scale(font, int(upem), int(upem));
        scale = raw.pixelSize() / qreal(upem);
    }
    ~HbFont() { hb_font_destroy(font); }
    HbFont(const HbFont &) = delete;
    HbFont &operator=(const HbFont &) = delete;
    hb_font_t *font = nullptr;
    qreal scale = 1;
};

const hb_feature_t kVerticalFeatures[] = {
    {HB_TAG('v', 'e', 'r', 't'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('v', 'r', 't', '2'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
};

// Shapes text[from, to) of `text` (the rest is context): top to bottom with vertical forms, or
// in the script's own horizontal direction.
hb_buffer_t *shape(const HbFont &f, const QString &text, int from, int to, bool upright)
{
    hb_buffer_t *buffer = hb_buffer_create();
    // The whole text goes in with the run given as a part of it, so the clusters HarfBuzz answers
    // are UTF-16 indexes into `text`, not into the run; shapeParagraph matches them against
    // grapheme ends. The caller has to destroy the buffer.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(text.utf16()), int(text.size()), unsigned(from),
                        to - from);
    hb_buffer_guess_segment_properties(buffer);
    if (upright) {
        hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
        hb_shape(f.font, buffer, kVerticalFeatures, 2);
    } else {
        hb_shape(f.font, buffer, nullptr, 0);
    }
    return buffer;
}

// Brackets, dashes and the long-vowel mark: upright when the font has a vertical form for them,
// turned otherwise.
bool uprightOnlyWithVerticalForm(char32_t c)
{
    return (c >= 0x3008 && c <= 0x3011) || (c >= 0x3014 && c <= 0x301F) || c == 0x3030 || c == 0x30A0 || c == 0x30FC
           || (c >= 0xFE59 && c <= 0xFE5E) || c == 0xFF08 || c == 0xFF09 || c == 0xFF0D || c == 0xFF1A || c == 0xFF1B
           || c == 0xFF1D || c == 0xFF3B || c == 0xFF3D || c == 0xFF3F || (c >= 0xFF5B && c <= 0xFF60) || c == 0xFFE3;
}

// Shapes the character alone with the vertical features and compares the glyph with the one the
// font's character map names: a different single glyph means a vertical form. The answer is kept
// per face, so it serves every size of the font.
bool hasVerticalForm(const QRawFont &raw, char32_t c)
{
    static QMutex mutex;
    static QHash<QPair<hb_face_t *, char32_t>, bool> known;
    hb_face_t *face = faceFor(raw);
    {
        QMutexLocker lock(&mutex);
        auto it = known.constFind({face, c});
        if (it != known.constEnd())
            return *it;
    }
    const HbFont f(raw);
    hb_codepoint_t nominal = 0;
    bool answer = false;
    if (hb_font_get_nominal_glyph(f.font, c, &nominal)) {
        const QString s = QString::fromUcs4(&c, 1);
        hb_buffer_t *b = shape(f, s, 0, int(s.size()), true);
        unsigned n = 0;
        const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(b, &n);
        answer = n == 1 && info[0].codepoint != nominal;
        hb_buffer_destroy(b);
    }
    QMutexLocker lock(&mutex);
    known.insert({face, c}, answer);
    return answer;
}

QFontDatabase::WritingSystem writingSystemFor(char32_t c)
{
    switch (QChar::script(c)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return QFontDatabase::Japanese;
    case QChar::Script_Hangul:
        return QFontDatabase::Korean;
    case QChar::Script_Greek:
        return QFontDatabase::Greek;
    case QChar::Script_Cyrillic:
        return QFontDatabase::Cyrillic;
    case QChar::Script_Hebrew:
        return QFontDatabase::Hebrew;
    case QChar::Script_Arabic:
        return QFontDatabase::Arabic;
    case QChar::Script_Thai:
        return QFontDatabase::Thai;
    case QChar::Script_Devanagari:
        return QFontDatabase::Devanagari;
    default:
        break;
    }
    // Punctuation and full-width forms shared by scripts fall through the switch and are placed by
    // range. The switch comes first, so half-width Hangul at U+FFA1 stays Korean though it lies
    // within the second range.
    if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0xFF00 && c <= 0xFFEF))
        return QFontDatabase::Japanese;
    return QFontDatabase::Any;
}

char32_t codePointAt(const QString &s, int i)
{
    const QChar c = s.at(i);
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(c, s.at(i + 1));
    return c.unicode();
}

} // namespace

// ---- Shaped text -----------------------------------------------------------------------------

struct CCVerticalTextFrame::Shaped
{
    // The look of a cell. Cells hold an index into `styles`, and equal looks share an index, so
    // comparing two indexes tells whether cells can be shaped and drawn as one run.
    struct Style
    {
        QRawFont font;
        QColor colour;
        QColor background;
        bool stroked = false;
        bool underline = false;
        qreal pointSize = 0;
        qreal baselineOffset = 0;
    };
    struct ShapedGlyph
    {
        quint32 id = 0;
        QPointF offset; // upright: from the cell's top on the column's centre line; turned: run coordinates from the cell's start on the baseline
    };
    // The smallest piece frame() places: one or more grapheme clusters that cannot be parted, with
    // glyph offsets counted from the cell's own start so that the cell can stand anywhere in a
    // column.
    struct ShapedCell
    {
        int start = 0, end = 0; // characters of the document
        qreal advance = 0;      // extent along the column
        qreal ascent = 0, descent = 0;
        bool sideways = false;
        int style = 0;
        QList<ShapedGlyph> glyphs;
        bool breakAfter = false;
        bool mandatoryBreak = false; // a line separator: the column ends after it
        bool space = false;          // hangs past the column's end
        bool tab = false;            // goes to the next stop; hangs like a space
        qreal thickness() const { return ascent + descent; }
    };
    struct Paragraph
    {
        int position = 0, length = 0;
        QList<ShapedCell> cells;
        Qt::Alignment alignment;
        qreal before = 0, after = 0, lineSpacing = 0;
        qreal headIndent = 0, firstIndent = 0, tailIndent = 0;
        QList<qreal> tabs;
        qreal emptyThickness = 0;
    };

    QList<Paragraph> paragraphs;
    bool dirty = true; // paragraphs are missing
    QList<Style> styles;
    qreal tabInterval = kCCDefaultTabInterval;
    int length = 0;

    Paragraph shapeParagraph(const QTextDocument *doc, const QTextBlock &block);
    QRawFont rawFont(const QFont &layoutFont);
    QHash<QString, QRawFont> rawFonts;
    // The text changed: paragraphs that meet the change go (they are shaped again when next
    // asked for), those after it move.
    void edited(int from, int removed, int added);
    int styleFor(const QTextCharFormat &f, const QRawFont &font);
    QHash<QString, int> styleIndex;
};

int CCVerticalTextFrame::Shaped::styleFor(const QTextCharFormat &f, const QRawFont &font)
{
    Style s;
    s.font = font;
    s.colour = f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush ? f.foreground().color()
                                                                                                  : QColor(Qt::black);
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        s.background = f.background().color();
    s.stroked = CCText::strokeWidth(f) != 0;
    s.pointSize = font.pixelSize();
    s.baselineOffset = CCText::baselineOffset(f);
    s.underline = f.fontUnderline();
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
                            .arg(font.familyName(), font.styleName())
                            .arg(font.pixelSize())
                            .arg(int(font.weight()))
                            .arg(int(font.style()))
                            .arg(s.colour.rgba())
                            .arg(s.background.isValid() ? s.background.rgba() : 0u)
                            .arg(s.stroked)
                            .arg(s.baselineOffset)
                            .arg(s.underline);
    auto it = styleIndex.constFind(key);
    if (it != styleIndex.constEnd())
        return *it;
    // Styles are appended and never moved or removed while this object lives, because cells of
    // paragraphs kept through an edit still hold their indexes.
    styles.append(s);
    styleIndex.insert(key, int(styles.size()) - 1);
    return int(styles.size()) - 1;
}

QRawFont CCVerticalTextFrame::Shaped::rawFont(const QFont &layoutFont)
{
    const QString key = layoutFont.key();
    auto it = rawFonts.constFind(key);
    if (it != rawFonts.constEnd())
        return *it;
    const QRawFont raw = QRawFont::fromFont(layoutFont);
    rawFonts.insert(key, raw);
    return raw;
}

// Paragraphs that end before `from` stay, those that begin after the removed part move by the
// difference, and the rest go. With paragraphs at 0 (length 3) and 4, removing the break (from 3,
// removed 1) drops both, since they become one: the second begins at 4, not beyond it. A change of
// format arrives as equal counts removed and added, which moves nothing but still drops what it
// covers.
void CCVerticalTextFrame::Shaped::edited(int from, int removed, int added)
{
    const int delta = added - removed;
    QList<Paragraph> kept;
    kept.reserve(paragraphs.size());
    for (Paragraph &p : paragraphs) {
        const int end = p.position + p.length; // its paragraph break
        if (end < from) {
            kept.append(std::move(p));
        } else if (p.position > from + removed) {
            p.position += delta;
            for (ShapedCell &c : p.cells) {
                c.start += delta;
                c.end += delta;
            }
            kept.append(std::move(p));
        }
    }
    paragraphs = std::move(kept);
}

// Works in three passes: grapheme clusters with their font, style and orientation, then the places
// where a line may break, then the shaping of runs whose glyphs are dealt out to cells. Indexes
// are local to the paragraph until a cell is stored, when `para.position` is added.
CCVerticalTextFrame::Shaped::Paragraph CCVerticalTextFrame::Shaped::shapeParagraph(const QTextDocument *doc, const QTextBlock &block)
{
    Paragraph para;
    para.position = block.position();
    const QString text = block.text();
    para.length = int(text.size());
    const QTextBlockFormat bf = block.blockFormat();
    para.alignment = bf.alignment();
    para.before = qMax<qreal>(0, bf.topMargin());
    para.after = qMax<qreal>(0, bf.bottomMargin());
    para.lineSpacing = CCText::lineSpacing(bf);
    para.headIndent = qMax<qreal>(0, bf.leftMargin());
    // May be negative for a hanging first line, so it is not held at 0 as the margins are.
    para.firstIndent = bf.textIndent();
    para.tailIndent = qMax<qreal>(0, bf.rightMargin());
    for (const QTextOption::Tab &t : bf.tabPositions())
        para.tabs.append(t.position);
    // frame() takes the first stop beyond the pen, which needs them in ascending order.
    std::sort(para.tabs.begin(), para.tabs.end());
    {
        const QRawFont empty = rawFont(CCText::layoutFont(CCTextRuns::effectiveFont(doc, block.charFormat())));
        para.emptyThickness = empty.ascent() + empty.descent();
    }

    // Grapheme clusters, each with its font, style and orientation; fonts and styles are
    // resolved once per stored fragment.
    struct Grapheme
    {
        int start, end;
        int style;
        bool upright;
        bool special; // tab, line separator or control: a cell without glyphs
        qreal kern;
    };
    QList<Grapheme> graphemes;
    QTextBoundaryFinder gf(QTextBoundaryFinder::Grapheme, text);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const QTextCharFormat f = frag.charFormat();
        const QFont lf = CCText::layoutFont(CCTextRuns::effectiveFont(doc, f));
        const QRawFont raw = rawFont(lf);
        const bool vertical = f.property(CCTextProperty::VerticalForms).toBool();
        const qreal kern = CCText::kern(f);
        const int ownStyle = styleFor(f, raw);
        QHash<int, QPair<QRawFont, int>> fallbacks; // by writing system: font and style
        const int fragEnd = frag.position() - para.position + frag.length();
        int at = frag.position() - para.position;
        if (!graphemes.isEmpty() && graphemes.last().end > at)
            at = graphemes.last().end; // a cluster that began in the fragment before
        while (at < fragEnd) {
            gf.setPosition(at);
            int next = int(gf.toNextBoundary());
            // The finder answers -1 when nothing follows; going to the end of the text instead
            // keeps `at` growing, so the loop ends.
            if (next <= at)
                next = int(text.size());
            const char32_t c = codePointAt(text, at);
            const bool special = c < 0x20 || c == 0x2028 || c == 0x2029 || c == 0x7F;
            QRawFont font = raw;
            int style = ownStyle;
            // Spaces and special characters keep the fragment's font. For others the font lacks,
            // one fallback per writing system is looked up in each fragment; an index of -1
            // remembers that the fallback was not valid. When the fallback lacks the character
            // too, the fragment's own font stays.
            if (!special && !QChar::isSpace(c) && !raw.supportsCharacter(c)) {
                const int ws = int(writingSystemFor(c));
                if (!fallbacks.contains(ws)) {
                    const QRawFont fallback = QRawFont::fromFont(lf, QFontDatabase::WritingSystem(ws));
                    fallbacks.insert(ws, {fallback, fallback.isValid() ? styleFor(f, fallback) : -1});
                }
                const auto &fb = fallbacks[ws];
                if (fb.second >= 0 && fb.first.supportsCharacter(c)) {
                    font = fb.first;
                    style = fb.second;
                }
            }
            bool upright = vertical && isUprightInVerticalText(c);
            // Asked of the font really used, so this has to follow the choice of the fallback.
            if (upright && uprightOnlyWithVerticalForm(c))
                upright = hasVerticalForm(font, c);
            graphemes.append({at, next, style, upright, special, kern});
            at = next;
        }
    }

    // Line-break opportunities.
    QList<bool> breakAt(text.size() + 1, false);
    QTextBoundaryFinder lf(QTextBoundaryFinder::Line, text);
    for (qsizetype p = lf.toNextBoundary(); p >= 0; p = lf.toNextBoundary())
        breakAt[p] = true;

    // Runs of one style and orientation are shaped together; a cell is a grapheme cluster, or
    // several when a glyph (a ligature) spans them.
    int g = 0;
    while (g < graphemes.size()) {
        const Grapheme &first = graphemes[g];
        const Style &style = styles[first.style];
        // Special characters are not shaped, yet they carry the font's ascent and descent, so a
        // column that holds just a line separator still has a thickness. A tab's advance stays 0
        // here because it depends on where the column puts it.
        if (first.special) {
            ShapedCell cell;
            cell.start = para.position + first.start;
            cell.end = para.position + first.end;
            cell.style = first.style;
            cell.ascent = style.font.ascent();
            cell.descent = style.font.descent();
            const char32_t c = text.at(first.start).unicode();
            cell.tab = c == u'\t';
            cell.mandatoryBreak = c == 0x2028;
            cell.breakAfter = breakAt[first.end];
            para.cells.append(cell);
            ++g;
            continue;
        }
        int h = g + 1;
        // Fragment borders do not end a run when the look is the same, so a ligature can form
        // across them. `kern` is not compared, as each cell adds its own.
        while (h < graphemes.size() && !graphemes[h].special && graphemes[h].style == first.style
               && graphemes[h].upright == first.upright)
            ++h;
        const int from = first.start, to = graphemes[h - 1].end;
        const HbFont font(style.font);
        hb_buffer_t *buffer = shape(font, text, from, to, first.upright);
        unsigned n = 0;
        const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &n);
        const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &n);

        // Cell boundaries: grapheme ends that no glyph cluster crosses.
        QList<int> clusterStarts;
        for (unsigned i = 0; i < n; ++i)
            clusterStarts.append(int(info[i].cluster));
        // Right-to-left runs give their clusters in falling order, and binary_search needs them
        // rising.
        std::sort(clusterStarts.begin(), clusterStarts.end());
        clusterStarts.erase(std::unique(clusterStarts.begin(), clusterStarts.end()), clusterStarts.end());
        QList<int> ends;
        QList<qreal> kerns; // of the grapheme that starts each cell
        // A grapheme end becomes a cell end when a glyph cluster starts there. For "office" with
        // an ffi ligature the clusters start at 0, 1, 4 and 5, so the ends at 2 and 3 are passed
        // over and the cells are "o", "ffi", "c" and "e".
        for (int k = g, cellFirst = g; k < h; ++k) {
            const int e = graphemes[k].end;
            if (e == to || std::binary_search(clusterStarts.begin(), clusterStarts.end(), e)) {
                ends.append(e);
                kerns.append(graphemes[cellFirst].kern);
                cellFirst = k + 1;
            }
        }
        const int firstCell = int(para.cells.size());
        for (int k = 0, cellStart = from; k < ends.size(); cellStart = ends[k++]) {
            ShapedCell cell;
            cell.start = para.position + cellStart;
            cell.end = para.position + ends[k];
            cell.style = first.style;
            cell.sideways = !first.upright;
            cell.ascent = style.font.ascent();
            cell.descent = style.font.descent();
            const char32_t c = codePointAt(text, cellStart);
            // The ideographic space U+3000 keeps its place like a character and does not hang past
            // the column's end.
            cell.space = QChar::isSpace(c) && c != 0x3000;
            cell.breakAfter = breakAt[ends[k]];
            cell.advance = kerns[k];
            para.cells.append(cell);
        }
        // Each glyph joins the cell of its cluster, placed from the cell's own start: the
        // smallest pen position of its glyphs (turned runs of right-to-left scripts run
        // backwards).
        QList<qreal> leads(ends.size(), std::numeric_limits<qreal>::max());
        qreal penX = 0, penY = 0;
        for (unsigned i = 0; i < n; ++i) {
            // The first end beyond the cluster names the cell: with ends 1, 4, 5 and 6, cluster 1
            // falls in cell 1, the one from 1 to 4.
            const int k = int(std::upper_bound(ends.begin(), ends.end(), int(info[i].cluster)) - ends.begin());
            const qreal xo = pos[i].x_offset * font.scale, yo = pos[i].y_offset * font.scale;
            if (k < ends.size()) {
                ShapedCell &cell = para.cells[firstCell + k];
                // HarfBuzz counts upwards, so a top-to-bottom advance is negative; the signs are
                // turned here to give lengths and offsets that grow downwards as in Qt.
                if (first.upright) {
                    cell.advance += -pos[i].y_advance * font.scale;
                    leads[k] = qMin(leads[k], -penY);
                    cell.glyphs.append({info[i].codepoint, QPointF(penX + xo, -(penY + yo))});
                } else {
                    cell.advance += pos[i].x_advance * font.scale;
                    leads[k] = qMin(leads[k], penX);
                    cell.glyphs.append({info[i].codepoint, QPointF(penX + xo, -yo)});
                }
            }
            penX += first.upright ? 0 : pos[i].x_advance * font.scale;
            penY += first.upright ? pos[i].y_advance * font.scale : 0;
        }
        for (int k = 0; k < ends.size(); ++k) {
            const qreal lead = leads[k] == std::numeric_limits<qreal>::max() ? 0 : leads[k];
            // Makes offsets relative to the cell: a glyph shaped with the pen at 30 in a cell
            // whose lead is 30 ends at 0 plus its own offset.
            for (ShapedGlyph &sg : para.cells[firstCell + k].glyphs)
                (first.upright ? sg.offset.ry() : sg.offset.rx()) -= lead;
        }
        hb_buffer_destroy(buffer);
        g = h;
    }
    return para;
}

// Brings the paragraphs up to date with the document before frame() uses them; while nothing has
// changed it returns at once. Without a document it answers no paragraphs and length 0.
const CCVerticalTextFrame::Shaped &CCVerticalTextFrame::shaped() const
{
    if (!mShaped)
        mShaped = std::make_unique<Shaped>();
    Shaped &s = *mShaped;
    const QTextDocument *doc = mText.data();
    if (!doc) {
        s.paragraphs.clear();
        s.length = 0;
        return s;
    }
    if (!s.dirty)
        return s;
    const qreal interval = doc->defaultTextOption().tabStopDistance();
    s.tabInterval = interval > 0 ? interval : kCCDefaultTabInterval;
    s.length = CCText::length(doc);
    // Keep the paragraphs that still stand where they stood; shape the others.
    QList<Shaped::Paragraph> old = std::move(s.paragraphs);
    s.paragraphs.clear();
    s.paragraphs.reserve(doc->blockCount());
    int k = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // Both lists rise by position, so one pass pairs them. An old paragraph is taken over when
        // its position and length match the block's, whose length counts the break and so is one
        // more.
        while (k < old.size() && old[k].position < b.position())
            ++k;
        if (k < old.size() && old[k].position == b.position() && old[k].length == b.length() - 1)
            s.paragraphs.append(std::move(old[k++]));
        else
            s.paragraphs.append(s.shapeParagraph(doc, b));
    }
    s.dirty = false;
    return s;
}

// ---- The layouter ----------------------------------------------------------------------------

CCVerticalTextFrame::CCVerticalTextFrame(QTextDocument *text) : mText(text)
{
    if (text) {
        // The text announces its edits only while it has a document layout.
        CCStorageLayout::install(text);
        // The kept paragraphs are shifted at each change, since a later change is given in
        // positions of the text as it then is; shaping waits until shaped() is called.
        mChanged = QObject::connect(text, &QTextDocument::contentsChange, text, [this](int from, int removed, int added) {
            if (mShaped) {
                mShaped->edited(from, removed, added);
                mShaped->dirty = true;
            }
            mFrame.reset();
        });
        if (auto *layout = qobject_cast<CCStorageLayout *>(text->documentLayout())) {
            // No range comes with this signal, so everything goes, the styles and raw fonts with
            // it.
            mChangedWithoutEdit = QObject::connect(layout, &CCStorageLayout::changedWithoutEdit, layout, [this] {
                mShaped.reset();
                mFrame.reset();
            });
        }
    }
}

CCVerticalTextFrame::~CCVerticalTextFrame()
{
    // The slots use `this` but live with the document and its layout, which may outlast this
    // object, so they have to be cut here.
    QObject::disconnect(mChanged);
    QObject::disconnect(mChangedWithoutEdit);
}

bool CCVerticalTextFrame::isUprightInVerticalText(char32_t c)
{
    struct Range
    {
        char32_t from, to;
    };
    static const Range upright[] = {
        {0x00A7, 0x00A7}, {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x00B1, 0x00B1}, {0x00BC, 0x00BE}, {0x00D7, 0x00D7},
        {0x00F7, 0x00F7}, {0x02EA, 0x02EB}, {0x1100, 0x11FF}, {0x1401, 0x167F}, {0x18B0, 0x18FF}, {0x2016, 0x2016},
        {0x2020, 0x2021}, {0x2030, 0x2031}, {0x203B, 0x203C}, {0x2042, 0x2042}, {0x2047, 0x2049}, {0x2051, 0x2051},
        {0x20DD, 0x20E4}, {0x2100, 0x2101}, {0x2103, 0x2109}, {0x210F, 0x210F}, {0x2113, 0x2114}, {0x2116, 0x2117},
        {0x211E, 0x2123}, {0x2125, 0x2125}, {0x2127, 0x2127}, {0x2129, 0x2129}, {0x212E, 0x212E}, {0x2135, 0x213F},
        {0x2145, 0x214A}, {0x214C, 0x214D}, {0x214F, 0x2189}, {0x218C, 0x218F}, {0x221E, 0x221E}, {0x2234, 0x2235},
        {0x2300, 0x2307}, {0x230C, 0x231F}, {0x2324, 0x232B}, {0x237D, 0x239A}, {0x23BE, 0x23CD}, {0x23CF, 0x23CF},
        {0x23D1, 0x23DB}, {0x23E2, 0x2422}, {0x2424, 0x24FF}, {0x25A0, 0x2619}, {0x2620, 0x2767}, {0x2776, 0x2793},
        {0x2B12, 0x2B2F}, {0x2B50, 0x2B59}, {0x2BB8, 0x2BFF}, {0x2E50, 0x2E51}, {0x2E80, 0xA4CF}, {0xA960, 0xA97F},
        {0xAC00, 0xD7FF}, {0xE000, 0xFAFF}, {0xFE10, 0xFE1F}, {0xFE30, 0xFE48}, {0xFE50, 0xFE57}, {0xFE59, 0xFE62},
        {0xFE67, 0xFE6F}, {0xFF01, 0xFF0C}, {0xFF0E, 0xFF1B}, {0xFF1F, 0xFF60}, {0xFFE0, 0xFFE7}, {0x1F000, 0x1FAFF},
        {0x20000, 0x3FFFD},
    };
    // The table has to stay in rising order: a character below a range's start ends the search.
    // "A" (0x41) lies before the first range and is turned; U+4E00 is found in the range from
    // 0x2E80 to 0xA4CF.
    for (const Range &r : upright) {
        if (c < r.from)
            return false;
        if (c <= r.to)
            return true;
    }
    return false;
}

// Fills columns from the right edge leftwards until the text or the room runs out. Each column is
// worked out in two steps: which cells it takes, then where they stand after alignment.
// visibleLength counts from the start of the document, not from `start`, and stays at `start` for
// an empty rectangle.
const CCVerticalTextFrame::Frame &CCVerticalTextFrame::frame(const QRectF &rect, int start) const
{
    if (mFrame && mFrameRect == rect && mFrameStart == start)
        return *mFrame;
    const Shaped &s = shaped();
    mFrame = std::make_unique<Frame>();
    mFrameRect = rect;
    // The start is remembered as asked for, before it is held to the text, so that the same call
    // finds this frame again.
    mFrameStart = start;
    Frame &out = *mFrame;
    start = qBound(0, start, s.length);
    out.start = start;
    out.visibleLength = start;
    if (!mText || rect.width() <= 0 || rect.height() <= 0)
        return out;

    qreal right = rect.right();
    bool firstColumn = true, done = false;
    int visible = start;
    for (const Shaped::Paragraph &para : s.paragraphs) {
        if (para.position + para.length < start)
            continue;
        const QList<Shaped::ShapedCell> &cells = para.cells;
        const int n = int(cells.size());
        int i = 0;
        while (i < n && cells[i].start < start)
            ++i;
        // A paragraph taken up in its middle gets neither its first-line indent nor the space
        // before it.
        const bool fromParagraphStart = i == 0;
        if (fromParagraphStart && !firstColumn)
            right -= para.before;
        if (n > 0 && i >= n) {
            visible = para.position + para.length;
        } else {
            // Runs once even without cells, so an empty paragraph gets a column of its own.
            do {
                const bool firstLine = i == 0 && fromParagraphStart;
                qreal top = rect.top() + para.headIndent + (firstLine ? para.firstIndent : 0);
                qreal bottom = rect.bottom() - para.tailIndent;
                // Indents that leave no height are dropped: in a frame 100 high, a head indent of
                // 60 and a tail indent of 50 would give -10, so the column takes the full height.
                if (bottom - top < kEps) {
                    top = rect.top();
                    bottom = rect.bottom();
                }
                // The advance of cell k at distance y from the frame's top (tabs go to the next stop).
                auto advanceAt = [&](int k, qreal y) {
                    if (!cells[k].tab)
                        return cells[k].advance;
                    const qreal at = y - rect.top();
                    for (qreal t : para.tabs) {
                        if (t > at + kEps)
                            return t - at;
                    }
                    // Stops are counted from the frame's top, not from the indent. With an
                    // interval of 28 and the pen at 30, the tab goes to 56, an advance of 26; a
                    // pen standing on a stop goes on to the next.
                    return (std::floor(at / s.tabInterval + kEps) + 1) * s.tabInterval - at;
                };
                qreal y = top;
                int j = i, lastBreak = -1;
                bool mandatory = false;
                while (j < n) {
                    const qreal adv = advanceAt(j, y);
                    // Spaces and tabs are taken even past the bottom, so they hang there instead
                    // of ending the column.
                    if (!cells[j].space && !cells[j].tab && y + adv > bottom + kEps)
                        break;
                    y += adv;
                    if (cells[j].mandatoryBreak) {
                        mandatory = true;
                        ++j;
                        break;
                    }
                    if (cells[j].breakAfter)
                        lastBreak = j;
                    ++j;
                }
                if (j == i && n > 0) {
                    done = true; // the frame is too low for a single character
                    break;
                }
                int end = j;
                // The column goes back to the last place that allows a break: when cells 0 to 6
                // fit and cell 4 is the last such place, it ends after 4 and cells 5 and 6 move
                // on. With no such place it is cut where it is full.
                if (j < n && !mandatory && lastBreak >= i)
                    end = lastBreak + 1;
                qreal thickness = n == 0 ? para.emptyThickness : 0;
                for (int k = i; k < end; ++k)
                    thickness = qMax(thickness, cells[k].thickness());
                // Leaves before anything is stored, so `visible` still marks the end of the last
                // column placed.
                if (right - thickness < rect.left() - kEps) {
                    done = true;
                    break;
                }

                // Place the cells along the column.
                QList<qreal> advances;
                y = top;
                // Worked out again from the top, because a tab's advance depends on where it
                // stands. The alignment shift comes later and does not change it.
                for (int k = i; k < end; ++k) {
                    advances.append(advanceAt(k, y));
                    y += advances.last();
                }
                // Spaces and a line separator at the column's end do not count for alignment, so
                // centred or bottom-aligned text is not pushed off by them.
                int counted = end;
                while (counted > i && (cells[counted - 1].space || cells[counted - 1].mandatoryBreak))
                    --counted;
                qreal used = 0;
                for (int k = i; k < counted; ++k)
                    used += advances[k - i];
                const qreal free = qMax<qreal>(0, bottom - top - used);
                qreal shift = 0, gap = 0;
                const bool lastLine = end >= n;
                // Justifying spreads the free length over the gaps between counted cells: 30 left
                // over with 4 cells gives 3 gaps of 10. The paragraph's last column and one ended
                // by a line separator keep their natural spacing.
                if ((para.alignment & Qt::AlignJustify) && !lastLine && !mandatory && counted - i > 1)
                    gap = free / (counted - i - 1);
                else if (para.alignment & Qt::AlignHCenter)
                    shift = free / 2;
                else if (para.alignment & (Qt::AlignRight | Qt::AlignTrailing))
                    shift = free;

                Line line;
                line.rect = QRectF(right - thickness, rect.top(), thickness, rect.height());
                const qreal centre = right - thickness / 2;
                y = top + shift;
                for (int k = i; k < end; ++k) {
                    const Shaped::ShapedCell &cell = cells[k];
                    const Shaped::Style &style = s.styles[cell.style];
                    const qreal adv = advances[k - i];
                    line.cells.append({{cell.start, cell.end - cell.start}, QRectF(line.rect.left(), y, thickness, adv)});
                    if (style.background.isValid() && adv > 0)
                        line.backgrounds.append({QRectF(line.rect.left(), y, thickness, adv), style.background});
                    if (style.underline && adv > 0) {
                        // Below the baseline the line would have turned on its side.
                        const qreal baseline = centre - (cell.ascent - cell.descent) / 2;
                        const qreal t = qMax<qreal>(style.font.lineThickness(), 0.5);
                        line.underlines.append({QRectF(baseline - style.font.underlinePosition() - t / 2, y, t, adv), style.colour});
                    }
                    if (!cell.glyphs.isEmpty()) {
                        // Join the run before when it has the same style and orientation.
                        GlyphRun *run = nullptr;
                        if (!line.runs.isEmpty() && k > i && cells[k - 1].style == cell.style
                            && cells[k - 1].sideways == cell.sideways && !cells[k - 1].glyphs.isEmpty())
                            run = &line.runs.last();
                        if (!run) {
                            GlyphRun r;
                            r.font = style.font;
                            r.colour = style.colour;
                            r.stroked = style.stroked;
                            r.pointSize = style.pointSize;
                            if (cell.sideways) {
                                // Centres ascent and descent in the column. With ascent 12 and
                                // descent 4 the baseline stands 4 left of the centre; turned text
                                // then reaches 8 to either side, as ascent points right and
                                // descent left.
                                const qreal baseline = centre - (cell.ascent - cell.descent) / 2 + style.baselineOffset;
                                r.transform = QTransform().translate(baseline, y).rotate(90);
                            }
                            line.runs.append(r);
                            run = &line.runs.last();
                        }
                        // A turned run keeps positions in its own coordinates, where x runs down
                        // the column from the run's start: a run begun at y 100 with a cell at 130
                        // and an offset of 2 gives x 32. Upright runs have no transform, so their
                        // positions are the frame's own.
                        for (const Shaped::ShapedGlyph &sg : cell.glyphs) {
                            run->glyphs.append(sg.id);
                            if (cell.sideways)
                                run->positions.append(QPointF(y - run->transform.dy() + sg.offset.x(), sg.offset.y()));
                            else
                                run->positions.append(QPointF(centre + style.baselineOffset + sg.offset.x(), y + sg.offset.y()));
                        }
                    }
                    // No gap follows the last counted cell, so justified text ends at the column's
                    // bottom.
                    y += adv + (k + 1 < counted ? gap : 0);
                }
                line.characters = n == 0 ? CCTextRange{para.position, 0} : CCTextRange{cells[i].start, cells[end - 1].end - cells[i].start};
                visible = line.characters.end();
                out.lines.append(line);
                firstColumn = false;
                right -= thickness;
                i = end;
                if (i < n)
                    right -= para.lineSpacing;
            } while (i < n);
        }
        // Has to come before the break is counted, which is not visible when the paragraph did not
        // end.
        if (done)
            break;
        right -= para.lineSpacing + para.after;
        visible = para.position + para.length + 1; // the paragraph break too
    }
    out.visibleLength = qMin(visible, s.length);
    return out;
}

// ---- Carets ----------------------------------------------------------------------------------

QRectF CCVerticalTextFrame::Frame::caretRect(int index, bool upstream) const
{
    // Where one column ends and the next begins, one index has two places: with columns 0 to 5 and
    // 5 to 10, index 5 is at the top of the second, or at the foot of the first when `upstream` is
    // set. An index inside a cell, such as within a ligature, finds no place and gives a null
    // rectangle.
    auto bar = [](const QRectF &column, qreal y) { return QRectF(column.left(), y - 0.5, column.width(), 1); };
    if (upstream) {
        for (const Line &line : lines)
            if (!line.cells.isEmpty() && line.characters.end() == index)
                return bar(line.rect, line.cells.last().rect.bottom());
    }
    for (const Line &line : lines) {
        for (const Cell &cell : line.cells) {
            if (cell.characters.location == index)
                return bar(line.rect, cell.rect.top());
        }
        if (line.cells.isEmpty() && line.characters.location == index)
            return bar(line.rect, line.rect.top());
    }
    for (const Line &line : lines) {
        if (!line.cells.isEmpty() && line.characters.end() == index)
            return bar(line.rect, line.cells.last().rect.bottom());
    }
    return QRectF();
}

int CCVerticalTextFrame::Frame::characterIndexAtPoint(const QPointF &p) const
{
    // Picks the column nearest in x, the earlier one on a tie, then the first cell whose middle
    // lies below the point; so the upper half of a cell gives the place before it. Without columns
    // the answer is -1.
    const Line *best = nullptr;
    qreal bestDistance = 0;
    for (const Line &line : lines) {
        const qreal d = p.x() < line.rect.left() ? line.rect.left() - p.x() : p.x() > line.rect.right() ? p.x() - line.rect.right() : 0;
        if (!best || d < bestDistance) {
            best = &line;
            bestDistance = d;
        }
    }
    if (!best)
        return -1;
    if (best->cells.isEmpty())
        return best->characters.location;
    for (const Cell &cell : best->cells) {
        if (p.y() < cell.rect.center().y())
            return cell.characters.location;
    }
    return best->cells.last().characters.end();
}

int CCVerticalTextFrame::Frame::movedCaret(int index, Move m, std::optional<qreal> height) const
{
    if (m == Move::Up || m == Move::Down) {
        // Stops are the cell borders, with each column's start added for paragraphs without cells.
        // The searches also work for an index that is no stop: with stops 0, 1, 4 and 5, index 2
        // moves up to 1 and down to 4.
        QList<int> stops;
        for (const Line &line : lines) {
            stops.append(line.characters.location);
            for (const Cell &cell : line.cells) {
                stops.append(cell.characters.location);
                stops.append(cell.characters.end());
            }
        }
        std::sort(stops.begin(), stops.end());
        stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
        if (m == Move::Up) {
            auto it = std::lower_bound(stops.begin(), stops.end(), index);
            return it == stops.begin() ? index : *(it - 1);
        }
        auto it = std::upper_bound(stops.begin(), stops.end(), index);
        return it == stops.end() ? index : *it;
    }
    const Line *line = lineForCaret(index);
    if (!line)
        return index;
    const int at = int(line - lines.constData());
    const int target = at + (m == Move::Left ? 1 : -1); // columns follow each other to the left
    if (target < 0 || target >= lines.size())
        return index;
    // `height` lets a caller keep one height over several moves, so the caret does not drift in
    // short columns; without it the caret's own height counts.
    return characterIndexAtPoint(QPointF(lines[target].rect.center().x(), height.value_or(caretRect(index).center().y())));
}

const CCVerticalTextFrame::Line *CCVerticalTextFrame::Frame::lineForCaret(int index, bool upstream) const
{
    const QRectF caret = caretRect(index, upstream);
    if (caret.isNull())
        return nullptr;
    for (const Line &line : lines) {
        if (line.rect.left() <= caret.center().x() && caret.center().x() <= line.rect.right())
            return &line;
    }
    return nullptr;
}

QList<QRectF> CCVerticalTextFrame::Frame::cellRects(const std::function<bool(const CCTextRange &)> &which) const
{
    QList<QRectF> out;
    for (const Line &line : lines) {
        bool joining = false;
        for (const Cell &cell : line.cells) {
            if (!which(cell.characters)) {
                joining = false;
            } else if (joining) {
                out.last() = out.last().united(cell.rect);
            } else {
                out.append(cell.rect);
                joining = true;
            }
        }
    }
    return out;
}

// ---- Drawing ---------------------------------------------------------------------------------

QPainterPath CCVerticalTextFrame::GlyphRun::outline() const
{
    QPainterPath path;
    // With winding fill, glyph outlines that overlap stay solid; the odd-even rule would leave
    // holes there.
    path.setFillRule(Qt::WindingFill);
    for (int i = 0; i < glyphs.size(); ++i)
        path.addPath(font.pathForGlyph(glyphs[i]).translated(positions[i]));
    return transform.map(path);
}

void CCVerticalTextFrame::draw(QPainter *p, const Frame &f, bool asCurves)
{
    for (const Line &line : f.lines) {
        for (const auto &bg : line.backgrounds)
            p->fillRect(bg.first, bg.second);
        for (const auto &bar : line.underlines)
            p->fillRect(bar.first, bar.second);
        for (const GlyphRun &run : line.runs) {
            if (asCurves || run.stroked) {
                const QPainterPath path = run.outline();
                if (run.stroked) {
                    QPen pen(run.colour);
                    pen.setWidthF(run.pointSize / 30.0);
                    p->strokePath(path, pen);
                } else {
                    p->fillPath(path, run.colour);
                }
                continue;
            }
            QGlyphRun glyphs;
            glyphs.setRawFont(run.font);
            glyphs.setGlyphIndexes(run.glyphs);
            glyphs.setPositions(run.positions);
            p->save();
            // Combined with the painter's transform, not put in its place, so the caller's scale
            // and position still hold.
            p->setTransform(run.transform, true);
            p->setPen(run.colour);
            p->drawGlyphRun(QPointF(), glyphs);
            p->restore();
        }
    }
}

void CCVerticalTextFrame::drawWithHighlightedField(QPainter *p, const Frame &f, const QTextDocument *text, qint32 field)
{
    if (field != 0 && text) {
        const QBrush brush = QGuiApplication::palette().brush(QPalette::Active, QPalette::Highlight);
        // Each cell is judged by the format of its first character, so `text` has to be the
        // document the frame was laid out from.
        const QList<QRectF> cells = f.cellRects([&](const CCTextRange &c) {
            const QTextCharFormat format = CCTextRuns::charFormatAt(text, c.location);
            return CCText::hasTextTag(format) && CCText::textTag(format).tag() == field;
        });
        // Painted before the text, so the glyphs stand on top; a character background still covers
        // the highlight.
        for (const QRectF &r : cells)
            p->fillRect(r, brush);
    }
    draw(p, f, false);
}
