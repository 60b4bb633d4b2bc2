// Custom papers: the list on the chooser's custom tab, the editor with its sheet, palette and
// size controls, outline printing, and the label trash.

#include "PaperUiTestSupport.h"

#include "common/TestSupport.h"
#include "formats/CCDPaperFormats.h"
#include "formats/FTUserSettingsFile.h"
#include "formats/ui/CCDCustomPaperFormatController.h"
#include "formats/ui/CCDCustomPaperFormatEditor.h"
#include "formats/ui/CCDCustomPaperView.h"
#include "formats/ui/CCDFormatsUi.h"
#include "formats/ui/CCDLabelMatrix.h"
#include "formats/ui/CCDPaperSelectionController.h"
#include "foundation/CCEnvironment.h"
#include "platform/PropertyList.h"
#include "widgets/CCNumberFormatter.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Bundles the shared chooser with the custom paper list, the editor and its sheet. The members are
// initialised in the order they are declared, each one fetched through the one before, so they
// must not be reordered. The pointers are borrowed: the struct has no destructor and deletes
// nothing.
struct Editing
{
    CCDPaperSelectionController *chooser = CCDPaperSelectionController::sharedPaperSelectionController();
    CCDCustomPaperFormatController *list = chooser->customPaperController();
    CCDCustomPaperFormatEditor *editor = list->editor();
    CCDCustomPaperView *sheet = editor->paperView();

    // Starts on a known paper with the chooser exposed, so that the mouse and key events sent
    // later reach a shown window. The check is an EXPECT because an ASSERT returns from its
    // function and cannot be used in a constructor.
    Editing()
    {
        chooser->setCurrentFormat(QStringLiteral("Avery Cover Sheet"), 4, nullptr, true);
        chooser->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(chooser));
    }
    // Drops a palette shape on the sheet at a point of the sheet (points, y up).
    void drop(int cell, const QPointF &at)
    {
        // QDropEvent keeps only a pointer to the data, so the unique_ptr has to outlive the
        // delivery below.
        std::unique_ptr<QMimeData> data(editor->labelMatrix()->mimeDataForCell(cell));
        QDropEvent event(sheet->toWidgetPoint(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        // Hands the event straight to the sheet, without a real drag. The cast is needed because
        // event() is protected in QWidget but public in QObject.
        static_cast<QObject *>(sheet)->event(&event);
    }
    // Finds the first palette cell of design type 3. It returns -1 if there is none, and the
    // callers pass the result on to drop() without checking it.
    int discCell() const
    {
        for (int i = 0; i < editor->labelMatrix()->shapeCount(); ++i)
            if (editor->labelMatrix()->shapeAt(i).getDesignType() == 3)
                return i;
        return -1;
    }
    // Needs a paper in the editor and an index below its labelCount(); after Cancel, paperFormat()
    // is null and this must not be called.
    const CCDLabelFormat &label(int i) const { return editor->paperFormat()->labelArray().at(i); }
    // Selecting everything first makes the keys replace the old text instead of adding to it, and
    // Return commits the value.
    void type(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

// Keeps the order of the shared list, so the comparisons in the tests check the positions of the
// papers as well as their names.
QStringList customIds()
{
    QStringList ids;
    for (const CCDPaperFormatPtr &p : CCDPaperFormats::sharedCustomFormats())
        ids << p->idString();
    return ids;
}

} // namespace

TEST_F(PaperUiTest, CustomPaperListCreatesCustomizesDuplicatesAndDeletes)
{
    Editing e;
    e.chooser->tabView()->setCurrentIndex(1);
    // Two rounds are needed to see the numbering: the first new paper is called "Custom Paper",
    // the second finds that name taken and becomes "Custom Paper 1".
    for (int i = 0; i < 2; ++i) {
        // Taken before the click, because opening the editor may resize the window.
        const QRect before = e.chooser->geometry();
        QTest::mouseClick(e.list->createButton(), Qt::LeftButton);
        ASSERT_EQ(e.chooser->pages()->currentWidget(), e.editor);
        // The window keeps its top edge and its horizontal centre.
        EXPECT_EQ(e.chooser->geometry().top(), before.top());
        // QRect::center() is in whole pixels, so a change between an even and an odd width can
        // shift it by one.
        EXPECT_NEAR(e.chooser->geometry().center().x(), before.center().x(), 1);
        EXPECT_FALSE(e.editor->okButton()->isEnabled()); // no label yet
        e.drop(e.discCell(), QPointF(300, 400));
        ASSERT_TRUE(e.editor->okButton()->isEnabled());
        QTest::mouseClick(e.editor->okButton(), Qt::LeftButton);
        EXPECT_EQ(e.chooser->pages()->currentIndex(), 0);
    }
    EXPECT_EQ(customIds(), (QStringList{"Custom Paper", "Custom Paper 1"}));

    // Customize a predefined paper: its name and " copy"; Cancel keeps nothing.
    e.chooser->tabView()->setCurrentIndex(0);
    // The row has to be the cover sheet, since the name expected below is made from it.
    e.chooser->predefinedTable()->selectRow(1);
    QTest::mouseClick(e.list->customizeButton(), Qt::LeftButton);
    EXPECT_EQ(e.editor->nameEdit()->text(), QStringLiteral("Avery Cover Sheet copy"));
    QTest::mouseClick(e.editor->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(customIds().size(), 2);

    // Duplicate lands after its original.
    e.chooser->tabView()->setCurrentIndex(1);
    e.list->tableView()->selectRow(0);
    // The copy becomes the selected row, so the Delete clicks below act on "Custom Paper copy" and
    // not on the original.
    e.list->duplicateAction()->trigger();
    EXPECT_EQ(customIds(), (QStringList{"Custom Paper", "Custom Paper copy", "Custom Paper 1"}));
    EXPECT_EQ(e.list->selectedFormat()->idString(), QStringLiteral("Custom Paper copy"));

    // Delete asks first.
    answer = false;
    // With the answer set to no, the question is asked but the list keeps its three papers.
    QTest::mouseClick(e.list->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(customIds().size(), 3);
    answer = true;
    QTest::mouseClick(e.list->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(customIds(), (QStringList{"Custom Paper", "Custom Paper 1"}));
    // One question was refused and one accepted. The total also shows that nothing earlier asked,
    // including the cancelled customizing.
    EXPECT_EQ(questions.size(), 2);
}

// Follows one paper object through an edit. The editor works on the object held by the shared
// list, so Cancel has to replace that object with a freshly loaded one, and the test keeps its own
// pointer to tell the two apart.
TEST_F(PaperUiTest, CancelAfterRenamingKeepsTheStoredPaperAndOkStoresIt)
{
    auto stored = std::make_shared<CCDPaperFormat>(CCDPaperFormats::getShared().paperFormatById("Avery Two Discs")->copy());
    stored->setId(QStringLiteral("Kept Name"));
    ASSERT_TRUE(CCDPaperFormats::addCustomPaperFormat(stored));
    Editing e;
    e.chooser->tabView()->setCurrentIndex(1);
    e.list->updateControls();
    QTableWidget *table = e.list->tableView();
    // Item views receive mouse events on their viewport, and visualItemRect() is in viewport
    // coordinates. The click selects the row and the double click opens it in the editor.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
    // Compares pointers, not contents: the editor holds the listed paper itself, not a copy.
    ASSERT_EQ(e.editor->paperFormat(), stored);
    e.editor->nameEdit()->selectAll();
    QTest::keyClicks(e.editor->nameEdit(), QStringLiteral("AB"));
    EXPECT_EQ(stored->idString(), QStringLiteral("AB")); // edits go into the paper at once
    QTest::mouseClick(e.editor->cancelButton(), Qt::LeftButton);

    // Every holder shows the reloaded paper; the old object is only ours now.
    const CCDPaperFormatPtr reloaded = CCDPaperFormats::sharedCustomFormats().value(0);
    // value(0) gives a null pointer for an empty list, which is caught here before it is
    // dereferenced.
    ASSERT_TRUE(reloaded);
    EXPECT_NE(reloaded, stored);
    EXPECT_EQ(reloaded->idString(), QStringLiteral("Kept Name"));
    EXPECT_EQ(e.chooser->paperView()->paperFormat(), reloaded);
    EXPECT_EQ(e.chooser->paperNameText()->text(), QStringLiteral("Kept Name"));
    EXPECT_EQ(e.editor->paperFormat(), nullptr);
    // A list, view or editor still holding the old paper would keep the count above one.
    EXPECT_EQ(stored.use_count(), 1);

    // OK stores the new name in the settings file.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
    e.editor->nameEdit()->selectAll();
    QTest::keyClicks(e.editor->nameEdit(), QStringLiteral("New Name"));
    QTest::mouseClick(e.editor->okButton(), Qt::LeftButton);
    // Reads the file from disk, so a name changed only in memory would not pass.
    const QVariantMap file = PropertyList::readFile(FTUserSettingsFile::path()).value.toMap();
    const QVariantList papers = file.value(QStringLiteral("FTCustomPaperFormats")).toList();
    ASSERT_EQ(papers.size(), 1);
    // Searches all values of the stored paper, so the test does not depend on the key the name is
    // stored under.
    EXPECT_TRUE(QVariant(papers.first()).toMap().values().contains(QStringLiteral("New Name")));
}

// Escape and the window's close button while a stored paper is edited act as Cancel: the edits
// made on the stored paper are thrown away, and the next write of "CustomPapers.plist" (OK on an
// unchanged edit) writes the very bytes it held before.
TEST_F(PaperUiTest, EscapeOrCloseWhileEditingAStoredPaperKeepsTheFile)
{
    auto stored = std::make_shared<CCDPaperFormat>(CCDPaperFormats::getShared().paperFormatById("Avery Two Discs")->copy());
    stored->setId(QStringLiteral("Kept Name"));
    ASSERT_TRUE(CCDPaperFormats::addCustomPaperFormat(stored));
    // Remembered because the edit below also removes a label, which Cancel has to bring back.
    const int labels = stored->labelCount();
    // Gives an empty array if the file cannot be opened. That is why the first reading must not be
    // empty: two failed readings would otherwise compare as equal.
    auto bytes = [] {
        QFile f(FTUserSettingsFile::path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());

    // windowCloses separates the two outcomes. Escape leaves only the editor page and the chooser
    // stays visible, while the close button ends the chooser as well, with its result set to
    // Cancelled.
    struct Case
    {
        const char *name;
        std::function<void(Editing &)> leave;
        bool windowCloses;
    };
    const Case cases[] = {
        {"Escape", [](Editing &e) { QTest::keyClick(e.editor->nameEdit(), Qt::Key_Escape); }, false},
        {"close button", [](Editing &e) { e.chooser->close(); }, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Built anew in each round, because the reset at the end of the loop makes the pointers of
        // the previous round unusable.
        Editing e;
        QTableWidget *table = e.list->tableView();
        // Runs twice per round, the second time after the list was reloaded, so the item and its
        // rectangle are looked up afresh on each call.
        auto editRow = [&] {
            e.chooser->tabView()->setCurrentIndex(1);
            e.list->updateControls();
            const QPoint row = table->visualItemRect(table->item(0, 0)).center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, row);
        };
        editRow();
        ASSERT_EQ(e.chooser->pages()->currentWidget(), e.editor);
        e.editor->nameEdit()->setFocus();
        e.editor->nameEdit()->selectAll();
        QTest::keyClicks(e.editor->nameEdit(), QStringLiteral("Renamed"));
        e.sheet->selectLabelWithIndex(0);
        // The label was selected by a direct call on the sheet, so the buttons are refreshed
        // before the click; a disabled button would ignore it.
        e.editor->updateControls();
        QTest::mouseClick(e.editor->removeButton(), Qt::LeftButton);
        // Shows that the edit really reached the shared list. Without this, the checks after
        // leaving would also pass if nothing had been typed.
        ASSERT_EQ(CCDPaperFormats::sharedCustomFormats().value(0)->idString(), QStringLiteral("Renamed"));

        k.leave(e);
        EXPECT_EQ(e.chooser->isVisible(), !k.windowCloses);
        EXPECT_EQ(e.chooser->pages()->currentIndex(), 0);
        if (k.windowCloses) {
            EXPECT_EQ(e.chooser->result(), int(CCDPaperSelectionController::Cancelled));
        }
        EXPECT_EQ(customIds(), QStringList{"Kept Name"});
        EXPECT_EQ(CCDPaperFormats::sharedCustomFormats().value(0)->labelCount(), labels);
        // Leaving must not write to the file at all, or at least not change a byte of it.
        EXPECT_EQ(bytes(), before);

        // The next write: the paper opened again and confirmed unchanged.
        if (k.windowCloses)
            e.chooser->show();
        editRow();
        ASSERT_EQ(e.chooser->pages()->currentWidget(), e.editor);
        EXPECT_EQ(e.editor->nameEdit()->text(), QStringLiteral("Kept Name"));
        QTest::mouseClick(e.editor->okButton(), Qt::LeftButton);
        // This OK writes the reloaded paper, so anything lost or altered by the reload would show
        // up as a difference here.
        EXPECT_EQ(bytes(), before);
        // Must stay last in the loop body, since e still points to the chooser that is reset here.
        CCDPaperSelectionController::resetForTesting();
    }
}

// One long session on a single new paper. The steps build on each other: label 0 stays the disc
// and label 1 the cover, until direct printing replaces them both.
TEST_F(PaperUiTest, EditorPlacesMovesRotatesAndZoomsLabels)
{
    Editing e;
    e.chooser->tabView()->setCurrentIndex(1);
    QTest::mouseClick(e.list->createButton(), Qt::LeftButton);
    e.drop(e.discCell(), QPointF(300, 400));
    ASSERT_EQ(e.editor->paperFormat()->labelCount(), 1);
    const CCDLabelFormat &disc = e.label(0);
    // The drop point becomes the disc's centre, while x and y name its top left corner with y
    // counted down from the top of the 792 point sheet. A drop at height 400 is thus 392 from the
    // top, and half of 340.16 is taken off to give about 222.
    EXPECT_NEAR(disc.width(), 340.16, 0.5);
    EXPECT_NEAR(disc.x(), 300 - disc.width() / 2, 1e-3);         // about 130
    EXPECT_NEAR(disc.y(), 792 - 400 - disc.height() / 2, 1e-3); // about 222
    EXPECT_EQ(e.sheet->selectedIndex(), 0);

    // Arrows move one point; a label past the left edge goes no further out.
    e.type(e.editor->labelXField(), QStringLiteral("0"));
    EXPECT_FLOAT_EQ(e.label(0).x(), 0);
    e.sheet->setFocus();
    QTest::keyClick(e.sheet, Qt::Key_Left);
    // One step beyond the edge is accepted, from 0 to -1, but the next Left leaves the label at
    // -1.
    EXPECT_FLOAT_EQ(e.label(0).x(), -1);
    QTest::keyClick(e.sheet, Qt::Key_Left);
    EXPECT_FLOAT_EQ(e.label(0).x(), -1);
    // Right still works from outside, so only the move further out is refused. Down adds one to y
    // because y grows downwards.
    QTest::keyClick(e.sheet, Qt::Key_Right);
    QTest::keyClick(e.sheet, Qt::Key_Down);
    EXPECT_FLOAT_EQ(e.label(0).x(), 0);
    EXPECT_NEAR(e.label(0).y(), 792 - 400 - disc.height() / 2 + 1, 1e-3);

    // A cover label: space turns it a quarter; duplicate; Delete removes.
    int cover = -1;
    // Takes the last shape of design type 5, or leaves -1, which the check below stops before it
    // is used as a cell.
    for (int i = 0; i < e.editor->labelMatrix()->shapeCount(); ++i)
        if (e.editor->labelMatrix()->shapeAt(i).getDesignType() == 5)
            cover = i;
    ASSERT_GE(cover, 0);
    e.drop(cover, QPointF(300, 300));
    const float w = e.label(1).width(), h = e.label(1).height();
    // With equal sides, a quarter turn could not be told from no turn.
    ASSERT_NE(w, h);
    QTest::keyClick(e.sheet, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(e.label(1).width(), h);
    QTest::mouseClick(e.editor->duplicateButton(), Qt::LeftButton);
    EXPECT_EQ(e.editor->paperFormat()->labelCount(), 3);
    EXPECT_FLOAT_EQ(e.label(2).x(), e.label(1).x() + 10);
    // The duplicate sits at index 2, and deleting it leaves the selection on 1, the last label
    // remaining.
    QTest::keyClick(e.sheet, Qt::Key_Delete);
    EXPECT_EQ(e.editor->paperFormat()->labelCount(), 2);
    EXPECT_EQ(e.sheet->selectedIndex(), 1);

    // A click on the sheet selects the label under it; on empty sheet nothing.
    const QPointF centre(e.label(0).x() + e.label(0).width() / 2, e.label(0).y() + 20);
    // The point is held with y counted downwards, but toWidgetPoint() takes y upwards, hence 792
    // minus y. Lying 20 points under the disc's top edge, it avoids the hole in the middle.
    QTest::mouseClick(e.sheet, Qt::LeftButton, {}, e.sheet->toWidgetPoint(QPointF(centre.x(), 792 - centre.y())).toPoint());
    EXPECT_EQ(e.sheet->selectedIndex(), 0);
    EXPECT_EQ(e.editor->labelNameText()->text().isEmpty(), false);
    // Dragging it 10 to the right and 10 up moves it by 10 and -10 points.
    const float x0 = e.label(0).x(), y0 = e.label(0).y();
    const QPoint press = e.sheet->toWidgetPoint(QPointF(centre.x(), 792 - centre.y())).toPoint();
    QTest::mousePress(e.sheet, Qt::LeftButton, {}, press);
    QTest::mouseMove(e.sheet, press + QPoint(5, -5));
    // Both moves are measured from the press, so the label ends 10 points away and not 5 + 10 =
    // 15. At zoom 1 a pixel is a point.
    QTest::mouseMove(e.sheet, press + QPoint(10, -10));
    QTest::mouseRelease(e.sheet, Qt::LeftButton, {}, press + QPoint(10, -10));
    EXPECT_FLOAT_EQ(e.label(0).x(), x0 + 10);
    EXPECT_FLOAT_EQ(e.label(0).y(), y0 - 10);
    lumora::test::saveArtifact(e.chooser->grab().toImage(), QStringLiteral("custom-paper-editor.png"));
    // The selected label is drawn in the selection colour.
    const QImage shot = e.sheet->grab().toImage();
    // The point was computed before the drag. The disc has since moved 10 right and 10 up, so the
    // point now lies 30 below its top edge and still inside it.
    EXPECT_EQ(shot.pixelColor(e.sheet->toWidgetPoint(QPointF(centre.x(), 792 - centre.y())).toPoint()),
              e.sheet->palette().color(QPalette::Active, QPalette::Highlight));

    // Zoom 1 -> 1.5 -> 2 (the maximum), and back.
    EXPECT_FLOAT_EQ(e.editor->zoomValue(), 1);
    QTest::mouseClick(e.editor->zoomInButton(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(e.editor->zoomValue(), 1.5);
    QTest::mouseClick(e.editor->zoomInButton(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(e.editor->zoomValue(), 2);
    // The sheet is 612 points wide, which is 1224 pixels at zoom 2.
    EXPECT_EQ(e.sheet->width(), 1224);
    QTest::mouseClick(e.editor->zoomOutButton(), Qt::LeftButton);
    QTest::mouseClick(e.editor->zoomOutButton(), Qt::LeftButton);
    EXPECT_FLOAT_EQ(e.editor->zoomValue(), 1);

    // Direct printing: one centred disc; a drop replaces it and stores its centre.
    QCheckBox *direct = e.editor->directPrintingCheckBox();
    // Clicks near the left end, on the check mark, because the middle of a wide check box may lie
    // outside the area that reacts.
    QTest::mouseClick(direct, Qt::LeftButton, {}, QPoint(8, direct->height() / 2));
    ASSERT_EQ(e.editor->paperFormat()->labelCount(), 1);
    // In direct printing x and y hold the centre of the disc instead of its corner: 612 / 2 = 306.
    EXPECT_FLOAT_EQ(e.label(0).x(), 306);
    EXPECT_FALSE(e.editor->rotateButton()->isEnabled());
    EXPECT_EQ(e.editor->labelMatrix()->shapeCount(), 1);
    e.drop(0, QPointF(300, 400));
    ASSERT_EQ(e.editor->paperFormat()->labelCount(), 1);
    EXPECT_FLOAT_EQ(e.label(0).x(), 300);
    EXPECT_FLOAT_EQ(e.label(0).y(), 392);
    // The field still shows the left edge, so half the width is taken off the stored centre of
    // 300.
    EXPECT_NEAR(e.editor->labelXField()->points(), 300 - e.label(0).width() / 2, 1e-3);
}

// Prints through a replaced print panel into a temporary PDF, then checks that the page has the
// size of the sheet and that the shared printer's layout is unchanged.
TEST_F(PaperUiTest, OutlinesPrintOnACopyOfTheSharedSettings)
{
    Editing e;
    e.chooser->tabView()->setCurrentIndex(1);
    QTest::mouseClick(e.list->createButton(), Qt::LeftButton);
    e.drop(e.discCell(), QPointF(300, 400));
    ASSERT_NE(CCDSharedPrintSettings::printer(), nullptr);
    QPrinter &shared = *CCDSharedPrintSettings::printer();
    // A4 with 20 point margins differs from the 612 x 792 sheet, so a mix-up in either direction
    // would be visible.
    shared.setPageSize(QPageSize(QPageSize::A4));
    shared.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Point);
    // A copy by value, which later changes to the printer cannot affect.
    const QPageLayout before = shared.pageLayout();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("outlines.pdf"));
    // The lambda refers to locals of this test, so it may only be called while the test is
    // running. Returning true stands for the user accepting the panel.
    CCDSharedPrintSettings::setPrintPanel([&](QPrinter *printer, QWidget *) {
        EXPECT_NE(printer, &shared);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    });
    QTest::mouseClick(e.editor->printOutlinesButton(), Qt::LeftButton);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 612.000000 792.000000]")); // the sheet, not the shared A4
    EXPECT_TRUE(shared.pageLayout().isEquivalentTo(before));
    EXPECT_EQ(shared.pageLayout().margins(), before.margins());
}

TEST_F(PaperUiTest, SizeControlsFollowTheLabelKind)
{
    Editing e;
    e.chooser->tabView()->setCurrentIndex(1);
    QTest::mouseClick(e.list->createButton(), Qt::LeftButton);
    // No selection: all 24 disabled.
    for (int r = 0; r < CCDCustomPaperFormatEditor::SizeRowCount; ++r) {
        // Each size row has a field and a stepper, so 24 controls are 12 rows.
        EXPECT_FALSE(e.editor->sizeField(r)->isEnabled());
        EXPECT_FALSE(e.editor->sizeStepper(r)->isEnabled());
    }
    CCDLabelFormat disc;
    disc.setLabelType(3);
    disc.setWidth(340.16f);
    disc.setHeight(340.16f);
    disc.setHoleDiameter(42.52f);
    // Labels are added to the paper directly, not through the editor, so each one is selected
    // afterwards to make the size controls take it up.
    e.editor->paperFormat()->addLabel(disc);
    e.editor->selectLabelAtIndex(0);
    using R = CCDCustomPaperFormatEditor;
    EXPECT_EQ(e.editor->sizesTabView()->currentIndex(), 0);
    struct Case
    {
        int unit;
        double step, innerMin, innerMax, outerMin, outerMax;
    };
    // Unit 0 is millimetres and unit 2 points. The smallest outer size matches the hole plus 10
    // points, 42.52 + 10 = 52.52. That is 18.53 mm, which is why its check allows 0.03 around
    // 18.5.
    const Case cases[] = {
        {0, 0.5, 10, 80, 18.5, 150},
        {2, 5, 28, 226.77, 52.52, 425.2},
    };
    for (const Case &k : cases) {
        // The unit is a global setting, so the controls are updated by hand before their steps and
        // limits are read.
        CCEnvironment::setMeasurementUnits(k.unit);
        e.editor->updateControls();
        EXPECT_DOUBLE_EQ(e.editor->sizeStepper(R::DiscInner)->singleStep(), k.step);
        EXPECT_NEAR(e.editor->sizeStepper(R::DiscInner)->minimum(), k.innerMin, 0.01);
        EXPECT_NEAR(e.editor->sizeStepper(R::DiscInner)->maximum(), k.innerMax, 0.01);
        EXPECT_NEAR(e.editor->sizeStepper(R::DiscOuter)->minimum(), k.outerMin, 0.03);
        EXPECT_NEAR(e.editor->sizeStepper(R::DiscOuter)->maximum(), k.outerMax, 0.01);
        // The fields take the same point limits in every unit.
        const double f = k.unit == 0 ? 25.4 / 72 : 1;
        // The field's lower limit is 28 points converted, about 9.88 mm, and so slightly below the
        // 10 at which the millimetre stepper starts.
        EXPECT_NEAR(e.editor->sizeField(R::DiscInner)->formatter()->minimum().toDouble(), 28 * f, 1e-3);
        EXPECT_NEAR(e.editor->sizeField(R::DiscInner)->formatter()->maximum().toDouble(), 226.77 * f, 1e-2);
        EXPECT_NEAR(e.editor->sizeField(R::DiscOuter)->formatter()->maximum().toDouble(), 425.2 * f, 1e-3);
        // points() gives the same length whichever unit the field shows.
        EXPECT_NEAR(e.editor->sizeField(R::DiscOuter)->points(), 340.16, 1e-2);
    }
    // A core label in inches: fixed limits whatever its size. A slim-case insert fills no page
    // and leaves every control enabled.
    CCEnvironment::setMeasurementUnits(1);
    // The copy keeps the disc's 340.16 points, about 4.72 inches. That is far above the outer
    // maximum of 1.96, so the limits cannot have come from the label's size.
    CCDLabelFormat core = disc;
    core.setLabelType(9);
    CCDLabelFormat slim = disc;
    slim.setLabelType(7);
    e.editor->paperFormat()->addLabel(core);
    e.editor->paperFormat()->addLabel(slim);
    e.editor->selectLabelAtIndex(1);
    EXPECT_DOUBLE_EQ(e.editor->sizeStepper(R::DiscInner)->singleStep(), 0.125);
    EXPECT_DOUBLE_EQ(e.editor->sizeStepper(R::DiscInner)->minimum(), 0.39);
    EXPECT_DOUBLE_EQ(e.editor->sizeStepper(R::DiscInner)->maximum(), 1.14);
    EXPECT_DOUBLE_EQ(e.editor->sizeStepper(R::DiscOuter)->minimum(), 1.18);
    EXPECT_DOUBLE_EQ(e.editor->sizeStepper(R::DiscOuter)->maximum(), 1.96);
    // Page 3 is chosen by hand so that the next selection can show that it leaves the page alone.
    e.editor->sizesTabView()->setCurrentIndex(3);
    e.editor->selectLabelAtIndex(2);
    EXPECT_EQ(e.editor->sizesTabView()->currentIndex(), 3);
    for (int r = 0; r < R::SizeRowCount; ++r)
        EXPECT_TRUE(e.editor->sizeField(r)->isEnabled());
    // The higher index goes first; removing 1 first would move the slim label down to 1. Only the
    // disc remains, so the tray is added at index 1.
    e.editor->paperFormat()->removeLabelAtIndex(2);
    e.editor->paperFormat()->removeLabelAtIndex(1);

    CCEnvironment::setMeasurementUnits(2);
    // A tray insert 100 x 40 with radius 25: height 30 cuts the radius to 15, fold lines follow.
    CCDLabelFormat tray;
    tray.setLabelType(5);
    tray.setWidth(100);
    tray.setHeight(40);
    tray.setCornerRadius(25);
    tray.setFoldLines({{6, 0, 6, 40}, {94, 0, 94, 40}});
    // Fold lines for the new height come from the same calculation on a copy, with the change 30 -
    // 40 = -10.
    CCDLabelFormat expected = tray;
    expected.calculateNewFoldLinesHeigth(-10);
    e.editor->paperFormat()->addLabel(tray);
    e.editor->selectLabelAtIndex(1);
    EXPECT_EQ(e.editor->sizesTabView()->currentIndex(), 2);
    e.type(e.editor->sizeField(R::TrayHeight), QStringLiteral("30"));
    EXPECT_FLOAT_EQ(e.label(1).height(), 30);
    // The radius is held to half the shorter side: 30 / 2 = 15.
    EXPECT_FLOAT_EQ(e.label(1).cornerRadius(), 15);
    EXPECT_EQ(e.label(1).foldLines(), expected.foldLines());
    // Out of its limits, a typed size is refused.
    e.type(e.editor->sizeField(R::TrayHeight), QStringLiteral("5000"));
    EXPECT_FLOAT_EQ(e.label(1).height(), 30);
    // The stepper moves by its step.
    QTest::keyClick(e.editor->sizeStepper(R::TrayWidth), Qt::Key_Up);
    // In points the step is 5, so one press of Up takes the width from 100 to 105.
    EXPECT_FLOAT_EQ(e.label(1).width(), 105);
    // On direct printing the disc page is disabled.
    e.editor->paperFormat()->setDirectToDisc(true);
    // The flag was set on the paper behind the editor's back, and selecting the label makes the
    // controls follow it.
    e.editor->selectLabelAtIndex(0);
    EXPECT_FALSE(e.editor->sizeField(R::DiscOuter)->isEnabled());
    EXPECT_TRUE(e.editor->sizeField(R::CoverWidth)->isEnabled());
}

TEST_F(PaperUiTest, PaletteShowsShapesAndDragsTheirKind)
{
    CCDLabelMatrix palette;
    palette.loadLabelsWithDirectPrinting(false);
    ASSERT_GT(palette.shapeCount(), 3);
    // Design types 41 to 43 must not be offered in the normal palette.
    for (int i = 0; i < palette.shapeCount(); ++i) {
        const int t = palette.shapeAt(i).getDesignType();
        EXPECT_TRUE(t < 41 || t > 43) << t;
    }
    // Three columns of 110, two gaps of 3 and 8 more make 344.
    EXPECT_EQ(palette.sizeHint().width(), 3 * 110 + 2 * 3 + 8);
    // Cells are numbered row by row with the row given first: row 1, column 2 is 1 * 3 + 2 = 5.
    EXPECT_EQ(palette.cellAt(palette.cellRect(1, 2).center()), 5);
    EXPECT_EQ(CCDLabelMatrix::shownName(QString(20, 'a')), QString(20, 'a'));
    // Names of up to 20 characters are shown whole. One of 21 is cut to its first 18 and three
    // dots are added.
    EXPECT_EQ(CCDLabelMatrix::shownName(QString(21, 'a')), QString(18, 'a') + "...");
    EXPECT_EQ(palette.dragImageForCell(0).size(), QSize(152, 152));
    palette.loadLabelsWithDirectPrinting(true);
    ASSERT_EQ(palette.shapeCount(), 1);
    // The caller owns the returned data and has to delete it.
    std::unique_ptr<QMimeData> data(palette.mimeDataForCell(0));
    // The type travels as decimal text, and the name as UTF-8.
    EXPECT_EQ(data->data(FTLabelDrag::kLabelType), QByteArray("3"));
    EXPECT_EQ(QString::fromUtf8(data->data(FTLabelDrag::kLabelName)), palette.shapeAt(0).getID());
    palette.loadLabelsWithDirectPrinting(false);
    EXPECT_GT(palette.shapeCount(), 1);
}

namespace {
// Stands in for the print view with four positions, 0 to 3, and records which of the two removal
// calls came with which index.
struct FakePrintView : CCDLabelTrashTarget
{
    bool single = false;
    QList<int> plain, map;
    bool isSinglePaper() const override { return single; }
    int positionCount() const override { return 4; }
    void removeDEFromPlainPaper(int i) override { plain << i; }
    void removeDesignElementFromMap(int i) override { map << i; }
};
} // namespace

TEST_F(PaperUiTest, TrashEmptiesOnlyExistingPositionsFromOurOwnDrags)
{
    FakePrintView view;
    CCDLabelTrashView trash;
    trash.setTarget(&view);
    trash.resize(50, 50);
    // Builds a drop that carries the text as its container index, with or without the mark of our
    // own drags. The data lives on the stack, which is enough because the event is handled before
    // the lambda returns.
    auto dropText = [&](const QByteArray &text, bool ours) {
        QMimeData data;
        data.setData(FTLabelDrag::kContainerIndex, text);
        if (ours)
            FTLabelDrag::markAsOurs(&data);
        QDropEvent event(QPointF(10, 10), Qt::MoveAction, &data, Qt::LeftButton, {});
        static_cast<QObject *>(&trash)->event(&event);
    };
    dropText("2", true);
    view.single = true;
    // On a single paper the removal goes to the plain paper instead of the map; 3 is the last
    // valid position.
    dropText("3", true);
    // The texts fail in different ways: -1 and 4 lie outside 0 to 3, "2x", the empty text and " 1"
    // are not plain numbers, and the last does not fit a 32-bit int.
    for (const char *bad : {"-1", "4", "2x", "", " 1", "99999999999"})
        dropText(bad, true);
    // The index is valid, so only the absent mark can be the reason for ignoring it.
    dropText("1", false);
    // Comparing the whole lists also shows that none of the refused drops added an entry.
    EXPECT_EQ(view.map, QList<int>{2});
    EXPECT_EQ(view.plain, QList<int>{3});
}
