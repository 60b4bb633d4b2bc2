#include "printing/ui/CCExportPanel.h"

#include "document/CADocument.h"
#include "document/CCDocument.h"
#include "document/CCDocumentExport.h"
#include "document/ui/CCExportCommand.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCPictureReading.h"
#include "printing/CCPrintingExport.h"
#include "printing/ui/CCDPrintCommands.h"
#include "printing/ui/CCExportAccViewController.h"
#include "printing/ui/CCPDFExportProgressController.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>

#include <memory>
#include <optional>

namespace {

QString runPanel(QFileDialog *panel)
{
    return panel->exec() == QDialog::Accepted && !panel->selectedFiles().isEmpty() ? panel->selectedFiles().front()
                                                                                    : QString();
}

void showWarning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::warning(parent, title, text);
}

CCExportPanel::PanelRunner &panelRunner()
{
    static CCExportPanel::PanelRunner runner = runPanel;
    return runner;
}

CCExportPanel::Alert &alert()
{
    static CCExportPanel::Alert show = showWarning;
    return show;
}

} // namespace

void CCExportPanel::setPanelRunner(PanelRunner runner)
{
    panelRunner() = runner ? std::move(runner) : PanelRunner(runPanel);
}

void CCExportPanel::setAlert(Alert show)
{
    alert() = show ? std::move(show) : Alert(showWarning);
}

CCExportPanel::CCExportPanel(CCDocument *document, QWidget *window)
    : QObject(document), m_document(document), m_window(window)
{
    m_accessory = new CCExportAccViewController(document, this);
}

CCExportPanel::~CCExportPanel() = default;

void CCExportPanel::install()
{
    CCExportCommand::setRunner([](CCDocument *document, QWidget *window) { CCExportPanel::exportDocument(document, window); });
    CCPrintingExport::install();
    CCPDFExportProgressController::install();
}

bool CCExportPanel::exportDocument(CCDocument *document, QWidget *window)
{
    if (!document)
        return false;
    // The file holds the typed text, drawn as it is when not edited.
    CCDPrintCommands::endTextEditing(document);
    CCExportPanel panel(document, window);
    return panel.runExport();
}

void CCExportPanel::followType(QFileDialog *panel, const QString &type)
{
    const QString extension = CCExportType::extension(type);
    if (extension.isEmpty())
        return;
    panel->setDefaultSuffix(extension);
    const QString title = m_accessory->savePopup()->currentText();
    panel->setNameFilter(QStringLiteral("%1 (*.%2)").arg(title, extension));
    // The name typed so far takes the new extension.
    const auto *edit = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QString name = edit ? QFileInfo(edit->text()).completeBaseName() : QString();
    if (name.isEmpty() && m_document && !m_document->filePath().isEmpty())
        name = QFileInfo(m_document->filePath()).completeBaseName();
    if (name.isEmpty())
        name = QObject::tr("Untitled");
    panel->selectFile(name + QLatin1Char('.') + extension);
}

void CCExportPanel::prepareSavePanel(QFileDialog *panel)
{
    m_document->setExport(true);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setDirectory(m_document->savePanelFolder());
    CCDocument::registerExportDefaults();
    m_accessory->fillFormats(CCDocument::exportFormats());
    if (auto *grid = qobject_cast<QGridLayout *>(panel->layout()))
        grid->addWidget(m_accessory->saveView(), grid->rowCount(), 0, 1, grid->columnCount());
    else if (panel->layout())
        panel->layout()->addWidget(m_accessory->saveView());
    connect(m_accessory, &CCExportAccViewController::saveTypeChanged, panel,
            [this, panel](const QString &type) { followType(panel, type); });
    followType(panel, m_accessory->selectedType());
}

bool CCExportPanel::runExport()
{
    if (!m_document)
        return false;
    QFileDialog panel(m_window, FTLocalizedString("Export", "vosk"));
    prepareSavePanel(&panel);
    const QString path = panelRunner()(&panel);
    const QString type = m_accessory->selectedType();
    if (path.isEmpty())
        return false;
    // A picture's file is read where the export draws it: the pictures not read yet are read
    // first, behind a progress sheet when that takes long, so that the window never waits. (A
    // PDF is drawn on a thread of its own, behind its own progress window.)
    auto *document = qobject_cast<CADocument *>(m_document.data());
    if (!document || type == QLatin1String(CCExportType::kPDF))
        return exportToPath(path, type);
    QPointer<CCDocument> exported(m_document);
    QPointer<QWidget> window(m_window);
    // Written at once when there was nothing long to read; else later, this panel gone.
    auto written = std::make_shared<std::optional<bool>>();
    CCPictureReading::readThen(document, m_window, [exported, window, path, type, written] {
        if (exported)
            *written = exportToPath(exported, window, path, type);
    });
    return written->has_value() ? **written : true;
}

bool CCExportPanel::exportToPath(const QString &path, const QString &type)
{
    return exportToPath(m_document, m_window, path, type);
}

bool CCExportPanel::exportToPath(CCDocument *document, QWidget *window, const QString &path, const QString &type)
{
    if (!document)
        return false;
    // The window may go while a PDF is written.
    const QPointer<QWidget> shown(window);
    if (type.isEmpty()) {
        alert()(shown, QObject::tr("The document could not be exported"),
                QObject::tr("This format cannot be written."));
        return false;
    }
    CCExportReport report;
    // While the export thread draws the model, the document's window must not draw it too: its
    // canvas and page thumbnails wait (and are drawn again afterwards).
    const bool paused = shown && shown->updatesEnabled();
    if (paused)
        shown->setUpdatesEnabled(false);
    const bool written = document->writeToURL(path, type, &report);
    if (paused && shown)
        shown->setUpdatesEnabled(true);
    if (written)
        QSettings().setValue(QStringLiteral("FTLastExportDirectory"), QFileInfo(path).absolutePath());
    if (!report.workflowError.isEmpty())
        alert()(shown, QObject::tr("The PDF workflow failed"),
                written ? QObject::tr("%1\nThe PDF was saved as \"%2\".").arg(report.workflowError, path)
                        : report.workflowError);
    if (!written && !report.cancelled)
        alert()(shown, QObject::tr("The document could not be exported"), report.error);
    return written;
}
