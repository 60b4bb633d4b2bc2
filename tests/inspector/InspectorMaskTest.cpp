/*
 * Checks the mask and merge controls of the inspector's image sheet, from the widget down to the
 * model and back. One test fills a mask catalog of its own from temporary folders; the others
 * share a fixture that selects three pictures and shows the image sheet. They send mouse and drop
 * events to the widgets, drain the event queue, then compare the component keys, the widgets'
 * state and the undo stack. The message handler, the open panel and the data file chooser are
 * replaced through static or global setters, so a test that replaces one also resets it.
 */
#include "InspectorTestSupport.h"

#include "document/CComponent.h"
#include "foundation/CCEnvironment.h"
#include "foundation/CDDImageRegistry.h"
#include "inspector/IImageView.h"
#include "inspector/IMaskCatalog.h"
#include "mainwindow/CCImportLinks.h"
#include "model/FTOpenFileDataOptions.h"

#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <optional>

using namespace inspectortest;

namespace {

// The suffix of the path picks the file type, so one helper writes both the PNG masks and the JPEG
// thumbnails. A failed ASSERT_TRUE here returns from this helper only; the calling test records
// the failure and runs on.
void writePicture(const QString &path, QImage::Format format = QImage::Format_Grayscale8)
{
    // QImage::save creates no folders, and names such as "sub/g.png" need one.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(30, 30, format);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

// Lines caught by collect(). They outlive a single test, so clear them before installing the
// handler.
QStringList &logged()
{
    static QStringList lines;
    return lines;
}

// Qt takes a plain function pointer as message handler, which rules out a capturing lambda; hence
// the shared list in logged().
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged() << message;
}

} // namespace

// Pictures under the mask folder (sub-folders too) with a thumbnail each make cells; a text file
// makes none. Seven give two full rows and one with a single thumbnail.
TEST(MaskCatalogTest, SevenPicturesAndATextFileGiveThreeRows)
{
    QTemporaryDir dir;
    const QString masks = dir.filePath(QStringLiteral("Images")), thumbs = dir.filePath(QStringLiteral("Thumbnails"));
    for (const char *name : {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png", "sub/g.png"}) {
        // A thumbnail has the relative path of its mask with the suffix changed: Images/sub/g.png
        // pairs with Thumbnails/sub/g.jpg.
        writePicture(masks + QLatin1Char('/') + QLatin1String(name));
        writePicture(thumbs + QLatin1Char('/') + QString::fromLatin1(name).replace(QStringLiteral(".png"), QStringLiteral(".jpg")));
    }
    QFile text(masks + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a mask");
    text.close();
    // A picture without its thumbnail is left out too.
    writePicture(masks + QStringLiteral("/lonely.png"));

    IMaskCatalog catalog;
    catalog.fill(masks, thumbs);
    EXPECT_EQ(catalog.cellCount(), 7);
    EXPECT_EQ(catalog.rowCount(), 3);
    // Three columns of 66 by three rows of 65 give 198 x 195; the last row counts in full although
    // it holds one cell.
    EXPECT_EQ(catalog.size(), QSize(3 * 66, 3 * 65));
    EXPECT_TRUE(catalog.names().contains(QStringLiteral("sub/g.png")));
    // The picture from the sub-folder comes last, at index 6, and its tool tip drops both folder
    // and suffix.
    EXPECT_EQ(catalog.cell(6)->toolTip(), QStringLiteral("g"));
}

// Fixture with three selected, unmasked pictures, the image sheet in front and an empty undo
// stack.
class MaskTest : public InspectorTest
{
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        pictures = {picture(10, 10), picture(60, 10), picture(110, 10)};
        select({pictures[0], pictures[1], pictures[2]});
        showSheet("image");
        catalog = outlet<IMaskCatalog>("_imageMaskCatalog");
        well = outlet<IImageView>("_imageMaskView");
        // With the stack emptied here, canUndo() being false after one undo proves that the test
        // recorded a single step.
        undo()->removeAllActions();
    }
    bool masked(CFTComponent *c)
    {
        return CComponent::componentWithFTComponent(c)->valueForKey(QStringLiteral("imageMasked")).toBool();
    }
    // Gives a default-constructed reference when the key holds no image, so the tests assert the
    // result before they call name() on it.
    CDDImageRef maskOf(CFTComponent *c)
    {
        return CComponent::componentWithFTComponent(c)->valueForKey(QStringLiteral("imageMask")).value<CDDImageRef>();
    }

    std::vector<CFTPicture *> pictures;
    IMaskCatalog *catalog = nullptr;
    IImageView *well = nullptr;
};

// One click on a thumbnail masks every selected picture in one undo step; the catalog then
// marks that thumbnail and the custom well stays plain.
TEST_F(MaskTest, OneThumbnailMasksThreePictures)
{
    ASSERT_GE(catalog->cellCount(), 1);
    EXPECT_TRUE(catalog->isEnabled());
    QTest::mouseClick(catalog->cell(0), Qt::LeftButton);
    lumora::test::drainEvents();
    // The model's name for a catalog mask is the catalog's relative name behind a prefix: "a.png"
    // becomes "FULLSIZE_a.png". Custom masks carry "PREFIX_MASK" and the file's path instead.
    const QString name = QStringLiteral("FULLSIZE_") + catalog->names().at(0);
    for (CFTPicture *p : pictures) {
        EXPECT_TRUE(masked(p));
        ASSERT_TRUE(maskOf(p));
        EXPECT_EQ(maskOf(p)->name(), name);
    }
    EXPECT_EQ(catalog->selectedIndex(), 0);
    EXPECT_FALSE(well->isOn());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Mask"));
    undo()->undo();
    lumora::test::drainEvents();
    for (CFTPicture *p : pictures)
        EXPECT_FALSE(masked(p));
    EXPECT_FALSE(undo()->canUndo());
    // An index of -1 means that no thumbnail is marked.
    EXPECT_EQ(catalog->selectedIndex(), -1);

    // Objects without a mask are passed over: one masked and one plain select the thumbnail.
    undo()->redo();
    lumora::test::drainEvents();
    // Created after the mask was set, so it has none.
    CFTPicture *plain = picture(200, 10);
    select({pictures[0], plain});
    EXPECT_EQ(catalog->selectedIndex(), 0);
    // Nothing with a picture selected: catalog and well are off.
    select({});
    EXPECT_FALSE(catalog->isEnabled());
    EXPECT_FALSE(well->isEnabled());
}

// A mask that cannot be read is logged and changes nothing: the pictures do not become masked.
TEST_F(MaskTest, AMaskThatCannotBeLoadedChangesNothing)
{
    QTemporaryDir dir;
    const QString masks = dir.filePath(QStringLiteral("Images")), thumbs = dir.filePath(QStringLiteral("Thumbnails"));
    QDir().mkpath(masks);
    // The suffix and a valid thumbnail get this file its cell; only reading the mask itself fails,
    // after the click.
    QFile bad(masks + QStringLiteral("/broken.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is no picture");
    bad.close();
    writePicture(thumbs + QStringLiteral("/broken.jpg"));
    catalog->fill(masks, thumbs);
    ASSERT_EQ(catalog->cellCount(), 1);

    logged().clear();
    // The handler stays in place until the events are drained, so messages from queued work are
    // caught as well.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    QTest::mouseClick(catalog->cell(0), Qt::LeftButton);
    lumora::test::drainEvents();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(logged().contains(QStringLiteral("Can't load mask image 'broken.png'"))) << logged().join(QLatin1Char('|')).toStdString();
    for (CFTPicture *p : pictures)
        EXPECT_FALSE(masked(p));
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(catalog->selectedIndex(), -1);
    // Puts the regular masks back, since the temporary folders vanish with dir.
    catalog->fill(CCEnvironment::maskPath(), CCEnvironment::thumbMaskPath());
}

// A file dropped on the mask well becomes the selection's custom mask under "PREFIX_MASK" and
// its path; the well is highlighted and shows it.
TEST_F(MaskTest, ADroppedFileBecomesAHighlightedCustomMask)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("my mask.png"));
    writePicture(path, QImage::Format_ARGB32);
    auto *data = new QMimeData;
    // The payload is UTF-8 text, a prefix followed by the file's path; the resulting mask name has
    // the same path behind a different prefix.
    data->setData(QStringLiteral("Named Image PasteBoard Type"), (QStringLiteral("PREFIX_FILE") + path).toUtf8());
    const QPoint at = well->rect().center();
    // The events go straight to the well without a real drag, so the enter event is sent first, as
    // Qt would do. They don't own the mime data, which is therefore deleted by hand after both are
    // handled.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(well, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(well, &drop);
    lumora::test::drainEvents();
    delete data;

    for (CFTPicture *p : pictures) {
        EXPECT_TRUE(masked(p));
        ASSERT_TRUE(maskOf(p));
        EXPECT_EQ(maskOf(p)->name(), QStringLiteral("PREFIX_MASK") + path);
    }
    EXPECT_TRUE(well->isOn());
    ASSERT_TRUE(well->image());
    // A custom mask matches no thumbnail.
    EXPECT_EQ(catalog->selectedIndex(), -1);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Mask"));
    undo()->undo();
    lumora::test::drainEvents();
    EXPECT_FALSE(masked(pictures[0]));
    EXPECT_FALSE(well->isOn());
}

// Browse: the chosen file becomes the mask; a cancelled panel changes nothing.
TEST_F(MaskTest, BrowseForAMask)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("browsed.png"));
    writePicture(path, QImage::Format_ARGB32);
    // A panel that returns no file stands for a cancel.
    InspectorController::setOpenPanel([](QWidget *) { return QString(); });
    QTest::mouseClick(outlet<QPushButton>("_imageMaskBrowseButton"), Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_FALSE(masked(pictures[0]));
    InspectorController::setOpenPanel([path](QWidget *) { return path; });
    QTest::mouseClick(outlet<QPushButton>("_imageMaskBrowseButton"), Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_TRUE(masked(pictures[2]));
    EXPECT_EQ(maskOf(pictures[2])->name(), QStringLiteral("PREFIX_MASK") + path);
    InspectorController::setOpenPanel({});
}

// A merged picture shows its source's section below the picture controls; the list source's
// Browse… reads a picture list into the selected pictures.
TEST_F(MaskTest, TheImageSheetShowsTheMergeSourcesSection)
{
    QTemporaryDir folder;
    QFile list(folder.filePath(QStringLiteral("pictures.txt")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The blank line yields no entry, the relative name is resolved against the list's own folder
    // and the absolute path stays as it is, so three lines give two paths.
    list.write("a.jpg\n\n/p/b.jpg\n");
    list.close();
    // The chooser refers to the local list file, so it must be reset before this test ends.
    CCImportLinks::setDataFileChooser([&list](CCMainWindowController *, const FTOpenFileDataOptions &) {
        return std::optional<FTOpenFileDataOptions>(FTOpenFileDataOptions(list.fileName(), QString(), 0, 4, false));
    });
    EXPECT_EQ(inspector->shownSections(), QStringList{QStringLiteral("imageView")});
    auto *merged = outlet<QCheckBox>("_imageMergedButton");
    // Clicks near the left edge, where the check box draws its indicator, rather than at the
    // widget's centre.
    QTest::mouseClick(merged, Qt::LeftButton, {}, QPoint(6, merged->height() / 2));
    lumora::test::drainEvents();
    KeyValueApplication::instance()->setValueForKeyPath(2, selCompKey(".imageMergedSourceType"));
    lumora::test::drainEvents();
    EXPECT_EQ(inspector->shownSections(), (QStringList{QStringLiteral("imageView"), QStringLiteral("imageMergedListView")}));
    auto *browse = outlet<QPushButton>("_imageMergedListChooseButton");
    ASSERT_TRUE(browse->isEnabled());
    QTest::mouseClick(browse, Qt::LeftButton);
    lumora::test::drainEvents();
    const QStringList paths{folder.filePath(QStringLiteral("a.jpg")), QStringLiteral("/p/b.jpg")};
    for (CFTPicture *p : pictures)
        EXPECT_EQ(CComponent::componentWithFTComponent(p)->valueForKey(QStringLiteral("imageMergedDataArray")).toStringList(), paths);
    CCImportLinks::setDataFileChooser({});
    // Takes back the list, the source type and the merge check box, in that order.
    undo()->undo();
    undo()->undo();
    undo()->undo();
    lumora::test::drainEvents();
    EXPECT_EQ(inspector->shownSections(), QStringList{QStringLiteral("imageView")});
}
