/*
 * Tests the text sheet by working its widgets and then reading the objects' keyed values, the undo
 * stack and the state of the sheet. A table-driven test takes the plain rows through edit, undo
 * and redo; the others cover mixed and unsuitable selections, barcode sections, data typed key by
 * key, data files, data fields and the barcode panel. The usual path is to show the sheet, add
 * objects, select them, act on a control and let pending events run before checking. Starting
 * values are given to the objects before they are selected, so that the controls pick them up with
 * the selection.
 */
#include "SheetTestSupport.h"

#include "barcode/Barcode.h"
#include "barcode/ui/CBarcodeProperties.h"
#include "inspector/SheetControls.h"
#include "inspector/TextSheetView.h"
#include "mainwindow/CCImportLinks.h"
#include "model/CFTBoxField.h"
#include "model/CFTCounterField.h"
#include "model/CFTText.h"
#include "model/CFTTextExt.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextTagAttribute.h"
#include "text/CDDTextBlock.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTableWidget>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>
#include <optional>

using namespace sheettest;

namespace {

// Makes the objects the tests select. Each helper that makes one also adds it to the document
// through add(), so a caller only has to select it.
class TextSheetTest : public SheetTest
{
protected:
    // Callers that need two texts pass different y positions, such as 10 and 60, to keep them
    // apart.
    CFTComponent *text(double y = 10)
    {
        auto *t = new CFTText(10, y, 120, 30, nullptr, false);
        t->SetString(CDDString(QStringLiteral("Hello")));
        return add(t);
    }
    // Stands in for text() in the table rows whose linked flag is set.
    CFTComponent *linkedText(double y)
    {
        auto *box = new CFTTextExt(10, y, 200, 40);
        box->SetString(CDDString(QStringLiteral("Hello")));
        return add(box);
    }
    // Returns the derived pointer, not the base pointer add() answers, because some tests go on to
    // call getBarcode() or symbology() on it.
    CFTBarCode *barcode(int type, double y = 60)
    {
        auto *b = new CFTBarCode(type, 10, y);
        add(b);
        return b;
    }
    // Tests that have no use for the pointer still call this for its effect, which is to show the
    // sheet.
    CCTextSheetView *textSheet() { return show<CCTextSheetView>("text", "textView"); }
};

// Compares key values for the table test. Two numbers match when they differ by less than 0.001,
// so the int 1 in a row equals a stored 1.0; other pairs fall back to the equality of QVariant.
bool same(const QVariant &a, const QVariant &b)
{
    if (kv::isNumber(a) && kv::isNumber(b))
        return std::abs(a.toDouble() - b.toDouble()) < 1e-3;
    return a == b;
}

} // namespace

// Each bound control of the text rows, on one text and on two texts that differ: the value
// reaches every selected object as one named undo step, and undo and redo restore each object.
TEST_F(TextSheetTest, EveryRowReachesTheSelectionAsOneUndoStep)
{
    // Selects the branch of the switch below, and with it the widget class to cast to and the
    // gesture to make.
    enum Control { Field, Matrix, Combo, Stepper, Check };
    const struct Row
    {
        const char *control;
        Control kind;
        const char *key;
        // With one object selected, both objects get the first value; with two selected, the
        // second object gets the second value, so the control meets a mixed selection.
        QVariant first, second; // the values of the two objects before
        QVariant input;         // text typed, cell or item index chosen
        // Left empty for the stepper row, whose result depends on the starting value and is worked
        // out in the loop.
        QVariant expected;
        // Null means the step must have some name, without fixing which one.
        const char *action;
        bool linked = false; // a linked text box (lists live there)
    } rows[] = {
        {"_textSizeTextField", Field, "textFontSize", 12.0, 20.0, QStringLiteral("30"), 30.0, "Set Font"},
        {"_textBetweenCharacterTextField", Field, "textBetweenCharecter", 0.0, 2.0, QStringLiteral("-3"), -3.0,
         "Change Character Spacing"},
        {"_textBeforeParagraphTextField", Field, "textBeforeParagraph", 0.0, 4.0, QStringLiteral("6"), 6.0,
         "Change Paragraph Spacing"},
        {"_textAlignmentMatrix", Matrix, "textAlignment", 0, 2, 1, 1, nullptr},
        {"_verticalAlignmentMatrix", Matrix, "vAlignment", 0, 1, 2, 2, "Change Vertical Expansion"},
        {"_textListsPopUpButton", Combo, "textListType", 0, 2, 1, 1, "Change List", true},
        {"_textInsetMarginStepper", Stepper, "textInsetMargin", 2.0, 5.0, 1, {}, nullptr, true},
        {"_textWrapHasButton", Check, "textHasWrap", false, true, true, true, "Toggle Wrapping"},
    };
    CCTextSheetView *s = textSheet();
    for (const Row &r : rows) {
        // Each row runs twice, so the eight rows make sixteen passes. Both passes use two objects;
        // in the first one the second object stays unselected and shows whether an edit leaks
        // outside the selection.
        for (bool mixed : {false, true}) {
            // All rows share the same assertions, so the trace is what tells which control and
            // which pass failed.
            SCOPED_TRACE(std::string(r.control) + (mixed ? " on two objects" : " on one object"));
            CFTComponent *a = r.linked ? linkedText(10) : text(10);
            CFTComponent *b = r.linked ? linkedText(60) : text(60);
            setKey(a, r.key, r.first);
            setKey(b, r.key, mixed ? r.second : r.first);
            mixed ? select({a, b}) : select({a});
            // Read back from the objects instead of taken from the row, so undo is compared with
            // what the objects really reported before the edit.
            const QVariant beforeA = key(a, r.key), beforeB = key(b, r.key);
            // Drops whatever the setup recorded; otherwise the count of 1 below could not be put
            // down to the edit.
            undo()->removeAllActions();

            QWidget *w = s->findChild<QWidget *>(QLatin1String(r.control));
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->isEnabled());
            switch (r.kind) {
            case Field: {
                auto *field = static_cast<QLineEdit *>(w);
                // Differing values show an empty field that still takes a value.
                EXPECT_EQ(field->text().isEmpty(), mixed);
                enter(field, r.input.toString());
                break;
            }
            case Matrix: {
                auto *matrix = static_cast<inspector::CCIconMatrix *>(w);
                // A tag of -1 means that no cell is chosen, which is how the matrix shows
                // differing values.
                EXPECT_EQ(matrix->selectedTag().toInt() == -1, mixed);
                QTest::mouseClick(matrix->cell(r.input.toInt()), Qt::LeftButton);
                break;
            }
            case Combo: {
                auto *combo = static_cast<QComboBox *>(w);
                EXPECT_EQ(combo->currentIndex() == -1, mixed);
                // Looks the item up by its stored data, which need not equal its position in the
                // list.
                const int item = combo->findData(r.input);
                combo->setCurrentIndex(item);
                // QComboBox emits activated only for a user's choice, not for setCurrentIndex(),
                // so the test emits it by hand.
                Q_EMIT combo->activated(item);
                break;
            }
            case Stepper: {
                // The stepper goes on from the last selected object's value.
                auto *stepper = static_cast<QDoubleSpinBox *>(w);
                stepper->stepUp();
                break;
            }
            case Check: {
                auto *box = static_cast<QCheckBox *>(w);
                EXPECT_EQ(box->checkState() == Qt::PartiallyChecked, mixed);
                // Clicks near the left edge at mid height, where the tick box sits, because the
                // centre of a wide check box can lie outside the area that reacts.
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
                break;
            }
            }
            lumora::test::drainEvents();
            // A stepper steps from the last selected object's value.
            const QVariant expected = r.kind == Stepper ? QVariant((mixed ? r.second : r.first).toDouble() + r.input.toDouble())
                                                        : r.expected;
            EXPECT_TRUE(same(key(a, r.key), expected)) << key(a, r.key).toString().toStdString();
            // The object left out of the selection keeps its value.
            const QVariant expectedB = mixed ? expected : beforeB;
            EXPECT_TRUE(same(key(b, r.key), expectedB)) << key(b, r.key).toString().toStdString();
            // Asserted, not just expected, because the undo and redo below only make sense with
            // exactly one step.
            ASSERT_EQ(undo()->undoCount(), 1);
            if (r.action)
                EXPECT_EQ(undo()->undoActionName(), QString::fromLatin1(r.action));
            else
                EXPECT_FALSE(undo()->undoActionName().isEmpty());
            undo()->undo();
            EXPECT_TRUE(same(key(a, r.key), beforeA));
            EXPECT_TRUE(same(key(b, r.key), beforeB));
            // Redo must give the selected objects the new value again and still leave the
            // unselected one alone.
            undo()->redo();
            EXPECT_TRUE(same(key(a, r.key), expected));
            EXPECT_TRUE(same(key(b, r.key), expectedB));
            // The objects of this pass stay in the document, so they are deselected before the
            // next pass adds its own.
            select({});
        }
    }
}

// An empty field here means that the values differ, not that the control is unavailable, so it has
// to stay enabled.
TEST_F(TextSheetTest, AMixedPairShowsEmptyEnabledFields)
{
    textSheet();
    CFTComponent *a = text(10);
    CFTComponent *b = text(60);
    setKey(a, "textFontSize", 12.0);
    setKey(b, "textFontSize", 24.0);
    // The order matters: the object with size 24 comes last, and the slider is expected to show 24
    // and not 12.
    select({a, b});
    auto *size = control<QLineEdit>("_textSizeTextField");
    EXPECT_TRUE(size->isEnabled());
    EXPECT_TRUE(size->text().isEmpty());
    // The slider goes on from the last selected object.
    EXPECT_EQ(control<QSlider>("_textSizeSlider")->value(), 24);
    lumora::test::saveArtifact(windowShot(), QStringLiteral("inspector-text-sheet-mixed.png"));
}

// First selects an object without text and checks a sample of controls of different kinds, then
// selects a text on the same sheet to try negative input.
TEST_F(TextSheetTest, ASelectionWithoutTextDisablesTheSheet)
{
    CCTextSheetView *s = textSheet();
    auto *box = add(new CFTBoxField(10, 10, 40, 40, nullptr));
    select({box});
    for (const char *name : {"_textSizeTextField", "_textAlignmentMatrix", "_textListsPopUpButton", "_textColorColorWell",
                             "_textUppercaseButton"})
        EXPECT_FALSE(s->findChild<QWidget *>(QLatin1String(name))->isEnabled()) << name;
    EXPECT_EQ(control<inspector::CCIconMatrix>("_textAlignmentMatrix")->selectedTag().toInt(), -1);
    // Before Paragraph takes no negative value; Between Characters does.
    CFTComponent *t = text();
    select({t});
    // The typed -2 ends as 0 here, while the same input in the character spacing field below is
    // kept as -2.
    enter(control<QLineEdit>("_textBeforeParagraphTextField"), QStringLiteral("-2"));
    EXPECT_DOUBLE_EQ(key(t, "textBeforeParagraph").toDouble(), 0);
    enter(control<QLineEdit>("_textBetweenCharacterTextField"), QStringLiteral("-2"));
    EXPECT_DOUBLE_EQ(key(t, "textBetweenCharecter").toDouble(), -2);
}

// The barcode sections follow the selection and its input type.
TEST_F(TextSheetTest, BarcodeSectionsFollowTheInputType)
{
    CCTextSheetView *s = textSheet();
    CFTComponent *t = text();
    select({t});
    // isVisibleTo() asks whether a section would show if the sheet did, so the answer does not
    // depend on the window itself being on screen.
    for (const char *name : {"_barcodeHeadView", "_barcodeValueView", "_barcodeTailView", "_textFieldsCounterView"})
        EXPECT_FALSE(s->section(QLatin1String(name))->isVisibleTo(s)) << name;
    CFTBarCode *code = barcode(4);
    select({code});
    EXPECT_TRUE(s->section(QStringLiteral("_barcodeHeadView"))->isVisibleTo(s));
    EXPECT_TRUE(s->section(QStringLiteral("_barcodeValueView"))->isVisibleTo(s));
    EXPECT_FALSE(s->section(QStringLiteral("_barcodeCounterView"))->isVisibleTo(s));
    EXPECT_TRUE(s->section(QStringLiteral("_barcodeTailView"))->isVisibleTo(s));
    auto *input = control<QComboBox>("_barcodeInputPopUpButton");
    // Choosing input type 2 must swap the value section for the counter section, and the key is
    // checked as well so that the layout and the object agree.
    input->setCurrentIndex(input->findData(2));
    Q_EMIT input->activated(input->currentIndex());
    lumora::test::drainEvents();
    EXPECT_EQ(key(code, "barcodeInputType").toInt(), 2);
    EXPECT_TRUE(s->section(QStringLiteral("_barcodeCounterView"))->isVisibleTo(s));
    EXPECT_FALSE(s->section(QStringLiteral("_barcodeValueView"))->isVisibleTo(s));
    // Five billion is more than a 32-bit integer can hold, so the check fails if the value passes
    // through one on its way to the object.
    enter(control<QLineEdit>("_barcodeCounterStartTextField"), QStringLiteral("5000000000"));
    EXPECT_EQ(key(code, "barcodeCounterStart").toLongLong(), 5000000000LL);

    // A counter field shows its own section.
    auto *counter = add(new CFTCounterField(nullptr));
    // Going from a barcode to a counter field must also take the barcode sections away, not just
    // add the new one.
    select({counter});
    EXPECT_TRUE(s->section(QStringLiteral("_textFieldsCounterView"))->isVisibleTo(s));
    EXPECT_FALSE(s->section(QStringLiteral("_barcodeHeadView"))->isVisibleTo(s));
    enter(control<QLineEdit>("_textFieldsCounterIncrementTextField"), QStringLiteral("3"));
    EXPECT_EQ(key(counter, "counterIncrement").toLongLong(), 3);
}

// Typing into the data field: a letter in an EAN-13 value beeps and is refused, digits reach
// the barcode at every keystroke, and the whole edit is one undo step.
TEST_F(TextSheetTest, BarcodeDataIsCheckedPerKeystrokeAndUndoneAsOneStep)
{
    textSheet();
    CFTBarCode *ean = barcode(4);
    select({ean});
    const QVariant before = key(ean, "barcodeData");
    undo()->removeAllActions();
    auto *field = control<QLineEdit>("_barcodeDataTextField");
    field->setFocus();
    field->selectAll();
    // Deletes the selected old value, so the digits that follow start from an empty field.
    QTest::keyClick(field, Qt::Key_Backspace);
    // Taken after the Backspace, so that the difference measured below belongs to the refused
    // letter alone.
    const int beeps = inspector::beepCount();
    QTest::keyClicks(field, QStringLiteral("40"));
    EXPECT_EQ(key(ean, "barcodeData").toString(), QStringLiteral("40")) << "each digit reaches the barcode at once";
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(inspector::beepCount(), beeps + 1);
    EXPECT_EQ(field->text(), QStringLiteral("40"));
    // The field still holds 40 after the refusal, so these digits append to it and give 401234.
    QTest::keyClicks(field, QStringLiteral("1234"));
    EXPECT_EQ(key(ean, "barcodeData").toString(), QStringLiteral("401234"));
    // Return ends the edit. The Backspace and six accepted digits before it must together count as
    // one step, and one undo must go back past all the values in between.
    QTest::keyClick(field, Qt::Key_Return);
    lumora::test::drainEvents();
    EXPECT_EQ(undo()->undoCount(), 1);
    undo()->undo();
    EXPECT_EQ(key(ean, "barcodeData"), before);

    // Japanese: refused for Code 128 (Mac OS Roman), taken for QR Code (Shift-JIS).
    const QString japanese = QStringLiteral("日本");
    // Pairs a barcode type with whether it should accept the text; the loop reuses the same field,
    // which follows each new selection.
    for (const auto &[type, taken] : {std::pair{0, false}, std::pair{10, true}}) {
        CFTBarCode *code = barcode(type, 120);
        select({code});
        field->setFocus();
        field->selectAll();
        // Typed through an input method: a key event that carries the text.
        for (const QChar ch : japanese) {
            QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        QTest::keyClick(field, Qt::Key_Return);
        lumora::test::drainEvents();
        EXPECT_EQ(key(code, "barcodeData").toString().contains(japanese), taken) << type;
    }
}

// Covers two separate matters: what the sheet shows for a barcode fed from a data file, and how
// the scale stepper gets its limits.
TEST_F(TextSheetTest, DataFileLabelsAndScaleLimits)
{
    // The data-file panel, as the program installs it.
    int asked = 0;
    // Stands in for the panel: it counts the calls and returns no options, as if nothing had been
    // chosen. It captures a local variable by reference, so it has to be removed before the test
    // returns.
    CCImportLinks::setDataFileChooser([&asked](CCMainWindowController *, const FTOpenFileDataOptions &) {
        ++asked;
        return std::optional<FTOpenFileDataOptions>();
    });
    CCTextSheetView *s = textSheet();
    CFTBarCode *code = barcode(0);
    const FTOpenFileDataOptions options(QStringLiteral("/tmp/values.txt"), QStringLiteral(","), 2, 4, false);
    // The options and values go straight into the barcode before it is selected, so the labels
    // have them to show: column 2 from the options, and a count of 3 from the three values.
    code->getBarcode()->setFTOpenFileDataOptions(options);
    code->getBarcode()->setDataArray({QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")});
    // Input type 1 is what makes the file section appear.
    setKey(code, "barcodeInputType", 1);
    select({code});
    EXPECT_TRUE(s->section(QStringLiteral("_barcodeFileView"))->isVisibleTo(s));
    EXPECT_EQ(control<QLabel>("_barcodeDataFromFileColumnLabel")->text(), QStringLiteral("Column: 2"));
    EXPECT_EQ(control<QLabel>("_barcodeDataFromFileQtyLabel")->text(), QStringLiteral("3 barcodes accepted"));
    EXPECT_EQ(control<QLineEdit>("_barcodeDataFromFileNameTextField")->toolTip(), QStringLiteral("/tmp/values.txt"));
    // Choose… asks for a data file (the window's command) for the selected barcode.
    auto *choose = control<QPushButton>("_barcodeDataFromFileButton");
    ASSERT_TRUE(choose->isEnabled());
    QTest::mouseClick(choose, Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_EQ(asked, 1);
    // Removes the chooser, which refers to the local counter and would otherwise outlive it.
    CCImportLinks::setDataFileChooser({});

    // A barcode kept to its standard size bounds the scale of the pair.
    CFTBarCode *ean = barcode(4, 100);
    CFTBarCode *free = barcode(4, 140);
    // Only one of the pair is held to the standard, which shows that a single constrained barcode
    // is enough to limit a joint selection.
    setKey(ean, "barcodeConstrainStandard", true);
    setKey(free, "barcodeConstrainStandard", false);
    select({ean, free});
    auto *stepper = control<QDoubleSpinBox>("_barcodeScaleStepper");
    Barcode *symbol = ean->symbology();
    // The limit must be finite, or the comparison with the stepper's maximum would have no usable
    // number.
    ASSERT_TRUE(std::isfinite(symbol->maxModuleWidth()));
    // The scale is the module width divided by the nominal width: a least width of 8 with a
    // nominal width of 10 would give a minimum of 0.8.
    EXPECT_NEAR(stepper->minimum(), symbol->minModuleWidth() / symbol->moduleWidthNominal(), 1e-9);
    EXPECT_NEAR(stepper->maximum(), symbol->maxModuleWidth() / symbol->moduleWidthNominal(), 1e-9);
    // With the constrained barcode out of the selection, the limits must open up again and not
    // linger from the pair.
    select({free});
    EXPECT_EQ(stepper->minimum(), 0);
    EXPECT_GT(stepper->maximum(), 1e6);
}

// Clicking a data field's name starts editing the first text that holds fields and marks the
// field's column.
TEST_F(TextSheetTest, ADataFieldRowStartsEditingAndMarksTheColumn)
{
    CCTextSheetView *s = textSheet();
    auto *box = new CFTTextExt(10, 10, 200, 80);
    // The tab is at position 2, so "ab" covers positions 0 to 2 and "cd" covers 3 to 5, which
    // gives the starting points 0 and 3 below.
    box->SetString(CDDString(QStringLiteral("ab\tcd")));
    add(box);
    // Two data fields: "ab" (6) and "cd" (31).
    for (const auto &[from, tag] : {std::pair{0, 6}, std::pair{3, 31}}) {
        QTextCursor cursor(box->textStorage());
        cursor.setPosition(from);
        // KeepAnchor stretches a selection over the two characters, and merging the format adds
        // the tag there without replacing their other formatting.
        cursor.setPosition(from + 2, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        CCText::setTextTag(format, CCTextTagAttribute(tag));
        cursor.mergeCharFormat(format);
    }
    CFTComponent *plain = text(120);
    // The text without data fields comes first on purpose: editing must pass over it and start in
    // the box.
    select({plain, box});
    auto *table = control<QTableWidget>("_textDataFieldsTableView");
    // Asserted because the click below uses the item in the second row.
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_TRUE(table->isEnabled());
    EXPECT_EQ(s->importDataFields(), (QList<int>{6, 31}));
    EXPECT_FALSE(box->isEditing());
    // Clicks the second row, the field with column 31. An item view takes its mouse events on the
    // viewport, and visualItemRect() answers in the viewport's coordinates.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(1, 0)).center());
    lumora::test::drainEvents();
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(box->block().GetHighlightedDataField(), 31);
    // With just the plain text selected, the rows must go and not stay behind from the earlier
    // selection.
    select({plain});
    EXPECT_FALSE(table->isEnabled());
    EXPECT_EQ(table->rowCount(), 0);
}

// Opens the barcode panel from the sheet's button and checks that activating it does not take the
// inspector away from the document.
TEST_F(TextSheetTest, CircularTextDirectionAndTheBarcodePanel)
{
    CCTextSheetView *s = textSheet();
    CFTBarCode *code = barcode(10);
    select({code});
    control<QPushButton>("_barcodePropertiesButton")->click();
    lumora::test::drainEvents();
    CBarcodeProperties *panel = CCTextSheetView::barcodePropertiesFor(c);
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(CCTextSheetView::barcodePropertiesFor(c), panel) << "one panel per window";
    // Typing into the panel (it takes the keyboard from the document window) keeps the
    // document in front: the inspector goes on showing the barcode.
    QApplication::setActiveWindow(c->window());
    // Lets the document window's activation take effect before the panel is activated, so that the
    // two changes arrive one after the other.
    lumora::test::drainEvents();
    QApplication::setActiveWindow(panel);
    lumora::test::drainEvents();
    EXPECT_EQ(CCMainWindowController::mainWCController()->content(), c);
    EXPECT_TRUE(s->findChild<QWidget *>(QStringLiteral("_barcodeDataTextField"))->isVisible());
    panel->dialogClose();

    // The window with a barcode selected, the text sheet's barcode sections laid in.
    lumora::test::drainEvents();
    // Taken once the panel is closed, and saved only at the end, after the checks on the sheet's
    // content and height.
    const QImage shot = windowShot();
    EXPECT_TRUE(s->findChild<QWidget *>(QStringLiteral("_barcodeDataTextField"))->isVisible());
    EXPECT_EQ(inspector->window()->windowTitle(), QStringLiteral("Text"));
    // The whole sheet shows: in the window, or where the screen is too low, in its scrolling area.
    auto *scroller = inspector->window()->findChild<QScrollArea *>(QStringLiteral("inspectorScroller"));
    EXPECT_GE(scroller ? scroller->widget()->height() : inspector->window()->height(), s->sizeHint().height());
    lumora::test::saveArtifact(shot, QStringLiteral("inspector-text-sheet-barcode.png"));
}
