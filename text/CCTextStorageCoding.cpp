#include "text/CCTextStorageCoding.h"

#include "text/CCTextAttributes.h"
#include "text/CCTextList.h"
#include "text/CCTextStreamCheck_p.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {
const char kMagic[4] = {'L', 'T', 'X', 'S'};
constexpr int kMaxParagraphs = 10'000'000;
constexpr int kMaxRuns = 10'000'000;

struct Run
{
    QString text;
    QTextCharFormat format;
};
struct Paragraph
{
    QTextBlockFormat blockFormat;
    QTextCharFormat markFormat;
    QList<Run> runs;
};
} // namespace

class CCTextStorageCoding; // friend of CCTextTagAttribute for the remapping below

namespace {
// Tab stops are not streamable as format properties: they travel beside the paragraph style.
void writeParagraphStyle(QDataStream &out, const QTextBlockFormat &f)
{
    QTextBlockFormat rest = f;
    const QList<QTextOption::Tab> tabs = f.tabPositions();
    rest.clearProperty(QTextFormat::TabPositions);
    out << rest << qint32(tabs.size());
    for (const QTextOption::Tab &t : tabs)
        out << double(t.position) << qint32(t.type) << t.delimiter;
}

bool readParagraphStyle(QDataStream &in, CCTextStreamCheck &check, QTextBlockFormat *f)
{
    QTextFormat format;
    qint32 count = 0;
    if (!check.readFormat(&format) || !format.isBlockFormat())
        return false;
    *f = format.toBlockFormat();
    if (!check.readCount(&count, 8 + 4 + 2) || count > 100000) // position, type, delimiter
        return false;
    QList<QTextOption::Tab> tabs;
    for (qint32 i = 0; i < count; ++i) {
        double position = 0;
        qint32 type = 0;
        QChar delimiter;
        in >> position >> type >> delimiter;
        if (type < QTextOption::LeftTab || type > QTextOption::DelimiterTab)
            return false;
        tabs.append(QTextOption::Tab(position, QTextOption::TabType(type), delimiter));
    }
    if (count > 0)
        f->setTabPositions(tabs);
    return in.status() == QDataStream::Ok;
}

// Values that repeat through a stored text (most runs share a handful of formats, most
// paragraphs one style), each read once: the bytes of every distinct value read are kept with
// it, and a value whose bytes are those of one kept is taken as kept and its bytes passed over.
// The bytes decide the value (a read looks no further), and a value's checks passed on the same
// bytes before. The most recently met are kept, so that a text of ever new formats costs little.
template <typename Value>
class Remembered
{
public:
    Remembered(QDataStream &in, const QByteArray &bytes) : m_in(in), m_bytes(bytes) {}

    template <typename Read>
    bool read(Value *value, Read &&readAfresh)
    {
        QIODevice *device = m_in.device();
        const qint64 at = device ? device->pos() : -1;
        if (at >= 0) {
            for (size_t k = 0; k < m_known.size(); ++k) {
                const Known &known = m_known[k];
                if (known.length > m_bytes.size() - at
                    || memcmp(m_bytes.constData() + at, m_bytes.constData() + known.at, size_t(known.length)) != 0)
                    continue;
                if (m_in.skipRawData(int(known.length)) != known.length)
                    return false;
                *value = known.value;
                std::rotate(m_known.begin(), m_known.begin() + qsizetype(k), m_known.begin() + qsizetype(k) + 1);
                return true;
            }
        }
        if (!readAfresh(value))
            return false;
        if (at >= 0) {
            if (m_known.size() == kKept)
                m_known.pop_back();
            m_known.insert(m_known.begin(), Known{at, device->pos() - at, *value});
        }
        return true;
    }

private:
    static constexpr size_t kKept = 16;
    struct Known
    {
        qint64 at;
        qint64 length;
        Value value;
    };
    QDataStream &m_in;
    const QByteArray &m_bytes;
    std::vector<Known> m_known;
};

// Whether every property value of `f` can be written.
bool streamable(const QTextFormat &f)
{
    const QMap<int, QVariant> props = f.properties();
    for (auto it = props.cbegin(); it != props.cend(); ++it) {
        if (it.key() == QTextFormat::TabPositions)
            continue; // written beside the paragraph style
        const QMetaType t = it.value().metaType();
        if (t.isValid() && !t.hasRegisteredDataStreamOperators())
            return false;
    }
    return true;
}

// Gives every stored tag occurrence a fresh one, the same for runs that shared it.
void renewOccurrences(QTextCharFormat &f, QHash<quint64, CCTextTagAttribute> &seen)
{
    if (!CCText::hasTextTag(f))
        return;
    const CCTextTagAttribute stored = CCText::textTag(f);
    auto it = seen.find(stored.occurrence());
    if (it == seen.end())
        it = seen.insert(stored.occurrence(), stored.detached());
    CCText::setTextTag(f, it.value());
}

// Markers that shared one list when stored share one fresh list when read.
void renewLists(QTextCharFormat &f, QHash<quint64, CCTextListRef> &seen)
{
    if (!CCText::hasTextList(f))
        return;
    const CCTextListRef stored = CCText::textList(f);
    auto it = seen.find(stored.storedIdentity());
    if (it == seen.end())
        it = seen.insert(stored.storedIdentity(), CCTextListRef::make(stored.list()->listType()));
    CCText::setTextList(f, it.value());
}
} // namespace

QByteArray CCTextStorageCoding::encode(const QTextDocument &storage, QString *error)
{
    QByteArray data;
    data.append(kMagic, 4);
    {
        QDataStream out(&data, QIODevice::Append);
        out.setVersion(QDataStream::Qt_6_4);
        out << kVersion;
        out << storage.defaultFont();
        out << qint32(storage.blockCount());
        // Each distinct style and format, told by its number in the text's formats, gets the
        // next number the first time it is met and is written after it then; later it is its
        // number alone. False when the value cannot be stored.
        QHash<int, qint32> styles, formats;
        const auto reference = [&out](QHash<int, qint32> &known, int index, auto &&write) -> bool {
            const auto it = known.constFind(index);
            if (it != known.cend()) {
                out << it.value();
                return true;
            }
            const qint32 number = qint32(known.size());
            known.insert(index, number);
            out << number;
            return write(out);
        };
        const auto style = [&](const QTextBlock &b) {
            return reference(styles, b.blockFormatIndex(), [&b](QDataStream &part) {
                if (!streamable(b.blockFormat()))
                    return false;
                writeParagraphStyle(part, b.blockFormat());
                return true;
            });
        };
        const auto format = [&](int index, const QTextCharFormat &f) {
            return reference(formats, index, [&f](QDataStream &part) {
                if (!streamable(f))
                    return false;
                part << f;
                return true;
            });
        };
        std::vector<std::pair<QString, QTextFragment>> runs;
        for (QTextBlock b = storage.begin(); b.isValid() && out.status() == QDataStream::Ok; b = b.next()) {
            bool ok = style(b) && format(b.charFormatIndex(), b.charFormat());
            runs.clear();
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                if (frag.isValid())
                    runs.emplace_back(frag.text(), frag);
            }
            out << qint32(runs.size());
            for (const auto &[text, frag] : runs) {
                out << text;
                ok = format(frag.charFormatIndex(), frag.charFormat()) && ok;
            }
            if (!ok)
                out.setStatus(QDataStream::WriteFailed);
        }
        if (out.status() != QDataStream::Ok) {
            if (error)
                *error = QStringLiteral("the text holds an attribute that cannot be stored");
            return QByteArray();
        }
    }
    return data;
}

bool CCTextStorageCoding::decode(const QByteArray &data, QTextDocument *storage, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!storage)
        return fail(QStringLiteral("no text storage to read into"));
    if (data.size() < 8 || memcmp(data.constData(), kMagic, 4) != 0)
        return fail(QStringLiteral("not a stored text"));
    const QByteArray body = data.mid(4);
    QDataStream in(body);
    in.setVersion(QDataStream::Qt_6_4);
    CCTextStreamCheck check(in, body);
    quint32 version = 0;
    in >> version;
    if (version == 0 || version > kVersion)
        return fail(QStringLiteral("stored text of an unknown version %1").arg(version));
    // Damaged data can declare enormous lengths and counts, which the stream takes as sizes to
    // allocate: every count is checked against the bytes that remain before it is read, and a
    // failed allocation is damaged data too, never the end of the program.
    QFont defaultFont;
    QList<Paragraph> paragraphs;
    const auto parse = [&]() -> bool {
        qint32 paragraphCount = 0;
        // A paragraph takes at least its two formats' headers (version 1) or numbers, and its run
        // count.
        const qint64 paragraphBytes = version == 1 ? 4 + 4 + 4 + 4 + 4 + 4 : 4 + 4 + 4;
        if (!check.readFont(&defaultFont) || !check.readCount(&paragraphCount, paragraphBytes)
            || paragraphCount < 1 || paragraphCount > kMaxParagraphs)
            return false;

        QHash<quint64, CCTextTagAttribute> occurrences;
        QHash<quint64, CCTextListRef> lists;
        const auto readStyle = [&in, &check](QTextBlockFormat *style) { return readParagraphStyle(in, check, style); };
        const auto readCharFormat = [&check, &occurrences, &lists](QTextCharFormat *format) {
            QTextFormat read;
            if (!check.readFormat(&read) || !read.isCharFormat())
                return false;
            *format = read.toCharFormat();
            renewOccurrences(*format, occurrences);
            renewLists(*format, lists);
            return true;
        };
        // Version 1: every format whole (those repeated are read once, by their bytes).
        Remembered<QTextBlockFormat> rememberedStyles(in, body);
        Remembered<QTextCharFormat> rememberedFormats(in, body);
        // Version 2: the formats met so far, by number; a number one past them brings the next.
        std::vector<QTextBlockFormat> styleTable;
        std::vector<QTextCharFormat> formatTable;
        const auto numbered = [&in](auto &table, auto *value, auto &&readAfresh) {
            qint32 number = -1;
            in >> number;
            if (in.status() != QDataStream::Ok || number < 0 || size_t(number) > table.size())
                return false;
            if (size_t(number) < table.size()) {
                *value = table[size_t(number)];
                return true;
            }
            if (!readAfresh(value))
                return false;
            table.push_back(*value);
            return true;
        };
        const auto style = [&](QTextBlockFormat *value) {
            return version == 1 ? rememberedStyles.read(value, readStyle) : numbered(styleTable, value, readStyle);
        };
        const auto format = [&](QTextCharFormat *value) {
            return version == 1 ? rememberedFormats.read(value, readCharFormat) : numbered(formatTable, value, readCharFormat);
        };
        for (qint32 p = 0; p < paragraphCount; ++p) {
            Paragraph para;
            qint32 runCount = 0;
            if (!style(&para.blockFormat) || !format(&para.markFormat))
                return false;
            // A run takes at least its text's length and its format's number.
            if (!check.readCount(&runCount, 4 + 4) || runCount > kMaxRuns)
                return false;
            for (qint32 r = 0; r < runCount; ++r) {
                Run run;
                if (!check.readString(&run.text) || !format(&run.format))
                    return false;
                // Paragraph breaks belong between paragraphs, never inside a run.
                run.text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
                run.text.replace(u'\n', QChar::LineSeparator);
                para.runs.append(run);
            }
            paragraphs.append(para);
        }
        if (!in.atEnd())
            return false;
        return true;
    };
    bool parsed = false;
    try {
        parsed = parse();
    } catch (const std::bad_alloc &) {
        return fail(QStringLiteral("the stored text asks for more memory than there is"));
    }
    if (!parsed)
        return fail(QStringLiteral("damaged stored text"));

    CCText::clearStorage(storage);
    storage->setDefaultFont(defaultFont);
    QTextCursor c(storage);
    c.beginEditBlock();
    for (int p = 0; p < paragraphs.size(); ++p) {
        const Paragraph &para = paragraphs[p];
        if (p == 0) {
            c.setBlockFormat(para.blockFormat);
            c.setBlockCharFormat(para.markFormat);
        } else {
            c.insertBlock(para.blockFormat, para.markFormat);
        }
        for (const Run &r : para.runs)
            c.insertText(r.text, r.format);
    }
    c.endEditBlock();
    return true;
}
