// Reading a package that holds something other than what the document says: a pipe where a
// picture should be, a huge sparse picture, a text whose stored counts ask for gigabytes. Each
// read returns promptly in little memory, leaves the item out and names it in the read report.

#include "ComponentsTestSupport.h"

#include "common/TestSupport.h"
#include "foundation/CDDImage.h"
#include "foundation/CDDPicture.h"
#include "foundation/FTDocumentPackage.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "model/CFTPicture.h"
#include "model/CFTText.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtEndian>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace componentstest;

namespace {

// Damages the family count of the default font of every stored text in `value`.
bool damageTexts(QVariant &value)
{
    bool damaged = false;
    if (value.typeId() == QMetaType::QVariantMap) {
        // toMap and toList hand back copies, so the edited container has to be assigned back into
        // `value` after the loop; without that the damage would be lost at each level of the tree.
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            damaged |= damageTexts(it.value());
        value = map;
    } else if (value.typeId() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        for (QVariant &element : list)
            damaged |= damageTexts(element);
        value = list;
    } else if (value.typeId() == QMetaType::QByteArray && value.toByteArray().startsWith("LTXS")) {
        QByteArray bytes = value.toByteArray();
        // Magic and version, the family and the style name, 31 bytes of font fields.
        auto stringBytes = [&](qsizetype at) {
            // A string is a big-endian 32-bit byte count followed by that many bytes. The count
            // 0xffffffff marks a null string with no bytes after it, so it takes 4 bytes, while a
            // 10-byte name takes 14.
            const quint32 n = qFromBigEndian<quint32>(bytes.constData() + at);
            return n == 0xffffffffu ? 4 : 4 + qsizetype(n);
        };
        // With a 10-byte family and a null style the offset goes 8, 22, 26 and ends at 57, where
        // the family count lies.
        qsizetype at = 8;
        at += stringBytes(at);
        at += stringBytes(at);
        at += 31;
        // Four bytes replace four, so everything behind the count stays in place and only the
        // count is false: 0x0ffffff0 announces 268,435,440 entries.
        bytes.replace(at, 4, QByteArray::fromHex("0ffffff0"));
        value = bytes;
        damaged = true;
    }
    return damaged;
}

} // namespace

TEST(HostilePackage, ItemsThatCannotBeReadSafelyAreLeftOutAndReported)
{
    ComponentClassesScope classes;
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Hostile.lumora"));

    // `name` selects the damage and labels failures; `reported` is a piece of text the read notes
    // have to contain for that case.
    struct Case
    {
        const char *name;
        const char *reported;
    };
    for (const Case &c : {Case{"pipe", "not a regular file"}, Case{"sparse", "larger than"}, Case{"text", "text"}}) {
        CFTDocumentController project;
        auto *element = new CFTADocument;
        element->SetLabelSizeX(300);
        element->SetLabelSizeY(200);
        QImage image(8, 6, QImage::Format_ARGB32);
        image.fill(Qt::green);
        element->AddObject(new CFTPicture(CDDPicture(CDDImage::fromImage(image))), 0, false, false);
        auto *text = new CFTText(20, 20, 120, 30, nullptr, false);
        text->SetString(CDDString("label"));
        element->AddObject(text, 0, false, false);
        project.AddDocument(element);
        CDDArchive writing(true, kPackageDocument, package);
        project.Serialize(writing);
        // The dictionary is kept as a QVariant because the text case damages this same tree later
        // and writes it over the saved document.
        QVariant root = writing.Dettach();
        const QList<CDDPackageEntry> entries = writing.packageContent();
        ASSERT_EQ(entries.size(), 1);
        ASSERT_TRUE(FTDocumentPackage::save(package, root.toMap(), entries));

        const QString picture = QDir(package).filePath(entries.first().dataRef);
        const QByteArray picturePath = QFile::encodeName(picture);
        if (qstrcmp(c.name, "pipe") == 0) {
            // mkfifo fails when the path exists, so the real picture goes first. Opening a pipe
            // without a writer for reading blocks by default, which is why the read runs in a
            // child with a time limit.
            ASSERT_TRUE(QFile::remove(picture));
            ASSERT_EQ(::mkfifo(picturePath.constData(), 0644), 0);
        } else if (qstrcmp(c.name, "sparse") == 0) {
            // Growing a file with truncate leaves a hole, so 3 GiB appear without being written to
            // disk. The qint64 is needed because 3 << 30 does not fit a 32-bit int.
            ASSERT_EQ(::truncate(picturePath.constData(), qint64(3) << 30), 0);
        } else {
            ASSERT_TRUE(damageTexts(root));
            ASSERT_TRUE(PropertyList::writeFile(root, PropertyList::Format::Xml, QDir(package).filePath(QStringLiteral("doc.thread"))));
        }

        // The peak memory of this process before the read is the baseline subtracted from the
        // child's peak below.
        struct rusage self {};
        ::getrusage(RUSAGE_SELF, &self);
        const auto outcome = lumora::test::runInChild([&] {
            QElapsedTimer clock;
            clock.start();
            QVariantMap read;
            QString error;
            // This answer has no number in its first line, so it parses as 0 ms and passes the
            // time check; the test then fails on the empty notes.
            if (!FTDocumentPackage::read(package, &read, &error))
                return QByteArray("unreadable: ") + error.toUtf8();
            CDDArchive reading(false, kPackageDocument, package);
            reading.Attach(read);
            CFTDocumentController back;
            back.Serialize(reading);
            // Drawing lies inside the measured span, so work that a component puts off until it is
            // drawn counts towards time and memory too.
            QImage canvas(64, 48, QImage::Format_ARGB32_Premultiplied);
            for (CFTCoreDoc *designElement : back.documents) {
                QPainter painter(&canvas);
                CDDDrawer drawer(&painter, 0.25);
                designElement->DrawPage(0, &drawer, false);
            }
            return QByteArray::number(clock.elapsed()) + '\n' + reading.readNotes().join(QLatin1Char('\n')).toUtf8();
        }, 30000);
        ASSERT_TRUE(outcome.finished) << c.name << ": reading did not end";
        ASSERT_TRUE(outcome.exitedCleanly) << c.name;
        const QList<QByteArray> lines = outcome.output.split('\n');
        EXPECT_LT(lines.first().toLongLong(), 10000) << c.name << ": " << outcome.output.constData();
        // Both figures are in KiB, so the allowance is 200 MiB, far below the 3 GiB of the sparse
        // picture.
        EXPECT_LT(outcome.maxResidentKiB - self.ru_maxrss, 200 * 1024) << c.name;
        const QString notes = QString::fromUtf8(outcome.output.mid(lines.first().size() + 1));
        EXPECT_TRUE(notes.contains(QLatin1String("left out")) && notes.contains(QLatin1String(c.reported)))
            << c.name << ": " << notes.toStdString();
        // All three cases save to the same path, so each starts without the files of the one
        // before.
        QDir(package).removeRecursively();
    }
}
