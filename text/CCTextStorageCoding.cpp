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

#include <new>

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
        for (QTextBlock b = storage.begin(); b.isValid() && out.status() == QDataStream::Ok; b = b.next()) {
            writeParagraphStyle(out, b.blockFormat());
            out << b.charFormat();
            QList<Run> runs;
            bool ok = streamable(b.blockFormat()) && streamable(b.charFormat());
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                if (frag.isValid()) {
                    runs.append({frag.text(), frag.charFormat()});
                    ok = ok && streamable(frag.charFormat());
                }
            }
            if (!ok)
                out.setStatus(QDataStream::WriteFailed);
            out << qint32(runs.size());
            for (const Run &r : runs)
                out << r.text << r.format;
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
        // A paragraph takes at least its two formats' headers and its run count.
        if (!check.readFont(&defaultFont) || !check.readCount(&paragraphCount, 4 + 4 + 4 + 4 + 4 + 4)
            || paragraphCount < 1 || paragraphCount > kMaxParagraphs)
            return false;

        QHash<quint64, CCTextTagAttribute> occurrences;
        QHash<quint64, CCTextListRef> lists;
        for (qint32 p = 0; p < paragraphCount; ++p) {
            Paragraph para;
            qint32 runCount = 0;
            QTextFormat mark;
            if (!readParagraphStyle(in, check, &para.blockFormat) || !check.readFormat(&mark) || !mark.isCharFormat())
                return false;
            para.markFormat = mark.toCharFormat();
            // A run takes at least its text's length and its format's headers.
            if (!check.readCount(&runCount, 4 + 4 + 4) || runCount > kMaxRuns)
                return false;
            renewOccurrences(para.markFormat, occurrences);
            renewLists(para.markFormat, lists);
            for (qint32 r = 0; r < runCount; ++r) {
                Run run;
                QTextFormat format;
                if (!check.readString(&run.text) || !check.readFormat(&format) || !format.isCharFormat())
                    return false;
                run.format = format.toCharFormat();
                // Paragraph breaks belong between paragraphs, never inside a run.
                run.text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
                run.text.replace(u'\n', QChar::LineSeparator);
                renewOccurrences(run.format, occurrences);
                renewLists(run.format, lists);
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
