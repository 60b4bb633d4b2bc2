// Printing to a PDF file through File > Print… in the program's window: nothing goes to a
// printer, so the job asks no print server for a queue and opens no system-bus connection. The
// print server is a loopback port of the test's own (CUPS_SERVER) and the system bus a socket of
// its own (DBUS_SYSTEM_BUS_ADDRESS); each takes connections, counts them and closes them at once
// (the dialog lists no queue then, and offers "Save as PDF…").
#include "PrintDialogTestSupport.h"
#include "PrintingSheetTestSupport.h"
#include "PrintingTestSupport.h"
#include "PrintingProgram.h"
#include "PrivateCups.h"

#include "formats/CCDPaperFormats.h"
#include "printing/ui/CCDPrintViewController.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace sheettest;

namespace {

// A loopback port and a local socket listened to on a thread of their own (the program asks them
// from the main thread and waits for an answer): each connection is counted and closed at once.
class CountingListeners
{
public:
    bool start(const QString &socketPath)
    {
        m_tcp = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof in;
        if (m_tcp < 0 || ::bind(m_tcp, reinterpret_cast<sockaddr *>(&in), sizeof in) != 0 || ::listen(m_tcp, 16) != 0
            || ::getsockname(m_tcp, reinterpret_cast<sockaddr *>(&in), &length) != 0)
            return false;
        port = ntohs(in.sin_port);
        m_local = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un un{};
        un.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        if (m_local < 0 || size_t(path.size()) >= sizeof un.sun_path)
            return false;
        std::memcpy(un.sun_path, path.constData(), size_t(path.size()));
        if (::bind(m_local, reinterpret_cast<sockaddr *>(&un), sizeof un) != 0 || ::listen(m_local, 16) != 0)
            return false;
        m_thread = std::thread([this] { run(); });
        return true;
    }
    ~CountingListeners()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : {m_tcp, m_local})
            if (fd >= 0)
                ::close(fd);
    }

    int port = 0;
    std::atomic<int> serverConnections{0}, busConnections{0};

private:
    void run()
    {
        while (!m_stop) {
            pollfd fds[2] = {{m_tcp, POLLIN, 0}, {m_local, POLLIN, 0}};
            if (::poll(fds, 2, 20) <= 0)
                continue;
            for (int i = 0; i < 2; ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                const int client = ::accept(fds[i].fd, nullptr, nullptr);
                if (client < 0)
                    continue;
                ++(i == 0 ? serverConnections : busConnections);
                ::close(client);
            }
        }
    }

    int m_tcp = -1, m_local = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class PrintToPdfFileTest : public printingtest::PrintingTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString bus = folder.filePath(QStringLiteral("system_bus_socket"));
        ASSERT_TRUE(listeners.start(bus));
        for (const char *name : {"CUPS_SERVER", "DBUS_SYSTEM_BUS_ADDRESS"})
            if (qEnvironmentVariableIsSet(name))
                before.emplace_back(name, qgetenv(name));
        qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(listeners.port));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + QFile::encodeName(bus));
        cupsSetServer(nullptr); // the library reads CUPS_SERVER anew
        printingtest::PrintingTest::SetUp();
        useShippedFormats();
    }
    void TearDown() override
    {
        printprogram::closeProgramWindows();
        qunsetenv("LUMORA_RESOURCE_DIR");
        CCDPaperFormats::resetForTesting();
        printingtest::PrintingTest::TearDown();
        qunsetenv("CUPS_SERVER");
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        for (const auto &[name, value] : before)
            qputenv(name, value);
        cupsSetServer(nullptr);
    }

    QTemporaryDir folder;
    CountingListeners listeners;
    std::vector<std::pair<const char *, QByteArray>> before;
};

TEST_F(PrintToPdfFileTest, APdfFileJobAsksNoPrintServerAndNoSystemBus)
{
    const CCDPaperFormatPtr paper = CCDPaperFormats::getShared().paperFormatById(QStringLiteral("Avery 5931"));
    ASSERT_TRUE(paper);
    const CCDLabelFormat *first = paper->labelAtIndex(0);
    ASSERT_TRUE(first);
    auto project = emptyProject();
    CFTADocument *disc = addElement(project.get(), kDocTypeDisc, first->width(), first->width());
    disc->SetInnerDiameter(first->holeDiameter());
    disc->mPaperFormatName = CDDString(paper->idString());
    printingtest::addFilled(disc, QRectF(40, 40, 30, 30), QColor(255, 0, 0));

    CADocument *shown = printprogram::openInWindow(std::move(project));
    ASSERT_TRUE(shown);
    CCDPrintViewController *dialog = printprogram::filePrint(shown);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));

    // "Save as PDF…" asks for the file.
    const QString pdf = folder.filePath(QStringLiteral("labels.pdf"));
    {
        lumora::test::ModalCloser closer([&pdf](QWidget *modal) {
            if (auto *chooser = qobject_cast<QFileDialog *>(modal)) {
                lumora::test::chooseInFileDialog(chooser, pdf);
            }
        });
        const int item = dialog->printerList()->findText(CCDPrintViewController::saveAsPdfTitle());
        ASSERT_GE(item, 0);
        dialog->printerList()->setCurrentIndex(item);
        Q_EMIT dialog->printerList()->activated(item);
    }
    QTest::qWait(50);
    const int serverBefore = listeners.serverConnections, busBefore = listeners.busConnections;

    QTest::mouseClick(dialog->printButton(), Qt::LeftButton);
    QTest::qWait(100); // a connection made during the job is counted

    EXPECT_TRUE(QFileInfo(pdf).size() > 0) << "no PDF was written";
    EXPECT_EQ(listeners.serverConnections - serverBefore, 0) << "the PDF job asked the print server";
    EXPECT_EQ(listeners.busConnections - busBefore, 0) << "the PDF job connected to the system bus";
}

} // namespace
