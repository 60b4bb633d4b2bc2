// Printing through a real CUPS server of the test's own: a private cupsd on a socket in a
// temporary folder, with queues whose file device receives the PDF the print sends.
#include "PrintingSheetTestSupport.h"
#include "PrintingTestSupport.h"

#include "document/ui/CCPrintCommand.h"
#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPageSizeFormats.h"
#include "formats/CCDPaperFormats.h"
#include "model/CFTDocumentController.h"
#include "printing/CCDPrintInfo.h"
#include "printing/ui/CCDPrintCommands.h"
#include "printing/ui/CCDPrintViewController.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

using namespace sheettest;

namespace {

// A cupsd of the test's own: everything it writes stays in its folder; it listens only on a
// socket there. Queues print to files through a PPD that passes PDF straight through.
class PrivateCups
{
public:
    PrivateCups() : m_dir(QDir::tempPath() + QStringLiteral("/lumora-cups-XXXXXX")) {}
    ~PrivateCups()
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000))
                m_cupsd.kill();
            m_cupsd.waitForFinished(2000);
        }
    }

    // Empty when the server runs; else why it does not.
    QString start()
    {
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (cupsd.isEmpty())
            return QStringLiteral("cupsd is not installed");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        QDir root(m_dir.path());
        for (const char *sub : {"spool", "cache", "state", "tmp", "log"})
            root.mkpath(QLatin1String(sub));
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString r = m_dir.path();
        write(QStringLiteral("cups-files.conf"),
              QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\nTempDir %1/tmp\n"
                             "AccessLog %1/log/access_log\nErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                             "Printcap %1/printcap\nFileDevice Yes\n").arg(r));
        // Only this socket; nobody else can reach the server, so it asks nobody to log in.
        write(QStringLiteral("cupsd.conf"),
              QStringLiteral("Listen %1\nDefaultAuthType None\n<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                             "    Allow all\n  </Limit>\n</Policy>\n").arg(socket()));
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // The server ends with the test, also when the test crashes.
        m_cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root.filePath(QStringLiteral("cupsd.conf")),
                              QStringLiteral("-s"), root.filePath(QStringLiteral("cups-files.conf"))});
        if (!m_cupsd.waitForStarted(5000))
            return QStringLiteral("cupsd did not start");
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(socket()) && timer.elapsed() < 10000 && m_cupsd.state() == QProcess::Running)
            QTest::qWait(50);
        if (!QFileInfo::exists(socket()))
            return QStringLiteral("cupsd did not open its socket: ") + QString::fromLocal8Bit(m_cupsd.readAll());
        qputenv("CUPS_SERVER", socket().toLocal8Bit());
        return {};
    }

    QString socket() const { return m_dir.filePath(QStringLiteral("cups.sock")); }
    QString outputOf(const QString &queue) const { return m_dir.filePath(queue + QStringLiteral(".pdf")); }

    // A queue that writes what it is sent to outputOf(queue).
    bool addQueue(const QString &queue, QString *error)
    {
        QProcess lpadmin;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CUPS_SERVER"), socket());
        lpadmin.setProcessEnvironment(environment);
        lpadmin.setProcessChannelMode(QProcess::MergedChannels);
        lpadmin.start(QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")}),
                      {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                       QStringLiteral("file://") + outputOf(queue), QStringLiteral("-P"),
                       QStringLiteral(LUMORA_TEST_DATA "/lumora-test-pdf.ppd")});
        const bool ok = lpadmin.waitForFinished(20000) && lpadmin.exitStatus() == QProcess::NormalExit && lpadmin.exitCode() == 0;
        if (!ok)
            *error = QString::fromLocal8Bit(lpadmin.readAll());
        return ok;
    }

    // Waits until the queue's file holds a whole PDF.
    std::unique_ptr<Poppler::Document> waitForOutput(const QString &queue, int timeoutMs = 30000) const
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            const QByteArray bytes = printingtest::fileBytes(outputOf(queue));
            if (bytes.contains("%%EOF"))
                if (std::unique_ptr<Poppler::Document> pdf = Poppler::Document::loadFromData(bytes); pdf && pdf->numPages() > 0)
                    return pdf;
            QTest::qWait(100);
        }
        return nullptr;
    }

private:
    void write(const QString &name, const QString &text)
    {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }

    QTemporaryDir m_dir;
    QProcess m_cupsd;
};

// A coloured square of 4 points at the centre of the ring's left and right sides and at its top.
struct Mark
{
    QPointF at;
    QColor colour;
};

QList<Mark> marksFor(double d)
{
    const double in = d * 0.12;
    return {{{d / 2, in}, QColor(255, 0, 0)}, {{in, d / 2}, QColor(0, 160, 0)}, {{d - in, d / 2}, QColor(0, 0, 255)}};
}

// The centre of the pixels of `colour` within `radius` pixels of `expected`.
std::optional<QPointF> findMark(const QImage &image, QColor colour, QPointF expected, int radius)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = std::max(0, int(expected.y()) - radius); y <= std::min(image.height() - 1, int(expected.y()) + radius); ++y)
        for (int x = std::max(0, int(expected.x()) - radius); x <= std::min(image.width() - 1, int(expected.x()) + radius); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) < 60 && std::abs(p.green() - colour.green()) < 60 && std::abs(p.blue() - colour.blue()) < 60) {
                sx += x + 0.5, sy += y + 0.5;
                ++n;
            }
        }
    return n < 10 ? std::nullopt : std::optional<QPointF>(QPointF(sx / n, sy / n));
}

class CupsPrintTest : public printingtest::PrintingTest
{
protected:
    void SetUp() override
    {
        printingtest::PrintingTest::SetUp();
        qputenv("LUMORA_RESOURCE_DIR", QByteArrayLiteral(LUMORA_SOURCE_DIR "/resources"));
        CCDDesignElementFormat::resetForTesting();
        CCDPageSizeFormats::resetForTesting();
        CCDPaperFormats::resetForTesting();
        CCDPrintCommands::install();
        const QString why = cups.start();
        if (!why.isEmpty())
            GTEST_SKIP() << "no private CUPS server: " << why.toStdString();
    }
    void TearDown() override
    {
        qunsetenv("LUMORA_RESOURCE_DIR");
        CCDPaperFormats::resetForTesting();
        printingtest::PrintingTest::TearDown();
    }

    PrivateCups cups;
};

TEST_F(CupsPrintTest, PrintSendsTheSheetToTheQueueWithEveryMarkOnItsLabelMovedByTheCalibration)
{
    const QString queue = QStringLiteral("lumora_test");
    QString error;
    ASSERT_TRUE(cups.addQueue(queue, &error)) << error.toStdString();
    CCDCalibration::storePosition(queue, false, QPointF(1, 2));

    const CCDPaperFormatPtr paper = CCDPaperFormats::getShared().paperFormatById(QStringLiteral("Avery 5931"));
    ASSERT_TRUE(paper);
    const CCDLabelFormat *first = paper->labelAtIndex(0);
    ASSERT_TRUE(first);
    const double d = first->width();
    auto project = emptyProject();
    CFTADocument *disc = addElement(project.get(), kDocTypeDisc, d, d);
    disc->SetInnerDiameter(first->holeDiameter());
    disc->mPaperFormatName = CDDString(paper->idString());
    for (const Mark &m : marksFor(d))
        printingtest::addFilled(disc, QRectF(m.at - QPointF(2, 2), QSizeF(4, 4)), m.colour);

    // File > Print…: the dialog on the element's paper; the private queue is offered.
    ASSERT_TRUE(CCPrintCommand::print(project.get(), nullptr));
    CCDPrintViewController *dialog = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<CCDPrintViewController *>(w); found && found->isVisible())
            dialog = found;
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    ASSERT_EQ(dialog->paperFormat()->idString(), paper->idString());
    const int item = dialog->printerList()->findText(queue);
    ASSERT_GE(item, 0) << "the queue is not listed";
    dialog->printerList()->setCurrentIndex(item);
    Q_EMIT dialog->printerList()->activated(item);
    for (int k = 0; k < paper->labelCount(); ++k)
        if (paper->labelAtIndex(k)->labelType() == kDocTypeDisc)
            dialog->printView()->addDesignElementIntoMap(k, 0);
    const CCDPrintingPage labels = dialog->printView()->pageAt(1);
    QPointer<CCDPrintViewController> closing = dialog;
    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_TRUE(!closing || !closing->isVisible());
    EXPECT_EQ(project->ftDocumentController()->preferredPaperID.getData(), paper->idString());

    std::unique_ptr<Poppler::Document> pdf = cups.waitForOutput(queue);
    ASSERT_TRUE(pdf) << "the queue wrote no PDF";
    std::unique_ptr<Poppler::Page> page(pdf->page(0));
    const QSizeF sheet = CCDPaperFormat::paperSizeForPaperFormat(*paper);
    EXPECT_NEAR(page->pageSizeF().width(), sheet.width(), 1.0);
    EXPECT_NEAR(page->pageSizeF().height(), sheet.height(), 1.0);
    const QImage image = printingtest::renderPage(page.get(), 600);
    lumora::test::saveArtifact(image.scaled(image.size() / 6), QStringLiteral("cups-printed-sheet.png"));
    const double px = 600.0 / 72.0;
    // {x 1, y 2} millimetres: 2.85 points to the right and 5.7 up.
    const QPointF offset(2.85, -5.7);
    int checked = 0;
    for (const CCDPrintingDesignElementContainer &container : labels) {
        if (container.designElementIndex != 0)
            continue;
        const CCDLabelFormat *l = &container.paperLabel;
        const int k = checked++;
        for (const Mark &m : marksFor(d)) {
            const QPointF expected = (QPointF(l->x(), l->y()) + m.at + offset) * px;
            const std::optional<QPointF> at = findMark(image, m.colour, expected, int(3 / 25.4 * 600));
            ASSERT_TRUE(at) << "label " << k << " mark " << m.colour.name().toStdString() << " at " << l->x() << ", " << l->y();
            const QPointF off = (*at - expected) / 600.0 * 25.4;
            EXPECT_LE(std::hypot(off.x(), off.y()), 0.25) << "label " << k << " off by " << off.x() << ", " << off.y() << " mm";
        }
    }
    EXPECT_EQ(checked, 2); // both discs of the sheet
}

TEST_F(CupsPrintTest, ScriptedTrayPrintGoesToTheDiscPublisher)
{
    QString error;
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Office"), &error)) << error.toStdString();
    ASSERT_TRUE(cups.addQueue(QStringLiteral("Primera_Disc_Publisher"), &error)) << error.toStdString();
    auto project = emptyProject();
    CFTADocument *disc = addElement(project.get(), kDocTypeDisc, 340, 340);
    printingtest::addFilled(disc, QRectF(0, 0, 340, 340), Qt::red);

    ASSERT_TRUE(CCPrintCommand::printOnDiscTray(project.get(), false, &error)) << error.toStdString();
    std::unique_ptr<Poppler::Document> pdf = cups.waitForOutput(QStringLiteral("Primera_Disc_Publisher"));
    ASSERT_TRUE(pdf);
    // The design reached the publisher (the test queue's driver knows A4 and Letter only, so
    // the page is one of those).
    std::unique_ptr<Poppler::Page> page(pdf->page(0));
    const QImage image = printingtest::renderPage(page.get(), 72);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += image.pixelColor(x, y) == QColor(Qt::red) || (image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 60);
    EXPECT_GT(red, 1000);
    EXPECT_FALSE(QFileInfo::exists(cups.outputOf(QStringLiteral("Office"))));
}

} // namespace
