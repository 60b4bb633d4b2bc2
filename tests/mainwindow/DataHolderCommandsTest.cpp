/*
 * Fills picture and text holders of a two-element document from an import source and checks the
 * result, its undo and its redo. A test describes its input in a TestSource and hands it to the
 * window's data holder commands, in most cases through fill(), which waits for the run to end. The
 * outcome is then read straight from the model objects: one pixel per picture, the plain text per
 * text holder. The fixture keeps pointers to its picture holders, so the same objects are looked
 * at before and after undo. The last test uses no source and replaces the text of the selected
 * object directly.
 */
#include "WindowTestSupport.h"

#include "common/DataHolderSupport.h"
#include "common/QTryAssertions.h"
#include "foundation/CAEnvironment.h"
#include "mainwindow/CCDataHolderCommands.h"
#include "mainwindow/CCImportLinks.h"
#include "model/CFTADocument.h"
#include "model/CFTCircleText.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"
#include "platform/UndoManager.h"
#include "shell/CCLaunchScriptController.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextRuns_p.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace windowtest;

namespace {

// An unset optional means that the source has nothing of that kind. Each test sets one of the two
// fields, so it also shows that the holders of the other kind can be left out of a run.
struct TestSource : CCImportSource
{
    std::optional<QVariantList> records;
    std::optional<QList<QVariantMap>> pictures;
    std::optional<QVariantList> getData() const override { return records; }
    std::optional<QList<QVariantMap>> getArtWorks() const override { return pictures; }
};

// Two design elements, each with three replaceable pictures on its first page (the last on
// the background) and one that is not replaceable; text holders on the first element.
class DataHolderCommandsTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        c = openWindow();
        ASSERT_TRUE(folder.isValid());
        // The window opens with one design element, so adding one gives the two that the loop
        // below indexes.
        c->document()->addDesignElement(new CFTADocument());
        for (unsigned e = 0; e < 2; ++e) {
            pictures << lumora::test::addHolderPictures(c->document()->designByIndex(e));
        }
        red = writePicture(QStringLiteral("red.png"), Qt::red);
        green = writePicture(QStringLiteral("green.png"), Qt::green);
    }
    void TearDown() override
    {
        // This comes before the base class tear-down because c is used here, and the window may be
        // gone afterwards.
        c->setCloseGuard({});
        WindowTest::TearDown();
    }
    static QImage filled(const QColor &colour) { return lumora::test::filledPicture(colour); }
    // The format follows from the suffix of the name. With PNG nothing is lost in saving, so the
    // colours can be compared exactly after a holder has read the file.
    QString writePicture(const QString &name, const QColor &colour)
    {
        const QString path = folder.filePath(name);
        filled(colour).save(path);
        return path;
    }
    // One pixel is enough, since the pictures these checks look at are filled with a single
    // colour.
    QColor colourOf(int element, int i) const
    {
        return pictures[element][i]->objectImage()->image().pixelColor(0, 0);
    }
    QList<QColor> colours(int element) const
    {
        return {colourOf(element, 0), colourOf(element, 1), colourOf(element, 2)};
    }
    // The filling goes on after rearrangeDataHolders() has returned, so both the picture pass and
    // the progress display must have ended before a test may look at the model or call undo.
    void fill(const TestSource &source)
    {
        CCDataHolderCommands *holders = CCDataHolderCommands::of(c);
        holders->rearrangeDataHolders(source);
        QTRY_VERIFY_WITH_TIMEOUT(!holders->isFillingPictures(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!CCLaunchScriptController::sharedLaunchScriptController()->isProgressLaunching(), 5000);
        lumora::test::drainEvents();
    }

    CCMainWindowController *c = nullptr;
    QTemporaryDir folder;
    // Indexed by design element, then by holder in the order the pictures are dealt. Undo has to
    // restore these very objects, as the tests go on reading through the same pointers.
    QList<QList<CFTPicture *>> pictures;
    QString red, green;
};

TEST_F(DataHolderCommandsTest, PicturesGoRoundEachElementAndOneUndoTakesThemBack)
{
    TestSource source;
    source.pictures = QList<QVariantMap>{{{QStringLiteral("Image Path"), red}}, {{QStringLiteral("Image Path"), green}}};
    fill(source);
    // Two pictures for three holders: the third holder starts again with red. The dealing begins
    // afresh on each element; if it carried on from the first, element 1 would read green, red,
    // green.
    const QList<QColor> dealt{Qt::red, Qt::green, Qt::red};
    EXPECT_EQ(colours(0), dealt);
    EXPECT_EQ(colours(1), dealt);
    // The runner showed the pass.
    EXPECT_EQ(CCLaunchScriptController::sharedLaunchScriptController()->statusText()->text(),
              QStringLiteral("Replacing images…"));
    // The reference is a copy in the run's temporary folder.
    EXPECT_TRUE(QFile::exists(pictures[0][0]->getDataRef().getData()));

    ASSERT_TRUE(c->undoManager()->canUndo());
    EXPECT_EQ(c->undoManager()->undoActionName(), QStringLiteral("Replace"));
    c->undoManager()->undo();
    const QList<QColor> gray{Qt::gray, Qt::gray, Qt::gray};
    EXPECT_EQ(colours(0), gray);
    EXPECT_EQ(colours(1), gray);
    // Nothing is left to undo, so the fillings of both elements were recorded as one step.
    EXPECT_FALSE(c->undoManager()->canUndo());
    c->undoManager()->redo();
    EXPECT_EQ(colours(1), dealt);
}

TEST_F(DataHolderCommandsTest, EveryHolderKeepsTheWholePictureAndACopyOfItsFile)
{
    // A photograph larger than its holders: the holders keep it at its full size with the
    // file's own bytes, and each dealing of it gets a copy of its own holding those bytes.
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    // JPEG loses detail on each encoding. A holder that encoded the pixels again instead of
    // keeping the file's data would most likely fail the byte comparison below.
    ASSERT_TRUE(photo.save(path, "JPEG", 90));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    TestSource source;
    source.pictures = QList<QVariantMap>{{{QStringLiteral("Image Path"), path}}};
    fill(source);
    QStringList copies;
    for (int e = 0; e < 2; ++e)
        for (int i = 0; i < 3; ++i) {
            const CDDImageRef image = pictures[e][i]->objectImage();
            // The test has to stop on a null image because the next lines dereference it.
            ASSERT_TRUE(image);
            EXPECT_EQ(image->image().size(), QSize(640, 480));
            EXPECT_EQ(image->fileData(), bytes);
            const QString ref = pictures[e][i]->getDataRef().getData();
            QFile copy(ref);
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << ref.toStdString();
            EXPECT_EQ(copy.readAll(), bytes);
            copies << ref;
        }
    // One read of the file: its copy is shared by the holders it was dealt to.
    copies.removeDuplicates();
    EXPECT_EQ(copies.size(), 1);
    // The holders must not refer to the source file itself, or their references would depend on a
    // file the document does not control.
    EXPECT_NE(copies.first(), path);
}

TEST_F(DataHolderCommandsTest, AnArtWorkThatDoesNotReadIsPassedOver)
{
    // The suffix promises a picture but the content is plain text, so the file exists and opens,
    // and only the decoding fails.
    QFile broken(folder.filePath(QStringLiteral("broken.png")));
    broken.open(QIODevice::WriteOnly);
    broken.write("not a picture");
    broken.close();
    TestSource source;
    source.pictures = QList<QVariantMap>{{{QStringLiteral("Image Path"), broken.fileName()}},
                                         {{QStringLiteral("Image Path"), red}},
                                         {{QStringLiteral("image"), filled(Qt::blue)}}};
    fill(source);
    // Two of the three entries can be used, so the dealing is red, blue, red. If the broken file
    // took a turn, the first holder would still be gray and blue would come third.
    EXPECT_EQ(colours(0), (QList<QColor>{Qt::red, Qt::blue, Qt::red}));
    EXPECT_EQ(colours(1), (QList<QColor>{Qt::red, Qt::blue, Qt::red}));
    // A picture given as an image has no file behind it.
    EXPECT_TRUE(pictures[0][1]->getDataRef().getData().isEmpty());
}

TEST_F(DataHolderCommandsTest, CancellingKeepsThePicturesAlreadyReplaced)
{
    // Inside a running job the pass reports to that job; the user cancels after the first holder.
    int visited = 0;
    // A copy of the installed runner, since setRunner() below replaces the one the whole program
    // shares.
    const CCLongWork::Runner programs = *CCLongWork::runner();
    // The first callback answers that a job is running, and the fifth is called as the pass moves
    // along; it counts the calls in order to cancel at a known place.
    CCLongWork::setRunner({[] { return true; }, {}, [](const QString &) {}, [](quint32) {},
                           [&visited](quint32) {
                               // The flag goes up on the second call: by then the first holder is
                               // done and the second is not, which gives red, gray, gray.
                               if (++visited == 2)
                                   CAEnvironment::sharedEnvironment()->setTerminateScriptExecutionFlag(true);
                           },
                           {}});
    // The flag lives in a shared object, so it is lowered first in case something before this test
    // left it raised.
    CAEnvironment::sharedEnvironment()->setTerminateScriptExecutionFlag(false);
    TestSource source;
    source.pictures = QList<QVariantMap>{{{QStringLiteral("Image Path"), red}}, {{QStringLiteral("Image Path"), green}}};
    // Called directly and not through fill(), because inside a running job the pass is finished
    // when the call returns.
    CCDataHolderCommands::of(c)->rearrangeImageDataHolders(source);
    CCLongWork::setRunner(programs);
    // The runner and the flag outlive this test, so both are put back before the checks.
    CAEnvironment::sharedEnvironment()->setTerminateScriptExecutionFlag(false);
    EXPECT_EQ(colours(0), (QList<QColor>{Qt::red, Qt::gray, Qt::gray}));
    // The cancel ends the whole pass and not just the current element: the second one is never
    // touched.
    EXPECT_EQ(colours(1), (QList<QColor>{Qt::gray, Qt::gray, Qt::gray}));
    c->undoManager()->undo();
    // A cancelled run still leaves an undo step for the part it did.
    EXPECT_EQ(colourOf(0, 0), QColor(Qt::gray));
}

TEST_F(DataHolderCommandsTest, RecordsFillTextHoldersButNotVerticalBoxes)
{
    CFTCoreDoc *element = c->document()->designByIndex(0);
    // Makes a text holder on the first page of the element. The format describes one record and
    // the delimiter goes between records; "sample" is the text that undo must bring back.
    const auto box = [element](const char *format, const char *delimiter, bool vertical = false) {
        auto *b = new CFTTextExt(10, 100, 200, 80);
        b->SetString(CDDString("sample"));
        b->SetFormatString(CDDString(format));
        b->SetDelimeterString(CDDString(delimiter));
        b->setNeedAutoAdjustTabstops(true);
        b->SetVerticalForms(vertical);
        element->AddObject(b, 0, false, false);
        return b;
    };
    // For the first record this format gives "1", "Intro" and "1:05" with tabs between them: the
    // record's number, its name and its total time.
    CFTTextExt *lines = box("#NO\t#SN\t#SD", "\n");
    CFTTextExt *row = box("#SN", ", ");
    // Apart from the vertical setting this is an ordinary holder with a valid format, so only that
    // setting can be the reason why it keeps "sample".
    CFTTextExt *upright = box("#SN", "\n", true);
    auto *circle = new CFTCircleText(0, 0, 300, 300, nullptr);
    circle->SetFormatString(CDDString("#SN"));
    circle->SetDelimeterString(CDDString(" / "));
    element->AddObject(circle, 0, false, false);

    TestSource source;
    source.records = QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Intro")}, {QStringLiteral("Total Time"), QStringLiteral("1:05")}},
                                  QVariantMap{{QStringLiteral("Name"), QStringLiteral("Outro")}, {QStringLiteral("Total Time"), QStringLiteral("2:00")}}};
    fill(source);
    // The caller owns the returned document. It is kept to the end of the test, where the redone
    // text is compared with it.
    const std::unique_ptr<QTextDocument> filled = lines->GetAttributedString();
    EXPECT_EQ(filled->toPlainText(), QStringLiteral("1\tIntro\t1:05\n2\tOutro\t2:00"));
    // The last line is "2", a tab, then "Outro", so the name begins at offset 2 and offset 3 lies
    // within it. The name must carry a tag of its own and not be bare text.
    EXPECT_NE(CCText::textTag(CCTextRuns::charFormatAt(filled.get(), filled->lastBlock().position() + 3)).tag(), 0);
    EXPECT_TRUE(lines->needAutoAdjustTabstops());
    EXPECT_EQ(row->GetAttributedString()->toPlainText(), QStringLiteral("Intro, Outro"));
    // The format of this holder has no tabs, so the filling switches the tab adjustment off; the
    // list above, which has columns, keeps it.
    EXPECT_FALSE(row->needAutoAdjustTabstops());
    EXPECT_EQ(upright->GetAttributedString()->toPlainText(), QStringLiteral("sample"));
    EXPECT_EQ(circle->GetAttributedString()->toPlainText(), QStringLiteral("Intro / Outro"));
    EXPECT_EQ(colourOf(0, 0), QColor(Qt::gray)); // no pictures came

    EXPECT_EQ(c->undoManager()->undoActionName(), QStringLiteral("Change Text"));
    c->undoManager()->undo();
    EXPECT_EQ(lines->GetAttributedString()->toPlainText(), QStringLiteral("sample"));
    EXPECT_EQ(row->GetAttributedString()->toPlainText(), QStringLiteral("sample"));
    // The tab setting belongs to the same undo step as the text.
    EXPECT_TRUE(row->needAutoAdjustTabstops());
    EXPECT_EQ(circle->GetFormatString().getData(), QStringLiteral("#SN"));

    // Redone, the list comes back as it was put in: its columns and its tags.
    c->undoManager()->redo();
    const std::unique_ptr<QTextDocument> again = lines->GetAttributedString();
    EXPECT_EQ(again->toPlainText(), QStringLiteral("1\tIntro\t1:05\n2\tOutro\t2:00"));
    EXPECT_EQ(again->lastBlock().blockFormat().tabPositions(), filled->lastBlock().blockFormat().tabPositions());
    // Without this check two empty lists of tab positions would pass the comparison above.
    EXPECT_FALSE(again->lastBlock().blockFormat().tabPositions().isEmpty());
    EXPECT_EQ(CCText::textTag(CCTextRuns::charFormatAt(again.get(), again->lastBlock().position() + 3)).tag(),
              CCText::textTag(CCTextRuns::charFormatAt(filled.get(), filled->lastBlock().position() + 3)).tag());
    EXPECT_EQ(row->GetAttributedString()->toPlainText(), QStringLiteral("Intro, Outro"));
}

} // namespace

namespace {

TEST_F(DataHolderCommandsTest, ImportListGoesToTheSelectedCircleTextAndOneUndoRestoresIt)
{
    CFTCoreDoc *element = c->ftDocument();
    auto *circle = new CFTCircleText(0, 0, 300, 300, nullptr);
    circle->SetFormatString(CDDString("#SN"));
    circle->SetDelimeterString(CDDString(" / "));
    element->AddObject(circle, 0, false, false);
    const QString before = circle->GetAttributedString()->toPlainText();
    c->ftView()->deselectAll();
    c->ftView()->select(circle);
    // The selection was changed directly on the view, so the window has to be told before its
    // commands work on the circle text.
    c->handlerFTSelectionOfObjectsChanged();

    QTextDocument list(QStringLiteral("One, Two"));
    // The last two arguments become the object's new format and delimiter, replacing the ones set
    // above.
    ASSERT_TRUE(CCDataHolderCommands::of(c)->replaceTextOfSelection(list, QStringLiteral("#SA"), QStringLiteral(", ")));
    EXPECT_EQ(circle->GetAttributedString()->toPlainText(), QStringLiteral("One, Two"));
    EXPECT_EQ(circle->GetFormatString().getData(), QStringLiteral("#SA"));
    lumora::test::drainEvents();
    c->undoManager()->undo();
    EXPECT_EQ(circle->GetAttributedString()->toPlainText(), before);
    EXPECT_EQ(circle->GetFormatString().getData(), QStringLiteral("#SN"));
    // Text, format and delimiter must come back together, or the next filling would use the wrong
    // format for the restored text.
    EXPECT_EQ(circle->GetDelimiterString().getData(), QStringLiteral(" / "));
}

} // namespace
