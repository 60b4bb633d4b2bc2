#pragma once
// A CUPS server of the test's own for the printing tests.
#include "PrintingTestSupport.h"

#include "formats/CCDDesignElementFormat.h"
#include "formats/CCDPageSizeFormats.h"
#include "formats/CCDPaperFormats.h"
#include "formats/FTPaperChoice.h"
#include "PrintingProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <poppler-qt6.h>

#include <cups/cups.h>

#include <csignal>
#include <memory>
#include <optional>
#include <sys/prctl.h>

// A cupsd of the test's own: everything it writes stays in its folder; it listens only on a
// socket there. Queues print to files through a PPD that passes PDF straight through.
//
// The program talks to it through CUPS_SERVER. libcups reads that variable once per thread and
// keeps the server and its connection for every later request made on the library's default
// connection (Qt's print support makes all its requests so), so each server of a process would
// otherwise reach only the first one's socket: starting and ending a server tells the library
// to read the server anew (cupsSetServer with no name, which also closes the kept connection).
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
        if (m_serverSet) {
            if (m_serverBefore)
                qputenv("CUPS_SERVER", *m_serverBefore);
            else
                qunsetenv("CUPS_SERVER");
            cupsSetServer(nullptr);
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
        if (qEnvironmentVariableIsSet("CUPS_SERVER"))
            m_serverBefore = qgetenv("CUPS_SERVER");
        m_serverSet = true;
        qputenv("CUPS_SERVER", socket().toLocal8Bit());
        cupsSetServer(nullptr);
        return {};
    }

    QString socket() const { return m_dir.filePath(QStringLiteral("cups.sock")); }
    QString outputOf(const QString &queue) const { return m_dir.filePath(queue + QStringLiteral(".pdf")); }

    // A queue that writes what it is sent to outputOf(queue); its driver knows A4 and Letter,
    // and with `customSizes` any size.
    bool addQueue(const QString &queue, QString *error, bool customSizes = false)
    {
        return addQueueWithPpd(queue, customSizes ? QStringLiteral(LUMORA_TEST_DATA "/lumora-test-pdf-custom.ppd")
                                                  : QStringLiteral(LUMORA_TEST_DATA "/lumora-test-pdf.ppd"), error);
    }
    // The same with the driver description `ppd`.
    bool addQueueWithPpd(const QString &queue, const QString &ppd, QString *error)
    {
        if (!lpadmin({QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                      QStringLiteral("file://") + outputOf(queue), QStringLiteral("-P"), ppd},
                     error))
            return false;
        // Listed to the program before the test goes on.
        QElapsedTimer timer;
        timer.start();
        while (!QPrinterInfo::availablePrinterNames().contains(queue) && timer.elapsed() < 10000)
            QTest::qWait(50);
        if (!QPrinterInfo::availablePrinterNames().contains(queue)) {
            *error = QStringLiteral("the queue is not listed");
            return false;
        }
        return true;
    }

    // Makes the queue the server's default.
    bool setDefault(const QString &queue, QString *error) { return lpadmin({QStringLiteral("-d"), queue}, error); }
    // Gives the queue the description a desktop shows for it ("printer-info").
    bool setDescription(const QString &queue, const QString &text, QString *error)
    {
        return lpadmin({QStringLiteral("-p"), queue, QStringLiteral("-D"), text}, error);
    }

    // The job-template attributes of the queue's latest job as the server keeps them (name →
    // values), e.g. "media" and the driver options such as "PageSize"; empty when it has none.
    QMap<QString, QStringList> lastJobAttributes(const QString &queue) const
    {
        QMap<QString, QStringList> attributes;
        cups_job_t *jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
        int id = 0;
        for (int i = 0; i < count; ++i)
            id = std::max(id, jobs[i].id);
        cupsFreeJobs(count, jobs);
        if (id == 0)
            return attributes;
        ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        const QByteArray uri = QByteArrayLiteral("ipp://localhost/jobs/") + QByteArray::number(id);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
        ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        if (!response)
            return attributes;
        for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
            if (!ippGetName(a) || ippGetGroupTag(a) != IPP_TAG_JOB)
                continue;
            QStringList values;
            for (int i = 0; i < ippGetCount(a); ++i) {
                char text[512] = {};
                switch (ippGetValueTag(a)) {
                case IPP_TAG_INTEGER:
                case IPP_TAG_ENUM:
                    values << QString::number(ippGetInteger(a, i));
                    break;
                case IPP_TAG_BEGIN_COLLECTION:
                    ippAttributeString(a, text, sizeof text);
                    values << QString::fromUtf8(text);
                    break;
                default:
                    values << QString::fromUtf8(ippGetString(a, i, nullptr));
                }
            }
            attributes.insert(QString::fromUtf8(ippGetName(a)), values);
        }
        ippDelete(response);
        return attributes;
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
    bool lpadmin(const QStringList &arguments, QString *error)
    {
        QProcess lpadmin;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CUPS_SERVER"), socket());
        lpadmin.setProcessEnvironment(environment);
        lpadmin.setProcessChannelMode(QProcess::MergedChannels);
        lpadmin.start(QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {QStringLiteral("/usr/sbin")}), arguments);
        const bool ok = lpadmin.waitForFinished(20000) && lpadmin.exitStatus() == QProcess::NormalExit && lpadmin.exitCode() == 0;
        if (!ok)
            *error = QString::fromLocal8Bit(lpadmin.readAll());
        return ok;
    }

    void write(const QString &name, const QString &text)
    {
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    // CUPS_SERVER before start() named this server (none when it was not set).
    std::optional<QByteArray> m_serverBefore;
    bool m_serverSet = false;
};


// The shipped formats, read afresh, and the recent papers as the program keeps them.
inline void useShippedFormats()
{
    qputenv("LUMORA_RESOURCE_DIR", QByteArrayLiteral(LUMORA_SOURCE_DIR "/resources"));
    CCDDesignElementFormat::resetForTesting();
    CCDPageSizeFormats::resetForTesting();
    CCDPaperFormats::resetForTesting();
    CCDRecentPapers::load();
}

// A printing test in the assembled program (started as main() starts it, no window open) with
// the shipped formats and a private CUPS server running (the test is skipped where cupsd cannot
// run).
class PrivateCupsTest : public printingtest::PrintingTest
{
protected:
    void SetUp() override
    {
        printingtest::PrintingTest::SetUp();
        useShippedFormats();
        const QString why = cups.start();
        if (!why.isEmpty())
            GTEST_SKIP() << "no private CUPS server: " << why.toStdString();
    }
    void TearDown() override
    {
        printprogram::closeProgramWindows();
        qunsetenv("LUMORA_RESOURCE_DIR");
        CCDPaperFormats::resetForTesting();
        printingtest::PrintingTest::TearDown();
    }

    PrivateCups cups;
};
