/*
 * Tests the template chooser from its data up to the whole window. The first groups check the
 * shipped template packages, the category index, the grid's layout and arrows, and the preview
 * cache, mostly on temporary folders. The AssistantTest fixture then starts the program's document
 * controller, puts an assistant on top of it and drives it with clicks and keys, reading the
 * result from the list of open documents. Settings, choosers, the alert function and the render
 * count are shared by the process, so tests reset them or compare differences.
 */
#include "document/CADocument.h"
#include "common/LumoraAppFixture.h"
#include "document/CCFormatsCatalogs.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CDDImage.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTADocument.h"
#include "model/CFTComponent.h"
#include "model/CFTDocumentController.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"
#include "model/FTComponentClasses.h"
#include "platform/UndoManager.h"
#include "shell/CCApplicationShell.h"
#include "shell/CCDAssistantController.h"
#include "shell/CCDCoverView.h"
#include "shell/CCDTemplateCategories.h"
#include "shell/CCDTemplateMaker.h"
#include "shell/CCDTemplatePreview.h"
#include "shell/CCDTemplateView.h"
#include "shell/CCDocumentController.h"
#include "common/PackagePictures.h"
#include "common/TestSupport.h"
#include "mainwindow/ModalAnswers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <thread>

// Lets gtest messages take a QString directly, as in the checks that end with << name.
inline std::ostream &operator<<(std::ostream &os, const QString &s)
{
    return os << s.toStdString();
}

namespace {

// The committed templates serve both as input to copy from and as the reference the template
// maker's output is compared with.
const QString kTemplates = QStringLiteral(LUMORA_SOURCE_DIR "/resources/templates");

// Points the program at the source tree's resources before the component classes and format
// catalogues are registered; tests call it before they read any template.
void useSourceResources()
{
    qputenv("LUMORA_RESOURCE_DIR", QByteArray(LUMORA_SOURCE_DIR "/resources"));
    FTRegisterComponentClasses();
    CCInstallFormatsCatalogs();
}

// Colours in an image other than black: a preview that drew something has many.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    // Looks at every third pixel in both directions, so the result is a lower bound. A 205 by 205
    // preview gives 69 by 69 samples, which is plenty for thresholds such as 20.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    colours.remove(qRgb(0, 0, 0));
    return int(colours.size());
}

// Replaces what the file held. A failed assertion here leaves this helper only; the calling test
// is marked failed but runs on.
void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Copies the files directly inside the package, not subfolders. QFile::copy does not overwrite, so
// the target should be a new folder.
void copyPackage(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &info : QDir(from).entryInfoList(QDir::Files))
        QFile::copy(info.filePath(), to + QLatin1Char('/') + info.fileName());
}

} // namespace

TEST(Templates, ShippedTemplatesReadRenderAndHoldData)
{
    useSourceResources();
    const QStringList names = CCDTemplateMaker::templateNames();
    ASSERT_GE(names.size(), 20);
    // Every element's preview on one sheet, a row per template, for people to look at.
    const QSize cell(160, 120);
    // Four columns of 160 points and one row of 120 per template: element 2 of the fourth name is
    // drawn from x 320, y 360.
    QImage sheet(cell.width() * 4, cell.height() * int(names.size()), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (const QString &name : names) {
        const QString path = kTemplates + QLatin1Char('/') + name + QStringLiteral(".voskdoc");
        CADocument document(std::make_unique<CFTDocumentController>());
        QString error;
        ASSERT_TRUE(document.readFromPath(path, &error)) << name << error;
        ASSERT_EQ(document.designElementsCount(), 4u) << name;
        // Both flags are gathered over all elements and both sides of a template, so one formatted
        // text and one replaceable picture anywhere are enough.
        bool formatted = false, replaceable = false;
        for (unsigned i = 0; i < document.designElementsCount(); ++i) {
            for (bool back : {true, false})
                for (CFTComponent *component : document.designByIndex(i)->GetComponents(0, back, false)) {
                    if (auto *text = dynamic_cast<CFTTextExt *>(component))
                        formatted |= !text->GetFormatString().getData().isEmpty();
                    if (auto *picture = dynamic_cast<CFTPicture *>(component))
                        replaceable |= picture->isReplaceable();
                }
            // The preview call also reports how many elements the template has, whichever one is
            // drawn; it must agree with the four found by reading the document.
            int count = 0;
            const QImage preview = CCDTemplatePreview::documentPreview(path, int(i), &count);
            EXPECT_EQ(count, 4);
            EXPECT_GT(distinctColours(preview), 20) << name << " element " << i;
            const QRect frame(QPoint(cell.width() * int(i), cell.height() * int(names.indexOf(name))), cell);
            painter.drawImage(frame, preview.scaled(cell, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                              preview.rect());
        }
        EXPECT_TRUE(formatted) << name;
        EXPECT_TRUE(replaceable) << name;
    }
    // The painter has to let go of the sheet before the image is saved.
    painter.end();
    lumora::test::saveArtifact(sheet, QStringLiteral("templates.png"));
    // The committed index and category tree are what the maker writes.
    QTemporaryDir made;
    QString error;
    ASSERT_TRUE(CCDTemplateMaker::writeTemplates(made.path(), &error)) << error;
    // The comparison is byte for byte, so a change to the maker's templates, order or line ends
    // fails here until the committed files are written again.
    for (const char *file : {"Templates.txt", "TemplateCategories.xml"}) {
        QFile a(made.filePath(QString::fromLatin1(file))), b(kTemplates + QLatin1Char('/') + QString::fromLatin1(file));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll()) << file;
    }
}

TEST(Templates, CategoryTreeAndIndex)
{
    useSourceResources();
    QTemporaryDir folder;
    for (const char *name : {"A", "B", "C"})
        copyPackage(kTemplates + QStringLiteral("/General_Minimal_Label.voskdoc"),
                    folder.filePath(QString::fromLatin1(name) + QStringLiteral(".voskdoc")));
    // A line holds the package name, the shown name and a comma separated list of categories. Only
    // A, B and C have packages in the folder, and C names no category, so it can appear under All
    // but not under Music or Photos.
    writeText(folder.filePath(QStringLiteral("Templates.txt")),
              "A;Alpha;Music,Photos\r\nB;Beta;Photos\nMissing;Gone;Music\nshort;line\nC;Gamma;\n");
    writeText(folder.filePath(QStringLiteral("TemplateCategories.xml")),
              R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Categories</key><array>
<dict><key>Category ID</key><string>Group</string><key>Category Name</key><string>Group</string></dict>
<dict><key>Category ID</key><string>Music</string><key>Category Name</key><string>Music</string><key>Category Parent ID</key><string>Group</string></dict>
<dict><key>Category ID</key><string>Photos</string><key>Category Name</key><string>Photos</string><key>Category Parent ID</key><string>Group</string></dict>
<dict><key>Category ID</key><string>Orphan</string><key>Category Name</key><string>Orphan</string><key>Category Parent ID</key><string>Nobody</string></dict>
<dict><key>Category ID</key><string>Separator</string><key>Category Name</key><string></string></dict>
</array></dict></plist>)");
    CCDTemplateCategories categories(folder.path());
    QStringList top;
    // Orphan is missing from the top level because its parent Nobody is not in the list. All, My
    // Templates and Custom Folder are not in the XML either; the class adds them around the
    // entries that are.
    for (const auto &node : categories.tree())
        top << node.id();
    EXPECT_EQ(top, (QStringList{"All", "Group", "Separator", "My Templates", "Custom Folder"}));
    ASSERT_EQ(categories.tree()[1].folders.size(), 2);
    EXPECT_TRUE(categories.tree()[1].isGroup());

    // Joins the name with the category the entry was listed under. That part depends on the query:
    // Alpha reads Alpha/Music under All and Alpha/Photos under Photos. The key is spelled the way
    // the entries store it.
    auto names = [](const QList<QVariantMap> &entries) {
        QStringList out;
        for (const QVariantMap &e : entries)
            out << CCDTemplateCategories::entryName(e) + QLatin1Char('/') + e.value("Preffered Category").toString();
        return out;
    };
    // A CR LF line leaves an empty line behind it; a missing file and a short line are skipped.
    EXPECT_EQ(names(categories.templatesForCategory("All")), (QStringList{"Alpha/Music", "Beta/Photos", "Gamma/"}));
    EXPECT_EQ(categories.allTemplates()[1].value("ID").toInt(), 2);
    EXPECT_EQ(names(categories.templatesForCategory("Photos")), (QStringList{"Alpha/Photos", "Beta/Photos"}));
    // The group lists its children's templates once each.
    EXPECT_EQ(names(categories.templatesForCategory("Group")), (QStringList{"Alpha/Music", "Beta/Photos"}));
    EXPECT_TRUE(categories.templatesForCategory("Orphan").isEmpty());
    // The filter ignores case and matches inside a name, so AMM finds Gamma.
    EXPECT_EQ(names(CCDTemplateCategories::filtered(categories.allTemplates(), "AMM")), (QStringList{"Gamma/"}));
}

TEST(TemplateGrid, ColumnsRowsAndSelection)
{
    CCDTemplateView grid;
    // One case: the grid has the given number of columns while the width goes from one value to
    // another, and expected is the count afterwards.
    struct Resize
    {
        int columns, from, to, expected;
    };
    for (const Resize &r : {Resize{3, 535, 500, 2}, Resize{3, 535, 400, 1}, Resize{1, 300, 370, 2},
                            Resize{2, 536, 800, 3}, Resize{2, 900, 1000, 4}, Resize{3, 500, 600, 3}, Resize{1, 900, 800, 1}}) {
        // Bring the grid to the starting count first.
        grid.resizeWithOldSuperviewSize(2000, 40);
        // Growing from 40 to this width gives exactly the wanted count: 284 for one column, 536
        // for two, 788 for three. The shrink to 40 before it wipes out what the last case left.
        grid.resizeWithOldSuperviewSize(40, 32 + 252 * r.columns);
        ASSERT_EQ(grid.numberOfColumns(), r.columns);
        // The width alone does not decide the result. At 800 the grid ends with three columns when
        // it grew from 536 with two, but with one when it shrank from 900 with one.
        grid.resizeWithOldSuperviewSize(r.from, r.to);
        EXPECT_EQ(grid.numberOfColumns(), r.expected) << r.columns << " " << r.from << " -> " << r.to;
    }
    grid.resizeWithOldSuperviewSize(40, 32 + 252 * 3);
    QList<QVariantMap> entries;
    for (const char *name : {"CD Label", "Glossy cd", "Booklet", "Four", "Five", "Six", "Seven"})
        entries << QVariantMap{{"Path", QStringLiteral("/nowhere/%1.voskdoc").arg(name)}, {"Name", name}};
    // An entry without a path is dropped, so eight entries give seven templates.
    entries << QVariantMap{{"Name", "no path"}};
    grid.changeTemplateCategory(entries, QString());
    EXPECT_EQ(grid.numberOfTemplates(), 7);
    // Seven templates in three columns fill two rows and put one in the third.
    EXPECT_EQ(grid.numberOfRows(), 3);
    grid.selectCell(2, 2); // an empty slot of the last row
    EXPECT_EQ(grid.selectedIndex(), -1);
    // The row comes first, then the column: row 2, column 0 with three columns is index 2 * 3 + 0
    // = 6.
    grid.selectCell(2, 0);
    EXPECT_EQ(grid.selectedIndex(), 6);
    // Filtering by cd ignores case and leaves CD Label at index 0 and Glossy cd at index 1.
    grid.changeTemplateCategory(entries, QStringLiteral("cd"));
    EXPECT_EQ(grid.numberOfTemplates(), 2);
    EXPECT_EQ(grid.cellAt(1)->templateName, QStringLiteral("Glossy cd"));
}

TEST(TemplateGrid, ArrowsStepThroughDesignElements)
{
    useSourceResources();
    CCDTemplateView grid;
    grid.changeTemplateCategory({{{"Path", kTemplates + "/Music_Night_Drive.voskdoc"}, {"Name", "Night Drive"}}}, {});
    grid.resize(600, 400);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellFrame(0).center());
    ASSERT_EQ(grid.selectedIndex(), 0);
    grid.previewOf(0);
    // The second argument picks the arrow: 1 for the next element, 0 for the previous.
    const QRect next = grid.designElementButtonRect(0, 1), previous = grid.designElementButtonRect(0, 0);
    ASSERT_FALSE(next.isEmpty());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, previous.center()); // disabled at the first
    EXPECT_EQ(grid.cellAt(0)->currentDesignElement, 0);
    // The template has four elements, so three clicks reach index 3 and the fourth must stay there
    // instead of wrapping round.
    for (int expected : {1, 2, 3, 3}) {
        QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.designElementButtonRect(0, 1).center());
        grid.previewOf(0);
        EXPECT_EQ(grid.cellAt(0)->currentDesignElement, expected);
    }
    EXPECT_FALSE(grid.cellAt(0)->canChangeDesignElement(true));
    EXPECT_TRUE(grid.cellAt(0)->canChangeDesignElement(false));
}

TEST(TemplateGrid, ADoubleClickOnAnArrowStepsAndChoosesNothing)
{
    useSourceResources();
    CCDTemplateView grid;
    grid.changeTemplateCategory({{{"Path", kTemplates + "/Music_Night_Drive.voskdoc"}, {"Name", "Night Drive"}}}, {});
    grid.resize(600, 400);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    int activated = 0;
    QObject::connect(&grid, &CCDTemplateView::templateActivated, &grid, [&activated] { ++activated; });
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellFrame(0).center());
    grid.previewOf(0);
    // A simulated double click includes an ordinary press as well, so the arrow may step more than
    // once. The test therefore asks for at least 1 and puts the weight on nothing having been
    // chosen.
    QTest::mouseDClick(&grid, Qt::LeftButton, {}, grid.designElementButtonRect(0, 1).center());
    EXPECT_EQ(activated, 0);
    EXPECT_GE(grid.cellAt(0)->currentDesignElement, 1);
    // On the preview itself a double click chooses.
    QTest::mouseDClick(&grid, Qt::LeftButton, {}, grid.cellFrame(0).topLeft() + QPoint(20, 20));
    EXPECT_EQ(activated, 1);
}

TEST(TemplatePreview, CacheIsKeyedByFolderAndRenderedAgainWhenStale)
{
    useSourceResources();
    QTemporaryDir root;
    // File name and nearest folder are the same for both; they differ one level further up, which
    // the cache path has to reflect.
    const QString a = root.filePath("one/Same/T.voskdoc"), b = root.filePath("two/Same/T.voskdoc");
    copyPackage(kTemplates + "/General_Mixtape.voskdoc", a);
    copyPackage(kTemplates + "/Data_Backup_Disc.voskdoc", b);
    EXPECT_NE(CCDTemplatePreview::cacheFilePath(a, 0), CCDTemplatePreview::cacheFilePath(b, 0));

    int count = 0;
    // The count runs on through the whole process, so the checks below use the difference from
    // this value.
    const int before = CCDTemplatePreview::renderCount();
    const QImage first = CCDTemplatePreview::documentPreview(a, 1, &count);
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(QFile::exists(CCDTemplatePreview::cacheFilePath(a, 1)));
    EXPECT_EQ(QImage(CCDTemplatePreview::cacheFilePath(a, 1), "PNG").size(), QSize(205, 205));
    CCDTemplatePreview::documentPreview(a, 1, &count); // from the cache
    EXPECT_EQ(CCDTemplatePreview::renderCount(), before + 1);
    EXPECT_NE(CCDTemplatePreview::documentPreview(b, 1, &count), first);

    // A touched template renders again.
    QFile thread(a + "/doc.thread");
    // ReadWrite opens the file without emptying it, and setting a file's time needs it open.
    ASSERT_TRUE(thread.open(QIODevice::ReadWrite));
    // A date a minute ahead makes the template newer than its cached picture without the test
    // having to wait.
    thread.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    thread.close();
    CCDTemplatePreview::documentPreview(a, 1, &count);
    // Three renders so far: the first of a, the one of b, and a again after its date changed. The
    // second request for a came from the cache.
    EXPECT_EQ(CCDTemplatePreview::renderCount(), before + 3);
    // An unreadable cache file is rendered and written over.
    writeText(CCDTemplatePreview::cacheFilePath(a, 1), "not a picture");
    QFile stale(CCDTemplatePreview::cacheFilePath(a, 1));
    ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
    // The cache file is dated two minutes ahead, later than the template's one minute, so it does
    // not look stale. Being unreadable is the reason left for rendering it again.
    stale.setFileTime(QDateTime::currentDateTime().addSecs(120), QFileDevice::FileModificationTime);
    stale.close();
    EXPECT_FALSE(CCDTemplatePreview::documentPreview(a, 1, &count).isNull());
    EXPECT_FALSE(QImage(CCDTemplatePreview::cacheFilePath(a, 1), "PNG").isNull());
    // No template, no element: nothing.
    EXPECT_TRUE(CCDTemplatePreview::documentPreview(root.filePath("none.voskdoc"), 0, &count).isNull());
    EXPECT_EQ(count, 0);
    // The package is there but has four elements, so index 7 names none and the result is a null
    // image.
    EXPECT_TRUE(CCDTemplatePreview::documentPreview(a, 7, &count).isNull());
}

// A template's preview draws its pictures from the template's own files: browsing templates puts
// no copies of them into the program's temporary folder.
TEST(TemplatePreview, PicturesAreDrawnFromThePackageWithoutCopies)
{
    useSourceResources();
    QTemporaryDir root;
    const QString path = root.filePath("Photo/T.voskdoc");
    {
        // Builds the package in a scope of its own, so the document that wrote it is gone before
        // the preview reads it from disk.
        const QByteArray jpeg = lumora::test::jpegOf(Qt::red);
        CADocument made(std::make_unique<CFTDocumentController>());
        ASSERT_TRUE(made.readFromPath(kTemplates + "/General_Mixtape.voskdoc"));
        CFTADocument *element = made.designByIndex(0);
        ASSERT_TRUE(element);
        auto *picture = new CFTPicture;
        picture->setObjectImage(CDDImage::fromData(jpeg));
        picture->SetOrigin(0, 0);
        // The picture takes the full label size from the origin, so any point on the element's
        // printed surface should show it.
        picture->SetSize(element->GetLabelSizeX(), element->GetLabelSizeY());
        element->AddObject(picture, 0, false, false);
        QString error;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(made.writeToPath(path, CCDocument::SaveOperation::SaveAs, &error)) << error.toStdString();
    }
    int count = 0;
    const QImage preview = CCDTemplatePreview::documentPreview(path, 0, &count);
    ASSERT_FALSE(preview.isNull());
    // The photograph covers the element, hole and all: red between the hole and the rim.
    const QColor shown = preview.pixelColor(preview.rect().center() + QPoint(0, preview.height() / 4));
    // JPEG does not give back pure red exactly, so the colour is checked with limits. The point
    // lies a quarter of the height below the centre, about 51 pixels down in a preview 205 high.
    EXPECT_TRUE(shown.red() > 200 && shown.green() < 60 && shown.blue() < 60) << shown.name().toStdString();
    int pictures = 0;
    const QStringList copies = lumora::test::copiesOfPackagePictures(path, &pictures);
    // Makes sure the package really holds a picture; without one the empty list of copies would
    // prove nothing.
    EXPECT_EQ(pictures, 1);
    EXPECT_TRUE(copies.isEmpty()) << copies.join(u' ').toStdString();
}

// Each test gets a fresh assistant on the documents controller that the started program owns.
// Alerts go into a list instead of a dialog, which would block the test, and the program is reset
// both before and after.
class AssistantTest : public ::testing::Test
{
protected:
    // An assistant of its own over the assembled program's documents (the program started as
    // main() starts it, with no window open).
    void SetUp() override
    {
        useSourceResources();
        documents = lumora::test::LumoraAppFixture::startProgram();
        ASSERT_TRUE(documents);
        // Clears what earlier tests left in the program before this test's flags, alert function
        // and assistant are set up.
        lumora::test::LumoraAppFixture::resetProgram();
        CCEnvironment *environment = CAEnvironment::sharedEnvironment();
        environment->setNoAssistantRunMode(false);
        environment->setIsAutoSavedDialogRunning(false);
        CCDocumentController::setAlert([this](QWidget *, const QString &title, const QString &text) {
            alerts << title + QStringLiteral(": ") + text;
        });
        assistant = std::make_unique<CCDAssistantController>(documents);
    }
    void TearDown() override
    {
        // The assistant was built on the program's documents, so it goes before they are reset.
        assistant.reset();
        lumora::test::LumoraAppFixture::resetProgram();
    }
    // The id is kept in the first column under the role after Qt::UserRole. The iterator also
    // walks nested items, so children of a group are found; an unknown id gives null.
    QTreeWidgetItem *category(const QString &id) const
    {
        for (QTreeWidgetItemIterator it(assistant->categoryView()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole + 1).toString() == id)
                return *it;
        return nullptr;
    }
    // Clicks the row where it is drawn, so the tree's own selection rules apply, as with the
    // separator. A missing category ends this helper but not the test.
    void clickCategory(const QString &id)
    {
        QTreeWidgetItem *item = category(id);
        ASSERT_NE(item, nullptr) << id;
        QTreeWidget *tree = assistant->categoryView();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    // Lists the names in grid order, after category and search have been applied.
    QStringList shownNames() const
    {
        QStringList names;
        for (int i = 0; i < assistant->templateView()->numberOfTemplates(); ++i)
            names << assistant->templateView()->cellAt(i)->templateName;
        return names;
    }
    void clickTemplate(int index)
    {
        CCDTemplateView *grid = assistant->templateView();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellFrame(index).center());
    }

    // The program's own.
    CCDocumentController *documents = nullptr;
    // Owned here, unlike the documents pointer, and destroyed in TearDown rather than with the
    // fixture.
    std::unique_ptr<CCDAssistantController> assistant;
    QStringList alerts;
};

// Follows one choice from start to end: category, search, selection, then Finish. With no category
// asked for and none stored, the assistant starts on All and stores that at once.
TEST_F(AssistantTest, ChooseSearchAndFinish)
{
    ASSERT_TRUE(assistant->showDialogWithCategory(QString()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant.get()));
    EXPECT_EQ(QSettings().value("VoskRecentDesignCategory").toString(), QStringLiteral("All"));
    EXPECT_EQ(assistant->selectedCategory(), QStringLiteral("All"));
    EXPECT_EQ(assistant->templateView()->numberOfTemplates(), 20);
    EXPECT_FALSE(assistant->finishButton()->isEnabled());

    // The separator cannot be chosen; the group lists its children's templates.
    clickCategory("Separator");
    EXPECT_EQ(assistant->selectedCategory(), QStringLiteral("All"));
    clickCategory("Projects"); // Mixtape is a Music template too
    EXPECT_EQ(assistant->templateView()->numberOfTemplates(), 17);
    clickCategory("Music");
    EXPECT_EQ(shownNames(), (QStringList{"Night Drive", "Acoustic Session", "Neon Pulse", "Quiet Hours", "Mixtape"}));
    EXPECT_EQ(QSettings().value("VoskRecentDesignCategory").toString(), QStringLiteral("Music"));

    // The search works within the chosen category and ignores case.
    QTest::keyClicks(assistant->searchField(), "NIGHT");
    EXPECT_EQ(shownNames(), QStringList{"Night Drive"});
    // The field is emptied before the category changes, so the next search starts from the
    // complete list.
    assistant->searchField()->clear();
    clickCategory("All");
    QTest::keyClicks(assistant->searchField(), "al");
    // Both names contain the letters al, one with a capital A in Album and one at the end of
    // Minimal.
    EXPECT_EQ(shownNames(), (QStringList{"Holiday Album", "Minimal Label"}));

    clickTemplate(0);
    EXPECT_TRUE(assistant->finishButton()->isEnabled());
    EXPECT_TRUE(assistant->showNextButton()); // a photo template: its data step would follow
    EXPECT_EQ(assistant->getTemplateCategory(), 1);
    assistant->templateView()->update();
    // Gives the repaint requested above time to run, so the picture shows the new selection.
    QTest::qWait(50);
    const QImage shot = assistant->grab().toImage();
    lumora::test::saveArtifact(shot, QStringLiteral("assistant.png"));
    // The selected template is framed in the selection colour, and its preview is drawn.
    const QRect preview = assistant->templateView()->previewRect(0);
    // Four points above the middle of the preview's top edge, where the frame runs and the preview
    // does not reach.
    const QPoint ringPoint =
        assistant->templateView()->mapTo(assistant.get(), QPoint(preview.center().x(), preview.top() - 4));
    // The grabbed image is addressed in pixels and the point is in widget units, so on a screen
    // with ratio 2 both coordinates are doubled.
    const QColor ring = shot.pixelColor(ringPoint * shot.devicePixelRatio());
    // Strong red and green with little blue: a yellow frame, with limits loose enough for small
    // differences of shade.
    EXPECT_GT(ring.red(), 200);
    EXPECT_GT(ring.green(), 150);
    EXPECT_LT(ring.blue(), 120);
    const QRect shown(assistant->templateView()->mapTo(assistant.get(), preview.topLeft()), preview.size());
    EXPECT_GT(distinctColours(shot.copy(shown)), 20);

    // The photo template has its import step in the program: "Finish" beside "Next" skips it.
    ASSERT_EQ(assistant->prevButton()->text(), QStringLiteral("Finish"));
    QTest::mouseClick(assistant->prevButton(), Qt::LeftButton);
    ASSERT_EQ(documents->documents().size(), 1);
    CADocument *document = documents->documents().first();
    // The new project has no path and no changes: the template was only its source, and saving
    // must not write back into the template's package.
    EXPECT_TRUE(document->filePath().isEmpty());
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(document->designElementsCount(), 4u);
    EXPECT_FALSE(document->printPaperSize().isEmpty());
    EXPECT_FALSE(document->isShowLayoutElements());
    EXPECT_FALSE(assistant->isVisible());
    EXPECT_EQ(assistant->templateView()->numberOfTemplates(), 0); // emptied on hiding
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join("\n").toStdString();
}

// What the assistant remembers must survive a cancel: category Video and cell 1 are chosen, the
// window is closed without finishing, and both are back when it opens again.
TEST_F(AssistantTest, DoubleClickFinishesAndStoredCategoryAndCellReturn)
{
    assistant->showDialogWithCategory(QStringLiteral("Video"));
    clickTemplate(1);
    assistant->cancel(); // nothing open: a blank document
    ASSERT_EQ(documents->documents().size(), 1);
    // One element marks the blank document; a document made from a shipped template has four, as
    // checked at the end.
    EXPECT_EQ(documents->documents().first()->designElementsCount(), 1u);

    // An empty category means the stored one, so Video comes back here instead of All.
    assistant->showDialogWithCategory(QString());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant.get()));
    EXPECT_EQ(assistant->selectedCategory(), QStringLiteral("Video"));
    EXPECT_EQ(assistant->templateView()->selectedIndex(), 1);
    CCDTemplateView *grid = assistant->templateView();
    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->cellFrame(0).center());
    ASSERT_EQ(documents->documents().size(), 2) << alerts.join("\n");
    EXPECT_EQ(documents->documents().last()->designElementsCount(), 4u);
}

// A package that cannot be read is still offered, and the failure shows when it is chosen: one
// alert, no document, and the assistant stays open for another choice.
TEST_F(AssistantTest, UnreadableTemplateCreatesNothing)
{
    QTemporaryDir folder;
    QDir().mkpath(folder.filePath("Broken.voskdoc"));
    // The package has its main file, but the dictionary in it is empty, so it is listed like any
    // other and fails when read.
    writeText(folder.filePath("Broken.voskdoc/doc.thread"), "<plist><dict></dict></plist>");
    copyPackage(kTemplates + "/Music_Night_Drive.voskdoc", folder.filePath("Fine.voskdoc"));
    // Replaces the folder dialog, which would otherwise wait for a person.
    CCDAssistantController::setFolderChooser([&](QWidget *, const QString &) { return folder.path(); });
    assistant->showDialogWithCategory(QStringLiteral("Custom Folder"));
    QTreeWidgetItem *item = category("Custom Folder");
    QTest::mouseClick(assistant->categoryView()->viewport(), Qt::LeftButton, {},
                      assistant->categoryView()->visualItemRect(item).center());
    QRect arrow = assistant->categoryView()->visualItemRect(item);
    // Moving the left edge to where the second column starts puts the rectangle's centre on the
    // arrow rather than on the category's name.
    arrow.setLeft(assistant->categoryView()->header()->sectionPosition(1));
    QTest::mouseClick(assistant->categoryView()->viewport(), Qt::LeftButton, {}, arrow.center());
    EXPECT_EQ(shownNames(), (QStringList{"Broken", "Fine"}));
    EXPECT_EQ(QSettings().value("VoskRecentAssistantCustomFolder").toString(), folder.path());
    // Broken sorts before Fine, so index 0 is the unreadable one.
    clickTemplate(0);
    QTest::mouseClick(assistant->finishButton(), Qt::LeftButton);
    EXPECT_TRUE(documents->documents().isEmpty());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(assistant->isVisible());

    // Without the test's chooser the arrow asks the folder panel again.
    CCDAssistantController::setFolderChooser(nullptr);
    bool panelShown = false;
    windowtest::ModalAnswers answers;
    // The answer is registered before the click, because the click does not return while the modal
    // panel is open. It notes the kind of dialog and then rejects it.
    answers.then([&](QWidget *w) {
        panelShown = qobject_cast<QFileDialog *>(w) != nullptr;
        static_cast<QDialog *>(w)->reject();
    });
    QTest::mouseClick(assistant->categoryView()->viewport(), Qt::LeftButton, {}, arrow.center());
    EXPECT_TRUE(panelShown);
    // Rejecting the panel keeps the folder chosen before, with its templates.
    EXPECT_EQ(shownNames(), (QStringList{"Broken", "Fine"}));
}

// The cover view and the grid share one selection: moves by key, button, click and wheel in the
// cover view are followed here, and the grid's index must go along.
TEST_F(AssistantTest, CoverFlowMovesWithTheGrid)
{
    assistant->showDialogWithCategory(QStringLiteral("All"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(assistant.get()));
    QTest::mouseClick(assistant->viewSwitch(), Qt::LeftButton);
    CCDCoverView *cover = assistant->coverView();
    ASSERT_TRUE(assistant->isCoverFlowShown());
    const int last = int(CCDTemplateMaker::templateNames().size()) - 1;
    ASSERT_EQ(cover->count(), last + 1);
    EXPECT_EQ(cover->selectedIndex(), 0);
    EXPECT_FALSE(cover->decrementButton()->isEnabled());
    EXPECT_TRUE(cover->incrementButton()->isEnabled());

    QTest::keyClick(cover, Qt::Key_Right);
    EXPECT_EQ(cover->selectedIndex(), 1);
    EXPECT_EQ(assistant->templateView()->selectedIndex(), 1);
    QTest::mouseClick(cover->incrementButton(), Qt::LeftButton);
    EXPECT_EQ(cover->selectedIndex(), 2);
    QTest::mouseClick(cover, Qt::LeftButton, {}, cover->slotRect(3).center());
    EXPECT_EQ(cover->selectedIndex(), 3);
    // Qt counts 120 units for a usual wheel notch, so -240 is two notches and takes the selection
    // from 3 to 5. The pixel delta is left empty, so the angle is what counts.
    QWheelEvent wheel(QPointF(10, 10), cover->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(cover, &wheel);
    EXPECT_EQ(cover->selectedIndex(), 5);
    QTest::keyClick(cover, Qt::Key_Left);
    EXPECT_EQ(assistant->templateView()->selectedIndex(), 4);
    // Starting from 4, this is more presses than needed; the surplus ones show that the selection
    // stops at the last template.
    for (int i = 0; i < last; ++i)
        QTest::keyClick(cover, Qt::Key_Right);
    EXPECT_EQ(cover->selectedIndex(), last);
    EXPECT_FALSE(cover->incrementButton()->isEnabled());

    // The pictures are made on the rendering thread; closing the view joins it.
    const QRect front = cover->slotRect(last);
    QImage shot;
    (void)QTest::qWaitFor(
        [&] {
            // Each round grabs the view again, so the shot keeps the latest picture even when the
            // wait runs out; the checks after the wait then report what was missing.
            shot = cover->grab().toImage();
            return cover->renderedCount() >= 3 && distinctColours(shot.copy(front)) > 20;
        },
        15000);
    lumora::test::saveArtifact(assistant->grab().toImage(), QStringLiteral("assistant-cover-flow.png"));
    EXPECT_GE(cover->renderedCount(), 3);
    // The selected template faces the viewer in the middle, its reflection below it.
    EXPECT_GT(distinctColours(shot.copy(front)), 20);
    // The area moved down by half its height takes in the lower half of the front picture and the
    // start of the reflection, hence the lower threshold.
    EXPECT_GT(distinctColours(shot.copy(front.translated(0, front.height() / 2))), 5);
    EXPECT_TRUE(cover->isRenderThreadRunning());
    cover->stopRendering();
    EXPECT_FALSE(cover->isRenderThreadRunning());
}

// Creates a project from a template with pictures given in advance. It must look untouched
// afterwards, with no edits and nothing to undo, although its pictures were replaced.
TEST_F(AssistantTest, ImportedPicturesFillTheNewProject)
{
    assistant->showDialogWithCategory(QStringLiteral("Music"));
    clickTemplate(0);
    QImage art(16, 16, QImage::Format_RGB32);
    art.fill(Qt::red);
    // The document comes back to the caller, so the test holds it and deletes it itself.
    std::unique_ptr<CADocument> document(assistant->createWizardDocumentWithImport(std::nullopt, QList<QVariantMap>{{{"image", art}}}));
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(document->undoManager()->canUndo());
    int pictures = 0;
    for (unsigned i = 0; i < document->designElementsCount(); ++i)
        for (CFTComponent *component : document->designByIndex(i)->GetComponents(0, false, false))
            if (auto *picture = dynamic_cast<CFTPicture *>(component); picture && picture->isReplaceable()) {
                // The middle of the 16 by 16 picture, which is plain red, so an exact comparison
                // works.
                EXPECT_EQ(picture->objectImage()->image().pixelColor(8, 8), QColor(Qt::red));
                ++pictures;
            }
    // One picture was passed in and three replaceable ones were found, so the single entry is used
    // for all of them.
    EXPECT_EQ(pictures, 3);
}

// Covers the ways to a document that bypass the templates: the recents menu, the open panel and
// the blank button. The list of open documents grows by one with each.
TEST_F(AssistantTest, RecentsNewBlankAndOpenPanel)
{
    QTemporaryDir folder;
    const QString saved = folder.filePath("Saved.voskdoc");
    copyPackage(kTemplates + "/Photos_Family_Moments.voskdoc", saved);
    // This source and the open chooser both refer to the local path, so both are replaced at the
    // end of the test.
    CCDAssistantController::setRecentsSource([&] { return QStringList{saved}; });
    CCDocumentController::setOpenChooser([&](QWidget *) { return saved; });
    assistant->showDialogWithCategory(QStringLiteral("All"));
    QMenu *menu = assistant->recentsButton()->menu();
    // The menu is filled when it is about to show. The test never pops it up, so it sends the
    // signal itself, and does so again after reopening the assistant to get current entries.
    Q_EMIT menu->aboutToShow();
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3); // the document, a separator, the open panel
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Saved"));
    actions[2]->trigger(); // the open panel, whatever its title
    ASSERT_EQ(documents->documents().size(), 1);
    EXPECT_EQ(QFileInfo(documents->documents().first()->filePath()), QFileInfo(saved));
    EXPECT_FALSE(assistant->isVisible());
    // Gives the open document another path, so that choosing Saved again has to open a second one
    // and cannot be met by the document already open.
    documents->documents().first()->setFilePath(folder.filePath("Elsewhere.voskdoc"));
    assistant->showDialogWithCategory(QString());
    Q_EMIT menu->aboutToShow();
    menu->actions().first()->trigger();
    ASSERT_EQ(documents->documents().size(), 2);
    EXPECT_EQ(QFileInfo(documents->documents().last()->filePath()), QFileInfo(saved));
    EXPECT_FALSE(assistant->isVisible());

    assistant->showDialogWithCategory(QString());
    QTest::mouseClick(assistant->newBlankButton(), Qt::LeftButton);
    ASSERT_EQ(documents->documents().size(), 3);
    EXPECT_TRUE(documents->documents().last()->filePath().isEmpty());
    // A close with a document open only hides.
    assistant->showDialogWithCategory(QString());
    // With nothing open, cancelling made a blank document in an earlier test; here three are open
    // and the number must stay at three.
    assistant->close();
    EXPECT_EQ(documents->documents().size(), 3);
    EXPECT_FALSE(assistant->isVisible());
    CCDAssistantController::setRecentsSource(nullptr);
    // The replacement chooses nothing, so a later request for the open panel ends at once instead
    // of using a folder that is gone.
    CCDocumentController::setOpenChooser([](QWidget *) { return QString(); });
}

// With no source set by a test, the menu takes its entries from the list kept by the application
// shell.
TEST_F(AssistantTest, OpenRecentListsTheShellsRecentDocuments)
{
    QTemporaryDir folder;
    const QString saved = folder.filePath("Recent.voskdoc");
    copyPackage(kTemplates + "/Photos_Family_Moments.voskdoc", saved);
    CCDAssistantController::setRecentsSource(nullptr);
    CCApplicationShell::noteRecentDocument(saved);
    assistant->showDialogWithCategory(QStringLiteral("All"));
    QMenu *menu = assistant->recentsButton()->menu();
    Q_EMIT menu->aboutToShow();
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Recent"));
    // The list is kept in the settings, and this entry points into a temporary folder that is
    // deleted when the test ends.
    QSettings().remove(QStringLiteral("FTRecentDocuments"));
}
