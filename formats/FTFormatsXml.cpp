#include "formats/FTFormatsXml.h"

#include "foundation/CCEnvironment.h"
#include "foundation/FTUnits.h"
#include "platform/ThreadPlacement.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QXmlStreamReader>

#include <any>
#include <future>
#include <map>
#include <system_error>

Q_LOGGING_CATEGORY(lcFormats, "lumora.formats")

namespace FTFormatsXml {

namespace {

// No database nests deeper than paper/labels/label/fold lines/fold line/coordinate; damaged
// input gets a bound so that the tree stays small and its destruction shallow.
constexpr int kMaxDepth = 64;

QMutex &countMutex()
{
    static QMutex m;
    return m;
}
QHash<QString, int> &counts()
{
    static QHash<QString, int> c;
    return c;
}

// A database read and parsed ahead of its first use (and converted, where the prefetch was
// given a conversion: the tree is then let go of).
struct Parsed
{
    bool read = false;
    Status status = Status::Malformed;
    Node root;
    bool converted = false;
    std::any value;
};

QMutex &prefetchMutex()
{
    static QMutex m;
    return m;
}
// The parses under way or done and not yet taken, by database name. A future of std::async waits
// for its thread when it goes.
std::map<QString, std::future<Parsed>> &prefetched()
{
    static std::map<QString, std::future<Parsed>> pending;
    return pending;
}

} // namespace

Status parse(const QByteArray &bytes, Node *root)
{
    QXmlStreamReader xml(bytes);
    // Top-level nodes: the XML declaration counts as the first.
    int topLevel = 0;
    bool haveRoot = false;
    bool rootSeen = false; // the document element has begun (any position)
    std::vector<Node *> stack;
    Node scratch;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            if (!xml.documentVersion().isEmpty())
                ++topLevel;
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::DTD:
            if (stack.empty())
                ++topLevel;
            else
                stack.back()->hasChildNodes = true;
            break;
        case QXmlStreamReader::StartElement: {
            if (stack.empty()) {
                ++topLevel;
                if (rootSeen)
                    break; // not well-formed; the reader reports it
                rootSeen = true;
                haveRoot = topLevel == 2;
                Node *top = haveRoot ? root : &scratch;
                *top = Node();
                top->name = xml.name().toString();
                stack.push_back(top);
                break;
            }
            if (int(stack.size()) >= kMaxDepth)
                return Status::Malformed;
            Node *parent = stack.back();
            const bool first = !parent->hasChildNodes;
            parent->hasChildNodes = true;
            parent->children.emplace_back();
            Node *child = &parent->children.back();
            child->name = xml.name().toString();
            if (first)
                parent->text.clear();
            stack.push_back(child);
            break;
        }
        case QXmlStreamReader::EndElement: {
            Node *done = stack.back();
            stack.pop_back();
            // An element whose first child node is an element takes that element's text.
            if (!stack.empty() && stack.back()->children.size() == 1 && stack.back()->text.isEmpty()
                && &stack.back()->children.front() == done)
                stack.back()->text = done->text;
            break;
        }
        case QXmlStreamReader::Characters:
            if (stack.empty() || xml.isWhitespace())
                break;
            if (!stack.back()->hasChildNodes) {
                stack.back()->hasChildNodes = true;
                stack.back()->text = xml.text().toString();
            } else if (stack.back()->children.empty() && !xml.isCDATA()) {
                // Text split by an entity reference is still one text node.
                stack.back()->text += xml.text();
            }
            break;
        case QXmlStreamReader::EntityReference:
            if (!stack.empty()) {
                stack.back()->hasChildNodes = true;
                stack.back()->text += xml.text();
            }
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return Status::Malformed;
    return haveRoot ? Status::Ok : Status::NoRoot;
}

FTFoldLineList readFoldLines(const Node &foldLines, bool skipEmpty)
{
    FTFoldLineList lines;
    _foldLine current;
    for (const Node &line : foldLines.children) {
        if (skipEmpty && !line.hasChildNodes)
            continue;
        for (const Node &c : line.children) {
            // A coordinate without text reads as 0.
            if (c.is(QLatin1StringView("X1")))
                current.x1 = GetFloatFromCFStringWithUnits(c.text);
            else if (c.is(QLatin1StringView("Y1")))
                current.y1 = GetFloatFromCFStringWithUnits(c.text);
            else if (c.is(QLatin1StringView("X2")))
                current.x2 = GetFloatFromCFStringWithUnits(c.text);
            else if (c.is(QLatin1StringView("Y2")))
                current.y2 = GetFloatFromCFStringWithUnits(c.text);
        }
        lines.push_back(current);
    }
    return lines;
}

QString resourceFile(const QString &name)
{
    return CCEnvironment::resourcePath() + QStringLiteral("/formats/") + name + QStringLiteral(".xml");
}

bool readResource(const QString &name, QByteArray *bytes)
{
    QFile file(resourceFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

int parseCount(const QString &name)
{
    QMutexLocker lock(&countMutex());
    return counts().value(name);
}

void prefetchDatabase(const QString &name, Conversion convert)
{
    // The file is found here: the resource folder is the caller's to look up.
    const QString path = resourceFile(name);
    std::future<Parsed> parse;
    // Without a thread to spare, the first load reads the database itself.
    try {
        parse = std::async(std::launch::async, ThreadPlacement::awayFromCaller([path, convert = std::move(convert)] {
            Parsed parsed;
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return parsed;
            const QByteArray bytes = file.readAll();
            if (file.error() != QFileDevice::NoError)
                return parsed;
            parsed.read = true;
            parsed.status = FTFormatsXml::parse(bytes, &parsed.root);
            if (convert && parsed.status == Status::Ok) {
                parsed.value = convert(parsed.root);
                parsed.converted = true;
                parsed.root = Node();
            }
            return parsed;
        }));
    } catch (const std::system_error &) {
        return;
    }
    QMutexLocker lock(&prefetchMutex());
    prefetched()[name] = std::move(parse);
}

void discardPrefetched()
{
    std::map<QString, std::future<Parsed>> pending;
    {
        QMutexLocker lock(&prefetchMutex());
        pending.swap(prefetched());
    }
    for (auto &[name, parse] : pending)
        if (parse.valid())
            parse.wait();
}

namespace {

// The first load of a database: its prefetch when there is one, else a read and parse here,
// with the common log lines. With `converted`, a prefetch's conversion is handed over.
bool load(const QString &name, Node *root, bool *wasConverted, std::any *converted)
{
    std::future<Parsed> prefetch;
    {
        QMutexLocker lock(&prefetchMutex());
        if (const auto found = prefetched().find(name); found != prefetched().end()) {
            prefetch = std::move(found->second);
            prefetched().erase(found);
        }
    }
    Status status = Status::Malformed;
    bool taken = false;
    if (prefetch.valid()) {
        Parsed parsed = prefetch.get();
        if (!parsed.read) {
            log(QStringLiteral("Format XML was not found"));
            return false;
        }
        // A converted prefetch has no tree left: one who asks for the tree has it read again.
        if (!parsed.converted || converted) {
            taken = true;
            countParse(name);
            status = parsed.status;
            *root = std::move(parsed.root);
            if (parsed.converted) {
                *wasConverted = true;
                *converted = std::move(parsed.value);
            }
        }
    }
    if (!taken) {
        QByteArray bytes;
        if (!readResource(name, &bytes)) {
            log(QStringLiteral("Format XML was not found"));
            return false;
        }
        countParse(name);
        status = parse(bytes, root);
    }
    if (status == Status::Malformed)
        log(QStringLiteral("Invalid XML file"));
    return status == Status::Ok;
}

} // namespace

bool loadDatabase(const QString &name, Node *root)
{
    bool converted = false;
    return load(name, root, &converted, nullptr);
}

bool loadConverted(const QString &name, const Conversion &convert, std::any *converted)
{
    Node root;
    bool wasConverted = false;
    if (!load(name, &root, &wasConverted, converted))
        return false;
    if (!wasConverted)
        *converted = convert(root);
    return true;
}

void countParse(const QString &name)
{
    QMutexLocker lock(&countMutex());
    ++counts()[name];
}

void log(const QString &message)
{
    qCWarning(lcFormats).noquote() << message;
}

} // namespace FTFormatsXml
