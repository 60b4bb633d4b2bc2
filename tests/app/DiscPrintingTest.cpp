// Printing on discs in the assembled program: File > Print… offers the disc media and says why
// one cannot be chosen, and Quit asks the disc printers first.

#include "common/LumoraAppFixture.h"
#include "FakeLightScribeScript.h"
#include "discprint/CCDDiscPrinters.h"
#include "discprint/CCDLabelFlashIODriver.h"
#include "discprint/CCDUDisksUnmounter.h"
#include "discprint/FakeUDisks.h"
#include "discprint/LSLibrary.h"
#include "discprint/VirtualLabelFlashDrive.h"
#include "document/CADocument.h"
#include "model/CFTADocument.h"
#include "discprint/ui/CCDPrintingAlertController.h"
#include "document/ui/CADocumentController.h"
#include "mainwindow/CCMainWindowController.h"
#include "printing/ui/CCDDirectDiscOutput.h"
#include "printing/ui/CCDPrintViewController.h"
#include "shell/CCDMainPropertiesController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QPushButton>
#include <QTest>

#include <dlfcn.h>

using lumora::test::LumoraAppFixture;

namespace {

using DiscPrinting = LumoraAppFixture;

CCDPrintViewController *shownPrintDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<CCDPrintViewController *>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST_F(DiscPrinting, PrintOffersTheDiscMediaAndSaysWhyOneCannotBeChosen)
{
    ASSERT_TRUE(window);
    ASSERT_TRUE(trigger(item("File", "Print…")));
    CCDPrintViewController *dialog = shownPrintDialog();
    ASSERT_TRUE(dialog);
    QStringList media;
    for (int i = 0; i < dialog->mediaTypePopup()->count(); ++i)
        media << dialog->mediaTypePopup()->itemText(i);
    EXPECT_EQ(media, (QStringList{QStringLiteral("Paper"), QStringLiteral("Direct to CD/DVD"), QStringLiteral("LightScribe"),
                                  QString::fromUtf8("Labelflash\u2122")}));
    // The test's machine has no printer with a tray and no burning drive.
    EXPECT_TRUE(dialog->mediumUnavailableReason(0).isEmpty());
    for (int medium : {1, 2, 3})
        EXPECT_FALSE(dialog->mediumUnavailableReason(medium).isEmpty()) << medium;
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_FALSE(shownPrintDialog());
}

// Quit while a disc is burnt and the user keeps it running: the program and its window stay;
// a print being aborted lets the program quit once it has stopped.
TEST_F(DiscPrinting, QuitAsksTheDiscPrintersFirst)
{
    ASSERT_TRUE(window);
    CADocumentController *guard = CADocumentController::shared();
    ASSERT_TRUE(guard) << "the start-up makes the program's document controller";
    int reply = 0;
    CCDDirectDiscOutput::Backend printer;
    printer.drives = [] { return QList<CCDDirectDiscOutput::Drive>(); };
    printer.isPrinting = [](CCDDirectDiscOutput::Kind kind) { return kind == CCDDirectDiscOutput::Labelflash; };
    printer.terminateReply = [&reply](CCDDirectDiscOutput::Kind kind) { return kind == CCDDirectDiscOutput::Labelflash ? reply : 1; };
    CCDDirectDiscOutput::setBackend(printer);

    QPointer<QWidget> documentWindow = window->window();
    ASSERT_TRUE(trigger(item("Lumora", "Quit Lumora")));
    QTest::qWait(0);
    EXPECT_TRUE(documentWindow && documentWindow->isVisible()) << "the burn goes on, and so does the program";

    reply = 2;
    EXPECT_EQ(guard->applicationShouldTerminate(), CCDiscPrinter::TerminateLater);
    int quits = 0;
    QObject::connect(guard, &CADocumentController::terminateNow, guard, [&quits] { ++quits; }, Qt::SingleShotConnection);
    CCDDirectDiscOutput::quitMayProceed();
    EXPECT_EQ(quits, 1);
    // The program's own printers again: nothing prints, the quit goes ahead.
    CCDDirectDiscOutput::installDiscPrinters();
    EXPECT_EQ(guard->applicationShouldTerminate(), CCDiscPrinter::TerminateNow);
}

// Preferences > Printing chooses the LightScribe host library: a file lacking an entry point is
// refused with the reason and changes nothing; a whole library is taken at once and its drive
// becomes a medium of the print dialog; Default goes back to the system's library (none here).
TEST_F(DiscPrinting, PreferencesChooseTheLightScribeLibrary)
{
    ASSERT_TRUE(window);
    ASSERT_TRUE(trigger(item("Lumora", "Preferences…")));
    CCDMainPropertiesController *preferences = CCDMainPropertiesController::properties();
    ASSERT_TRUE(preferences->isVisible());
    preferences->preferencesTabChange(2);
    QLineEdit *field = preferences->lightScribeLibraryField();
    ASSERT_TRUE(field && field->isVisibleTo(preferences)) << "the start-up installs the library's owner";
    const QString key = QStringLiteral("VoskLightScribeLibraryPath");

    field->setFocus();
    field->setText(QStringLiteral(FAKE_LIGHTSCRIBE_PARTIAL_LIBRARY));
    Q_EMIT field->editingFinished();
    EXPECT_FALSE(QSettings().contains(key));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(preferences->lightScribeMessage()->text().contains(QLatin1String("LS_DiscPrintSession_SetSavePrintFile")))
        << preferences->lightScribeMessage()->text().toStdString();
    EXPECT_FALSE(LSLibrary::shared().isLoaded());

    field->setText(QStringLiteral(FAKE_LIGHTSCRIBE_LIBRARY));
    Q_EMIT field->editingFinished();
    EXPECT_EQ(QSettings().value(key).toString(), QStringLiteral(FAKE_LIGHTSCRIBE_LIBRARY));
    ASSERT_TRUE(LSLibrary::shared().isLoaded());
    auto script = reinterpret_cast<FakeLightScribeScript *(*)()>(dlsym(LSLibrary::shared().dlHandle(), "fakeLightScribeScript"));
    ASSERT_TRUE(script);
    script()->reset();
    script()->drives.push_back({"Lumora Test Writer", "Lumora", "LS-1", 1});
    preferences->close();

    ASSERT_TRUE(trigger(item("File", "Print…")));
    CCDPrintViewController *dialog = shownPrintDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->mediumUnavailableReason(2).isEmpty()) << dialog->mediumUnavailableReason(2).toStdString();
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTest::qWait(0);
    script()->reset();

    ASSERT_TRUE(trigger(item("Lumora", "Preferences…")));
    preferences->preferencesTabChange(2);
    QTest::mouseClick(preferences->lightScribeDefaultButton(), Qt::LeftButton);
    EXPECT_FALSE(QSettings().contains(key));
    EXPECT_FALSE(LSLibrary::shared().isLoaded());
    EXPECT_FALSE(preferences->lightScribeMessage()->text().isEmpty());
    preferences->close();
}

// Help > Direct-to-Disc Printing… shows the tips of tray printing whatever "Don't show next
// time" says; OK puts them away.
TEST_F(DiscPrinting, HelpShowsTheDirectToDiscTips)
{
    ASSERT_TRUE(window);
    QSettings().setValue(QLatin1String(CCDPrintingAlertController::kShowKey), false);
    ASSERT_TRUE(trigger(item("Help", "Direct-to-Disc Printing…")));
    CCDPrintingAlertController *tips = CCDPrintingAlertController::printingAlert();
    ASSERT_TRUE(tips->isVisible());
    EXPECT_EQ(tips->windowTitle(), QStringLiteral("Direct-to-Disc Printing"));
    const QString text = tips->textField()->text();
    EXPECT_TRUE(text.contains(QLatin1String("For successful printing on CD/DVD")));
    // The tips name what this program shows: its Tray Type pop-up, Next and Print…, the system
    // print dialog's Properties; no Layout drop-down or triangle of another system's dialog.
    EXPECT_FALSE(text.contains(QLatin1String("Layout drop-down")));
    EXPECT_FALSE(text.contains(QLatin1String("downward triangle")));
    for (const char *control : {"Tray Type &gt; Page Setup", "Click Next", "click Print", "Properties"})
        EXPECT_TRUE(text.contains(QLatin1String(control))) << control;
    QPushButton *ok = nullptr;
    for (QPushButton *button : tips->findChildren<QPushButton *>())
        if (button->text() == QLatin1String("OK"))
            ok = button;
    ASSERT_TRUE(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(tips->isVisible());
}

// Changing the design element to a DiscT@2 label measures the disc in the Labelflash drive. The
// disc carries data the desktop may have mounted, which keeps the drive from being held: it is
// unmounted (through UDisks2) before the drive is opened. Without UDisks2 a disc that is not
// mounted is measured all the same; only a mounted one is refused, with the reason.
TEST_F(DiscPrinting, ChangingToDiscT2UnmountsTheDiscBeforeTheDriveIsHeld)
{
    ASSERT_TRUE(window && document);
    struct Case
    {
        const char *what;
        bool udisks;       // UDisks2 answers on the bus
        bool mounted;      // the disc is mounted
        bool measured;     // the element becomes a DiscT@2 label
    };
    const Case cases[] = {
        {"mounted, UDisks2 unmounts it", true, true, true},
        {"not mounted, no UDisks2", false, false, true},
        {"mounted, no UDisks2", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(reopenFixture());
        fakeudisks::UDisksFixture udisks;
        if (c.udisks)
            ASSERT_TRUE(udisks.start());
        else
            ASSERT_FALSE(udisks.bus.address.isEmpty());
        if (!c.mounted) {
            QMutexLocker guard(&udisks.udisks->lock);
            udisks.udisks->objects.clear();
        }
        QTemporaryDir dir;
        const QString table = dir.filePath(QStringLiteral("mounts"));
        {
            QFile file(table);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.mounted ? "/dev/sr0 /media/disc udf ro 0 0\n" : "/dev/sda1 / ext4 rw 0 0\n");
        }
        // A recorded DVD-R whose data end at 29.4 mm; a mounted disc refuses exclusive access.
        auto drive = std::make_shared<VirtualLabelFlashDrive::Shared>();
        drive->toc = VirtualLabelFlashDrive::tocReply(1, 0x23080, 2);
        struct Source : VirtualDeviceSource
        {
            std::function<bool()> mounted;
            std::unique_ptr<ScsiTransport> open(const QString &name) override
            {
                return mounted() ? nullptr : VirtualDeviceSource::open(name);
            }
        };
        auto source = std::make_unique<Source>();
        source->devices[QStringLiteral("/dev/sr0")] = drive;
        fakeudisks::FakeUDisks *service = udisks.udisks;
        const bool throughUDisks = c.udisks;
        source->mounted = [service, throughUDisks, table] {
            return throughUDisks ? service->isMounted(QStringLiteral("/dev/sr0"))
                                 : CCDUDisksUnmounter::isMounted(QStringLiteral("/dev/sr0"), table);
        };
        auto *driver = new CCDLabelFlashIODriver(std::move(source));
        driver->setUnmountBus(udisks.client());
        driver->setMountTable(table);
        CCDDiscPrinters::setLabelFlashDriver(driver);
        CCDDirectDiscOutput::installDiscPrinters();
        QStringList alerts;
        CCDDirectDiscOutput::setAlert([&alerts](const QString &title, const QString &text) { alerts << title + QLatin1Char('|') + text; });

        ASSERT_TRUE(trigger(item("File", "Design Element", "Change", QString::fromUtf8("DiscT@2\u2122 Label"))));
        QTest::qWait(0);
        ASSERT_TRUE(document->currentElement());
        EXPECT_EQ(document->currentElement()->getDocumentType() == 29, c.measured);
        if (c.measured) {
            EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
            bool measuredDisc = false;
            for (const auto &command : drive->commands)
                measuredDisc = measuredDisc || command[0] == 0x43;
            EXPECT_TRUE(measuredDisc) << "the disc's table of contents is read";
        } else {
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_TRUE(alerts.first().contains(QLatin1String("the system's disk service cannot be reached")))
                << alerts.first().toStdString();
        }
        if (c.udisks && c.mounted) {
            QMutexLocker guard(&udisks.udisks->lock);
            EXPECT_TRUE(udisks.udisks->unmounted.contains(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sr0")));
        }
        CCDDirectDiscOutput::setAlert({});
        CCDDiscPrinters::setLabelFlashDriver(new CCDLabelFlashIODriver(std::make_unique<LinuxScsiDeviceSource>()));
        CCDDirectDiscOutput::installDiscPrinters();
    }
}

} // namespace
