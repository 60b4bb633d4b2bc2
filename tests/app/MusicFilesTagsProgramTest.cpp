// Music Files (Window > Import > Music) in the running program: each song's row shows what its
// file's ID3 tag holds, whatever form the tag's header takes.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "import/AudioFixtures.h"
#include "import/core/CCDImportDialogController.h"
#include "mainwindow/CCImportLinks.h"

#include <QDialog>
#include <QDir>
#include <QHash>
#include <QTableView>
#include <QTest>

using lumora::test::LumoraAppFixture;

namespace {

using namespace audiofixture;

class MusicFilesProgram : public LumoraAppFixture
{
};

// Songs tagged by a writer that puts an extended header before the frames and no padding after
// them (a 2.4 tag; one of them with size bytes of FF FF FF FF in the tag's header, one in the
// extended header's): every row shows the title, the artist and the album, short last frames
// of those tags; a song of two frames shows its artist.
TEST_F(MusicFilesProgram, SongsWhoseTagsHaveAnExtendedHeaderShowTheirLastFrames)
{
    const QDir songs(folder.filePath(QStringLiteral("Songs")));
    ASSERT_TRUE(QDir().mkpath(songs.path()));
    const QByteArray album = "\xc3\x89t\xc3\xa9"; // "Été"
    const auto utf8 = [](const QByteArray &text) { return QByteArray(1, 3) + text; };
    const auto tag = [&](const QByteArray &title, const QByteArray &extendedHeader) {
        return id3v2Tag(4, {{"TIT2", utf8(title)}, {"TPE1", utf8("Porch Band")}, {"TALB", utf8(album)}}, false,
                        extendedHeader, 0);
    };
    QByteArray sizeFF = tag("Tag Size FF", plainExtendedHeader(4));
    sizeFF.replace(6, 4, QByteArray(4, '\xff'));
    const QHash<QString, QByteArray> files{
        {QStringLiteral("Night Drive"), tag("Night Drive", plainExtendedHeader(4))},
        {QStringLiteral("Tag Size FF"), sizeFF},
        {QStringLiteral("Header Size FF"), tag("Header Size FF", QByteArray(4, '\xff') + QByteArray("\x01\x00", 2))},
        {QStringLiteral("Two Frames"),
         id3v2Tag(4, {{"TIT2", utf8("Two Frames")}, {"TPE1", utf8("Duo")}}, false, plainExtendedHeader(4), 0)},
    };
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        ASSERT_TRUE(write(songs.filePath(it.key() + QStringLiteral(".mp3")), it.value() + mpegFrames(40)));

    int panels = 0;
    CCDImportDialogController *dialog = runImportSource("Music", QStringLiteral("music mp3"), songs.path(), &panels);
    ASSERT_TRUE(dialog && dialog->window());
    QDialog *sheet = dialog->window();
    QTableView *table = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QTableView *candidate : sheet->findChildren<QTableView *>())
            if (candidate->isVisibleTo(sheet) && candidate->model()->rowCount() > 0)
                table = candidate;
        return table && sheet->isVisible() && !CCLongWork::runner()->isRunning();
    }, 20000)) << "the sheet lists the songs";
    EXPECT_EQ(panels, 1);

    const QAbstractItemModel *model = table->model();
    QHash<QString, int> columns;
    for (int c = 0; c < model->columnCount(); ++c)
        columns.insert(model->headerData(c, Qt::Horizontal).toString(), c);
    ASSERT_TRUE(columns.contains(QStringLiteral("Title")) && columns.contains(QStringLiteral("Artist"))
                && columns.contains(QStringLiteral("Album")));
    QStringList titles;
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto cell = [&](const char *column) {
            return model->index(row, columns.value(QString::fromLatin1(column))).data().toString();
        };
        const QString title = cell("Title");
        SCOPED_TRACE(title.toStdString());
        titles << title;
        const bool two = title == QLatin1String("Two Frames");
        EXPECT_EQ(cell("Artist"), two ? QStringLiteral("Duo") : QStringLiteral("Porch Band"));
        EXPECT_EQ(cell("Album"), two ? QString() : QString::fromUtf8(album));
    }
    titles.sort();
    QStringList expected = files.keys();
    expected.sort();
    EXPECT_EQ(titles, expected);
    sheet->reject();
    lumora::test::drainEvents();
}

} // namespace
