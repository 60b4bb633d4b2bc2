// Disc-tray printers: the queues whose driver offers a CD/DVD tray, the tray paper of an Epson
// tray paper and the options a tray job sends, through a CUPS server of the test's own with
// drivers (PPDs) of our own; File > Print… runs in the assembled program.
#include "PrintDialogTestSupport.h"
#include "PrintingSheetTestSupport.h"
#include "PrintingTestSupport.h"
#include "PrintingProgram.h"
#include "PrivateCups.h"

#include "document/ui/CCPrintCommand.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPageSizeFormats.h"
#include "formats/CCDPaperFormats.h"
#include "formats/FTPaperChoice.h"
#include "formats/ui/CCDFormatsUi.h"
#include "printing/CCDPrintInfo.h"
#include "printing/CCDTrayPrinters.h"
#include "printing/ui/CCDPrintRun.h"
#include "printing/ui/CCDPrintViewController.h"
#include "discprint/CCDDiscPrintHelpers.h"
#include "discprint/ui/CCDPrintingAlertController.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <tuple>

using namespace sheettest;

namespace {

QByteArray ppdText(const char *name)
{
    return printingtest::fileBytes(QStringLiteral(LUMORA_TEST_DATA "/") + QLatin1String(name));
}

TEST(TrayPrinterNames, SlotsAndMediaThatNameADiscTray)
{
    for (const auto &[name, tray] : std::initializer_list<std::pair<const char *, bool>>{
             {"CD/DVD Tray", true}, {"CDTray", true}, {"CD-DVD", true}, {"cddvd", true}, {"Printable Disc", true},
             {"PrintableDisk", true}, {"DVD Tray", true}, {"CD", true}, {"cd-r", true}, {"DVD", true},
             {"Auto", false}, {"Manual Feed", false}, {"Cassette", false}, {"Photo Paper", false},
             {"Card Stock", false}, {"", false}}) {
        EXPECT_EQ(CCDTrayPrinters::isDiscTrayName(QString::fromUtf8(name)), tray) << name;
    }
}

TEST(TrayPrinterNames, DriverDescriptionsAreReadFromTheirPpd)
{
    const CCDPrinterDescription tray = CCDTrayPrinters::parsePpd(ppdText("lumora-test-tray.ppd"), QStringLiteral("t"));
    EXPECT_EQ(tray.model, QStringLiteral("Lumora Tray Photo"));
    EXPECT_EQ(tray.discSlot(), QStringLiteral("CDTray"));
    EXPECT_EQ(tray.discMedia(), QString());
    EXPECT_TRUE(tray.isTrayPrinter());
    EXPECT_EQ(tray.defaults.value(QStringLiteral("InputSlot")), QStringLiteral("Auto"));
    EXPECT_EQ(tray.defaults.value(QStringLiteral("MediaType")), QStringLiteral("Plain"));
    const CCDPpdPageSize *paper = tray.pageSizeNamed(QStringLiteral("a4 (cd/dvd)"));
    ASSERT_TRUE(paper);
    EXPECT_EQ(paper->keyword, QStringLiteral("A4CDDVD"));
    EXPECT_EQ(paper->points, QSizeF(595, 842));

    const CCDPrinterDescription r800 = CCDTrayPrinters::parsePpd(ppdText("lumora-test-tray-r800.ppd"));
    EXPECT_EQ(r800.discSlot(), QString());
    EXPECT_EQ(r800.discMedia(), QStringLiteral("PrintableDisc"));
    EXPECT_TRUE(r800.isTrayPrinter());

    EXPECT_FALSE(CCDTrayPrinters::parsePpd(ppdText("lumora-test-pdf.ppd")).isTrayPrinter());
    // A quoted value over several lines is no keyword line; damaged text reads as nothing.
    const CCDPrinterDescription folded = CCDTrayPrinters::parsePpd(
        "*InputSlot Auto/Auto: \"line one\n*InputSlot CD/Not a choice\nend\"\n*MediaType Disc/Disc: \"x\"\n");
    EXPECT_EQ(folded.inputSlots.size(), 1);
    EXPECT_EQ(folded.discMedia(), QStringLiteral("Disc"));
    EXPECT_FALSE(CCDTrayPrinters::parsePpd(QByteArray("\x00\xff*:*/ \n*", 8)).isTrayPrinter());
}

TEST(TrayPrinterNames, EveryPageSizeGetsTheDimensionsGivenForItsName)
{
    // Each size with the dimensions the last valid *PaperDimension of its name after it gives;
    // a name given twice gets them for both, one given after its last dimension none.
    const CCDPrinterDescription d = CCDTrayPrinters::parsePpd(
        "*PaperDimension Early/Early: \"50 60\"\n"
        "*PageSize Early/Early: \"\"\n"
        "*PageSize A4/A4: \"\"\n"
        "*PageSize Twice/Twice: \"\"\n"
        "*PageSize Twice/Twice again: \"\"\n"
        "*PageSize Later/Later: \"\"\n"
        "*PaperDimension A4/A4: \"595 842\"\n"
        "*PaperDimension Twice/Twice: \"100 200\"\n"
        "*PaperDimension Later/Later: \"10 20\"\n"
        "*PageSize Later/Later last: \"\"\n"
        "*PaperDimension Twice/Twice: \"300 400\"\n"
        "*PaperDimension A4/A4: \"0 842\"\n"
        "*PaperDimension A4/A4: \"wide tall\"\n");
    const QList<std::pair<QString, QSizeF>> expected = {
        {QStringLiteral("Early"), QSizeF()},          {QStringLiteral("A4"), QSizeF(595, 842)},
        {QStringLiteral("Twice"), QSizeF(300, 400)},  {QStringLiteral("Twice again"), QSizeF(300, 400)},
        {QStringLiteral("Later"), QSizeF(10, 20)},    {QStringLiteral("Later last"), QSizeF()},
    };
    ASSERT_EQ(d.pageSizes.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first.toStdString());
        EXPECT_EQ(d.pageSizes[i].text, expected[i].first);
        EXPECT_EQ(d.pageSizes[i].points, expected[i].second);
    }

    // A driver with many sizes, their dimensions in the other order: each its own.
    constexpr int kSizes = 20000;
    QByteArray many;
    for (int i = 0; i < kSizes; ++i)
        many += "*PageSize S" + QByteArray::number(i) + ": \"\"\n";
    for (int i = kSizes - 1; i >= 0; --i)
        many += "*PaperDimension S" + QByteArray::number(i) + ": \"" + QByteArray::number(i % 1000 + 1) + ' '
            + QByteArray::number(i / 1000 + 1) + "\"\n";
    const CCDPrinterDescription large = CCDTrayPrinters::parsePpd(many);
    ASSERT_EQ(large.pageSizes.size(), kSizes);
    int paired = 0;
    for (int i = 0; i < kSizes; ++i)
        paired += large.pageSizes[i].points == QSizeF(i % 1000 + 1, i / 1000 + 1);
    EXPECT_EQ(paired, kSizes);
}

class TrayPrinterTest : public PrivateCupsTest
{
protected:
    void SetUp() override
    {
        PrivateCupsTest::SetUp();
        if (IsSkipped())
            return;
        QString error;
        ASSERT_TRUE(cups.addQueueWithPpd(kTray, QStringLiteral(LUMORA_TEST_DATA "/lumora-test-tray.ppd"), &error))
            << error.toStdString();
        ASSERT_TRUE(cups.addQueueWithPpd(kR800, QStringLiteral(LUMORA_TEST_DATA "/lumora-test-tray-r800.ppd"), &error))
            << error.toStdString();
        ASSERT_TRUE(cups.addQueue(kOffice, &error)) << error.toStdString();
        epson = CCDPaperFormats::getShared().paperFormatById(QStringLiteral("Epson Tray Type 1 (CD Tray)"));
        ASSERT_TRUE(epson);
    }

    const QString kTray = QStringLiteral("Photo_Tray");
    const QString kR800 = QStringLiteral("Stylus_R800");
    const QString kOffice = QStringLiteral("Office");
    CCDPaperFormatPtr epson;
};

TEST_F(TrayPrinterTest, TrayPrintersAreTheQueuesWhoseDriverOffersATray)
{
    EXPECT_EQ(CCDTrayPrinters::trayPrinters({kOffice, kTray, QStringLiteral("gone"), kR800}), (QStringList{kTray, kR800}));
    const std::optional<CCDPrinterDescription> r800 = CCDTrayPrinters::describe(kR800);
    ASSERT_TRUE(r800);
    EXPECT_EQ(r800->model, QStringLiteral("EPSON Stylus Photo R800"));
    EXPECT_FALSE(CCDTrayPrinters::describe(QStringLiteral("gone")));
}

// The tray paper and the options of a tray job, printer by printer: the remembered paper first,
// the R800's manual feed, the driver's "A4 (CD/DVD)"; the tray's slot and medium.
TEST_F(TrayPrinterTest, PresetsBecomeTheDriversOptionsAndPaper)
{
    const QSizeF a4(595.3, 841.9);
    struct Case
    {
        const char *name;
        QString printer;
        const CCDPaperFormat *paper;
        QVariant remembered;
        QString paperName;   // after the page set-up
        QSizeF size;         // after the page set-up
        QStringList options; // of the job
    } cases[] = {
        {"Epson tray paper on a tray printer", kTray, epson.get(), {}, QStringLiteral("A4CDDVD"), a4,
         {QStringLiteral("InputSlot"), QStringLiteral("CDTray"), QStringLiteral("PageSize"), QStringLiteral("A4CDDVD")}},
        {"on an R800", kR800, epson.get(), {}, QStringLiteral("A4Manual"), a4,
         {QStringLiteral("MediaType"), QStringLiteral("PrintableDisc"), QStringLiteral("PageSize"), QStringLiteral("A4Manual")}},
        {"remembered paper and size", kTray, epson.get(),
         QVariantMap{{QStringLiteral("PaperName"), QStringLiteral("Letter")}, {QStringLiteral("PaperWidth"), 612.0},
                     {QStringLiteral("PaperHeight"), 792.0}},
         QStringLiteral("Letter"), QSizeF(612, 792),
         {QStringLiteral("InputSlot"), QStringLiteral("CDTray"), QStringLiteral("PageSize"), QStringLiteral("Letter")}},
        {"remembered width 0 sets the name only", kTray, epson.get(),
         QVariantMap{{QStringLiteral("PaperName"), QStringLiteral("Letter")}, {QStringLiteral("PaperWidth"), 0.0},
                     {QStringLiteral("PaperHeight"), 792.0}},
         QStringLiteral("Letter"), a4,
         {QStringLiteral("InputSlot"), QStringLiteral("CDTray"), QStringLiteral("PageSize"), QStringLiteral("Letter")}},
        {"printer without a tray", kOffice, epson.get(), {}, QString(), a4, {}},
        {"label sheet on a tray printer", kTray, nullptr, {}, QString(), a4, {}},
    };
    const CCDPaperFormatPtr sheet = CCDPaperFormats::getShared().paperFormatById(QStringLiteral("Avery L6015"));
    ASSERT_TRUE(sheet);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSettings().remove(QStringLiteral("VoskEpsonPageSetupManualPaperNames"));
        if (c.remembered.isValid())
            QSettings().setValue(QStringLiteral("VoskEpsonPageSetupManualPaperNames"), QVariantMap{{c.printer, c.remembered}});
        CCDPrintInfo info;
        info.setPrinterName(c.printer);
        info.setPaperSize(a4);
        const CCDPaperFormat *paper = c.paper ? c.paper : sheet.get();
        CCDTrayPrinters::setEpsonDirectPrintingPageSetup(info, paper);
        EXPECT_EQ(info.paperName(), c.paperName);
        EXPECT_EQ(info.paperSize(), c.size);
        EXPECT_EQ(CCDTrayPrinters::jobOptions(info, paper), c.options);
    }
}

// A printer is looked up by its id (the queue), also when the print info names it by the
// description a desktop shows: the R800 is known by an id holding "R800" (whatever its driver)
// or by its driver; a name no printer has gets no tray paper and no tray options.
TEST_F(TrayPrinterTest, TrayPresetsFindThePrinterByItsId)
{
    QString error;
    ASSERT_TRUE(cups.setDescription(kR800, QStringLiteral("Desk photo printer"), &error)) << error.toStdString();
    ASSERT_TRUE(cups.setDescription(kTray, QStringLiteral("Photo printer with a disc tray"), &error)) << error.toStdString();
    ASSERT_TRUE(cups.addQueueWithPpd(QStringLiteral("Spare_R800"), QStringLiteral(LUMORA_TEST_DATA "/lumora-test-tray.ppd"), &error))
        << error.toStdString();
    QSettings().remove(QStringLiteral("VoskEpsonPageSetupManualPaperNames"));
    const QString slot = QStringLiteral("InputSlot"), media = QStringLiteral("MediaType"), size = QStringLiteral("PageSize");
    for (const auto &[printer, paperName, options] : std::initializer_list<std::tuple<QString, QString, QStringList>>{
             {QStringLiteral("Desk photo printer"), QStringLiteral("A4Manual"),
              {media, QStringLiteral("PrintableDisc"), size, QStringLiteral("A4Manual")}},
             {QStringLiteral("Photo printer with a disc tray"), QStringLiteral("A4CDDVD"),
              {slot, QStringLiteral("CDTray"), size, QStringLiteral("A4CDDVD")}},
             {QStringLiteral("Spare_R800"), QStringLiteral("A4 (Manual Feed)"),
              {slot, QStringLiteral("CDTray"), size, QStringLiteral("A4 (Manual Feed)")}},
             {QStringLiteral("Nobody"), QString(), {}}}) {
        SCOPED_TRACE(printer.toStdString());
        CCDPrintInfo info;
        info.setPrinterName(printer);
        CCDTrayPrinters::setEpsonDirectPrintingPageSetup(info, epson.get());
        EXPECT_EQ(info.paperName(), paperName);
        EXPECT_EQ(CCDTrayPrinters::jobOptions(info, epson.get()), options);
    }
    EXPECT_EQ(CCDTrayPrinters::trayPrinters({QStringLiteral("Desk photo printer"), kOffice, QStringLiteral("Nobody"),
                                             QStringLiteral("Photo printer with a disc tray")}),
              (QStringList{QStringLiteral("Desk photo printer"), QStringLiteral("Photo printer with a disc tray")}));
}

// The scripted tray print finds the disc publisher by its printer id: a default printer that
// only calls itself one is passed over for the first queue whose id names a publisher.
TEST_F(TrayPrinterTest, ScriptedTrayPrintFindsThePublisherByItsId)
{
    QString error;
    const QString studio = QStringLiteral("Studio"), publisher = QStringLiteral("Bay2_Disc_Publisher");
    ASSERT_TRUE(cups.addQueue(studio, &error)) << error.toStdString();
    ASSERT_TRUE(cups.setDescription(studio, QStringLiteral("Primera Bravo in the studio"), &error)) << error.toStdString();
    ASSERT_TRUE(cups.setDefault(studio, &error)) << error.toStdString();
    ASSERT_TRUE(cups.addQueue(publisher, &error)) << error.toStdString();
    ASSERT_TRUE(cups.setDescription(publisher, QStringLiteral("Upstairs"), &error)) << error.toStdString();
    auto project = emptyProject();
    CFTADocument *disc = addElement(project.get(), kDocTypeDisc, 340, 340);
    printingtest::addFilled(disc, QRectF(0, 0, 340, 340), Qt::red);

    ASSERT_TRUE(CCPrintCommand::printOnDiscTray(project.get(), false, &error)) << error.toStdString();
    EXPECT_TRUE(cups.waitForOutput(publisher)) << "the publisher's queue wrote no PDF";
    EXPECT_FALSE(QFileInfo::exists(cups.outputOf(studio)));
}

// File > Print… on an Epson tray paper: "Direct to CD/DVD" offers the tray printers only, the
// job asks the driver for the tray, and the queue receives the page.
TEST_F(TrayPrinterTest, PrintingOnATrayPaperGoesToTheTrayWithItsOptions)
{
    auto project = emptyProject();
    CFTADocument *disc = addElement(project.get(), kDocTypeDisc, 340, 340);
    printingtest::addFilled(disc, QRectF(0, 0, 340, 340), Qt::red);
    disc->mPaperFormatName = CDDString(epson->idString());
    QSettings().setValue(QStringLiteral("FTMediaType"), 1);
    // The tip on tray printing comes over the dialog as it opens, before Next or Print… is
    // chosen (it tells which to click), and is closed; Next does not bring it again.
    int tips = 0;
    CCDPrintViewController::setModalRunner([&tips](QDialog *dialog) {
        tips += qobject_cast<CCDPrintingAlertController *>(dialog) ? 1 : 0;
        return 0;
    });

    CADocument *shown = printprogram::openInWindow(std::move(project));
    ASSERT_TRUE(shown);
    CCDPrintViewController *dialog = printprogram::filePrint(shown);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tips == 1; }, 2000)) << "no tip while the dialog is open";
    ASSERT_EQ(dialog->mediaType(), 1);
    EXPECT_TRUE(dialog->mediumUnavailableReason(1).isEmpty());
    QStringList printers;
    for (int i = 0; i < dialog->printerList()->count(); ++i)
        printers << dialog->printerList()->itemText(i);
    EXPECT_EQ(printers, (QStringList{kTray, kR800, QString(), CCDPrintViewController::saveAsPdfTitle()}));
    const int item = dialog->printerList()->findText(kTray);
    dialog->printerList()->setCurrentIndex(item);
    Q_EMIT dialog->printerList()->activated(item);
    EXPECT_EQ(dialog->printInfo()->paperName(), QStringLiteral("A4CDDVD"));
    dialog->printView()->addDesignElementIntoMap(0, 0);

    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    EXPECT_EQ(tips, 1);
    CCDPrintViewController::setModalRunner({});
    std::unique_ptr<Poppler::Document> pdf = cups.waitForOutput(kTray);
    ASSERT_TRUE(pdf) << "the tray queue wrote no PDF";
    EXPECT_FALSE(QFileInfo::exists(cups.outputOf(kOffice)));
    // One page size: the driver's tray paper, as "media" (no custom size beside it).
    const QMap<QString, QStringList> job = cups.lastJobAttributes(kTray);
    ASSERT_FALSE(job.isEmpty());
    EXPECT_EQ(job.value(QStringLiteral("media")), QStringList{QStringLiteral("A4CDDVD")});
    EXPECT_TRUE(!job.contains(QStringLiteral("PageSize")) || job.value(QStringLiteral("PageSize")) == QStringList{QStringLiteral("A4CDDVD")})
        << job.value(QStringLiteral("PageSize")).join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(job.value(QStringLiteral("InputSlot")), QStringList{QStringLiteral("CDTray")});
}

// Works the system's print panel as a user does: Properties, the Advanced page, each option
// named in `choices` (its caption → the text of the choice) set in its pop-up (a click opens it,
// the choice is typed and Return takes it), OK, then Print.
class PrintPanelUser
{
public:
    explicit PrintPanelUser(QMap<QString, QString> choices) : m_choices(std::move(choices))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    QStringList problems;
    bool printed = false;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto *panel = qobject_cast<QPrintDialog *>(modal)) {
            if (!m_propertiesOpened) {
                m_propertiesOpened = true;
                auto *properties = panel->findChild<QPushButton *>(QStringLiteral("properties"));
                if (!properties) {
                    problems << QStringLiteral("the print panel has no Properties button");
                    return;
                }
                // The properties run modally: clicked on a turn of their own.
                QTimer::singleShot(0, properties, [properties] { QTest::mouseClick(properties, Qt::LeftButton); });
            } else if (m_propertiesDone && !printed) {
                printed = true;
                for (QPushButton *button : panel->findChildren<QPushButton *>())
                    if (button->text().remove(QLatin1Char('&')) == QLatin1String("Print"))
                        return QTest::mouseClick(button, Qt::LeftButton);
                problems << QStringLiteral("the print panel has no Print button");
                panel->reject();
            }
            return;
        }
        if (qstrcmp(modal->metaObject()->className(), "QPrintPropertiesDialog") == 0 && !m_propertiesDone) {
            m_propertiesDone = true;
            chooseAdvanced(modal);
            const auto *buttons = modal->findChild<QDialogButtonBox *>();
            if (QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr)
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                problems << QStringLiteral("the properties have no OK button");
        }
    }

    void chooseAdvanced(QWidget *properties)
    {
        auto *tabs = properties->findChild<QTabWidget *>(QStringLiteral("tabs"));
        QWidget *advanced = properties->findChild<QWidget *>(QStringLiteral("cupsPropertiesPage"));
        if (!tabs || !advanced || tabs->indexOf(advanced) < 0) {
            problems << QStringLiteral("the properties have no Advanced page");
            return;
        }
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(advanced)).center());
        for (auto choice = m_choices.cbegin(); choice != m_choices.cend(); ++choice) {
            QComboBox *popup = nullptr;
            for (QLabel *label : advanced->findChildren<QLabel *>())
                if (label->text() == choice.key())
                    if (auto *form = qobject_cast<QFormLayout *>(label->parentWidget()->layout())) {
                        int row = -1;
                        QFormLayout::ItemRole role;
                        form->getWidgetPosition(label, &row, &role);
                        QLayoutItem *field = row >= 0 ? form->itemAt(row, QFormLayout::FieldRole) : nullptr;
                        popup = field && field->widget() ? field->widget()->findChild<QComboBox *>() : nullptr;
                    }
            if (!popup) {
                problems << QStringLiteral("no option \u201c%1\u201d").arg(choice.key());
                continue;
            }
            QTest::mouseClick(popup, Qt::LeftButton);
            if (QWidget *focus = QApplication::focusWidget()) {
                QTest::keyClicks(focus, choice.value());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            if (popup->currentText() != choice.value())
                problems << QStringLiteral("%1 shows \u201c%2\u201d").arg(choice.key(), popup->currentText());
        }
    }

    QMap<QString, QString> m_choices;
    QTimer m_timer;
    bool m_propertiesOpened = false;
    bool m_propertiesDone = false;
};

// Print… on a tray paper, as the tray's tip advises: what the user chose on the print panel's
// Advanced page (Media Type, Paper Source) reaches the job; the tray's slot and medium fill
// only what was left at the driver's default.
TEST_F(TrayPrinterTest, ThePrintPanelsChoicesReachATrayJob)
{
    const QString queue = QStringLiteral("Photo_Tray_Media");
    QString error;
    ASSERT_TRUE(cups.addQueueWithPpd(queue, QStringLiteral(LUMORA_TEST_DATA "/lumora-test-tray-media.ppd"), &error))
        << error.toStdString();
    auto project = emptyProject();
    CFTADocument *disc = addElement(project.get(), kDocTypeDisc, 340, 340);
    printingtest::addFilled(disc, QRectF(0, 0, 340, 340), Qt::red);
    disc->mPaperFormatName = CDDString(epson->idString());
    QSettings().setValue(QStringLiteral("FTMediaType"), 1);
    CCDPrintViewController::setModalRunner([](QDialog *) { return 0; }); // the tray tip
    CADocument *shown = printprogram::openInWindow(std::move(project));
    ASSERT_TRUE(shown);
    const QString source = QStringLiteral("Paper Source"), type = QStringLiteral("Media Type");
    const struct
    {
        const char *what;
        QMap<QString, QString> choices;
        QString slot, media; // of the job
    } cases[] = {
        {"left alone", {}, QStringLiteral("DiscTray"), QStringLiteral("PrintableDisc")},
        {"medium and source chosen",
         {{type, QStringLiteral("CD-DVD Label Surface")}, {source, QStringLiteral("Manual Feed")}},
         QStringLiteral("Manual"),
         QStringLiteral("CDDVDLabel")},
        {"medium chosen", {{type, QStringLiteral("Photo Paper")}}, QStringLiteral("DiscTray"), QStringLiteral("Glossy")},
        {"source chosen", {{source, QStringLiteral("Manual Feed")}}, QStringLiteral("Manual"), QStringLiteral("PrintableDisc")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(cups.outputOf(queue));
        CCDPrintViewController *dialog = printprogram::filePrint(shown);
        ASSERT_TRUE(dialog);
        ASSERT_EQ(dialog->mediaType(), 1);
        dialogtest::choose(dialog->printerList(), queue);
        dialog->printView()->addDesignElementIntoMap(0, 0);
        PrintPanelUser user(c.choices);
        QTest::mouseClick(dialog->printPanelButton(), Qt::LeftButton);
        EXPECT_TRUE(user.problems.isEmpty()) << user.problems.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(user.printed);
        ASSERT_TRUE(cups.waitForOutput(queue)) << "the tray queue wrote no PDF";
        const QMap<QString, QStringList> job = cups.lastJobAttributes(queue);
        EXPECT_EQ(job.value(QStringLiteral("InputSlot")), QStringList{c.slot});
        EXPECT_EQ(job.value(QStringLiteral("MediaType")), QStringList{c.media});
        EXPECT_EQ(job.value(QStringLiteral("media")), QStringList{QStringLiteral("A4CDDVD")});
    }
    CCDPrintViewController::setModalRunner({});

    // A choice equal to the driver's default is the default all the same: the tray fills it.
    CCDPrintInfo info;
    info.setPrinterName(queue);
    EXPECT_EQ(CCDTrayPrinters::trayOptions(info, epson.get(),
                                           {QStringLiteral("MediaType"), QStringLiteral("Plain"), QStringLiteral("InputSlot"),
                                            QStringLiteral("Manual")}),
              (QStringList{QStringLiteral("MediaType"), QStringLiteral("PrintableDisc")}));
}

// The page set-up of an Epson tray paper remembers the paper chosen for the printer, even when
// nothing was changed; cancelling remembers nothing.
TEST_F(TrayPrinterTest, PageSetupRemembersTheTrayPaperOfThePrinter)
{
    auto project = emptyProject();
    CFTADocument *disc = addElement(project.get(), kDocTypeDisc, 340, 340);
    disc->mPaperFormatName = CDDString(epson->idString());
    QSettings().setValue(QStringLiteral("FTMediaType"), 1);
    int answer = QDialog::Rejected;
    CCDPrintViewController::setModalRunner([&answer](QDialog *) { return answer; });
    // File > Print… in the project's window, the R800 chosen.
    CADocument *shown = printprogram::openInWindow(std::move(project));
    ASSERT_TRUE(shown);
    CCDPrintViewController *dialog = printprogram::filePrint(shown);
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->mediaType(), 1);
    dialogtest::choose(dialog->printerList(), kR800);
    ASSERT_EQ(dialog->printInfo()->printerName(), kR800);
    const QString key = QStringLiteral("VoskEpsonPageSetupManualPaperNames");
    const int setup = dialog->paperList()->findText(CCDPrintViewController::pageSetupTitle());
    ASSERT_GE(setup, 0);
    dialog->paperList()->setCurrentIndex(setup);
    Q_EMIT dialog->paperList()->activated(setup);
    EXPECT_FALSE(QSettings().contains(key));
    answer = QDialog::Accepted;
    dialog->paperList()->setCurrentIndex(setup);
    Q_EMIT dialog->paperList()->activated(setup);
    const QVariantMap entry = QSettings().value(key).toMap().value(kR800).toMap();
    EXPECT_FALSE(entry.value(QStringLiteral("PaperName")).toString().isEmpty());
    EXPECT_GT(entry.value(QStringLiteral("PaperWidth")).toDouble(), 0);
    EXPECT_GT(entry.value(QStringLiteral("PaperHeight")).toDouble(), 0);
    CCDPrintViewController::setModalRunner({});
}

// The system's printer ids: a printer is found by its queue name or by the description a
// desktop shows for it; a disc publisher is known by its id; a server that cannot be reached
// answers none.
TEST_F(TrayPrinterTest, PrinterIdsAndTheDiscPublisherComeFromTheServersList)
{
    QString error;
    ASSERT_TRUE(cups.setDescription(kTray, QStringLiteral("Photo printer with a disc tray"), &error)) << error.toStdString();
    for (const auto &[name, id] : std::initializer_list<std::pair<QString, QString>>{
             {kTray, kTray}, {QStringLiteral("Photo printer with a disc tray"), kTray}, {kR800, kR800},
             {QStringLiteral("photo_tray"), QString()}, {QStringLiteral("Nobody"), QString()}, {QString(), QString()}}) {
        const std::optional<QString> found = getPrinterIdFromPrinterName(name);
        EXPECT_EQ(found.value_or(QString()), id) << name.toStdString();
        EXPECT_EQ(found.has_value(), !id.isEmpty()) << name.toStdString();
    }

    // The program's start-up has the paper choice ask the server for a disc publisher.
    EXPECT_FALSE(isPrimeraPrinterInstalled());
    const auto trayPaper = [] {
        const CCDPaperFormatPtr p = FTPaperChoice::paperFormatWithDesignElementType(kDocTypeDisc, QString(), {}, QString(), 1);
        return p ? p->idString() : QString();
    };
    EXPECT_EQ(trayPaper(), QStringLiteral("Epson Tray Type 1 (CD Tray)"));
    ASSERT_TRUE(cups.addQueue(QStringLiteral("primera_Bravo_SE"), &error)) << error.toStdString();
    EXPECT_TRUE(isPrimeraPrinterInstalled());
    EXPECT_EQ(trayPaper(), QStringLiteral("Primera CD/DVD (CD Tray)"));

    const QByteArray server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", cups.socket().toLocal8Bit() + "-gone");
    EXPECT_FALSE(getPrinterIdFromPrinterName(kTray));
    EXPECT_FALSE(isPrimeraPrinterInstalled());
    qputenv("CUPS_SERVER", server);
}

} // namespace
