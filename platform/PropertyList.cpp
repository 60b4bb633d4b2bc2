/*
 * Converts property lists, in XML or binary form, to and from a tree of QVariant values, with
 * libplist doing the parsing and the serializing. Reading measures the raw bytes first
 * (checkXmlNesting for XML, BinaryShape for binary), then has libplist parse them and a Reader
 * copy its nodes into the tree. Writing goes the other way: a Writer builds libplist nodes from
 * the tree and libplist turns them into bytes. The libplist calls go through one shared table of
 * function pointers, which loadedPlistApi() has to fill before plistApi() is used. The file
 * variants add only the loading and saving through SafeFile.
 */
#include "platform/PropertyList.h"

#include "platform/RuntimeLibrary.h"
#include "platform/SafeFile.h"

#include <QDateTime>
#include <QFile>
#include <QStringDecoder>
#include <QTimeZone>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// libplist, opened when the first property list is read or written (fuzz builds compile it in
// and call it directly).
#define LUMORA_PLIST_FUNCTIONS(X) \
    X(plist_array_append_item) \
    X(plist_array_get_size) \
    X(plist_array_new_iter) \
    X(plist_array_next_item) \
    X(plist_dict_new_iter) \
    X(plist_dict_next_item) \
    X(plist_dict_set_item) \
    X(plist_free) \
    X(plist_from_bin) \
    X(plist_from_xml) \
    X(plist_get_bool_val) \
    X(plist_get_data_ptr) \
    X(plist_get_date_val) \
    X(plist_get_node_type) \
    X(plist_get_real_val) \
    X(plist_get_string_ptr) \
    X(plist_get_uint_val) \
    X(plist_new_array) \
    X(plist_new_bool) \
    X(plist_new_data) \
    X(plist_new_date) \
    X(plist_new_dict) \
    X(plist_new_real) \
    X(plist_new_string) \
    X(plist_new_uint) \
    X(plist_to_bin) \
    X(plist_to_bin_free) \
    X(plist_to_xml) \
    X(plist_to_xml_free)

// One pointer for each name in the list above. To use another libplist function, add its name
// there: the member, its loading and its type all follow from the list.
struct PlistApi
{
// The type is taken from libplist's own header, so a call through the table is checked against the
// real signature when it is compiled.
#define X(name) decltype(&::name) name = nullptr;
    LUMORA_PLIST_FUNCTIONS(X)
#undef X
};

// The table the calls below go through; filled by loadedPlistApi(), which every entry point
// asks first.
PlistApi &plistTable()
{
    // Made at the first call, with its pointers null until loadedPlistApi() fills them.
    static PlistApi api;
    return api;
}

// Loads nothing itself: until loadedPlistApi() has succeeded, a call through this table would go
// through a null pointer.
const PlistApi &plistApi()
{
    return plistTable();
}

#ifdef LUMORA_PLIST_LINKED
const PlistApi *loadedPlistApi(QString *)
{
    // The initializer of a local static runs once, even when several threads arrive together, so
    // the table is filled before anyone gets it.
    static const bool filled = [] {
        PlistApi &api = plistTable();
#define X(name) api.name = &::name;
        LUMORA_PLIST_FUNCTIONS(X)
#undef X
        return true;
    }();
    return filled ? &plistTable() : nullptr;
}
#else
const PlistApi *loadedPlistApi(QString *error)
{
// Here each name expands to an entry of the initializer list below, tying the symbol's name to its
// slot in the table.
#define X(name) RuntimeLibrary::symbol(#name, plistTable().name),
    // A static, so the library object is made in the first call only and stays for the rest of the
    // process, as the pointers in the table need.
    static const RuntimeLibrary library("libplist-2.0.so.3", {LUMORA_PLIST_FUNCTIONS(X)});
#undef X
    if (library.isAvailable())
        return &plistTable();
    if (error)
        *error = QStringLiteral("Property lists cannot be read or written: %1.").arg(library.error());
    return nullptr;
}
#endif


// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr qint64 kPlistEpochOffset = 978307200;

// Frees a node through the table, so a PlistPtr may hold a node only once the library is loaded.
// Freeing a container frees the nodes put into it too.
struct PlistDeleter
{
    void operator()(void *node) const
    {
        if (node)
            plistApi().plist_free(static_cast<plist_t>(node));
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// --- Checks made before the parser sees the data -------------------------------------------
//
// The parser descends recursively and copies objects that a binary list refers to more than
// once, so a small file can ask for unbounded stack or memory. Both shapes are measured here
// first, without recursion.

bool startsWith(const char *p, const char *end, const char *lit)
{
    const size_t n = std::strlen(lit);
    // The length is compared first, so memcmp never reads past `end`. This needs p <= end, or the
    // difference would wrap to a huge size.
    return size_t(end - p) >= n && std::memcmp(p, lit, n) == 0;
}

const char *findText(const char *p, const char *end, const char *lit)
{
    const size_t n = std::strlen(lit);
    // Stops as soon as fewer than n bytes are left, which is also what keeps p from passing `end`.
    for (; size_t(end - p) >= n; ++p)
        if (std::memcmp(p, lit, n) == 0)
            return p;
    return nullptr;
}

// The first place at or after `p` where `lit` starts, stepping over double-quoted text as the
// parser does inside tags, processing instructions and document types; null when none.
const char *findOutsideQuotes(const char *p, const char *end, const char *lit)
{
    for (; p < end; ++p) {
        if (startsWith(p, end, lit))
            return p;
        if (*p == '"') {
            // Jumps to the closing quote, and the loop's own step then passes it: in a="?>" ?> the
            // first ?> is skipped and the second one found. A quote that is never closed means
            // there is no end to find.
            p = static_cast<const char *>(std::memchr(p + 1, '"', size_t(end - p - 1)));
            if (!p)
                return nullptr;
        }
    }
    return nullptr;
}

// The first of the characters `set` at or after `p` outside double quotes; null when none.
const char *findAnyOutsideQuotes(const char *p, const char *end, const char *set)
{
    for (; p < end; ++p) {
        // The test for a zero byte is needed because strchr also finds the terminating NUL of
        // `set`.
        if (*p && std::strchr(set, *p))
            return p;
        if (*p == '"') {
            p = static_cast<const char *>(std::memchr(p + 1, '"', size_t(end - p - 1)));
            if (!p)
                return nullptr;
        }
    }
    return nullptr;
}

// Element nesting of an XML list, measured the way the parser reads the text: comments and
// CDATA sections end at their first end marker; processing instructions, the document type
// and tags end at their first end marker outside double quotes. Text the parser steps over
// must not count, or closing tags hidden in it would let deeper nesting through.
bool checkXmlNesting(const QByteArray &data, int maxDepth, QString *error)
{
    // The parser keeps a NUL byte inside a string and then trips over it when asked for it.
    if (data.contains('\0')) {
        *error = QStringLiteral("The XML property list holds a NUL character.");
        return false;
    }
    const char *p = data.constData();
    const char *end = p + data.size();
    int depth = 0;
    // Each round starts at the next '<'. A construct without an end leaves p null, which ends the
    // loop with what was measured so far; judging such text is left to the parser.
    while (p && p < end && (p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p))))) {
        if (startsWith(p, end, "<!--")) {
            // The search starts behind the opening mark, so the dashes of "<!-->" do not serve as
            // its end as well.
            p = findText(p + 4, end, "-->");
            p = p ? p + 3 : nullptr;
        } else if (startsWith(p, end, "<![CDATA[")) {
            p = findText(p + 9, end, "]]>");
            p = p ? p + 3 : nullptr;
        } else if (startsWith(p, end, "<?")) {
            p = findOutsideQuotes(p + 2, end, "?>");
            p = p ? p + 2 : nullptr;
        } else if (startsWith(p, end, "<!DOCTYPE")) {
            // Up to its '>', or with an internal subset up to the first "]>".
            p = findAnyOutsideQuotes(p + 9, end, "[>");
            if (p && *p == '[')
                p = findOutsideQuotes(p, end, "]>");
            // p stands on '>' (one character to pass) or on the ']' of "]>" (two).
            p = p ? p + (*p == '>' ? 1 : 2) : nullptr;
        } else if (p + 1 < end && p[1] == '!') {
            p += 2; // refused by the parser; what follows is still measured
        } else {
            // A tag: its name runs to a blank, '<' or '>'; its end is the first '>' after
            // the name outside double quotes. A '<' before it makes the parser refuse the tag.
            const char *q = p + 1;
            while (q < end && *q && !std::strchr("<> \t\r\n", *q))
                ++q;
            // Attributes follow the name, and a '>' inside a quoted value does not end the tag.
            if (q < end && *q != '>' && *q != '<')
                q = findAnyOutsideQuotes(q, end, "<>");
            if (!q || q >= end)
                break;
            // The tag was cut off by another '<'. It is not counted, and measuring goes on from
            // that '<', which may open a comment or a tag of its own.
            if (*q == '<') {
                p = q;
                continue;
            }
            // A tag ending in "/>" opens nothing. The allowance of 2 is for the plist element and
            // the root value, which Reader counts as depth 0: with maxDepth 1, plist, array and
            // array may be open together, and a further element inside them is refused.
            if (p[1] == '/')
                --depth;
            else if (q[-1] != '/' && ++depth > maxDepth + 2) {
                *error = QStringLiteral("The property list is nested too deeply.");
                return false;
            }
            p = q + 1;
        }
    }
    return true;
}

// Walks the objects of a binary list from the top one with a stack of its own instead of
// recursion. For each object it works out the height and the number of nodes of the tree below it,
// once, however often the object is referred to.
class BinaryShape
{
public:
    // Keeps a pointer into the array's bytes, not a copy, so the array must outlive this object
    // unchanged.
    BinaryShape(const QByteArray &data) : m_d(reinterpret_cast<const uchar *>(data.constData())), m_n(quint64(data.size())) {}

    // Refuses a damaged layout, cycles, nesting beyond maxDepth and trees beyond maxNodes.
    bool check(const PropertyList::Limits &limits, QString *error)
    {
        // The smallest possible file is the 8-byte header and the 32-byte trailer.
        if (m_n < 8 + 32) {
            *error = QStringLiteral("The binary property list is truncated.");
            return false;
        }
        // The trailer gives the width of an offset and of a reference in bytes, then three 8-byte
        // numbers: how many objects there are, which one is the root, and where the offset table
        // starts.
        const uchar *t = m_d + m_n - 32;
        m_offsetSize = t[6];
        m_refSize = t[7];
        const quint64 count = be(t + 8, 8);
        const quint64 top = be(t + 16, 8);
        const quint64 tableOffset = be(t + 24, 8);
        // The order matters: the subtraction in the last test cannot wrap because tableOffset was
        // compared just before. Dividing instead of multiplying keeps a huge count from
        // overflowing. For 100 bytes, a table at 60 and 1-byte offsets, (100 - 32 - 60) / 1 allows
        // 8 objects. This also bounds the vectors below by the size of the input.
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8 || count == 0 || top >= count
            || tableOffset < 8 || tableOffset >= m_n - 32 || count > (m_n - 32 - tableOffset) / m_offsetSize) {
            *error = QStringLiteral("The binary property list has a damaged trailer.");
            return false;
        }
        m_count = count;
        m_table = tableOffset;
        // Both are filled in when an object is finished: `depth` is the height of its tree (1 for
        // a leaf), `nodes` the size of that tree with shared objects counted at each use.
        std::vector<int> depth(count, 0);
        std::vector<qint64> nodes(count, 0);
        std::vector<char> state(count, 0); // 0 new, 1 on the path, 2 done
        // `next` is the index of the child to visit next, `children` the number of references, and
        // `refs` where they start in the data.
        struct Frame { quint64 obj; quint64 next; quint64 children; quint64 refs; };
        std::vector<Frame> stack;
        // Puts an object on the path. True without a new frame means it was finished before and
        // its results can be used as they are; false means the list is refused and *error is set.
        auto enter = [&](quint64 obj) -> bool {
            if (state[obj] == 1) {
                *error = QStringLiteral("The binary property list refers to itself.");
                return false;
            }
            if (state[obj] == 2)
                return true;
            quint64 children = 0, refs = 0;
            if (!containerShape(obj, &children, &refs)) {
                *error = QStringLiteral("The binary property list holds a damaged object.");
                return false;
            }
            state[obj] = 1;
            stack.push_back({obj, 0, children, refs});
            // The stack holds the path from the root, the root included, hence one more than
            // maxDepth, which counts the root as 0.
            if (int(stack.size()) > limits.maxDepth + 1) {
                *error = QStringLiteral("The property list is nested too deeply.");
                return false;
            }
            return true;
        };
        if (!enter(top))
            return false;
        while (!stack.empty()) {
            Frame &f = stack.back();
            if (f.next < f.children) {
                const quint64 child = be(m_d + f.refs + f.next * m_refSize, m_refSize);
                // Advanced before enter(), whose push_back may move the stack's storage and leave
                // `f` dangling; `f` must not be used after that call.
                ++f.next;
                // Checked before the number is used as an index into state, depth and nodes.
                if (child >= m_count) {
                    *error = QStringLiteral("The binary property list refers to a missing object.");
                    return false;
                }
                if (!enter(child))
                    return false;
                continue;
            }
            // All children are finished, so this object's own figures follow from theirs.
            int d = 0;
            qint64 n = 1;
            for (quint64 i = 0; i < f.children; ++i) {
                const quint64 child = be(m_d + f.refs + i * m_refSize, m_refSize);
                d = std::max(d, depth[child]);
                // A shared child adds its whole tree for each reference to it, as the parser would
                // copy it. Ten arrays, each referring twice to the next and the last twice to one
                // number, are 11 objects but 2047 nodes.
                n += nodes[child];
                // Stopping at once keeps the sum from overflowing: no finished child holds more
                // than maxNodes.
                if (n > limits.maxNodes)
                    break;
            }
            if (n > limits.maxNodes) {
                *error = QStringLiteral("The property list is too large.");
                m_tooLarge = true;
                return false;
            }
            // An object met before is not entered again, so the path above it does not show
            // how deep it ends up: its own depth does.
            if (d + 1 > limits.maxDepth + 1) {
                *error = QStringLiteral("The property list is nested too deeply.");
                return false;
            }
            depth[f.obj] = d + 1;
            nodes[f.obj] = n;
            state[f.obj] = 2;
            stack.pop_back();
        }
        return true;
    }
    // Whether check refused more values than the limit.
    bool tooLarge() const { return m_tooLarge; }

private:
    // Reads a big-endian number of up to 8 bytes. The caller has checked that they lie within the
    // data.
    quint64 be(const uchar *p, unsigned size) const
    {
        quint64 v = 0;
        for (unsigned i = 0; i < size; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    // For arrays, sets and dictionaries: how many references follow and where they start.
    // Other objects answer no children. False when the object lies outside the data.
    bool containerShape(quint64 obj, quint64 *children, quint64 *refs) const
    {
        const quint64 off = be(m_d + m_table + obj * m_offsetSize, m_offsetSize);
        const quint64 limit = m_table; // objects lie between the header and the offset table
        if (off < 8 || off >= limit)
            return false;
        // The high four bits give the kind of object, the low four its count.
        const uchar marker = m_d[off];
        const uchar kind = marker >> 4;
        const bool container = kind == 0xA || kind == 0xC || kind == 0xD;
        const bool string = kind == 0x5 || kind == 0x6;
        *children = 0;
        if (!container && !string)
            return true;
        quint64 count = marker & 0x0F;
        quint64 pos = off + 1;
        // A count of 15 means that the real one follows as an integer object: a marker 0x1n and
        // then 2^n bytes. In DF 10 14 the dictionary has 0x14 = 20 entries, and pos moves 2 bytes
        // on to the first reference.
        if (count == 0x0F) {
            if (pos >= limit || (m_d[pos] >> 4) != 0x1)
                return false;
            const unsigned size = 1u << (m_d[pos] & 0x0F);
            // The shift can give up to 32768, while be() holds 8 bytes at most.
            if (size > 8 || pos + 1 + size > limit)
                return false;
            count = be(m_d + pos + 1, size);
            pos += 1 + size;
        }
        if (string) {
            // A NUL character inside a string trips the parser when the string is asked for.
            const quint64 unit = kind == 0x6 ? 2 : 1;
            if (count > (limit - pos) / unit)
                return false;
            for (quint64 i = 0; i < count; ++i) {
                const uchar *c = m_d + pos + i * unit;
                // A two-byte unit is NUL only when both its bytes are zero; 00 41 is an ordinary
                // letter.
                if (c[0] == 0 && (unit == 1 || c[1] == 0))
                    return false;
            }
            return true;
        }
        // A dictionary entry has two references, one to its key and one to its value, so keys
        // count as nodes here, while Reader counts values only.
        const quint64 perEntry = kind == 0xD ? 2 : 1;
        if (count > (limit - pos) / (perEntry * m_refSize))
            return false;
        *children = count * perEntry;
        *refs = pos;
        return true;
    }

    const uchar *m_d;
    quint64 m_n;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    quint64 m_count = 0;
    // Start of the offset table, and with it the end of the area where objects may lie.
    quint64 m_table = 0;
    bool m_tooLarge = false;
};

// --- libplist nodes to the tree -----------------------------------------------------------

class Reader
{
public:
    // Holds a reference to the limits, which must outlive the reader.
    Reader(const PropertyList::Limits &limits) : m_limits(limits) {}

    // Copies a node and everything below it into *out, calling itself for the items of containers.
    // False means that m_error says why; one failing item fails the whole tree.
    bool convert(plist_t node, int depth, QVariant *out)
    {
        if (depth > m_limits.maxDepth) {
            m_error = QStringLiteral("The property list is nested too deeply.");
            return false;
        }
        // Counts over the whole tree, not per container, so a Reader serves for one conversion.
        if (++m_nodes > m_limits.maxNodes) {
            m_error = QStringLiteral("The property list is too large.");
            m_tooLarge = true;
            return false;
        }
        switch (plistApi().plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t v = 0;
            plistApi().plist_get_bool_val(node, &v);
            *out = bool(v);
            return true;
        }
        case PLIST_UINT: {
            uint64_t v = 0;
            plistApi().plist_get_uint_val(node, &v);
            // The parser keeps negative integers as their two's complement; an unsigned value
            // above the signed range is told apart by how the node writes itself.
            if (v > uint64_t(std::numeric_limits<qint64>::max()) && !isNegative(node))
                *out = quint64(v);
            else
                *out = qint64(v);
            return true;
        }
        case PLIST_REAL: {
            double v = 0;
            plistApi().plist_get_real_val(node, &v);
            *out = v;
            return true;
        }
        case PLIST_KEY:
            m_error = QStringLiteral("The property list holds a key outside a dictionary.");
            return false;
        case PLIST_STRING: {
            uint64_t length = 0;
            // The text still belongs to the node and is not freed here. A length that differs from
            // strlen shows a NUL inside the string.
            const char *s = plistApi().plist_get_string_ptr(node, &length);
            QString text;
            if (!s || length != std::strlen(s) || !decode(s, &text))
                return fail(QStringLiteral("The property list holds a damaged string."));
            *out = text;
            return true;
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char *bytes = plistApi().plist_get_data_ptr(node, &length);
            if (length > uint64_t(std::numeric_limits<qsizetype>::max()) || (length && !bytes))
                return fail(QStringLiteral("The property list holds damaged data."));
            *out = QByteArray(bytes, qsizetype(length));
            return true;
        }
        case PLIST_DATE: {
            int32_t sec = 0, usec = 0;
            // Seconds are counted from 2001, so 0 becomes 2001-01-01 00:00:00 UTC. The
            // microseconds are dropped.
            plistApi().plist_get_date_val(node, &sec, &usec);
            *out = QDateTime::fromSecsSinceEpoch(qint64(sec) + kPlistEpochOffset, QTimeZone::utc());
            return true;
        }
        case PLIST_ARRAY: {
            // Walked with the iterator: asking for each item by index walks the list from its
            // start every time for a list read from the binary form.
            const uint32_t n = plistApi().plist_array_get_size(node);
            QVariantList list;
            // The reservation is capped at about a million items, and a longer list grows as it is
            // filled.
            list.reserve(qsizetype(std::min<uint32_t>(n, 1u << 20)));
            plist_array_iter it = nullptr;
            plistApi().plist_array_new_iter(node, &it);
            if (!it)
                return fail(QStringLiteral("The property list holds a damaged array."));
            bool ok = true;
            for (uint32_t i = 0; i < n; ++i) {
                plist_t item = nullptr;
                plistApi().plist_array_next_item(node, it, &item);
                QVariant v;
                // A missing item means the array ended before the size it reported.
                if (!item || !convert(item, depth + 1, &v)) {
                    ok = false;
                    break;
                }
                list.append(std::move(v));
            }
            std::free(it);
            if (!ok)
                return fail(QStringLiteral("The property list holds a damaged array."));
            *out = std::move(list);
            return true;
        }
        case PLIST_DICT: {
            QVariantMap map;
            plist_dict_iter it = nullptr;
            plistApi().plist_dict_new_iter(node, &it);
            if (!it)
                return fail(QStringLiteral("The property list holds a damaged dictionary."));
            bool ok = true;
            // The iterator reports the end by handing out no value.
            for (;;) {
                char *key = nullptr;
                plist_t value = nullptr;
                plistApi().plist_dict_next_item(node, it, &key, &value);
                if (!value) {
                    std::free(key);
                    break;
                }
                QString k;
                QVariant v;
                ok = key && decode(key, &k) && convert(value, depth + 1, &v);
                // The key is a copy made for the caller, so it is freed before `ok` is looked at,
                // on success and failure alike.
                std::free(key);
                if (!ok)
                    break;
                // The map sorts by key, so the order of the file is lost, and of two equal keys
                // the later one stays.
                map.insert(k, std::move(v));
            }
            std::free(it);
            if (!ok)
                return fail(QStringLiteral("The property list holds a damaged dictionary."));
            *out = std::move(map);
            return true;
        }
        case PLIST_UID:
            m_error = QStringLiteral("The property list holds an object reference, which is not supported.");
            return false;
        default:
            m_error = QStringLiteral("The property list holds a value of an unknown kind.");
            return false;
        }
    }

    QString error() const { return m_error; }
    // Whether convert stopped at the limit on values.
    bool tooLarge() const { return m_tooLarge; }

private:
    // Keeps the message that is already there: the innermost failure is the precise one, and the
    // containers around it would only report damage.
    bool fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }

    bool decode(const char *s, QString *out)
    {
        if (!s) {
            m_error = QStringLiteral("The property list holds a damaged string.");
            return false;
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        *out = utf8(QByteArrayView(s, qsizetype(std::strlen(s))));
        // The decoding takes place when its result is assigned to the QString above, so errors can
        // be asked for only after that line.
        if (utf8.hasError()) {
            m_error = QStringLiteral("The property list holds a string that is not valid UTF-8.");
            return false;
        }
        return true;
    }

    // All 64 bits set may stand for -1 or for 18446744073709551615, and the number alone does not
    // tell. Written as XML, the negative one shows a minus sign. This serializes the node, so
    // convert asks only for values above the signed range.
    static bool isNegative(plist_t node)
    {
        char *xml = nullptr;
        uint32_t length = 0;
        plistApi().plist_to_xml(node, &xml, &length);
        const bool negative = xml && std::strstr(xml, "<integer>-");
        plistApi().plist_to_xml_free(xml);
        return negative;
    }

    const PropertyList::Limits &m_limits;
    QString m_error;
    qint64 m_nodes = 0;
    bool m_tooLarge = false;
};

// --- The tree to libplist nodes -----------------------------------------------------------

class Writer
{
public:
    Writer(const PropertyList::Limits &limits) : m_limits(limits) {}

    // Builds the node for a value and everything below it. The caller owns the result; null means
    // that m_error says why, and then nothing of the tree is kept.
    plist_t convert(const QVariant &value, int depth)
    {
        if (depth > m_limits.maxDepth) {
            m_error = QStringLiteral("The tree is nested too deeply for a property list.");
            return nullptr;
        }
        switch (value.typeId()) {
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            // Held by a PlistPtr so that an early return frees the dictionary together with the
            // items already in it.
            PlistPtr dict(plistApi().plist_new_dict());
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                QByteArray key;
                if (!utf8(it.key(), &key))
                    return nullptr;
                plist_t item = convert(it.value(), depth + 1);
                if (!item)
                    return nullptr;
                // The dictionary takes over the item, which must not be freed separately
                // afterwards.
                plistApi().plist_dict_set_item(dict.get(), key.constData(), item);
            }
            return dict.release();
        }
        case QMetaType::QVariantList:
        case QMetaType::QStringList: {
            const QVariantList list = value.toList();
            PlistPtr array(plistApi().plist_new_array());
            for (const QVariant &v : list) {
                plist_t item = convert(v, depth + 1);
                if (!item)
                    return nullptr;
                plistApi().plist_array_append_item(array.get(), item);
            }
            return array.release();
        }
        case QMetaType::QString: {
            QByteArray s;
            if (!utf8(value.toString(), &s))
                return nullptr;
            return plistApi().plist_new_string(s.constData());
        }
        case QMetaType::Bool:
            return plistApi().plist_new_bool(value.toBool() ? 1 : 0);
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::SChar:
        case QMetaType::Long:
        case QMetaType::LongLong:
            // A negative number goes in as its two's complement, -1 as 2^64 - 1, the form Reader
            // turns back into a signed value.
            return plistApi().plist_new_uint(uint64_t(value.toLongLong()));
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const quint64 v = value.toULongLong();
            // Larger values have the same 64 bits as the negative numbers stored by the case
            // above.
            if (v > quint64(std::numeric_limits<qint64>::max())) {
                m_error = QStringLiteral("An unsigned integer above 2^63 cannot be stored.");
                return nullptr;
            }
            return plistApi().plist_new_uint(v);
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double v = value.toDouble();
            if (!std::isfinite(v)) {
                m_error = QStringLiteral("A property list cannot hold an infinite or undefined number.");
                return nullptr;
            }
            return plistApi().plist_new_real(v);
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return plistApi().plist_new_data(bytes.constData(), uint64_t(bytes.size()));
        }
        case QMetaType::QDateTime: {
            const QDateTime when = value.toDateTime();
            // An invalid date gets a number outside the range tested next, so one refusal covers
            // both cases. The 32-bit seconds reach about 68 years to either side of 2001.
            const qint64 secs = when.isValid() ? when.toSecsSinceEpoch() - kPlistEpochOffset : std::numeric_limits<qint64>::max();
            if (secs < std::numeric_limits<int32_t>::min() || secs > std::numeric_limits<int32_t>::max()) {
                m_error = QStringLiteral("A property list cannot hold the date %1.").arg(when.toString(Qt::ISODate));
                return nullptr;
            }
            return plistApi().plist_new_date(int32_t(secs), 0);
        }
        // An empty QVariant ends up here too: it has no type name, hence the "(invalid)".
        default:
            m_error = QStringLiteral("A property list cannot hold a value of the kind %1.")
                          .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name() : "(invalid)"));
            return nullptr;
        }
    }

    QString error() const { return m_error; }

private:
    // libplist takes strings and keys as C strings, so a NUL inside one would cut it short; such
    // text is refused instead.
    bool utf8(const QString &s, QByteArray *out)
    {
        if (s.contains(QChar(0))) {
            m_error = QStringLiteral("A property list cannot hold a string with a NUL character.");
            return false;
        }
        *out = s.toUtf8();
        return true;
    }

    const PropertyList::Limits &m_limits;
    QString m_error;
};

} // namespace

// Loads the library ahead of the first read or write and tells whether it is there. The reason for
// a failure is dropped here, but read() and write() report it.
bool PropertyList::prepare()
{
    return loadedPlistApi(nullptr) != nullptr;
}

PropertyList::ReadResult PropertyList::read(const QByteArray &data, const Limits &limits)
{
    ReadResult result;
    if (data.isEmpty()) {
        result.error = QStringLiteral("The property list is empty.");
        return result;
    }
    // The second bound holds whatever the limits say: libplist takes the length as 32 bits, and a
    // larger size would be cut by the casts below.
    if (data.size() > limits.maxInputBytes || data.size() > qsizetype(std::numeric_limits<uint32_t>::max())) {
        result.error = QStringLiteral("The property list is too large.");
        result.tooLarge = true;
        return result;
    }
    // Whatever lacks the binary header is treated as XML.
    const bool binary = data.startsWith("bplist00");
    result.format = binary ? Format::Binary : Format::Xml;
    if (binary) {
        BinaryShape shape(data);
        if (!shape.check(limits, &result.error)) {
            result.tooLarge = shape.tooLarge();
            return result;
        }
    } else if (!checkXmlNesting(data, limits.maxDepth, &result.error)) {
        return result;
    }

    // Comes after the checks on the bytes, so a list they refuse is reported as such even where
    // the library cannot be loaded.
    if (!loadedPlistApi(&result.error))
        return result;
    plist_t raw = nullptr;
    if (binary)
        plistApi().plist_from_bin(data.constData(), uint32_t(data.size()), &raw);
    else
        plistApi().plist_from_xml(data.constData(), uint32_t(data.size()), &raw);
    // Owns the parsed nodes from here on, so every return below frees them; the values in the
    // result are copies.
    PlistPtr root(raw);
    if (!root) {
        result.error = binary ? QStringLiteral("The binary property list is damaged.")
                              : QStringLiteral("The XML property list is damaged or truncated.");
        return result;
    }
    Reader reader(limits);
    if (!reader.convert(root.get(), 0, &result.value)) {
        result.value.clear();
        result.error = reader.error();
        result.tooLarge = reader.tooLarge();
        return result;
    }
    result.ok = true;
    return result;
}

PropertyList::ReadResult PropertyList::readFile(const QString &path, const Limits &limits)
{
    QByteArray bytes;
    QString why;
    if (!SafeFile::readRegularFile(path, &bytes, limits.maxInputBytes, &why)) {
        ReadResult result;
        result.error = QStringLiteral("The file \"%1\" cannot be read: %2.").arg(path, why);
        return result;
    }
    return read(bytes, limits);
}

// *out is assigned only on success, and `error` may be null.
bool PropertyList::write(const QVariant &value, Format format, QByteArray *out, QString *error, const Limits &limits)
{
    if (!loadedPlistApi(error))
        return false;
    Writer writer(limits);
    PlistPtr root(writer.convert(value, 0));
    if (!root) {
        if (error)
            *error = writer.error();
        return false;
    }
    char *bytes = nullptr;
    uint32_t length = 0;
    if (format == Format::Binary) {
        plistApi().plist_to_bin(root.get(), &bytes, &length);
    } else {
        plistApi().plist_to_xml(root.get(), &bytes, &length);
    }
    if (!bytes) {
        if (error)
            *error = QStringLiteral("The property list could not be serialized.");
        return false;
    }
    *out = QByteArray(bytes, qsizetype(length));
    // The buffer was allocated by libplist and goes back through the function belonging to its
    // format; *out has its own copy by now.
    if (format == Format::Binary)
        plistApi().plist_to_bin_free(bytes);
    else
        plistApi().plist_to_xml_free(bytes);
    return true;
}

bool PropertyList::writeFile(const QVariant &value, Format format, const QString &path, QString *error)
{
    QByteArray bytes;
    // The whole list is serialized in memory, under the default limits, before the file is
    // touched, so a tree that cannot be stored leaves an existing file as it was.
    if (!write(value, format, &bytes, error))
        return false;
    const SafeFile::Result written = SafeFile::writeFile(path, bytes);
    if (!written && error)
        *error = written.message;
    return written.ok();
}
