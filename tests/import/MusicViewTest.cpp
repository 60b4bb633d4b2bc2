// The music group's view: the artwork catalog, the search text of a web image search and the
// kept pane heights.
#include "import/core/CCDDragTextImageView.h"
#include "import/music/CCDImportMusicView.h"

#include <QMimeData>
#include <QSettings>
#include <QSplitter>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// These tests drive the music view through its public calls and read the results back from its
// widgets and from QSettings. Small records built here stand in for imported tracks: they feed the
// search text directly and the view through setImportedData, while pictures arrive separately
// through setImportedImages. QSettings is shared by the whole process, so the tests that build a
// view clear it first.
QVariantMap track(const char *artist, const char *name = nullptr, const char *playlist = nullptr)
{
    QVariantMap record;
    // A null argument leaves its key out, while "" stores an empty value, so the cases can tell a
    // missing artist from a blank one.
    if (artist)
        record.insert(QStringLiteral("Artist"), QString::fromUtf8(artist));
    if (name)
        record.insert(QStringLiteral("Name"), QString::fromUtf8(name));
    if (playlist)
        record.insert(QStringLiteral("PlayList Name"), QString::fromUtf8(playlist));
    return record;
}

TEST(MusicView, SearchTextQuotesArtistsAndPlaylists)
{
    const QString source = QStringLiteral("music iTunes");
    struct Case
    {
        QVariantList records;
        QString source;
        int searches;
        QString text;
    };
    // In the last row the third track repeats the name "Disc One", so its playlist "Again" never
    // reaches the text, although that playlist is new.
    const QList<Case> cases = {
        // Several tracks: the first artist in single quotes; one track: doubled quotes stay.
        {{track("Band A"), track("Band B"), track("Band C")}, source, 0, QStringLiteral("\"Band A\"")},
        {{track("Solo")}, source, 0, QStringLiteral("\"\"Solo\"\"")},
        // Tracks without an artist are passed over; none at all gives no text.
        {{track(nullptr), track(""), track("Late")}, source, 0, QStringLiteral("\"Late\"")},
        {{track(nullptr), track("")}, source, 0, QString()},
        // The retry searches for the first artist alone.
        {{track("Band A"), track("Band B")}, source, 1, QStringLiteral("\"Band A\"")},
        {{track("Solo")}, source, 1, QStringLiteral("\"\"Solo\"\"")},
        // A disc project: each playlist with its name, joined by OR; a name already in the text
        // is skipped.
        {{track(nullptr, "Disc One", "Mix"), track(nullptr, "Disc Two", "Party"), track(nullptr, "Disc One", "Again")},
         QStringLiteral("music crispel"), 0, QStringLiteral("\"\"Mix\" \"Disc One\"\" OR \"\"Party\" \"Disc Two\"\"")},
    };
    // QString compares null and empty as equal, so the row expecting QString() accepts either.
    for (const Case &c : cases)
        EXPECT_EQ(CCDImportMusicView::prepareSearchString(c.records, c.source, c.searches), c.text) << c.text.toStdString();
}

TEST(MusicView, CatalogShowsTheGatheredArtworkOrSaysThereIsNone)
{
    QSettings().clear();
    CCDImportMusicView view;
    view.resize(300, 400);
    EXPECT_FALSE(view.filesButton()->isEnabled()) << "nothing imported yet";
    // The view is never shown here, so isVisible() would be false for any child; isVisibleTo()
    // tells whether the button itself is hidden.
    EXPECT_FALSE(view.internetButton()->isVisibleTo(&view)) << "no web image search in the program";
    // Even an empty list counts as an import and enables the button.
    view.setImportedData(QVariantList{});
    EXPECT_TRUE(view.filesButton()->isEnabled());
    view.searchInternetButton();
    EXPECT_TRUE(view.pictCatalog()->placeholderText().isEmpty()) << "no records: no placeholder";

    view.setImportedData(QVariantList{track("A")});
    view.setImportedImages(std::nullopt);
    view.searchInternetButton();
    EXPECT_EQ(view.pictCatalog()->imagesCount(), 0);
    EXPECT_FALSE(view.pictCatalog()->placeholderText().isEmpty());

    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    view.setImportedImages(QList<QVariantMap>{{{QStringLiteral("name"), QStringLiteral("Song00")}, {QStringLiteral("hint"), QStringLiteral("Song")}, {QStringLiteral("image"), red}},
                                              {{QStringLiteral("name"), QStringLiteral("QT_MOVIE_FILE/x.m4v")}, {QStringLiteral("hint"), QStringLiteral("Clip")}}});
    view.searchInternetButton();
    // Two entries go in and one cell comes out. The assertion stops the test here because index 0
    // is read below.
    ASSERT_EQ(view.pictCatalog()->imagesCount(), 1) << "a movie marker is no picture to show";
    EXPECT_EQ(view.pictCatalog()->hintAt(0), QStringLiteral("Song"));
    EXPECT_TRUE(view.pictCatalog()->placeholderText().isEmpty());
    // A cell dragged onto the design carries its picture.
    std::unique_ptr<QMimeData> data(view.pictCatalog()->dragData(0));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).pixelColor(1, 1), QColor(Qt::red));
}

TEST(MusicView, PaneHeightsAreKeptBesideTheOtherGroups)
{
    QSettings().clear();
    // Another group's heights are stored first, to show that saving the music heights merges into
    // this map instead of replacing it.
    QSettings().setValue(QStringLiteral("FTImportSplitPosition"), QVariantMap{{QStringLiteral("data_top"), 11}, {QStringLiteral("data_bottom"), 22}});
    {
        CCDImportMusicView view;
        view.resize(300, 400);
        view.show();
        const QList<int> sizes = view.splitView()->sizes();
        // The sum stays the same because QSplitter redistributes any difference, which would shift
        // the 120: panes of 200 and 190 become 120 and 270.
        view.splitView()->setSizes({120, sizes.value(0) + sizes.value(1) - 120});
    }
    // The first view is already destroyed here, so heights saved as late as its destructor are
    // included.
    const QVariantMap stored = QSettings().value(QStringLiteral("FTImportSplitPosition")).toMap();
    EXPECT_EQ(stored.value(QStringLiteral("data_top")).toInt(), 11);
    EXPECT_EQ(stored.value(QStringLiteral("music_top")).toInt(), 120);
    CCDImportMusicView again;
    // The same size as before, so the restored 120 is not rescaled to another height.
    again.resize(300, 400);
    again.show();
    EXPECT_EQ(again.splitView()->sizes().value(0), 120);
}

} // namespace
