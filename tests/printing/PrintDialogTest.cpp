// The print dialog driven through its widgets: media and their paper lists, the picker, the
// fields that refuse bad values, tattoo papers, options and calibration from the dialog. The
// dialog is the one File > Print… shows in the project's window, in the assembled program.
#include "PrintDialogTestSupport.h"
#include "PrintingProgram.h"
#include "PrintingSheetTestSupport.h"

#include "document/ui/CCPrintCommand.h"
#include "formats/CCDDesignElementFormat.h"
#include "model/CFTDocumentController.h"
#include "formats/CCDPageSizeFormats.h"
#include "formats/CCDPaperFormats.h"
#include "formats/FTPaperChoice.h"
#include "formats/ui/CCDFormatsUi.h"
#include "foundation/CCEnvironment.h"
#include "printing/CCDPrintInfo.h"
#include "printing/CCDTrayPrinters.h"
#include "printing/ui/CCDCalibrationController.h"
#include "formats/ui/CCDLabelMatrix.h"
#include "printing/ui/CCDDesignElementMatrix.h"
#include "printing/ui/CCDPrintViewController.h"
#include "printing/ui/CCDPrinters.h"
#include "printing/ui/CCDPrintingOptionsController.h"
#include "printing/ui/CCDValueField.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QFormLayout>
#include <QTest>

using namespace dialogtest;
using namespace printingtest;
using namespace sheettest;

namespace {

// Drives the print dialog with simulated clicks, keys and drags, and checks the result in the
// widgets, the print settings, QSettings and the preview's pixels. The tests add elements to a
// project that has no window yet, then open the dialog, which first hands that project over to the
// program's window. Windows the dialog opens itself go through a modal runner that calls the
// function a test has put in modal, so that function must be set before the button is clicked.
// Teardown closes the dialog before the program's windows and removes the runner, which refers to
// the fixture.
const QString kPrinter = QStringLiteral("Office Laser");

// Replaces the field's text as a user would: the selection makes the first key overwrite the old
// value, and the closing Tab takes the focus away, which is when a line edit reports that editing
// has finished. Without the Tab a test would read the field before its value was taken over or
// refused.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

class PrintDialogTest : public PrintDialogFixture
{
protected:
    void SetUp() override
    {
        PrintDialogFixture::SetUp();
        // Set before any dialog exists, because the expected lengths depend on the unit: the
        // options test reads its bleeds stepper in millimetres.
        CCEnvironment::setMeasurementUnits(0);
        // The office printer has a CD/DVD tray.
        usePrinters({kPrinter}, [](const QString &queue) {
            // Only kPrinter gets a description with a tray; another queue name gets an empty one.
            // A test that adds a second printer therefore adds one without any described tray.
            return queue == kPrinter ? QByteArray("*ModelName: \"Office\"\n*InputSlot CDTray/CD/DVD Tray: \"\"\n") : QByteArray();
        });
        // Stands in for a blocking modal loop. The dialog must be the active window before the
        // test's function runs, since typeInto relies on keyboard focus. The function's return
        // value is handed back as the dialog's code, and without a function the answer is 0, the
        // same as a rejected QDialog.
        CCDPrintViewController::setModalRunner([this](QDialog *dialog) {
            dialog->show();
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            const int code = modal ? modal(dialog) : 0;
            dialog->hide();
            return code;
        });
        // The project pointer is only an alias here: unshown owns the document until shown() moves
        // it into the program's window.
        unshown = emptyProject();
        project = unshown.get();
    }
    void TearDown() override
    {
        // The order matters: the dialog goes while the project's window still exists, then the
        // windows. The modal runner is replaced by an empty one because it captures this fixture,
        // which is about to be destroyed.
        closeDialog();
        printprogram::closeProgramWindows();
        CCDCalibrationController::resetForTesting();
        CCDPrintViewController::setModalRunner({});
        PrintDialogFixture::TearDown();
    }
    static CCDPaperFormatPtr paperFor(int type)
    {
        return FTPaperChoice::paperFormatWithDesignElementType(type, QString(), {}, QString(), 0);
    }
    // The project's window (opened the first time) in front.
    CADocument *shown()
    {
        // Moving from unshown leaves it null, so a second call skips this block and returns the
        // same project. After the move, project is whatever openInWindow returned, and ownership
        // is no longer with the fixture.
        if (unshown) {
            project = printprogram::openInWindow(std::move(unshown));
            EXPECT_TRUE(project);
        }
        return project;
    }
    // File > Print… in the project's window with its current element on `paper` (null: US plain
    // paper, the project's preferred paper).
    void open(const CCDPaperFormatPtr &paper)
    {
        // The ASSERT macros return from the enclosing function and so need one that returns void,
        // which is why the dialog is left in a member instead of being returned.
        ASSERT_TRUE(shown());
        CFTADocument *element = project->currentElement();
        ASSERT_TRUE(element);
        // Both names are written before the dialog opens, so that it finds them when it picks its
        // first paper. Exactly one is filled: a given paper sets the element's name and clears the
        // preferred paper, while null clears the element's name and prefers US plain paper.
        element->mPaperFormatName = CDDString(paper ? paper->idString() : QString());
        project->ftDocumentController()->preferredPaperID = CDDString(paper ? QString() : CCDPrintViewController::usPlainTitle());
        dialog = printprogram::filePrint(project);
        ASSERT_TRUE(dialog);
        // Tests grab the preview and click by position, so the window has to be on screen before
        // they go on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
        printInfo = dialog->printInfo();
    }
    void closeDialog()
    {
        if (dialog)
            dialog->reject();
        // Events posted by the rejection are handled here, before a test changes the project
        // further or opens another dialog.
        lumora::test::drainEvents();
        dialog = nullptr;
    }
    void clickCell(int index)
    {
        // Cells are counted from 0 in the order the elements were added, so clickCell(2) picks the
        // third element.
        CCDDesignElementMatrix *matrix = dialog->designElementMatrix();
        QTest::mouseClick(matrix, Qt::LeftButton, {}, matrix->cellRect(index).center());
    }
    QImage preview() const { return dialog->imageView()->grab().toImage(); }

    // The project the test fills; the program's once its window opened.
    std::unique_ptr<CADocument> unshown;
    // Not an owner. Read it again after shown() or open(), as those may assign it anew.
    CADocument *project = nullptr;
    // The dialog File > Print… showed and the print settings it edits.
    QPointer<CCDPrintViewController> dialog;
    // Shared with the dialog, so a test sees changes made through the widgets without asking for
    // the settings again.
    std::shared_ptr<CCDPrintInfo> printInfo;
    // Called by the runner for each modal window. A function that captures a test's locals by
    // reference must not be called after they have gone out of scope.
    std::function<int(QDialog *)> modal;
};

TEST_F(PrintDialogTest, MediaListTheirPapersAndThePrinterListEndsWithPdf)
{
    addElement(project, kDocTypeDisc, 340, 340);
    // Must be stored before open(). By the order of the list, 2 would be the third medium,
    // LightScribe, yet the dialog has to come up on entry 0, Paper.
    QSettings().setValue(QStringLiteral("FTMediaType"), 2); // plain paper is no disc burnt in a drive
    open(nullptr);
    EXPECT_EQ(itemsOf(dialog->mediaTypePopup()), (QStringList{QStringLiteral("Paper"), QStringLiteral("Direct to CD/DVD"),
                                                              QStringLiteral("LightScribe"), QString::fromUtf8("Labelflash\u2122")}));
    EXPECT_EQ(dialog->mediaType(), 0);
    EXPECT_EQ(itemsOf(dialog->printerList()).first(), kPrinter);
    EXPECT_EQ(itemsOf(dialog->printerList()).last(), CCDPrintViewController::saveAsPdfTitle());
    EXPECT_EQ(printInfo->printerName(), kPrinter);

    QStringList papers = itemsOf(dialog->paperList());
    EXPECT_EQ(papers.mid(0, 2), (QStringList{CCDPrintViewController::usPlainTitle(), CCDPrintViewController::a4PlainTitle()}));
    EXPECT_EQ(papers.last(), CCDPrintViewController::allPapersTitle());
    EXPECT_FALSE(papers.contains(CCDPrintViewController::pageSetupTitle()));
    EXPECT_TRUE(dialog->isPlainPaper());
    // Plain paper has no calibration, in contrast to the label sheet in the calibration test,
    // where the same button must be enabled.
    EXPECT_FALSE(dialog->calibrateButton()->isEnabled());

    // The disc tray: tray papers, the paper chooser and the page setup; no plain paper.
    choose(dialog->mediaTypePopup(), QStringLiteral("Direct to CD/DVD"));
    // The list is read afresh because the earlier QStringList is a copy and the change of medium
    // replaces the items.
    papers = itemsOf(dialog->paperList());
    EXPECT_FALSE(papers.contains(CCDPrintViewController::usPlainTitle()));
    EXPECT_EQ(papers.last(), CCDPrintViewController::pageSetupTitle());
    EXPECT_TRUE(papers.contains(CCDPrintViewController::allPapersTitle()));
    ASSERT_TRUE(dialog->paperFormat());
    EXPECT_TRUE(dialog->paperFormat()->directToDisc());
    EXPECT_EQ(dialog->paperList()->currentText(), dialog->paperFormat()->idString());
    // The choice is remembered as the medium's place in the list: Direct to CD/DVD is the second
    // entry and so is stored as 1.
    EXPECT_EQ(QSettings().value(QStringLiteral("FTMediaType")).toInt(), 1);

    // Back on paper with A4: the plain A4 item stays selected through a rebuild.
    choose(dialog->mediaTypePopup(), QStringLiteral("Paper"));
    choose(dialog->paperList(), CCDPrintViewController::a4PlainTitle());
    EXPECT_TRUE(dialog->isPlainPaper());
    EXPECT_EQ(printInfo->paperSize(), CCDPageSizeFormats::getSizeById(QStringLiteral("A4")));
    // Choosing the item that is already current makes the dialog handle the choice once more.
    // Index 1 is A4, behind US plain at 0, so a rebuild that fell back to the first item would
    // show up here.
    choose(dialog->paperList(), CCDPrintViewController::a4PlainTitle());
    EXPECT_EQ(dialog->paperList()->currentIndex(), 1);
}

// Every caption of the dialog ("Media:", "Page:", …) stands beside the control it names; none
// stands alone across a row ("Output:" did, with nothing beside it).
TEST_F(PrintDialogTest, EveryCaptionHasItsControlBesideIt)
{
    addElement(project, kDocTypeDisc, 340, 340);
    open(nullptr);
    QStringList alone;
    // The search goes through nested widgets too, so each form layout in the dialog is covered. An
    // item with the spanning role fills both columns and has no field beside it; a label in that
    // role whose text ends with a colon is a caption without a control. Spanning check boxes or
    // buttons fail the cast to QLabel and are passed over.
    for (QFormLayout *form : dialog->findChildren<QFormLayout *>())
        for (int row = 0; row < form->rowCount(); ++row)
            if (QLayoutItem *spanning = form->itemAt(row, QFormLayout::SpanningRole))
                if (auto *label = qobject_cast<QLabel *>(spanning->widget()); label && label->text().trimmed().endsWith(QLatin1Char(':')))
                    alone << label->text();
    EXPECT_TRUE(alone.isEmpty()) << alone.join(QLatin1String(", ")).toStdString();
}

TEST_F(PrintDialogTest, PickingACoverOnADiscSheetSwitchesThePaper)
{
    addElement(project, kDocTypeDisc, 340, 340);
    addElement(project, kDocTypeDisc, 340, 340);
    addElement(project, kDocTypeCover, 340, 340);
    const CCDPaperFormatPtr discs = paperFor(kDocTypeDisc);
    ASSERT_TRUE(discs);
    // A negative index means the paper has no label of that type. The test depends on it: if the
    // disc sheet had a cover label, picking the cover would give no reason to change the paper.
    ASSERT_LT(discs->labelIndexWithType(kDocTypeCover), 0);
    open(discs);
    EXPECT_EQ(dialog->designElementMatrix()->elementCount(), 3);
    EXPECT_EQ(dialog->designElementMatrix()->rows(), 1);

    clickCell(1); // another disc label: the sheet stays
    EXPECT_EQ(dialog->selectedDesignElement(), 1);
    EXPECT_EQ(dialog->paperFormat()->idString(), discs->idString());

    clickCell(2); // a cover has no label on a disc sheet
    ASSERT_TRUE(dialog->paperFormat());
    EXPECT_NE(dialog->paperFormat()->idString(), discs->idString());
    // The new paper is not named here, as more than one could fit; what counts is that it has a
    // label for the cover.
    EXPECT_GE(dialog->paperFormat()->labelIndexWithType(kDocTypeCover), 0);
    EXPECT_EQ(dialog->paperList()->currentText(), dialog->paperFormat()->idString());
    EXPECT_EQ(dialog->selectedDesignElement(), 2);
}

TEST_F(PrintDialogTest, FieldsRefuseBadValuesAndKeepTheirOwn)
{
    addElement(project, kDocTypeDisc, 340, 340);
    open(paperFor(kDocTypeDisc));
    CCDValueField *copies = dialog->copiesField();
    typeInto(copies, QStringLiteral("2"));
    EXPECT_EQ(dialog->copies(), 2);
    EXPECT_EQ(printInfo->dictionary().value(QStringLiteral("CopiesCount")).toInt(), 2);
    // One value below the range, one negative, one that is no number and one too large. After
    // each, both the text and the value have to be back at 2, so the refused text must not linger
    // in the field.
    for (const char *refused : {"0", "-3", "abc", "1000"}) {
        typeInto(copies, QLatin1String(refused));
        EXPECT_EQ(copies->text(), QStringLiteral("2")) << refused;
        EXPECT_EQ(dialog->copies(), 2) << refused;
    }
    // Counted while two copies are set, so this total holds only until the number of copies
    // changes.
    const int total = dialog->pageCount();
    ASSERT_GE(total, 1);
    EXPECT_EQ(dialog->currentPageTotalText()->text(), QString::number(total));
    typeInto(dialog->currentPageField(), QString::number(total));
    EXPECT_EQ(dialog->currentPage(), total);
    // One past the end is refused, not clamped from some other page: the field already stood at
    // the last page and stays there, together with the print view's own page.
    typeInto(dialog->currentPageField(), QString::number(total + 1));
    EXPECT_EQ(dialog->currentPage(), total);
    EXPECT_EQ(dialog->currentPageField()->text(), QString::number(total));
    EXPECT_EQ(dialog->printView()->curPage(), total);
    // Fewer copies pull the page shown back to the new total.
    typeInto(copies, QStringLiteral("1"));
    // Compared with a newly asked page count, since total was taken for two copies.
    EXPECT_EQ(dialog->currentPage(), dialog->pageCount());
}

TEST_F(PrintDialogTest, TattooPaperMirrorsAndLeavingItRestoresTheUsersSetting)
{
    addElement(project, kDocTypeDisc, 340, 340);
    // A copy, so that the built-in disc paper keeps its id. Nothing but the id is changed on it,
    // which means the mirroring expected below has to follow from the paper's name.
    auto tattoos = std::make_shared<CCDPaperFormat>(paperFor(kDocTypeDisc)->copy());
    tattoos->setId(QStringLiteral("Skin tattoos Sheet"));
    ASSERT_TRUE(CCDPaperFormats::addCustomPaperFormat(tattoos));
    open(nullptr);
    EXPECT_FALSE(printInfo->flag(QStringLiteral("MirrorImage")));
    dialog->setPaperFormat(tattoos, tattoos->paperSize(), true);
    EXPECT_TRUE(printInfo->flag(QStringLiteral("MirrorImage")));
    EXPECT_EQ(dialog->paperList()->currentText(), tattoos->idString());
    choose(dialog->paperList(), CCDPrintViewController::usPlainTitle());
    EXPECT_FALSE(printInfo->flag(QStringLiteral("MirrorImage")));

    // A user who prints mirrored keeps it after a tattoo paper.
    QSettings().setValue(QStringLiteral("MirrorImage"), true);
    choose(dialog->paperList(), tattoos->idString());
    choose(dialog->paperList(), CCDPrintViewController::a4PlainTitle());
    EXPECT_TRUE(printInfo->flag(QStringLiteral("MirrorImage")));
}

TEST_F(PrintDialogTest, OptionsFromTheDialogStoreWhatOkConfirms)
{
    addElement(project, kDocTypeDisc, 340, 340);
    open(paperFor(kDocTypeDisc));
    modal = [](QDialog *window) {
        auto *options = qobject_cast<CCDPrintingOptionsController *>(window);
        EXPECT_TRUE(options);
        // The lambda returns a value, so a fatal assertion cannot be used in it; the failed cast
        // is reported above and the function gives up with the cancel code.
        if (!options)
            return 0;
        typeInto(options->dpiField(), QStringLiteral("5000"));
        // The refused 5000 leaves the field at 300, so the 600 found later can come only from the
        // second entry.
        EXPECT_EQ(options->dpi(), 300);
        typeInto(options->dpiField(), QStringLiteral("600"));
        options->cutLineCheck()->setChecked(true);
        const QImage shot = options->grab().toImage();
        lumora::test::saveArtifact(shot, QStringLiteral("print-dialog-options.png"));
        // No button is clicked: 1 goes through the runner to the print dialog as the answer of a
        // confirmed window, and the print dialog then stores the values.
        return 1;
    };
    QTest::mouseClick(dialog->optionsButtonWidget(), Qt::LeftButton);
    EXPECT_EQ(QSettings().value(QStringLiteral("FTCustomDPI")).toInt(), 600);
    // The confirmed resolution must reach the open print view as well as the settings, without the
    // dialog being opened again.
    EXPECT_EQ(dialog->printView()->resolution(), 600);
    EXPECT_TRUE(printInfo->flag(QStringLiteral("CutLines")));
    EXPECT_TRUE(QSettings().value(QStringLiteral("CutLines")).toBool());

    // Cancel stores nothing.
    modal = [](QDialog *window) {
        typeInto(static_cast<CCDPrintingOptionsController *>(window)->dpiField(), QStringLiteral("150"));
        return 0;
    };
    QTest::mouseClick(dialog->optionsButtonWidget(), Qt::LeftButton);
    EXPECT_EQ(QSettings().value(QStringLiteral("FTCustomDPI")).toInt(), 600);
}

// Options… of the print dialog shows the stored options and refuses values out of range,
// keeping the field's value; Cancel stores nothing and leaves the controls as they were changed.
TEST_F(PrintDialogTest, OptionsRefuseOutOfRangeValuesAndKeepTheFieldsValue)
{
    // The stored options are put in place before the dialog opens. The same object serves for the
    // checks after Cancel.
    QSettings settings;
    settings.setValue(QStringLiteral("FTCustomDPI"), 5000);
    settings.setValue(QStringLiteral("FTCustomBleeds"), 8.5);
    settings.setValue(QStringLiteral("CutLines"), true);
    addElement(project, kDocTypeDisc, 340, 340);
    open(paperFor(kDocTypeDisc));
    // A guarded pointer, because the options window is looked at again after its modal run; it
    // would turn null if the window had been deleted by then.
    QPointer<CCDPrintingOptionsController> shownOptions;
    modal = [&](QDialog *window) {
        auto *options = qobject_cast<CCDPrintingOptionsController *>(window);
        shownOptions = options;
        EXPECT_TRUE(options);
        if (!options)
            return 0;
        // A stored resolution outside 72 to 1200 shows 300.
        EXPECT_EQ(options->dpi(), 300);
        EXPECT_EQ(options->dpiField()->text(), QStringLiteral("300"));
        for (const char *refused : {"0", "5000", "abc", "-3"}) {
            typeInto(options->dpiField(), QLatin1String(refused));
            EXPECT_EQ(options->dpi(), 300) << refused;
            EXPECT_EQ(options->dpiField()->text(), QStringLiteral("300")) << refused;
        }
        typeInto(options->dpiField(), QStringLiteral("600"));
        EXPECT_EQ(options->dpi(), 600);
        EXPECT_EQ(options->dpiStepper()->value(), 600);

        // 8.5 points in millimetres: the stepper holds 2.9986 and steps by 0.5 mm.
        EXPECT_NEAR(options->bleedsStepper()->value(), 2.9986, 1e-3);
        EXPECT_FALSE(options->bleedsIsChanged());
        options->bleedsStepper()->stepUp();
        // bleeds() answers in points: 2.9986 + 0.5 = 3.4986 mm, and 3.4986 × 72 / 25.4 = 9.917.
        EXPECT_NEAR(options->bleeds(), 9.917, 1e-2);
        EXPECT_TRUE(options->bleedsIsChanged());
        // 100 mm is the largest value taken: 101 leaves the 9.917 points in place, while 100 is
        // accepted and comes back as 283.46 points.
        typeInto(options->bleedsField(), QStringLiteral("101"));
        EXPECT_NEAR(options->bleeds(), 9.917, 1e-2);
        typeInto(options->bleedsField(), QStringLiteral("100"));
        EXPECT_NEAR(options->bleeds(), 283.46, 0.1);
        EXPECT_TRUE(options->cutLines());
        EXPECT_FALSE(options->mirrorImageCheck());
        QTest::mouseClick(options->mirrorImageCheckBox(), Qt::LeftButton);

        const QImage shot = options->grab().toImage();
        lumora::test::saveArtifact(shot, QStringLiteral("print-options.png"));
        EXPECT_GT(shot.width(), 200);
        EXPECT_TRUE(options->mirrorImageCheck());

        QTest::mouseClick(options->cancelButton(), Qt::LeftButton);
        // Passes on what the clicked button decided, so the print dialog sees the real outcome of
        // Cancel and not a code made up by the test.
        return options->result();
    };
    QTest::mouseClick(dialog->optionsButtonWidget(), Qt::LeftButton);
    // Cancel ends with 0 and leaves what was changed in the controls; nothing is stored.
    ASSERT_TRUE(shownOptions);
    EXPECT_EQ(shownOptions->result(), 0);
    EXPECT_EQ(shownOptions->dpi(), 600);
    EXPECT_DOUBLE_EQ(settings.value(QStringLiteral("FTCustomBleeds")).toDouble(), 8.5);
    EXPECT_FALSE(settings.value(QStringLiteral("MirrorImage")).toBool());
    EXPECT_FALSE(printInfo->flag(QStringLiteral("MirrorImage")));
    // Asks only that the typed 600 was not stored; whether the out-of-range 5000 is still there is
    // left open.
    EXPECT_NE(settings.value(QStringLiteral("FTCustomDPI")).toInt(), 600);
}

TEST_F(PrintDialogTest, CalibrateFromTheDialogUsesTheFilledLabelAndStoresOnOk)
{
    addElement(project, kDocTypeDisc, 340, 340);
    const CCDPaperFormatPtr discs = paperFor(kDocTypeDisc);
    open(discs);
    // Puts a design on a label before the calibration window is opened from the button.
    dialog->printView()->addDesignElementIntoMap(0, 0);
    ASSERT_TRUE(dialog->calibrateButton()->isEnabled());
    modal = [&](QDialog *window) {
        auto *calibration = qobject_cast<CCDCalibrationController *>(window);
        EXPECT_TRUE(calibration);
        if (!calibration)
            return 0;
        EXPECT_EQ(calibration->printerList()->currentText(), kPrinter);
        EXPECT_EQ(calibration->paperFormat()->idString(), discs->idString());
        typeInto(calibration->hPositionField(), QStringLiteral("2"));
        QTest::mouseClick(calibration->okButton(), Qt::LeftButton);
        return calibration->result();
    };
    QTest::mouseClick(dialog->calibrateButton(), Qt::LeftButton);
    // The calibration is a map of maps, keyed first by printer name and then by value, so one
    // printer's offsets do not touch another's.
    const QVariantMap stored = QSettings().value(QStringLiteral("FTCalibrationDictionary")).toMap().value(kPrinter).toMap();
    EXPECT_FLOAT_EQ(stored.value(QStringLiteral("x")).toFloat(), 2);
    EXPECT_EQ(dialog->paperFormat()->idString(), discs->idString());
}

TEST_F(PrintDialogTest, ScreenshotsOfTwoDesignsPlainPaperAndABooklet)
{
    CFTADocument *red = addElement(project, kDocTypeDisc, 340, 340);
    addFilled(red, QRectF(0, 0, 340, 340), Qt::red);
    CFTADocument *blue = addElement(project, kDocTypeDisc, 340, 340);
    addFilled(blue, QRectF(0, 0, 340, 340), Qt::blue);
    const CCDPaperFormatPtr discs = paperFor(kDocTypeDisc);
    // The two designs go to labels 0 and 1, and the colour checks index both.
    ASSERT_GE(discs->labelCount(), 2);
    open(discs);
    dialog->printView()->addDesignElementIntoMap(0, 0);
    dialog->printView()->addDesignElementIntoMap(1, 1);
    dialog->imageView()->update();
    EXPECT_TRUE(dialog->printButton()->isEnabled());
    QImage shot = dialog->grab().toImage();
    lumora::test::saveArtifact(shot, QStringLiteral("print-dialog-two-designs.png"));
    // Both labels show their design in the preview.
    const double zoom = dialog->imageView()->zoom();
    // Samples a point a fifth of the width in from the left edge at mid-height. On a label 340
    // wide that is 68 from the edge and 102 from the centre, which keeps clear of the hole in the
    // middle of a disc. Label positions are in sheet units, so the point is scaled by the
    // preview's zoom to reach the pixel.
    auto colourAtLabel = [&](int index) {
        const CCDLabelFormat *label = discs->labelAtIndex(index);
        const QPointF ring(label->x() + label->width() * 0.2, label->y() + label->height() / 2);
        return preview().pixelColor((ring * zoom).toPoint());
    };
    EXPECT_GT(colourAtLabel(0).red(), 200);
    EXPECT_LT(colourAtLabel(0).blue(), 80);
    EXPECT_GT(colourAtLabel(1).blue(), 200);
    EXPECT_LT(colourAtLabel(1).red(), 80);

    // Plain A4: the elements stack on the page.
    choose(dialog->paperList(), CCDPrintViewController::a4PlainTitle());
    dialog->printView()->addDEOnPlainPaper(0);
    dialog->imageView()->update();
    EXPECT_TRUE(dialog->isPlainPaper());
    EXPECT_EQ(dialog->imageView()->sheet()->printRect().size(), CCDPageSizeFormats::getSizeById(QStringLiteral("A4")));
    shot = dialog->grab().toImage();
    lumora::test::saveArtifact(shot, QStringLiteral("print-dialog-plain-paper.png"));
    EXPECT_TRUE(dialog->printView()->notEmpty());

    // A CD booklet of four pages on its paper: the side pop-up offers Front, Back and Duplex.
    CFTADocument *booklet = addElement(project, 41, 340, 340, 4);
    addFilled(booklet, QRectF(0, 0, 340, 340), Qt::darkGreen);
    // The dialog is closed before the booklet's paper is registered and remembered, so that open()
    // starts a new one that meets the added element and paper from the beginning.
    closeDialog();
    auto bookletPaper = std::make_shared<CCDPaperFormat>();
    bookletPaper->setId(QStringLiteral("Test Booklet"));
    bookletPaper->setPaperSize(QStringLiteral("A4"));
    // Two labels of the booklet type make the paper a multipage booklet paper, as asserted below.
    // They do not overlap: the first ends at 40 + 340 = 380 and the second starts at 420.
    bookletPaper->addLabel(label(kDocTypeCDMultipageBooklet, 60, 40, 340, 340));
    bookletPaper->addLabel(label(kDocTypeCDMultipageBooklet, 60, 420, 340, 340));
    ASSERT_TRUE(bookletPaper->isMultipageBooklet());
    ASSERT_TRUE(CCDPaperFormats::addCustomPaperFormat(bookletPaper));
    // Index 2 is the booklet, added after the red and the blue disc; the print view has to name
    // the same index once the dialog is open.
    CCDPrintingSheet::saveLastPaperPreferencesWithDesignElementIndex(2, bookletPaper.get());
    open(bookletPaper);
    EXPECT_EQ(dialog->paperList()->currentText(), bookletPaper->idString());
    EXPECT_EQ(dialog->printView()->designElementForMultipageBooklet(), 2);
    EXPECT_TRUE(dialog->sidePopUpButton()->isEnabled());
    EXPECT_TRUE(dialog->isMultipageBookletSelected());
    EXPECT_TRUE(dialog->sidePopUpButton()->isVisible());
    EXPECT_EQ(itemsOf(dialog->sidePopUpButton()), (QStringList{QStringLiteral("Front"), QStringLiteral("Back"), QStringLiteral("Duplex")}));
    choose(dialog->sidePopUpButton(), QStringLiteral("Back"));
    EXPECT_TRUE(dialog->reverseOrderCheck()->isEnabled());
    choose(dialog->sidePopUpButton(), QStringLiteral("Duplex"));
    // Reverse order can be chosen for a single side but not for Duplex.
    EXPECT_FALSE(dialog->reverseOrderCheck()->isEnabled());
    EXPECT_TRUE(dialog->isDuplexPrintingMode());
    // The side is stored by its place in the pop-up: Front 0, Back 1, Duplex 2.
    EXPECT_EQ(QSettings().value(QStringLiteral("RecentPrintSide")).toInt(), 2);
    shot = dialog->grab().toImage();
    lumora::test::saveArtifact(shot, QStringLiteral("print-dialog-booklet.png"));
}

} // namespace

namespace {

TEST_F(PrintDialogTest, CancelKeepsTheProjectButItsPreferredPaper)
{
    CFTADocument *disc = addElement(project, kDocTypeDisc, 340, 340);
    addFilled(disc, QRectF(0, 0, 340, 340), Qt::red);
    const CCDPaperFormatPtr discs = paperFor(kDocTypeDisc);
    disc->mPaperFormatName = CDDString(discs->idString());
    ASSERT_TRUE(shown());
    // Called directly instead of through open(), which would write the preferred paper itself. The
    // member dialog stays null, so the Cancel click below is what ends this window.
    CCDPrintViewController *opened = printprogram::filePrint(project);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->paperList()->currentText(), discs->idString());
    EXPECT_EQ(opened->printInfo()->flag(QStringLiteral("ReverseOrder")), true);
    QTest::mouseClick(opened->cancelButton(), Qt::LeftButton);
    // The one lasting effect of the cancelled dialog: the paper it showed becomes the project's
    // preferred paper. The element and its side count stay as they were.
    EXPECT_EQ(project->ftDocumentController()->preferredPaperID.getData(), discs->idString());
    EXPECT_EQ(project->designElementsCount(), 1u);
    EXPECT_EQ(disc->getSidesCount(false), 1);
}

} // namespace

namespace {

// "Print…" shows the system's print panel before anything is printed, and prints what the panel
// confirms; a cancelled panel prints nothing.
TEST_F(PrintDialogTest, PrintShowsThePrintPanelBeforePrinting)
{
    CFTADocument *disc = addElement(project, kDocTypeDisc, 340, 340);
    addFilled(disc, QRectF(0, 0, 340, 340), Qt::red);
    const CCDPaperFormatPtr discs = paperFor(kDocTypeDisc);
    disc->mPaperFormatName = CDDString(discs->idString());
    ASSERT_TRUE(shown());
    QTemporaryDir dir;
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    int panels = 0;
    bool confirm = true;
    // Turns the printer into a PDF writer, so that printing can be recognised by a file and needs
    // no device.
    auto toFile = [&](QPrinter *printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(printed);
    };
    // The stub runs in place of the system panel and its answer decides whether printing goes on.
    // The check for the file holds in both rounds, because the first one is cancelled and must
    // leave none behind.
    CCDSharedPrintSettings::setPrintPanel([&](QPrinter *printer, QWidget *) {
        ++panels;
        EXPECT_FALSE(QFileInfo::exists(printed)) << "nothing is printed before the panel";
        // Redirected even when the answer will be a refusal: should something be printed after
        // all, it would land in this file and the check after the cancelled round would find it.
        toFile(printer);
        return confirm;
    });
    // Used once per round, so the second round begins with a newly requested dialog and a filled
    // label.
    auto openAndFill = [&] {
        CCDPrintViewController *opened = printprogram::filePrint(project);
        if (opened)
            opened->printView()->addDesignElementIntoMap(0, 0);
        return opened;
    };

    CCDPrintViewController *opened = openAndFill();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->printPanelButton()->text(), QStringLiteral("Print\u2026"));
    confirm = false;
    QTest::mouseClick(opened->printPanelButton(), Qt::LeftButton);
    EXPECT_EQ(panels, 1);
    EXPECT_FALSE(QFileInfo::exists(printed)) << "a cancelled panel prints nothing";

    opened = openAndFill();
    ASSERT_TRUE(opened);
    confirm = true;
    QTest::mouseClick(opened->printPanelButton(), Qt::LeftButton);
    EXPECT_EQ(panels, 2);
    // Loading gives null when there is no readable file, so this covers both that something was
    // printed and that it is a PDF.
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(printed));
    ASSERT_TRUE(pdf) << "the panel's choice was printed";
    EXPECT_EQ(pdf->numPages(), 1);
    // The stub refers to locals of this test and must not outlast them.
    CCDSharedPrintSettings::setPrintPanel({});
}

// A printer or paper picked in the calibration window calibrates; the print still goes to the
// printer and paper the print dialog shows, after Cancel as after OK.
TEST_F(PrintDialogTest, CalibrationChoicesStayInTheCalibrationWindow)
{
    const QString other = QStringLiteral("Photo Inkjet");
    // Replaces the list of names before the dialog opens, so that the calibration window has a
    // second printer to choose.
    CCDPrinters::setNamesProvider([other] { return QStringList{kPrinter, other}; });
    addElement(project, kDocTypeDisc, 340, 340);
    const CCDPaperFormatPtr discs = paperFor(kDocTypeDisc);
    open(discs);
    dialog->printView()->addDesignElementIntoMap(0, 0);
    ASSERT_EQ(printInfo->printerName(), kPrinter);
    const QSizeF sheet = printInfo->paperSize();
    // Cancel has to come first. Nothing is stored for the other printer then, and a missing entry
    // reads as 0.0; after the OK round 3.0 would already be there and the check for Cancel would
    // fail.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        modal = [&](QDialog *window) {
            auto *calibration = qobject_cast<CCDCalibrationController *>(window);
            if (!calibration)
                return 0;
            choose(calibration->printerList(), other);
            EXPECT_EQ(calibration->printInfo()->printerName(), other);
            typeInto(calibration->hPositionField(), QStringLiteral("3"));
            QTest::mouseClick(ok ? calibration->okButton() : calibration->cancelButton(), Qt::LeftButton);
            return calibration->result();
        };
        QTest::mouseClick(dialog->calibrateButton(), Qt::LeftButton);
        EXPECT_EQ(printInfo->printerName(), kPrinter);
        EXPECT_EQ(dialog->printerList()->currentText(), kPrinter);
        EXPECT_EQ(printInfo->paperSize(), sheet);
        const QVariantMap stored = QSettings().value(QStringLiteral("FTCalibrationDictionary")).toMap();
        EXPECT_EQ(stored.value(other).toMap().value(QStringLiteral("x")).toDouble(), ok ? 3.0 : 0.0);
        // The offset belongs to the printer picked in the calibration window, so the print
        // dialog's own printer must not get an entry, even after OK.
        EXPECT_FALSE(stored.contains(kPrinter));
    }
}

// Delivers a drag (enter, move, drop) of `data` to `target`; answers whether the drop was taken.
bool dropOn(QWidget *target, QMimeData *data, Qt::DropAction *moveAnswer = nullptr)
{
    // The three events are sent straight to the target in the order of a real drag, and each is
    // handled before sendEvent returns. The data is deleted at the end, so a caller must pass a
    // heap object and not use it afterwards.
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    // A refused move is reported as IgnoreAction, whatever action the event still carries.
    if (moveAnswer)
        *moveAnswer = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    const bool taken = drop.isAccepted();
    delete data;
    return taken;
}

// The label trash beside the preview: a design dragged out of a label onto it empties that
// label (the others keep theirs); a drag from the picker carries no label and is refused; with
// every label empty there is nothing to print.
TEST_F(PrintDialogTest, TheLabelTrashEmptiesTheLabelDraggedOntoIt)
{
    // Gives element 0 in red and element 1 in blue, which are then placed on labels 0 and 1.
    for (QColor colour : {QColor(Qt::red), QColor(Qt::blue)})
        addFilled(addElement(project, kDocTypeDisc, 340, 340), QRectF(0, 0, 340, 340), colour);
    const CCDPaperFormatPtr discs = paperFor(kDocTypeDisc);
    ASSERT_GE(discs->labelCount(), 2);
    open(discs);
    dialog->printView()->addDesignElementIntoMap(0, 0);
    dialog->printView()->addDesignElementIntoMap(1, 1);
    CCDLabelTrashView *trash = dialog->labelTrash();
    ASSERT_TRUE(trash);
    EXPECT_TRUE(trash->isVisible());
    // Reads the element index held by each label, where -1 stands for an empty one. The list is
    // cut to two entries because the paper may have more labels than the test fills.
    auto labelsHold = [&] {
        QList<int> held;
        for (const CCDPrintingDesignElementContainer &c : dialog->printView()->designElementsMap())
            held << c.designElementIndex;
        return held.mid(0, 2);
    };
    // Starts the drag at 85 % of the label's width and mid-height: on a width of 340 that is 289,
    // or 119 right of the centre, outside the hole of a disc. The point is converted from sheet to
    // view coordinates, as the preview looks up the label by view position.
    auto dragOutOf = [&](int k) {
        const CCDLabelFormat &l = dialog->printView()->designElementsMap().at(k).paperLabel;
        const QPointF ring(l.x() + l.width() * 0.85, l.y() + l.height() / 2);
        return dialog->imageView()->dragDataForLabelAt(dialog->imageView()->viewPointFromSheet(ring));
    };
    ASSERT_EQ(labelsHold(), (QList<int>{0, 1}));

    QMimeData *fromLabel = dragOutOf(1);
    ASSERT_TRUE(fromLabel);
    Qt::DropAction answer = Qt::IgnoreAction;
    EXPECT_TRUE(dropOn(trash, fromLabel, &answer));
    // The trash must answer with a move, not a copy, although the drag offers both, since the
    // design leaves its label.
    EXPECT_EQ(answer, Qt::MoveAction);
    EXPECT_EQ(labelsHold(), (QList<int>{0, -1}));
    EXPECT_TRUE(dialog->printButton()->isEnabled());

    // The -1 takes the place of the label index. Label 1 is already empty here, so the unchanged
    // list also shows that design 0 on the other label was left alone.
    EXPECT_FALSE(dropOn(trash, CCDPrintingDrag::mimeData(1, -1))) << "a picker drag empties nothing";
    EXPECT_EQ(labelsHold(), (QList<int>{0, -1}));

    EXPECT_TRUE(dropOn(trash, dragOutOf(0)));
    EXPECT_EQ(labelsHold(), (QList<int>{-1, -1}));
    // The button was still enabled with one label filled, so it is the last label becoming empty
    // that disables it.
    EXPECT_FALSE(dialog->printButton()->isEnabled()) << "nothing left to print";
}

} // namespace
