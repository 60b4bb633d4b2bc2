/*
 * Parses arbitrary bytes as a property list, writes the result back as binary and, if the root is
 * a dictionary, walks it recursively through the archive's readers. Values read and most return
 * codes are dropped, since the goal is only to get through without a crash or sanitizer report.
 * The application must exist before the walk, because it reads fonts.
 */
#include "ArchiveFuzzEntry.h"

#include "foundation/CDDArchive.h"
#include "foundation/CDDColor.h"
#include "foundation/CDDPen.h"
#include "foundation/CDDString.h"
#include "platform/PropertyList.h"

#include <QFont>
#include <QGuiApplication>

namespace {

void readEveryValue(const CDDArchive &archive, int depth)
{
    // Each key can branch into a sub-archive, its elements and one index beyond them, so the depth
    // limit keeps the walk finite in practice.
    if (depth > 8)
        return;
    int classId = 0;
    archive.GetClassID(&classId);
    documentType kind = kDocTypeLabel;
    archive.GetDocumentType(&kind);
    const QVariantMap d = archive.dictionary();
    for (auto it = d.cbegin(); it != d.cend(); ++it) {
        // Owns the bytes behind k and so has to live through all the reads below.
        const QByteArray key = it.key().toUtf8();
        const char *k = key.constData();
        int i = 0;
        unsigned u = 0;
        long long ll = 0;
        unsigned long long ull = 0;
        double dv = 0;
        float fv = 0;
        bool b = false;
        QString s;
        QVariantList list;
        QFont font;
        QColor color;
        double x = 0, y = 0, w = 0, h = 0;
        QPointF p;
        QByteArray text;
        bool isDefault = false;
        // Each reader is tried on each key whatever type is stored there, so mismatched types are
        // covered as well.
        archive.GetData(k, &i);
        archive.GetData(k, &u);
        archive.GetData(k, &ll);
        archive.GetData(k, &ull);
        archive.GetData(k, &dv);
        archive.GetData(k, &fv);
        archive.GetData(k, &b);
        archive.GetData(k, &s);
        archive.GetData(k, &list);
        archive.GetData(k, &font);
        archive.GetData(k, &color);
        archive.GetRectData(k, &x, &y, &w, &h);
        archive.GetPointData(k, &p);
        archive.GetTextData(k, &text, &isDefault);
        CDDPen pen;
        CDDColor wrappedColor;
        CDDString wrappedString;
        archive.GetData(k, &pen);
        archive.GetData(k, &wrappedColor);
        archive.GetData(k, &wrappedString);
        archive.readPackageFile(it.key(), &text);

        CDDArchive child(&archive, -1);
        if (archive.GetData(k, child)) {
            readEveryValue(child, depth + 1);
            const int n = child.countObjectsInArray();
            // At most 64 elements are visited, or a huge array would multiply the work at each
            // level.
            for (int e = 0; e < n && e < 64; ++e)
                readEveryValue(CDDArchive(&child, e), depth + 1);
            // Valid indexes end at n - 1, so this one asks for an element past the end.
            CDDArchive beyond(&child, n);
            readEveryValue(beyond, depth + 1);
        }
    }
}

} // namespace

void lumoraFuzzEnsureGuiApplication()
{
    if (!QCoreApplication::instance()) {
        // Fonts need a GUI application; the fuzzer's process has none of its own.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps references to argc and argv, so they must live as long as the
        // application, which is never deleted.
        static int argc = 1;
        static char name[] = "lumora_fuzz";
        static char *argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
}

int lumoraFuzzArchive(const uint8_t *data, size_t size)
{
    lumoraFuzzEnsureGuiApplication();
    PropertyListLimits limits;
    // Room for the seed of a 200,000-item array (and its root), which must read quickly.
    limits.maxNodes = 250000;
    // fromRawData does not copy: the caller's buffer must stay valid while the bytes are in use.
    const auto result = PropertyList::read(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)), limits);
    if (!result.ok)
        return 0;
    QByteArray again;
    // Done before the check for a dictionary, so that other root types pass through the writer
    // too.
    PropertyList::write(result.value, PropertyList::Format::Binary, &again, nullptr, limits);
    if (result.value.typeId() != QMetaType::QVariantMap)
        return 0;
    CDDArchive archive(false, kPackageDocument);
    archive.Attach(result.value.toMap());
    readEveryValue(archive, 0);
    return 0;
}
