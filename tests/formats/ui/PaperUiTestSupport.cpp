/*
 * Builds and dismantles the surroundings of each paper window test. SetUp fills a temporary
 * resource folder, points resource lookup and settings at private copies, and only then loads
 * state that depends on them. The hooks for questions and mail capture the fixture, so TearDown
 * has to uninstall them before the fixture is destroyed.
 */
#include "PaperUiTestSupport.h"

#include "formats/FTPaperChoice.h"
#include "formats/ui/CCDCustomElementController.h"
#include "formats/ui/CCDFormatsUi.h"
#include "formats/ui/CCDPaperSelectionController.h"
#include "foundation/CCEnvironment.h"

#include <QFile>
#include <QSettings>

void PaperUiTest::SetUp()
{
    m_resources = std::make_unique<formatstest::TemporaryResources>();
    for (const char *name : {"DesignElements", "Vosk_PageSizes", "SizePresets"}) {
        QFile f(QStringLiteral(LUMORA_SOURCE_DIR "/resources/formats/%1.xml").arg(QLatin1String(name)));
        // A failed assertion here skips the test body, but TearDown still runs; it copes because
        // resetting an empty unique_ptr does nothing.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        m_resources->write(QLatin1String(name), f.readAll());
    }
    QFile papers(QStringLiteral(LUMORA_TEST_DATA "/Vosk_PaperFormats.xml"));
    ASSERT_TRUE(papers.open(QIODevice::ReadOnly));
    m_resources->write(QStringLiteral("Vosk_PaperFormats"), papers.readAll());
    m_scope = std::make_unique<formatstest::ResourceScope>(m_resources->path());
    m_settings = std::make_unique<formatstest::SettingsScope>();
    // Created after the settings scope, so the removals below act on the private store.
    QSettings settings;
    for (const char *key : {"PapperSelectionRecentList", "FTPaperManufacturer", "FTPaperSize", "FTPaperElementType",
                            "FTPaperSplitterPosition"})
        settings.remove(QLatin1String(key));
    CCEnvironment::setMeasurementUnits(0);
    CCDRecentPapers::load();
    CCDQuestion::setAsker([this](QWidget *, const QString &title, const QString &, const QString &) {
        questions << title;
        return answer;
    });
    FTPaperChoice::setMailOpener([this](const QUrl &url) {
        mails << url;
        return true;
    });
}

void PaperUiTest::TearDown()
{
    CCDPaperSelectionController::resetForTesting();
    CCDCustomElementController::resetForTesting();
    CCDQuestion::setAsker({});
    CCDSharedPrintSettings::setPrintPanel({});
    FTPaperChoice::setMailOpener({});
    FTPaperChoice::setPrimeraProbe({});
    // The scopes go in the reverse order of their creation, the folder last because the resource
    // scope was given its path.
    m_settings.reset();
    m_scope.reset();
    m_resources.reset();
}
