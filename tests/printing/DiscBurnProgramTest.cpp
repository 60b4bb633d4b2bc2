// Burning a disc in the assembled program with the program's own disc printers: a virtual
// Labelflash drive answering SCSI commands and the test's own LightScribe host library. File >
// Print… hands the label to the drive; Quit and Abort while it burns; a drive that stays busy
// or underruns on the last group; the passes of each quality and the speed reaching the drive
// in its mode page.
#include "PrintDialogTestSupport.h"
#include "PrintingProgram.h"
#include "PrintingSheetTestSupport.h"

#include "FakeLightScribeScript.h"
#include "discprint/FakeUDisks.h"
#include "discprint/VirtualLabelFlashDrive.h"

#include "discprint/CCDDiscPrinters.h"
#include "discprint/CCDLabelFlashIODriver.h"
#include "discprint/LSLibrary.h"
#include "discprint/ScsiTransport.h"
#include "discprint/CCDUDisksUnmounter.h"
#include "discprint/ui/CCDDiscPrintProgressWindow.h"
#include "discprint/ui/CCDDiscPrintUI.h"
#include "printing/ui/CCDDirectDiscOutput.h"
#include "printing/ui/CCDPrintViewController.h"
#include "shell/CCApplicationShell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <utility>

using namespace dialogtest;
using namespace sheettest;
namespace disc = CCDDirectDiscOutput;

namespace {

// Waits (events running) until `done`, at most a guard of 20 seconds.
bool waitUntil(const std::function<bool()> &done, int guardMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < guardMs)
        QTest::qWait(5);
    return done();
}

// Answers the disc printers' questions as they come up, with the button `answer` names for the
// question's text; keeps the texts asked and the most questions up at once. With `whileAsked`,
// that runs on a turn of its own once the first question is up (what the user does meanwhile),
// and the question is answered a moment later.
class QuestionAnswerer
{
public:
    explicit QuestionAnswerer(std::function<QString(const QString &text)> answer, std::function<void()> whileAsked = {})
        : m_answer(std::move(answer))
        , m_whileAsked(std::move(whileAsked))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    QStringList asked;
    int mostOpen = 0;

private:
    void poll()
    {
        int open = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w);
                box && box->isVisible() && box->objectName() == QLatin1String("discPrintQuestion"))
                ++open;
        mostOpen = std::max(mostOpen, open);
        if (open > 0 && m_whileAsked) {
            QTimer::singleShot(0, std::exchange(m_whileAsked, {}));
            m_meanwhile.start();
        }
        if (m_meanwhile.isValid() && m_meanwhile.elapsed() < 100)
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible() || box->objectName() != QLatin1String("discPrintQuestion")
                || m_handled.contains(box))
                continue;
            m_handled << box;
            asked << box->text();
            const QString title = m_answer(box->text());
            for (QAbstractButton *button : box->buttons())
                if (button->text() == title) {
                    button->click();
                    return;
                }
        }
    }

    std::function<QString(const QString &)> m_answer;
    std::function<void()> m_whileAsked;
    QElapsedTimer m_meanwhile;
    QTimer m_timer;
    QList<QPointer<QMessageBox>> m_handled;
};

// Ctrl+Q as the user presses it: to the widget that has the keyboard focus. A quit that asks
// runs until the question is answered.
void pressCtrlQ()
{
    QPointer<QWidget> focus = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!focus) {
        ADD_FAILURE() << "no window has the keyboard";
        return;
    }
    QTest::keyPress(focus, Qt::Key_Q, Qt::ControlModifier);
    if (focus)
        QTest::keyRelease(focus, Qt::Key_Q, Qt::ControlModifier);
}

// Writes a mount table: the system's mounts as the program reads them.
bool writeMountTable(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Optical drives whose disc may be mounted: a mounted one refuses exclusive access, as the
// system's drives do.
class MountedDeviceSource : public VirtualDeviceSource
{
public:
    std::function<bool(const QString &device)> mounted;
    int refused = 0; // opens refused because the disc was mounted
    std::unique_ptr<ScsiTransport> open(const QString &name) override
    {
        if (mounted && mounted(name)) {
            ++opens;
            ++refused;
            return nullptr;
        }
        return VirtualDeviceSource::open(name);
    }
};

// A Labelflash disc's full table of contents (format 2 starts with 0x70).
std::vector<uint8_t> labelflashToc()
{
    std::vector<uint8_t> toc(16, 0);
    toc[1] = 14;
    toc[8] = 0x70;
    return toc;
}

// The pages the drive received by MODE SELECT, in order.
std::vector<CLlsp::Block> pagesSent(const VirtualLabelFlashDrive::Shared &drive)
{
    std::vector<CLlsp::Block> pages;
    size_t out = 0;
    for (const auto &command : drive.commands) {
        const bool sends = command[0] == 0x55 || (command[0] == 0xAA && drive.keepWriteData);
        if (command[0] == 0x55 && out < drive.dataOut.size()) {
            CLlsp::Block b{};
            std::copy_n(drive.dataOut[out].begin(), std::min<size_t>(b.size(), drive.dataOut[out].size()), b.begin());
            pages.push_back(b);
        }
        if (sends)
            ++out;
    }
    return pages;
}

std::vector<unsigned> writeAddresses(const VirtualLabelFlashDrive::Shared &drive)
{
    std::vector<unsigned> lbas;
    for (const auto &c : drive.commands)
        if (c[0] == 0xAA)
            lbas.push_back((unsigned(c[3]) << 16) | (unsigned(c[4]) << 8) | c[5]);
    return lbas;
}

unsigned u16(const CLlsp::Block &b, int at)
{
    return (unsigned(b[size_t(at)]) << 8) | b[size_t(at + 1)];
}

class DiscBurnProgramTest : public dialogtest::PrintDialogFixture
{
protected:
    void SetUp() override
    {
        PrintDialogFixture::SetUp();
        usePrinters({QStringLiteral("Office")}, [](const QString &) { return QByteArray("*ModelName: \"Office\"\n"); });
        drive->keepWriteData = false;
        drive->toc = labelflashToc();
        auto devices = std::make_unique<MountedDeviceSource>();
        source = devices.get();
        source->devices[QStringLiteral("/dev/sr0")] = drive;
        driver = new CCDLabelFlashIODriver(std::move(devices));
        CCDDiscPrinters::setLabelFlashDriver(driver);
        disc::installDiscPrinters();
        disc::setAlert([this](const QString &title, const QString &text) { alerts << title + QLatin1Char('|') + text; });
        unshown = emptyProject();
        project = unshown.get();
    }
    void TearDown() override
    {
        // A burn still running ends with its printer, before the windows close.
        CCDDiscPrinters::setLabelFlashDriver(new CCDLabelFlashIODriver(std::make_unique<LinuxScsiDeviceSource>()));
        printprogram::closeProgramWindows();
        PrintDialogFixture::TearDown();
        disc::installDiscPrinters();
        disc::setAlert({});
    }

    CCDPrintViewController *openPrint()
    {
        if (unshown) {
            project = printprogram::openInWindow(std::move(unshown));
            EXPECT_TRUE(project);
        }
        CCDPrintViewController *dialog = printprogram::filePrint(project);
        EXPECT_TRUE(dialog);
        return dialog;
    }
    void addDisc(int type, const QString &paper)
    {
        CFTADocument *e = addElement(project, type, 340.16, 340.16);
        e->SetOuterDiameter(340.16);
        e->SetInnerDiameter(41.0 * 72 / 25.4);
        e->mPaperFormatName = CDDString(paper);
        printingtest::addFilled(e, QRectF(60, 60, 220, 220), Qt::red);
    }
    // Next in the print dialog, the design in its first label: the burn starts.
    bool next(CCDPrintViewController *dialog, int code)
    {
        if (!dialog)
            return false;
        dialog->printView()->addDesignElementIntoMap(0, 0);
        QSignalSpy finished(dialog, &QDialog::finished);
        QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
        return finished.size() == 1 && finished.first().first().toInt() == code;
    }
    // A Labelflash label from File > Print… at the quality `quality` (Draft, Normal, Best).
    bool burnLabelflash(const QString &quality = QStringLiteral("Normal"))
    {
        addDisc(kDocTypeLabelFlashFull, QString::fromUtf8("Labelflash\u2122 Full Label"));
        CCDPrintViewController *dialog = openPrint();
        if (!dialog || !dialog->isLabelFlashDiscPresent())
            return false;
        choose(dialog->labelFlashContrastLevel(), quality);
        return next(dialog, CCDPrintViewController::PrintOnLabelflash);
    }
    // A burn on `kind` that lasts until it is aborted (LightScribe through the test's host
    // library, `lightScribe` its script); true once it runs.
    bool startLastingBurn(CCDDiscDrive::Kind kind)
    {
        if (kind == CCDDiscDrive::LightScribe) {
            QString message;
            if (!CCDDiscPrinters::useLightScribeLibrary(QStringLiteral(FAKE_LIGHTSCRIBE_LIBRARY), &message)) {
                ADD_FAILURE() << message.toStdString();
                return false;
            }
            auto scriptOf = reinterpret_cast<FakeLightScribeScript *(*)()>(
                dlsym(LSLibrary::shared().dlHandle(), "fakeLightScribeScript"));
            if (!scriptOf)
                return false;
            lightScribe = scriptOf();
            lightScribe->reset();
            lightScribe->drives.push_back({"Lumora Test Writer", "Lumora", "LS-1", 1});
            lightScribe->waitForAbortMs = 60000; // burns until aborted
            addDisc(kDocTypeLightScribeFull, QStringLiteral("LightScribe Full Label"));
            if (!next(openPrint(), CCDPrintViewController::PrintOnLightScribe))
                return false;
        } else {
            drive->writeDelayMs = 2; // a drive at its own pace: the burn lasts
            if (!burnLabelflash())
                return false;
        }
        const bool started = waitUntil([&] {
            return kind == CCDDiscDrive::Labelflash ? drive->writes.load() > 2 : lightScribe->prints.load() > 0;
        });
        return started && burning(kind) && progress(kind) && progress(kind)->isVisible();
    }
    // A narrow label the virtual drive takes whole: 1 pass per turn (mode 1's count) and turns
    // ten times as far apart (sled resolution 950).
    void shortLabels()
    {
        drive->page[62] = 0x03;
        drive->page[63] = 0xB6;
        drive->page[64] = 0;
        drive->page[65] = 1;
        drive->page[113] = 1;
    }
    static CCDDiscPrintProgressWindow *progress(CCDDiscDrive::Kind kind) { return CCDDiscPrintUI::progressWindow(kind); }
    static bool burning(CCDDiscDrive::Kind kind)
    {
        CCDDiscPrintJob *job = CCDDiscPrinters::job(kind);
        return job && job->isProgressLaunching();
    }

    std::shared_ptr<VirtualLabelFlashDrive::Shared> drive = std::make_shared<VirtualLabelFlashDrive::Shared>();
    MountedDeviceSource *source = nullptr;
    CCDLabelFlashIODriver *driver = nullptr;
    QStringList alerts;
    std::unique_ptr<CADocument> unshown;
    CADocument *project = nullptr;
    FakeLightScribeScript *lightScribe = nullptr;
};

const QString kAbort = QStringLiteral("Abort Printing?");
const QByteArray kMountedDisc = "/dev/sr0 /media/disc udf ro 0 0\n";
const QByteArray kNoDisc = "/dev/sda1 / ext4 rw 0 0\n";

// Quit while a label burns, from the menu and with Ctrl+Q (keys to the focused widget), each
// time pressed once more while "Abort Printing?" is up: one question. "No" keeps the burn, its
// window and the project's window; "Yes" aborts, ends the drive and quits. On either kind of
// drive.
TEST_F(DiscBurnProgramTest, QuitDuringABurnAsksOnceAndYesAbortsAndQuits)
{
    auto quitCount = std::make_shared<int>(0);
    CCApplicationShell::addWillTerminateHandler([quitCount] { ++*quitCount; });
    for (CCDDiscDrive::Kind kind : {CCDDiscDrive::Labelflash, CCDDiscDrive::LightScribe}) {
        SCOPED_TRACE(kind == CCDDiscDrive::Labelflash ? "Labelflash" : "LightScribe");
        ASSERT_TRUE(startLastingBurn(kind));
        int &quits = *quitCount;
        quits = 0;

        {
            QuestionAnswerer no([](const QString &) { return QStringLiteral("No"); }, pressCtrlQ);
            ASSERT_TRUE(printprogram::triggerMenuItem(project, QStringLiteral("terminate:")));
            QTest::qWait(50);
            EXPECT_EQ(no.asked, QStringList{kAbort});
            EXPECT_EQ(no.mostOpen, 1);
        }
        EXPECT_EQ(quits, 0);
        EXPECT_TRUE(burning(kind)) << "No keeps the burn";
        EXPECT_TRUE(progress(kind)->isVisible());
        ASSERT_TRUE(printprogram::windowOf(project));
        EXPECT_TRUE(printprogram::windowOf(project)->window()->isVisible());

        QuestionAnswerer yes([](const QString &) { return QStringLiteral("Yes"); }, pressCtrlQ);
        printprogram::bringToFront(project);
        pressCtrlQ();
        EXPECT_TRUE(waitUntil([&] { return quits > 0 && !burning(kind); }));
        QTest::qWait(50);
        EXPECT_EQ(yes.asked, QStringList{kAbort}) << "one Yes aborts";
        EXPECT_EQ(yes.mostOpen, 1);
        EXPECT_EQ(quits, 1);
        EXPECT_FALSE(burning(kind));
        EXPECT_FALSE(progress(kind)->isVisible());
        EXPECT_EQ(lumora::test::LumoraAppFixture::documents()->documents().size(), 0);
        if (kind == CCDDiscDrive::Labelflash) {
            // The drive ended: write select 0 sent, tray opened.
            EXPECT_EQ(drive->page[16], 0);
            EXPECT_EQ(drive->commands.back()[0], 0x1B);
            EXPECT_EQ(drive->commands.back()[4], 0x02);
        } else {
            EXPECT_GT(lightScribe->trayOpened.load(), 0);
            lightScribe->reset();
            QString message;
            CCDDiscPrinters::useLightScribeLibrary(QString(), &message);
        }
        // The next kind in a new project window.
        unshown = emptyProject();
        project = unshown.get();
    }
}

// Abort in the progress window asks "Abort Printing?"; Ctrl+Q while it is up asks nothing more
// but takes its answer: Yes aborts the burn and quits.
TEST_F(DiscBurnProgramTest, AQuitWhileAbortIsAskedTakesItsAnswer)
{
    auto quits = std::make_shared<int>(0);
    CCApplicationShell::addWillTerminateHandler([quits] { ++*quits; });
    ASSERT_TRUE(startLastingBurn(CCDDiscDrive::Labelflash));
    QuestionAnswerer yes([](const QString &) { return QStringLiteral("Yes"); }, pressCtrlQ);
    QTest::mouseClick(progress(CCDDiscDrive::Labelflash)->button(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return *quits > 0 && !burning(CCDDiscDrive::Labelflash); }));
    QTest::qWait(50);
    EXPECT_EQ(yes.asked, QStringList{kAbort});
    EXPECT_EQ(yes.mostOpen, 1);
    EXPECT_EQ(*quits, 1);
    EXPECT_EQ(lumora::test::LumoraAppFixture::documents()->documents().size(), 0);
}

// A drive answering "long write in progress" (2/04h/08h) to every write: Abort is honoured
// between the drive's retries, which come 50 ms apart (a second holds about 20 of them); the
// burn ends, the drive is ended, and no error is shown.
TEST_F(DiscBurnProgramTest, AbortIsHonouredWhileTheDriveStaysBusy)
{
    drive->repeatLastWriteSense = true;
    drive->lastWriteSenseRepeats = {2, 0x04, 0x08};
    ASSERT_TRUE(burnLabelflash());
    ASSERT_TRUE(waitUntil([&] { return drive->writes.load() > 3; }));
    int writesAtYes = -1;
    QuestionAnswerer answers([&](const QString &text) {
        if (text == kAbort)
            writesAtYes = drive->writes.load();
        return text == kAbort ? QStringLiteral("Yes") : QStringLiteral("OK");
    });
    QTest::mouseClick(progress(CCDDiscDrive::Labelflash)->button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !burning(CCDDiscDrive::Labelflash); }, 10000)) << "the burn keeps going";
    EXPECT_EQ(answers.asked, QStringList{kAbort});
    EXPECT_GE(writesAtYes, 0);
    EXPECT_LE(drive->writes.load() - writesAtYes, 21) << "tries after the abort";
    EXPECT_FALSE(progress(CCDDiscDrive::Labelflash)->isVisible());
    EXPECT_EQ(drive->page[16], 0);
    EXPECT_EQ(drive->commands.back()[0], 0x1B);
}

// A drive that never becomes ready ends the burn with its writing error after a bounded number
// of tries: the driver's (5 here, 600 in the program) four times over.
TEST_F(DiscBurnProgramTest, ADriveThatNeverBecomesReadyEndsTheBurnWithItsError)
{
    driver->setLongWriteRetry(5, 0);
    drive->repeatLastWriteSense = true;
    drive->lastWriteSenseRepeats = {2, 0x04, 0x08};
    QuestionAnswerer answers([](const QString &) { return QStringLiteral("OK"); });
    ASSERT_TRUE(burnLabelflash());
    ASSERT_TRUE(waitUntil([&] { return !burning(CCDDiscDrive::Labelflash); }, 10000)) << "the burn keeps going";
    ASSERT_EQ(answers.asked.size(), 1);
    EXPECT_TRUE(answers.asked.first().contains(QLatin1String("Writing Error[Sense=2,Asc=4,Ascq=8]")))
        << answers.asked.first().toStdString();
    EXPECT_EQ(drive->writes.load(), 20);
    EXPECT_NE(progress(CCDDiscDrive::Labelflash)->statusText(), QStringLiteral("Label printed successfully."));
    EXPECT_EQ(drive->page[16], 0);
    EXPECT_EQ(drive->commands.back()[0], 0x1B);
}

// An underrun on the last group writes that group again, as on the last group of a revolution;
// only then is the label printed.
TEST_F(DiscBurnProgramTest, AnUnderrunOnTheLastGroupWritesItAgain)
{
    shortLabels();
    QuestionAnswerer answers([](const QString &) { return QStringLiteral("OK"); });
    ASSERT_TRUE(burnLabelflash(QStringLiteral("Draft")));
    ASSERT_TRUE(waitUntil([&] { return !burning(CCDDiscDrive::Labelflash); }));
    ASSERT_EQ(progress(CCDDiscDrive::Labelflash)->statusText(), QStringLiteral("Label printed successfully."));
    const std::vector<unsigned> whole = writeAddresses(*drive);
    ASSERT_GT(whole.size(), 10u);
    QTest::mouseClick(progress(CCDDiscDrive::Labelflash)->button(), Qt::LeftButton); // OK

    drive->commands.clear();
    drive->dataOut.clear();
    drive->writes = 0;
    drive->senseAtWrite[int(whole.size())] = {3, 0x0C, 0x09};
    CCDPrintViewController *dialog = openPrint();
    ASSERT_TRUE(dialog && dialog->isLabelFlashDiscPresent());
    choose(dialog->labelFlashContrastLevel(), QStringLiteral("Draft"));
    ASSERT_TRUE(next(dialog, CCDPrintViewController::PrintOnLabelflash));
    ASSERT_TRUE(waitUntil([&] { return !burning(CCDDiscDrive::Labelflash); }));
    const std::vector<unsigned> lbas = writeAddresses(*drive);
    ASSERT_EQ(lbas.size(), whole.size() + 1);
    EXPECT_EQ(lbas.back(), whole.back());
    EXPECT_EQ(lbas[lbas.size() - 2], whole.back()) << "the last group is written again";
    EXPECT_EQ(progress(CCDDiscDrive::Labelflash)->statusText(), QStringLiteral("Label printed successfully."));
    EXPECT_TRUE(answers.asked.isEmpty()) << answers.asked.join(QLatin1Char('\n')).toStdString();
}

// The quality's passes come from the selected spindle mode's revolution count, on the default
// page (no count stored: 95 x 5 x 7875 / 8 / 33000 = 14) Draft 14, Normal 35, Best 56; the page
// the drive receives when the burn starts carries the chosen count.
TEST_F(DiscBurnProgramTest, TheChosenQualitysPassesReachTheDrive)
{
    addDisc(kDocTypeLabelFlashFull, QString::fromUtf8("Labelflash™ Full Label"));
    CCDPrintViewController *dialog = openPrint();
    ASSERT_TRUE(dialog && dialog->isLabelFlashDiscPresent()) << alerts.join(QLatin1Char('\n')).toStdString();
    for (const auto &[quality, passes] : std::initializer_list<std::pair<const char *, unsigned>>{
             {"Draft", 14}, {"Normal", 35}, {"Best", 56}}) {
        choose(dialog->labelFlashContrastLevel(), QString::fromLatin1(quality));
        EXPECT_EQ(dialog->labelFlashPasses(), passes) << quality;
    }
    ASSERT_TRUE(next(dialog, CCDPrintViewController::PrintOnLabelflash));
    ASSERT_TRUE(waitUntil([&] { return drive->writes.load() > 0; }));
    QuestionAnswerer answers([](const QString &) { return QStringLiteral("Yes"); });
    QTest::mouseClick(progress(CCDDiscDrive::Labelflash)->button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !burning(CCDDiscDrive::Labelflash); }));
    const std::vector<CLlsp::Block> pages = pagesSent(*drive);
    const auto start = std::find_if(pages.begin(), pages.end(), [](const CLlsp::Block &b) { return b[16] == 1; });
    ASSERT_NE(start, pages.end()) << "the page with write select 1 starts the burn";
    EXPECT_EQ(u16(*start, 84), 56u);
}

// The print dialog offers the drive's speeds (its spindle modes); the one chosen goes to the
// drive in its mode page, the passes follow its revolution count, and the burn runs at it.
TEST_F(DiscBurnProgramTest, TheChosenSpeedReachesTheDrive)
{
    addDisc(kDocTypeLabelFlashFull, QString::fromUtf8("Labelflash™ Full Label"));
    CCDPrintViewController *dialog = openPrint();
    ASSERT_TRUE(dialog && dialog->isLabelFlashDiscPresent());
    QComboBox *speed = dialog->labelFlashSpeed();
    ASSERT_TRUE(speed);
    EXPECT_TRUE(speed->isEnabled());
    EXPECT_EQ(itemsOf(speed).mid(0, 7), (QStringList{QStringLiteral("9000 rpm"), QStringLiteral("7875 rpm"),
                                                     QStringLiteral("6750 rpm"), QStringLiteral("4500 rpm"),
                                                     QStringLiteral("2250 rpm"), QStringLiteral("1125 rpm"),
                                                     QStringLiteral("225 rpm")}));
    EXPECT_EQ(speed->currentText(), QStringLiteral("7875 rpm")) << "the drive's own mode 1";
    choose(dialog->labelFlashContrastLevel(), QStringLiteral("Best"));
    choose(speed, QStringLiteral("4500 rpm"));
    // Mode 3: 95 x 5 x 4500 / 8 / 33000 = 8 passes; Best is four times that.
    EXPECT_EQ(dialog->labelFlashSelectedSpeed(), 3u);
    EXPECT_EQ(dialog->labelFlashPasses(), 32u);
    CLlsp page;
    page.setBlock(drive->page);
    EXPECT_EQ(page.GetRotEncSelect(), 3) << "the drive holds the speed at once";
    ASSERT_TRUE(next(dialog, CCDPrintViewController::PrintOnLabelflash));
    ASSERT_TRUE(waitUntil([&] { return drive->writes.load() > 0; }));
    QuestionAnswerer answers([](const QString &) { return QStringLiteral("Yes"); });
    QTest::mouseClick(progress(CCDDiscDrive::Labelflash)->button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !burning(CCDDiscDrive::Labelflash); }));
    const std::vector<CLlsp::Block> pages = pagesSent(*drive);
    const auto start = std::find_if(pages.begin(), pages.end(), [](const CLlsp::Block &b) { return b[16] == 1; });
    ASSERT_NE(start, pages.end());
    page.setBlock(*start);
    EXPECT_EQ(page.GetRotEncSelect(), 3);
    EXPECT_EQ(page.GetOverWriteNum(), 32u);
}

// File > Print… of a Labelflash label on a disc the desktop has mounted (it carries data): the
// disc is unmounted through UDisks2 before the drive is opened, the label is burnt and the
// progress window says "Label printed successfully.". Without UDisks2 a disc that is not mounted
// burns all the same; a mounted one is refused with the reason, and nothing reaches its drive.
// The medium printed on last is Labelflash, as after any Labelflash print.
TEST_F(DiscBurnProgramTest, APrintOnAMountedDiscUnmountsItBeforeTheDriveIsOpened)
{
    shortLabels();
    addDisc(kDocTypeLabelFlashFull, QString::fromUtf8("Labelflash™ Full Label"));
    struct Case
    {
        const char *what;
        bool udisks;  // UDisks2 answers on the bus
        bool mounted; // the disc is mounted
        bool burns;   // the label is burnt
    };
    const Case cases[] = {
        {"mounted, UDisks2 unmounts it", true, true, true},
        {"not mounted, no UDisks2", false, false, true},
        {"mounted, no UDisks2", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fakeudisks::UDisksFixture udisks;
        if (c.udisks)
            ASSERT_TRUE(udisks.start());
        else
            ASSERT_FALSE(udisks.bus.address.isEmpty()) << "a private bus without UDisks2 on it";
        if (!c.mounted) {
            QMutexLocker guard(&udisks.udisks->lock);
            udisks.udisks->objects.clear();
        }
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("mounts"));
        ASSERT_TRUE(writeMountTable(table, c.mounted ? kMountedDisc : kNoDisc));
        fakeudisks::FakeUDisks *service = udisks.udisks;
        const bool throughUDisks = c.udisks;
        source->mounted = [service, throughUDisks, table](const QString &device) {
            return throughUDisks ? service->isMounted(device) : CCDUDisksUnmounter::isMounted(device, table);
        };
        source->refused = 0;
        source->opens = 0;
        driver->setUnmountBus(udisks.client());
        driver->setMountTable(table);
        drive->commands.clear();
        drive->dataOut.clear();
        drive->writes = 0;
        alerts.clear();

        QuestionAnswerer answers([](const QString &) { return QStringLiteral("OK"); });
        CCDPrintViewController *dialog = openPrint();
        ASSERT_TRUE(dialog);
        if (c.burns) {
            ASSERT_TRUE(dialog->isLabelFlashDiscPresent()) << alerts.join(QLatin1Char('\n')).toStdString();
            choose(dialog->labelFlashContrastLevel(), QStringLiteral("Draft"));
            ASSERT_TRUE(next(dialog, CCDPrintViewController::PrintOnLabelflash));
            ASSERT_TRUE(waitUntil([&] { return !burning(CCDDiscDrive::Labelflash); }));
            EXPECT_EQ(progress(CCDDiscDrive::Labelflash)->statusText(), QStringLiteral("Label printed successfully."));
            EXPECT_GT(drive->writes.load(), 10) << "the label is written";
            EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(answers.asked.isEmpty()) << answers.asked.join(QLatin1Char('\n')).toStdString();
            QTest::mouseClick(progress(CCDDiscDrive::Labelflash)->button(), Qt::LeftButton); // OK
        } else {
            // Said once; the drive whose disc stays mounted is never opened; on Labelflash, Next
            // waits for a usable drive (a click on it brings no second alert).
            EXPECT_FALSE(dialog->isLabelFlashDiscPresent());
            ASSERT_EQ(alerts.size(), 1) << alerts.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(alerts.first().contains(QLatin1String("the system's disk service cannot be reached")))
                << alerts.first().toStdString();
            EXPECT_EQ(source->opens, 0) << "the drive was opened while its disc stayed mounted";
            EXPECT_TRUE(drive->commands.empty()) << "nothing reached the drive";
            if (dialog->mediaType() == disc::Labelflash) {
                EXPECT_TRUE(dialog->printerList()->currentText().isEmpty());
                EXPECT_FALSE(dialog->printButton()->isEnabled());
                dialog->printView()->addDesignElementIntoMap(0, 0);
                QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
                EXPECT_TRUE(dialog->isVisible());
            } else {
                EXPECT_FALSE(dialog->mediumUnavailableReason(disc::Labelflash).isEmpty());
            }
            EXPECT_EQ(alerts.size(), 1) << alerts.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(source->opens, 0);
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            QTest::qWait(0);
        }
        if (c.burns) {
            EXPECT_EQ(source->refused, 0) << "the drive was opened while its disc was mounted";
        }
        if (c.udisks && c.mounted) {
            QMutexLocker guard(&udisks.udisks->lock);
            EXPECT_TRUE(udisks.udisks->unmounted.contains(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sr0")));
        }
        source->mounted = {};
    }
}

// Without UDisks2 a disc the desktop has mounted keeps Labelflash™ from being used, said once
// (the dialog opens on paper). Once the user has unmounted it, choosing the medium again in the
// same print dialog (its pop-up opened with a click, the item taken with the keys) finds the
// drive and its disc, and the label burns.
TEST_F(DiscBurnProgramTest, LabelflashCanBeChosenAgainOnceTheUserHasUnmountedTheDisc)
{
    shortLabels();
    addDisc(kDocTypeLabelFlashFull, QString::fromUtf8("Labelflash™ Full Label"));
    fakeudisks::UDisksFixture udisks;
    ASSERT_FALSE(udisks.bus.address.isEmpty()) << "a private bus without UDisks2 on it";
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("mounts"));
    ASSERT_TRUE(writeMountTable(table, kMountedDisc));
    source->mounted = [table](const QString &device) { return CCDUDisksUnmounter::isMounted(device, table); };
    driver->setUnmountBus(udisks.client());
    driver->setMountTable(table);

    CCDPrintViewController *dialog = openPrint();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(alerts.size(), 1) << alerts.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(dialog->mediumUnavailableReason(disc::Labelflash).isEmpty());
    ASSERT_FALSE(dialog->isLabelFlashDiscPresent());

    // The user unmounts the disc, then picks Labelflash™ (the last medium) in the pop-up.
    ASSERT_TRUE(writeMountTable(table, kNoDisc));
    QTest::mouseClick(dialog->mediaTypePopup(), Qt::LeftButton);
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(dialog->mediumUnavailableReason(disc::Labelflash).isEmpty())
        << dialog->mediumUnavailableReason(disc::Labelflash).toStdString();
    ASSERT_EQ(dialog->mediaType(), disc::Labelflash);
    ASSERT_TRUE(dialog->isLabelFlashDiscPresent()) << alerts.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(dialog->printerList()->currentText().isEmpty());
    EXPECT_TRUE(dialog->printButton()->isEnabled());
    EXPECT_EQ(alerts.size(), 1) << alerts.join(QLatin1Char('\n')).toStdString();

    QuestionAnswerer answers([](const QString &) { return QStringLiteral("OK"); });
    choose(dialog->labelFlashContrastLevel(), QStringLiteral("Draft"));
    ASSERT_TRUE(next(dialog, CCDPrintViewController::PrintOnLabelflash));
    ASSERT_TRUE(waitUntil([&] { return !burning(CCDDiscDrive::Labelflash); }));
    EXPECT_EQ(progress(CCDDiscDrive::Labelflash)->statusText(), QStringLiteral("Label printed successfully."));
    EXPECT_GT(drive->writes.load(), 10) << "the label is written";
    QTest::mouseClick(progress(CCDDiscDrive::Labelflash)->button(), Qt::LeftButton); // OK
    source->mounted = {};
}

} // namespace
