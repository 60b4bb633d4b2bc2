// The print dialog's own windows: printer calibration and its sheet, and the stored settings
// they read (resolution, medium, calibration offsets). The tests run in the assembled program;
// the calibration window is the one File > Calibrate Printer… shows.
#include "PrintingProgram.h"
#include "PrintingTestSupport.h"

#include "document/ui/CCPrintCommand.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPageSizeFormats.h"
#include "formats/CCDPaperFormats.h"
#include "formats/FTPaperChoice.h"
#include "formats/ui/CCDFormatsUi.h"
#include "foundation/CCEnvironment.h"
#include "printing/CCDPrintInfo.h"
#include "printing/ui/CCDCalibrationController.h"
#include "printing/ui/CCDPrinters.h"
#include "printing/ui/CCDPrintingOptionsController.h"
#include "printing/ui/CCDValueField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace printingtest;

namespace {

// Checks that stored print settings are read within their ranges and that printer calibration goes
// correctly from typed or dragged values to storage, screen and paper. PrintWindowsTest supplies
// formats, two printers and a print panel that needs no user; CalibrationTest adds a project
// opened in the program and an open() that runs the menu command. Tests then work the dialog's
// widgets and read the result from QSettings, where "FTCalibrationDictionary" maps a printer's
// name to its offsets. This printer comes first in the supplied list, so the dialog opens on it.
const QString kPrinter = QStringLiteral("Office Laser");

// Reads the nested map directly, past the code under test. A printer without an entry gives an
// empty map, whose values convert to 0.
QVariantMap calibrationOf(const QString &printer)
{
    return QSettings().value(QStringLiteral("FTCalibrationDictionary")).toMap().value(printer).toMap();
}

// Replaces the field's content as a user would: the selection makes the first key overwrite the
// old text, and Tab leaves the field so that the edit is finished and taken over.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

// Drops the three loaded format collections together. Call it after changing LUMORA_RESOURCE_DIR,
// or formats read from the earlier folder could remain in use.
void resetFormats()
{
    CCDDesignElementFormat::resetForTesting();
    CCDPageSizeFormats::resetForTesting();
    CCDPaperFormats::resetForTesting();
}

// Common ground for the tests here: what it replaces is process-wide, so TearDown gives back the
// same providers, panel and variable that SetUp sets.
class PrintWindowsTest : public PrintingTest
{
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        // The application's own papers, page sizes and design elements.
        qputenv("LUMORA_RESOURCE_DIR", QByteArrayLiteral(LUMORA_SOURCE_DIR "/resources"));
        // Has to follow the variable above, since the formats are to be read anew from that
        // folder.
        resetFormats();
        CCDRecentPapers::load();
        // Fixed units keep typed numbers comparable: the tests type "2" and expect a position of
        // 2.
        CCEnvironment::setMeasurementUnits(0);
        // The order matters: tests expect the first name to be selected on opening and pick the
        // second by index 1.
        CCDPrinters::setNamesProvider([] { return QStringList{kPrinter, QStringLiteral("Tray Printer")}; });
        // Answers false at once, where a real panel would wait for a user and hold up the run.
        CCDSharedPrintSettings::setPrintPanel([](QPrinter *, QWidget *) { return false; });
    }
    void TearDown() override
    {
        // Windows go first, while the printers and formats they may still refer to are in place.
        printprogram::closeProgramWindows();
        CCDCalibrationController::resetForTesting();
        CCDPrinters::setNamesProvider({});
        CCDSharedPrintSettings::setPrintPanel({});
        qunsetenv("LUMORA_RESOURCE_DIR");
        resetFormats();
        PrintingTest::TearDown();
    }

    // A disc paper of the database and a project whose disc label holds a red square.
    CCDPaperFormatPtr discPaper() const
    {
        return FTPaperChoice::paperFormatWithDesignElementType(kDocTypeDisc, QString(), {}, QString(), 0);
    }
};

TEST_F(PrintWindowsTest, StoredSettingsReadWithinTheirRanges)
{
    QSettings settings;
    // A value out of range falls back to 300 and is not moved to the nearest limit: 71 gives 300,
    // not 72, and 5000 gives 300 as well. Text that is no number is treated the same way.
    for (const auto &[stored, read] : std::initializer_list<std::pair<QVariant, int>>{
             {QVariant(), 300}, {0, 300}, {71, 300}, {72, 72}, {1200, 1200}, {5000, 300}, {QStringLiteral("abc"), 300}}) {
        // Written through this object and read through the program's own; QSettings objects for
        // the same store in one process see each other's changes at once, so no sync is needed.
        settings.setValue(QStringLiteral("FTCustomDPI"), stored);
        EXPECT_EQ(CCDPrintDefaults::customDpi(), read) << stored.toString().toStdString();
    }
    // 0 to 3 are kept as they are; a negative or larger number reads as 0.
    for (const auto &[stored, read] : std::initializer_list<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}, {7, 0}}) {
        settings.setValue(QStringLiteral("FTMediaType"), stored);
        EXPECT_EQ(CCDPrintDefaults::mediaType(), read) << stored;
    }
}

TEST_F(PrintWindowsTest, CalibrationOffsetsMoveRightAndUpPerKindOfPaper)
{
    // Without a stored entry the offset is zero, so an uncalibrated printer prints unshifted.
    EXPECT_EQ(CCDCalibration::calibrationVectorForPrinter(kPrinter, false), QPointF());
    CCDCalibration::storePosition(kPrinter, false, QPointF(1, 2));
    const QPointF paper = CCDCalibration::calibrationVectorForPrinter(kPrinter, false);
    // A stored unit is 2.85 points, and y changes sign because page coordinates grow downwards:
    // (1, 2) becomes (2.85, -5.7), which is right and up.
    EXPECT_NEAR(paper.x(), 2.85, 1e-6);
    EXPECT_NEAR(paper.y(), -5.7, 1e-6);
    // The flag selects a separate pair, and the printer's name a separate entry; neither falls
    // back to the pair just stored.
    EXPECT_EQ(CCDCalibration::calibrationVectorForPrinter(kPrinter, true), QPointF());
    EXPECT_EQ(CCDCalibration::calibrationVectorForPrinter(QStringLiteral("Other"), false), QPointF());

    // Writing the direct pair keeps the sheet pair; an empty printer name stores nothing.
    CCDCalibration::storePosition(kPrinter, true, QPointF(1, 0));
    EXPECT_NEAR(CCDCalibration::calibrationVectorForPrinter(kPrinter, true).x(), 2.85, 1e-6);
    EXPECT_EQ(CCDCalibration::storedPosition(kPrinter, false), QPointF(1, 2));
    CCDCalibration::storePosition(QString(), false, QPointF(9, 9));
    // Both pairs of the printer live in one entry, so the count is still 1 after three calls, the
    // last of which had no name.
    EXPECT_EQ(QSettings().value(QStringLiteral("FTCalibrationDictionary")).toMap().size(), 1);
}

// File > Calibrate Printer… in the assembled program, on a project in its window whose current
// element is a disc holding a red square.
class CalibrationTest : public PrintWindowsTest
{
protected:
    void SetUp() override
    {
        PrintWindowsTest::SetUp();
        paper = discPaper();
        ASSERT_TRUE(paper);
        ASSERT_GE(paper->labelIndexWithType(kDocTypeDisc), 0);
        auto made = std::make_unique<CADocument>();
        // Large enough to reach the spot, 0.3 of the label's width right of its centre, where the
        // drawing test samples the colour.
        addFilled(made->currentElement(), QRectF(0, 0, 400, 400), Qt::red);
        // The project is handed over to the program; the plain pointer that comes back is for use
        // until TearDown closes the windows.
        project = printprogram::openInWindow(std::move(made));
        ASSERT_TRUE(project);
    }

    // File > Calibrate Printer… with the current element on the paper `on`: the window it shows
    // (null when none shows).
    CCDCalibrationController *open(const CCDPaperFormatPtr &on)
    {
        // The command takes no paper: the dialog finds it through the id on the current element,
        // so `on` must be a paper the program can look up.
        project->currentElement()->mPaperFormatName = CDDString(on->idString());
        if (!printprogram::triggerMenuItem(project, QStringLiteral("calibratePrinter:")))
            return nullptr;
        // The menu command returns while the window is still open, which is why the dialog is
        // fetched separately and can then be driven from the test.
        CCDCalibrationController *dialog = CCDCalibrationController::existingDialog();
        if (!dialog || !dialog->isVisible()) {
            ADD_FAILURE() << "Calibrate Printer… showed no window";
            return nullptr;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }

    CCDPaperFormatPtr paper;
    CADocument *project = nullptr;
};

// Goes through four openings in a row, with storage carried from one to the next: the cancelled
// one must leave nothing, and the last must find what the second stored.
TEST_F(CalibrationTest, TypedValueIsStoredOnOkAndCancelStoresNothing)
{
    CCDCalibrationController *dialog = open(paper);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->printerList()->currentText(), kPrinter);
    typeInto(dialog->hPositionField(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(dialog->topImagePosition().x(), 2);
    // Field, stepper and position are three views of one value; typing in the field has to move
    // the other two.
    EXPECT_DOUBLE_EQ(dialog->hPositionStepper()->value(), 2);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // The key itself must be missing: a cancelled dialog does not even write zeros.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("FTCalibrationDictionary")));

    dialog = open(paper);
    ASSERT_TRUE(dialog);
    // The value typed before Cancel is gone too, not just unsaved.
    EXPECT_EQ(dialog->topImagePosition(), QPointF());
    typeInto(dialog->hPositionField(), QStringLiteral("2"));
    // Text that is no number counts as 0 and does not keep OK from storing the pair.
    typeInto(dialog->vPositionField(), QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(dialog->topImagePosition().y(), 0);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_FLOAT_EQ(calibrationOf(kPrinter).value(QStringLiteral("x")).toFloat(), 2);
    EXPECT_FLOAT_EQ(calibrationOf(kPrinter).value(QStringLiteral("y")).toFloat(), 0);

    // A title that names no paper leaves nothing to calibrate.
    dialog = open(paper);
    ASSERT_TRUE(dialog);
    dialog->setPaperFormat(nullptr, QString(), false);
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    dialog->setPaperFormat(paper, QString(), false);
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);

    // The stored pair comes back for the printer; another printer has its own.
    dialog = open(paper);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->topImagePosition(), QPointF(2, 0));
    dialog->printerList()->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so the
    // signal is sent by hand.
    Q_EMIT dialog->printerList()->activated(1);
    EXPECT_EQ(dialog->topImagePosition(), QPointF());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
}

TEST_F(CalibrationTest, DirectPaperWritesItsOwnPairAndKeepsTheSheetPair)
{
    CCDCalibration::storePosition(kPrinter, false, QPointF(1, 2));
    // Works on a copy, so that turning it into a direct paper leaves the shipped one as it is. It
    // needs an id of its own and a place among the custom papers for open() to reach it by name.
    auto tray = std::make_shared<CCDPaperFormat>(paper->copy());
    tray->setId(QStringLiteral("Test Tray"));
    tray->setDirectToDisc(true);
    ASSERT_TRUE(CCDPaperFormats::addCustomPaperFormat(tray));
    CCDCalibrationController *dialog = open(tray);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->paperFormat());
    EXPECT_TRUE(dialog->paperFormat()->directToDisc());
    // Starts at zero although (1, 2) is stored for sheets: the dialog reads the pair that fits the
    // paper.
    EXPECT_EQ(dialog->topImagePosition(), QPointF());
    typeInto(dialog->hPositionField(), QStringLiteral("1.5"));
    typeInto(dialog->vPositionField(), QStringLiteral("-1"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    const QVariantMap stored = calibrationOf(kPrinter);
    // The direct pair is kept under "xd" and "yd", next to "x" and "y" for sheets in the same
    // entry; storing one must merge with the other and not replace the entry.
    EXPECT_FLOAT_EQ(stored.value(QStringLiteral("xd")).toFloat(), 1.5);
    EXPECT_FLOAT_EQ(stored.value(QStringLiteral("yd")).toFloat(), -1);
    EXPECT_FLOAT_EQ(stored.value(QStringLiteral("x")).toFloat(), 1);
    EXPECT_FLOAT_EQ(stored.value(QStringLiteral("y")).toFloat(), 2);
}

TEST_F(CalibrationTest, DraggingTheDesignStepsHalfMillimetres)
{
    CCDCalibrationController *dialog = open(paper);
    ASSERT_TRUE(dialog);
    CCDCalibrationView *view = dialog->calibrationView();
    ASSERT_TRUE(view);
    // Each drag: from the label's centre to d points of the sheet to the right.
    const QPointF start = view->labelBox().center() * view->zoom();
    // Dragging right lowers the value, and the change is not proportional to the distance: 3
    // points give one step of -0.5, 25 points give three, and 0.4 gives none.
    for (const auto &[d, change] : std::initializer_list<std::pair<double, double>>{{3, -0.5}, {0.4, 0}, {25, -1.5}, {-3, 0.5}}) {
        // The drags add up, from 0 to -0.5, -0.5, -2 and -1.5, so each is measured against the
        // value before it.
        const double before = dialog->topImagePosition().x();
        // Events are built by hand because QTest's mouse functions take whole pixels, while the
        // 0.4 point drag needs fractions. It also makes each drag exactly one move.
        QMouseEvent press(QEvent::MouseButtonPress, start, view->mapToGlobal(start), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        const QPointF to(start.x() + d * view->zoom(), start.y());
        // A move carries no button of its own; the held one appears in the button state, which is
        // how Qt reports a drag.
        QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
        EXPECT_DOUBLE_EQ(dialog->topImagePosition().x() - before, change) << d;
        EXPECT_DOUBLE_EQ(dialog->topImagePosition().y(), 0) << d;
    }
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("FTCalibrationDictionary")));
}

TEST_F(CalibrationTest, SheetShowsTheDisplacedDesignOnScreenAndPrintsOutlineDesignAndRulers)
{
    CCDCalibrationController *dialog = open(paper);
    ASSERT_TRUE(dialog);
    dialog->setTopImagePosition(QPointF(5, 0));
    CCDCalibrationView *view = dialog->calibrationView();
    ASSERT_TRUE(view);
    const QRectF box = view->labelBox();
    const QSizeF sheet = dialog->printInfo()->paperSize();

    // On screen the design sits 5 × 2.85 points to the left of its label.
    QImage screen(sheet.toSize(), QImage::Format_RGB32);
    {
        // The image is not filled beforehand, so the white background comes from drawSheet. The
        // block ends the painter before pixels are read.
        QPainter painter(&screen);
        view->drawSheet(&painter, false);
    }
    // Off centre by 0.3 of the width, to land on the ring of the disc and not in its hole.
    const QPoint inside = (box.center() + QPointF(box.width() * 0.3, 0)).toPoint();
    // The screen image has one pixel per point, so the shift of 14.25 points is rounded to 14
    // pixels.
    const QColor shown = screen.pixelColor(inside - QPoint(qRound(5 * 2.85), 0));
    EXPECT_GT(shown.red(), 240);
    EXPECT_NEAR(shown.green(), 128, 20); // red at half opacity over white

    // The printed sheet: only the calibrated label, in place, at half opacity, with rulers.
    QImage printed(sheet.toSize() * 2, QImage::Format_RGB32);
    {
        QPainter painter(&printed);
        // Two pixels per point, so positions in points are doubled in the checks below.
        painter.scale(2, 2);
        view->drawSheet(&painter, true);
    }
    // No shift here, unlike on screen: the offset being calibrated is not applied to the printed
    // design.
    const QColor design = printed.pixelColor(inside * 2);
    EXPECT_GT(design.red(), 240);
    EXPECT_NEAR(design.green(), 128, 20);
    // Only that label: another label's place stays white.
    for (int i = 0; i < paper->labelCount(); ++i) {
        const CCDLabelFormat *other = paper->labelAtIndex(i);
        const QRectF otherBox(other->x(), other->y(), other->width(), other->height());
        if (!otherBox.intersects(box)) {
            // The same spot as on the calibrated label: 0.6 of the width in doubled pixels is 0.3
            // of it in points, where a disc drawn here would show red.
            EXPECT_EQ(printed.pixelColor((otherBox.center() * 2 + QPointF(otherBox.width() * 0.6, 0)).toPoint()), QColor(Qt::white));
        }
    }
    // The rulers: dark ticks across the label's right edge and its top edge.
    auto darkIn = [&](const QRectF &area) {
        int dark = 0;
        // Takes an area in points, doubles it to pixels and clips it to the image, so that a label
        // near the sheet's edge does not lead to reads outside.
        const QRect pixels = QRectF(area.topLeft() * 2, area.size() * 2).toRect().intersected(printed.rect());
        // Half-opaque red has a grey value of about 171, well above the limit of 100, so the
        // design itself is not counted as ticks.
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                dark += qGray(printed.pixel(x, y)) < 100;
        return dark;
    };
    // Each strip reaches 4 points to both sides of the edge and is 50 points long, 16 by 100
    // pixels.
    EXPECT_GT(darkIn(QRectF(box.right() - 4, box.center().y() - 25, 8, 50)), 20);
    EXPECT_GT(darkIn(QRectF(box.center().x() - 25, box.top() - 4, 50, 8)), 20);

    const QImage shot = dialog->grab().toImage();
    lumora::test::saveArtifact(shot, QStringLiteral("printer-calibration.png"));
    EXPECT_TRUE(dialog->okButton()->isVisible());
    EXPECT_EQ(dialog->paperList()->currentText(), paper->idString());
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
}

// The window is the current element's, on that element's paper, and OK stores what was typed.
TEST_F(CalibrationTest, WindowCommandOpensTheDialogForTheCurrentElement)
{
    ASSERT_TRUE(CCPrintCommand::isCalibrateInstalled());
    ASSERT_TRUE(CCPrintCommand::isPrintInstalled());
    CCDCalibrationController *dialog = open(paper);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog, CCDCalibrationController::existingDialog());
    EXPECT_EQ(dialog->element(), project->currentElement());
    ASSERT_TRUE(dialog->paperFormat());
    EXPECT_EQ(dialog->paperFormat()->idString(), paper->idString());
    EXPECT_EQ(dialog->printerList()->currentText(), kPrinter);
    typeInto(dialog->hPositionField(), QStringLiteral("2"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // OK hides the window without destroying it at once, so the pointer can still be asked.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FLOAT_EQ(calibrationOf(kPrinter).value(QStringLiteral("x")).toFloat(), 2);
}

} // namespace
