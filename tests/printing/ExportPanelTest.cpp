// The export's save panel and Options window driven through their widgets, the progress window,
// and PDF workflows run from the user's "PDF Services" folder. The tests run in the assembled
// program; what writes a file is File > Export… in the document's window.
#include "PrintingProgram.h"
#include "PrintingTestSupport.h"

#include "foundation/CCEnvironment.h"
#include "foundation/FTUnits.h"
#include "printing/PTAutomatorWorkflow.h"
#include "printing/ui/CCExportAccViewController.h"
#include "printing/ui/CCExportPanel.h"
#include "printing/ui/CCPDFExportProgressController.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace printingtest;

namespace {

class ExportPanelTest : public PrintingTest
{
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        workflowProgressBefore = PTAutomatorWorkflow::currentProgressFactory();
        // The workflows folder is the program's, named after it.
        QDir(PTAutomatorWorkflow::workflowsFolder()).removeRecursively();
        CCEnvironment::setRecentExportSaveType(0);
        CCExportPanel::setAlert([this](QWidget *, const QString &title, const QString &text) {
            alerts << title + QStringLiteral(": ") + text;
        });
        document = std::make_unique<CADocument>();
        fillLabel(document->ftDocument(), 200, 100, 2);
    }
    void TearDown() override
    {
        printprogram::closeProgramWindows();
        CCExportPanel::setAlert(nullptr);
        CCExportPanel::setPanelRunner(nullptr);
        PTAutomatorWorkflow::setProgressFactory(workflowProgressBefore);
        PTAutomatorWorkflow::setTimeout(0);
        PrintingTest::TearDown();
    }

    // The test's document in a window of the program, in front.
    CADocument *inProgram() { return printprogram::openInWindow(std::move(document)); }

    // What the user does in the export's save panel: sees the prepared file dialog and its
    // format accessory, answers the chosen path (empty: Cancel).
    using InPanel = std::function<QString(QFileDialog *, CCExportAccViewController *)>;

    // File > Export… in the window of `shown`, its save panel answered by `inPanel`; false when
    // the item could not be triggered.
    static bool exportThroughMenu(CADocument *shown, InPanel inPanel)
    {
        CCExportPanel::setPanelRunner([shown, inPanel](QFileDialog *dialog) {
            // The panel File > Export… runs belongs to the document.
            auto *panel = shown->findChild<CCExportPanel *>(QString(), Qt::FindDirectChildrenOnly);
            if (!panel) {
                ADD_FAILURE() << "File > Export… runs no export panel";
                return QString();
            }
            return inPanel(dialog, panel->accessory());
        });
        const bool triggered = printprogram::triggerMenuItem(shown, QStringLiteral("saveDocumentTo:"));
        lumora::test::drainEvents();
        CCExportPanel::setPanelRunner(nullptr);
        return triggered;
    }
    // The same with the panel answered by `target` in the format last chosen.
    static bool exportThroughMenu(CADocument *shown, const QString &target)
    {
        return exportThroughMenu(shown, [target](QFileDialog *, CCExportAccViewController *) { return target; });
    }

    void installWorkflow(const QString &name, const QByteArray &script)
    {
        QDir().mkpath(PTAutomatorWorkflow::workflowsFolder());
        const QString path = QDir(PTAutomatorWorkflow::workflowsFolder()).filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Selects a format in the accessory the way the user does: through the pop-up.
    static void choose(CCExportAccViewController *accessory, int index)
    {
        QComboBox *popup = accessory->savePopup();
        while (popup->currentIndex() > index)
            QTest::keyClick(popup, Qt::Key_Up);
        while (popup->currentIndex() < index)
            QTest::keyClick(popup, Qt::Key_Down);
    }

    // Opens the Options window and runs `inside` while it is up.
    static void withOptions(CCExportAccViewController *accessory, const std::function<void(QDialog *)> &inside)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QDialog *window = accessory->optionsWindow();
            ASSERT_TRUE(window);
            ran = true;
            inside(window);
            if (window->isVisible())
                window->reject();
        });
        QTest::mouseClick(accessory->saveOptionsButton(), Qt::LeftButton);
        EXPECT_TRUE(ran);
    }

    std::unique_ptr<CADocument> document;
    QStringList alerts;
    QTemporaryDir dir;
    PTAutomatorWorkflow::ProgressFactory workflowProgressBefore;
};

} // namespace

// File > Export…, once per format: choosing the format in the save panel sets the extension of
// the typed name and the Options window of that format, and the file written is of that format.
TEST_F(ExportPanelTest, EachFormatSetsTheExtensionAndShowsItsOptions)
{
    CADocument *shown = inProgram();
    ASSERT_TRUE(shown);
    struct Case
    {
        const char *type, *extension;
        bool resolution, quality, colour, lzw, workflow, curves;
        QByteArrayList signatures; // how the written file begins
    };
    const Case cases[] = {
        {"JPEGImageType", "jpg", true, true, true, false, false, false, {"\xff\xd8\xff"}},
        {"NSTIFFPboardType", "tiff", true, false, true, true, false, false, {QByteArray("II*\0", 4), QByteArray("MM\0*", 4)}},
        {"NSPDFPboardType", "pdf", false, false, false, false, true, true, {"%PDF-"}},
        {"NSPostScriptPboardType", "eps", true, false, false, false, false, true, {"%!PS-Adobe-3.0 EPSF-3.0"}},
    };
    for (int i = 0; i < 4; ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.type);
        auto inPanel = [&](QFileDialog *dialog, CCExportAccViewController *accessory) {
            ASSERT_EQ(accessory->savePopup()->count(), 4);
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            // The format chosen last comes first.
            EXPECT_EQ(accessory->savePopup()->currentIndex(), i == 0 ? 0 : i - 1);
            if (i == 0) {
                EXPECT_EQ(name->text(), QStringLiteral("Untitled.jpg"));
            }
            name->setText(QStringLiteral("cover.jpg"));
            choose(accessory, i);
            EXPECT_EQ(accessory->selectedType(), QLatin1String(c.type));
            EXPECT_EQ(dialog->defaultSuffix(), QLatin1String(c.extension));
            EXPECT_EQ(name->text(), QStringLiteral("cover.") + QLatin1String(c.extension));
            EXPECT_EQ(CCEnvironment::recentExportSaveType(), i);
            withOptions(accessory, [&](QDialog *window) {
                EXPECT_TRUE(window->isVisible());
                EXPECT_TRUE(accessory->optionsBleeds()->isVisible());
                EXPECT_EQ(accessory->currentResolutionField() != nullptr, c.resolution);
                EXPECT_EQ(accessory->currentCompressionFactor() != nullptr, c.quality);
                EXPECT_EQ(accessory->currentColorModelPopUp() != nullptr, c.colour);
                EXPECT_EQ(accessory->optionsTIFFUseCompression() != nullptr, c.lzw);
                EXPECT_EQ(accessory->pdfFiltersPopUpButton() != nullptr, c.workflow);
                EXPECT_EQ(accessory->currentConvertTextToCurves() != nullptr, c.curves);
                // Nothing stored yet: 600 dpi (JPEG's registered default 150), RGB, bleeds off
                // with their controls disabled.
                if (c.resolution) {
                    EXPECT_EQ(accessory->currentResolutionField()->value(), i == 0 ? 150 : 600);
                }
                if (c.colour) {
                    EXPECT_EQ(accessory->currentColorModelPopUp()->currentData().toInt(), 0);
                }
                EXPECT_FALSE(accessory->optionsBleeds()->isChecked());
                EXPECT_FALSE(accessory->optionsMarks()->isEnabled());
                if (i == 0) {
                    QTest::keyClick(accessory->optionsBleeds(), Qt::Key_Space);
                    EXPECT_TRUE(accessory->optionsMarks()->isEnabled());
                    EXPECT_TRUE(accessory->optionsSize()->isEnabled());
                    lumora::test::saveArtifact(window->grab().toImage(), QStringLiteral("export-options-jpeg.png"));
                }
            });
        };
        QString chosen;
        ASSERT_TRUE(exportThroughMenu(shown, [&](QFileDialog *dialog, CCExportAccViewController *accessory) {
            inPanel(dialog, accessory);
            const auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            chosen = name ? dir.filePath(name->text()) : QString();
            return chosen;
        }));
        ASSERT_EQ(chosen, dir.filePath(QStringLiteral("cover.") + QLatin1String(c.extension)));
        const QByteArray written = fileBytes(chosen);
        EXPECT_TRUE(std::any_of(c.signatures.begin(), c.signatures.end(), [&](const QByteArray &s) { return written.startsWith(s); }))
            << written.left(16).toHex().constData();
        EXPECT_TRUE(alerts.isEmpty()) << qPrintable(alerts.join('\n'));
    }
}

// The Options window of File > Export…'s save panel: OK stores the ten keys under the format,
// Cancel nothing (the save panel itself is cancelled: the options stay stored).
TEST_F(ExportPanelTest, OkStoresTheTenKeysUnderTheFormatAndCancelNothing)
{
    CADocument *shown = inProgram();
    ASSERT_TRUE(shown);
    auto inPanel = [&](QFileDialog *, CCExportAccViewController *accessory) {
        choose(accessory, 0); // JPEG
        // The defaults the panel registers.
        EXPECT_EQ(QSettings().value(QStringLiteral("FTExportJPEGOptions")).toMap().value("Resolution").toInt(), 150);

        withOptions(accessory, [&](QDialog *) {
            accessory->currentResolutionField()->setValue(300);
            accessory->currentColorModelPopUp()->setCurrentIndex(1);
            accessory->currentCompressionFactor()->setValue(50);
            QTest::keyClick(accessory->optionsBleeds(), Qt::Key_Space);
            QTest::mouseClick(accessory->exportOKButton(), Qt::LeftButton);
        });
        const QVariantMap stored = QSettings().value(QStringLiteral("FTExportJPEGOptions")).toMap();
        EXPECT_EQ(stored.size(), 10);
        EXPECT_EQ(stored.value("Resolution").toInt(), 300);
        EXPECT_EQ(stored.value("ColorModel").toInt(), 1);
        EXPECT_DOUBLE_EQ(stored.value("CompressionFactor").toDouble(), 5.0);
        EXPECT_TRUE(stored.value("UseBleeds").toBool());
        EXPECT_FALSE(stored.value("ConvertTextToCurves").toBool());
        EXPECT_EQ(stored.value("PDFFilterPath").toString(), QString());

        // Cancel: what was changed in the window is not stored.
        withOptions(accessory, [&](QDialog *) {
            EXPECT_EQ(accessory->currentResolutionField()->value(), 300);
            accessory->currentResolutionField()->setValue(72);
            QTest::mouseClick(accessory->exportCancelButton(), Qt::LeftButton);
        });
        EXPECT_EQ(QSettings().value(QStringLiteral("FTExportJPEGOptions")).toMap(), stored);

        // PDF: no resolution field (600 stored), no quality (0), the workflow chosen by file name.
        installWorkflow(QStringLiteral("Mail.workflow"), "#!/bin/sh\nexit 0\n");
        choose(accessory, 2);
        withOptions(accessory, [&](QDialog *) {
            QComboBox *workflows = accessory->pdfFiltersPopUpButton();
            ASSERT_EQ(workflows->findText(QStringLiteral("Mail")), 2);
            workflows->setCurrentIndex(2);
            QTest::mouseClick(accessory->exportOKButton(), Qt::LeftButton);
        });
        const QVariantMap pdf = QSettings().value(QStringLiteral("FTExportPDFOptions")).toMap();
        EXPECT_EQ(pdf.value("Resolution").toInt(), 600);
        EXPECT_EQ(pdf.value("CompressionFactor").toDouble(), 0);
        EXPECT_EQ(pdf.value("PDFFilterName").toString(), QStringLiteral("Mail"));
        EXPECT_EQ(pdf.value("PDFFilterPath").toString(), QStringLiteral("Mail.workflow"));
        withOptions(accessory, [&](QDialog *) { EXPECT_EQ(accessory->pdfFiltersPopUpButton()->currentIndex(), 2); });
        // A workflow no longer installed selects "None".
        QFile::remove(QDir(PTAutomatorWorkflow::workflowsFolder()).filePath(QStringLiteral("Mail.workflow")));
        withOptions(accessory, [&](QDialog *) { EXPECT_EQ(accessory->pdfFiltersPopUpButton()->currentIndex(), 0); });
    };
    ASSERT_TRUE(exportThroughMenu(shown, [&](QFileDialog *dialog, CCExportAccViewController *accessory) {
        inPanel(dialog, accessory);
        return QString();
    }));
    // Options confirmed in the panel stay stored when the panel is cancelled.
    EXPECT_EQ(QSettings().value(QStringLiteral("FTExportJPEGOptions")).toMap().value("Resolution").toInt(), 300);
    EXPECT_EQ(QSettings().value(QStringLiteral("FTExportPDFOptions")).toMap().value("PDFFilterName").toString(), QStringLiteral("Mail"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << "a cancelled panel writes nothing";
}

TEST_F(ExportPanelTest, BleedStepFollowsTheMeasurementUnit)
{
    CCExportAccViewController accessory(document.get());
    CCEnvironment::setMeasurementUnits(kInches);
    EXPECT_DOUBLE_EQ(accessory.bleedStepInPoints(), 9.0);
    CCEnvironment::setMeasurementUnits(kMillimeters);
    EXPECT_NEAR(accessory.bleedStepInPoints(), 72 / 25.4, 1e-6);
    CCEnvironment::setMeasurementUnits(kPoints);
    EXPECT_DOUBLE_EQ(accessory.bleedStepInPoints(), 1.0);
}

TEST_F(ExportPanelTest, WorkflowReceivesThePdfAndBadNamesNeverRun)
{
    const QString received = dir.filePath(QStringLiteral("received.pdf"));
    const QString marker = dir.filePath(QStringLiteral("escaped"));
    installWorkflow(QStringLiteral("copy"), QStringLiteral("#!/bin/sh\ncp \"$1\" '%1'\n").arg(received).toUtf8());
    installWorkflow(QStringLiteral("fails"), "#!/bin/sh\nexit 3\n");
    // A program outside the folder that a name with ".." or "/" would reach.
    QFile outside(QDir(PTAutomatorWorkflow::workflowsFolder()).filePath(QStringLiteral("../outside")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    outside.close();
    outside.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    CADocument *shown = inProgram();
    ASSERT_TRUE(shown);
    CCEnvironment::setRecentExportSaveType(2); // PDF
    const QString target = dir.filePath(QStringLiteral("chosen.pdf"));
    // File > Export… as PDF with the workflow chosen; true when the chosen file was written.
    auto exportWith = [&](const QString &workflow) {
        QSettings().setValue(QStringLiteral("FTExportPDFOptions"), QVariantMap{{"PDFFilterPath", workflow}});
        alerts.clear();
        QFile::remove(target);
        return exportThroughMenu(shown, target) && QFileInfo::exists(target);
    };

    EXPECT_TRUE(exportWith(QStringLiteral("copy")));
    EXPECT_TRUE(alerts.isEmpty()) << qPrintable(alerts.join('\n'));
    ASSERT_TRUE(QFileInfo::exists(received));
    EXPECT_EQ(Poppler::Document::load(received)->numPages(), 2);
    EXPECT_TRUE(QFileInfo::exists(target));

    for (const QString &bad : {QStringLiteral("../outside"), QStringLiteral("/bin/true"), QStringLiteral("..")}) {
        SCOPED_TRACE(qPrintable(bad));
        EXPECT_TRUE(exportWith(bad));
        EXPECT_EQ(alerts.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(marker));
        EXPECT_TRUE(QFileInfo::exists(target));
    }

    // A failing workflow is shown and the chosen file is written all the same.
    EXPECT_TRUE(exportWith(QStringLiteral("fails")));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().contains(QStringLiteral("exit status 3"))) << qPrintable(alerts.front());
    EXPECT_EQ(Poppler::Document::load(target)->numPages(), 2);
}

// Holds the export thread at page 2 until the user pressed Cancel in the window.
class HeldProgressWindow : public CCPDFExportProgressController
{
public:
    void exportThreadPageBegins(int page) override
    {
        CCPDFExportProgressController::exportThreadPageBegins(page);
        if (page == 2)
            pressed.acquire();
    }
    QSemaphore pressed;
};

TEST_F(ExportPanelTest, CancelInTheProgressWindowStopsAtTheNextPageAndKeepsTheEarlierFile)
{
    fillLabel(document->ftDocument(), 200, 100, 5);
    const QString target = dir.filePath(QStringLiteral("earlier.pdf"));
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    CADocument *shown = inProgram();
    ASSERT_TRUE(shown);
    QWidget &documentWindow = *printprogram::windowOf(shown)->window();
    CCEnvironment::setRecentExportSaveType(2); // PDF
    bool cancelled = false;
    CCPDFWriteOperation::setProgressFactory([&] {
        auto made = std::make_unique<HeldProgressWindow>();
        QObject::connect(made.get(), &CCPDFExportProgress::pagesChanged, made.get(), [&, p = made.get()] {
            if (p->currentPageNumber() != 2 || p->operationCanceled())
                return;
            EXPECT_TRUE(p->window()->isVisible());
            EXPECT_EQ(p->highPageNumber(), 5);
            // The document's window does not draw the model meanwhile.
            EXPECT_FALSE(documentWindow.updatesEnabled());
            QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
            EXPECT_TRUE(p->operationCanceled());
            cancelled = true;
            p->pressed.release();
        });
        return made;
    });
    ASSERT_TRUE(exportThroughMenu(shown, target));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(documentWindow.updatesEnabled());
    EXPECT_TRUE(alerts.isEmpty()) << "a cancel is no failure";
    EXPECT_EQ(fileBytes(target), QByteArray("earlier"));
}

// File > Export… in the assembled program: the chosen format is written behind the progress
// window and the folder is remembered.
TEST_F(ExportPanelTest, RunExportWritesTheChosenFormatBehindTheProgressWindow)
{
    CADocument *shown = inProgram();
    ASSERT_TRUE(shown);
    QString title;
    bool windowSeen = false;
    CCPDFWriteOperation::setProgressFactory([&] {
        auto made = std::make_unique<CCPDFExportProgressController>();
        QObject::connect(made.get(), &CCPDFExportProgress::pagesChanged, made.get(), [&, p = made.get()] {
            windowSeen = windowSeen || p->window()->isVisible();
            title = p->pageLabel()->text();
        });
        return made;
    });
    const QString target = dir.filePath(QStringLiteral("panel.pdf"));
    CCEnvironment::setRecentExportSaveType(2); // PDF
    ASSERT_TRUE(exportThroughMenu(shown, target));
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(target));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->numPages(), 2);
    EXPECT_TRUE(alerts.isEmpty()) << qPrintable(alerts.join('\n'));
    EXPECT_TRUE(windowSeen);
    EXPECT_TRUE(title.contains(QStringLiteral("2"))) << qPrintable(title);
    EXPECT_EQ(QSettings().value(QStringLiteral("FTLastExportDirectory")).toString(), dir.path());

}

namespace {

// A workflow that takes its time runs while the program keeps running its event loop, behind a
// window with the workflow's name and Cancel; Cancel stops it at once, tells nothing more, and
// the chosen file is written.
TEST_F(ExportPanelTest, AWorkflowRunsBehindItsProgressWindowAndCancelStopsIt)
{
    const QString started = dir.filePath(QStringLiteral("started"));
    // File > Export… in the assembled program, whose workflow window this is.
    CADocument *shown = inProgram();
    ASSERT_TRUE(shown);
    installWorkflow(QStringLiteral("slow"), QStringLiteral("#!/bin/sh\ntouch '%1'\nexec sleep 60\n").arg(started).toUtf8());
    CCPDFWriteOperation::setProgressFactory(nullptr);
    QSettings().setValue(QStringLiteral("FTExportPDFOptions"), QVariantMap{{"PDFFilterPath", QStringLiteral("slow")}});
    int ticks = 0;
    QString shownName;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!window || window->objectName() != QLatin1String("PDFWorkflowProgress") || !QFileInfo::exists(started))
            return;
        if (shownName.isEmpty()) {
            shownName = window->findChild<QLabel *>()->text();
            auto *cancel = window->findChild<QPushButton *>();
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    watch.start(50);
    const QString target = dir.filePath(QStringLiteral("chosen.pdf"));
    CCEnvironment::setRecentExportSaveType(2); // PDF
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(exportThroughMenu(shown, target));
    watch.stop();
    EXPECT_LT(took.elapsed(), 20000) << "Cancel stopped the workflow";
    EXPECT_TRUE(shownName.contains(QStringLiteral("slow"))) << qPrintable(shownName);
    EXPECT_GE(ticks, 1) << "the event loop ran while the workflow ran (the Cancel came from a timer)";
    EXPECT_TRUE(alerts.isEmpty()) << qPrintable(alerts.join('\n'));
    EXPECT_EQ(Poppler::Document::load(target)->numPages(), 2);
}

// A workflow past its time limit is stopped and reported; the file is written all the same.
TEST_F(ExportPanelTest, AWorkflowPastItsTimeLimitIsStoppedAndReported)
{
    installWorkflow(QStringLiteral("stuck"), "#!/bin/sh\nexec sleep 60\n");
    PTAutomatorWorkflow::setTimeout(300);
    QSettings().setValue(QStringLiteral("FTExportPDFOptions"), QVariantMap{{"PDFFilterPath", QStringLiteral("stuck")}});
    const QString target = dir.filePath(QStringLiteral("chosen.pdf"));
    CADocument *shown = inProgram();
    ASSERT_TRUE(shown);
    CCEnvironment::setRecentExportSaveType(2); // PDF
    ASSERT_TRUE(exportThroughMenu(shown, target));
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().contains(QStringLiteral("did not finish"))) << qPrintable(alerts.front());
    EXPECT_EQ(Poppler::Document::load(target)->numPages(), 2);
}

// Cancelling the PDF made for the workflow skips the workflow; the file the user chose is still
// written.
TEST_F(ExportPanelTest, CancellingTheWorkflowsCopyKeepsTheChosenFile)
{
    const QString ran = dir.filePath(QStringLiteral("ran"));
    installWorkflow(QStringLiteral("mark"), QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(ran).toUtf8());
    QSettings().setValue(QStringLiteral("FTExportPDFOptions"), QVariantMap{{"PDFFilterPath", QStringLiteral("mark")}});
    int runs = 0;
    CCPDFWriteOperation::setProgressFactory([&] {
        auto made = std::make_unique<CCPDFExportProgress>();
        // The first run writes the workflow's copy: the user cancels it.
        if (runs++ == 0)
            made->cancel();
        return made;
    });
    const QString target = dir.filePath(QStringLiteral("chosen.pdf"));
    CADocument *shown = inProgram();
    ASSERT_TRUE(shown);
    CCEnvironment::setRecentExportSaveType(2); // PDF
    ASSERT_TRUE(exportThroughMenu(shown, target));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(QFileInfo::exists(ran)) << "the workflow was skipped";
    EXPECT_TRUE(alerts.isEmpty()) << qPrintable(alerts.join('\n'));
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(target));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->numPages(), 2);
}

} // namespace
