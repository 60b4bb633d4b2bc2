/*
 * Checks the clip-art categories from their index files up to the sorted list shown to the user.
 * Records are written to a file and read back, and damaged property lists are given straight to
 * the reader, which must refuse them and leave no records behind. The list is then built from
 * folders of index files, and the comparison of two categories is tried by itself. Tests that
 * expect a log message hold a LogCapture while they call the code and then search the messages it
 * gathered.
 */
#include "media/clipart/CCClipArtCategories.h"

#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// At file scope because a Qt message handler is a plain function and can carry no state of its
// own.
QStringList g_messages;
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}

// Gathers Qt's messages for as long as it lives; collect passes nothing on, so they are not
// printed meanwhile. The list is emptied at the start, not at the end, so two captures must not
// overlap: the second would wipe what the first had gathered.
struct LogCapture
{
    LogCapture()
    {
        g_messages.clear();
        m_old = qInstallMessageHandler(collect);
    }
    ~LogCapture() { qInstallMessageHandler(m_old); }
    QtMessageHandler m_old;
};

QVariantMap record(const QString &name, const QString &hint)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("hint"), hint}};
}

} // namespace

TEST(ClipArtCategories, IndexRoundTripKeepsOnlyPlainNames)
{
    QTemporaryDir dir;
    // The folder CategoriesIndex does not exist yet, so writing has to create it.
    const QString path = dir.filePath(QStringLiteral("CategoriesIndex/Animals.idx"));
    // Only the ox and the dog survive. A name with a folder in it, "..", a name that is a number
    // and an entry that is no map are dropped without failing the whole index; a missing hint is
    // read as an empty one.
    const QVariantList written = {record(QStringLiteral("ox.svg"), QStringLiteral("Ox")),
                                  record(QStringLiteral("../../etc/passwd"), QStringLiteral("escape")),
                                  record(QStringLiteral("sub/cat.svg"), QStringLiteral("folder")),
                                  record(QStringLiteral(".."), QStringLiteral("up")),
                                  QVariantMap {{QStringLiteral("name"), QStringLiteral("dog.svg")}},
                                  QVariantMap {{QStringLiteral("name"), 12}},
                                  QStringLiteral("not a record")};
    ASSERT_TRUE(CCClipArtCategories::writeCategoryIndex(path, written));
    QVariantList read;
    ASSERT_TRUE(CCClipArtCategories::readCategoryIndex(path, &read));
    EXPECT_EQ(read, (QVariantList {record(QStringLiteral("ox.svg"), QStringLiteral("Ox")),
                                   record(QStringLiteral("dog.svg"), QString())}));
}

TEST(ClipArtCategories, DamagedIndexesAreRefused)
{
    QByteArray noValues, valuesNotArray, array;
    PropertyList::write(QVariantMap {{QStringLiteral("other"), 1}}, PropertyList::Format::Binary, &noValues);
    PropertyList::write(QVariantMap {{QStringLiteral("values"), QStringLiteral("x")}}, PropertyList::Format::Xml,
                        &valuesNotArray);
    PropertyList::write(QVariantList {1, 2}, PropertyList::Format::Binary, &array);
    // In turn: no data, a binary header followed by rubbish, a map without "values", one whose
    // "values" is a string, and an array in place of the map.
    for (const QByteArray &data : {QByteArray(), QByteArray("bplist00garbage"), noValues, valuesNotArray, array}) {
        // Holds an entry beforehand, so that the check below proves a refused index empties the
        // list.
        QVariantList records {1};
        EXPECT_FALSE(CCClipArtCategories::readCategoryIndexData(data, &records));
        EXPECT_TRUE(records.isEmpty());
    }
    QVariantList records;
    EXPECT_FALSE(CCClipArtCategories::readCategoryIndex(QStringLiteral("/nonexistent/x.idx"), &records));
}

TEST(ClipArtCategories, ListIsSortedByTitleAndLogsMissingTitles)
{
    QTemporaryDir dir;
    // The files are created empty, so the list can depend only on their names; the hidden one and
    // the one with another suffix must not appear in it.
    for (const char *name : {"Transportation.idx", "animals-unknown.idx", "Animals.idx", ".hidden.idx", "Music.txt",
                             "Kids.idx"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    LogCapture log;
    const QVariantList list = CCClipArtCategories::categoriesList(dir.path());
    QStringList names, titles;
    for (const QVariant &v : list) {
        names << v.toMap().value(QStringLiteral("catName")).toString();
        titles << v.toMap().value(QStringLiteral("catTitle")).toString();
    }
    // Case is ignored: by character code "animals-unknown" would come last, after
    // "Transportation".
    EXPECT_EQ(names, (QStringList {QStringLiteral("Animals"), QStringLiteral("animals-unknown"),
                                   QStringLiteral("Kids"), QStringLiteral("Transportation")}));
    EXPECT_EQ(titles, names); // English titles are the names; a name without one is shown raw
    EXPECT_TRUE(g_messages.contains(
        QStringLiteral("Localization Error: Category 'animals-unknown' have no localized string")))
        << g_messages.join(QLatin1Char('\n')).toStdString();
}

TEST(ClipArtCategories, EmptyFolderLogsAndAnswersEmptyList)
{
    QTemporaryDir dir;
    LogCapture log;
    EXPECT_TRUE(CCClipArtCategories::categoriesList(dir.path()).isEmpty());
    EXPECT_TRUE(g_messages.contains(QStringLiteral("No categories index found in '%1'").arg(dir.path())));
    // The names known to the class do not depend on the folder, so an empty one leaves all 34.
    EXPECT_EQ(CCClipArtCategories::categoryNames().size(), 34);
}

TEST(ClipArtCategories, SortByCategoryNameWithMissingTitle)
{
    const QVariantMap a {{QStringLiteral("catTitle"), QStringLiteral("apple")}};
    const QVariantMap b {{QStringLiteral("catTitle"), QStringLiteral("Banana")}};
    const QVariantMap none;
    // Ignoring case, "apple" comes before "Banana"; by character code the capital B (66) would
    // precede the small a (97).
    EXPECT_TRUE(CCClipArtCategories::sortByCategoryName(a, b));
    EXPECT_FALSE(CCClipArtCategories::sortByCategoryName(b, a));
    // A category without a title comes before no other and no other before it: the answer is false
    // both ways round.
    EXPECT_FALSE(CCClipArtCategories::sortByCategoryName(a, none));
    EXPECT_FALSE(CCClipArtCategories::sortByCategoryName(none, a));
}
