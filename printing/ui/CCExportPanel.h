#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class CCDocument;
class CCExportAccViewController;
class QFileDialog;
class QWidget;

// The export's save panel: a file dialog with the format accessory. The chosen file is written
// as JPEG, TIFF, PDF or EPS (a PDF behind its progress window, then handed to the chosen PDF
// workflow); every failure is shown, and a failed workflow is shown while the file is still
// written.
class CCExportPanel : public QObject
{
    Q_OBJECT
public:
    explicit CCExportPanel(CCDocument *document, QWidget *window = nullptr);
    ~CCExportPanel() override;

    // Installs what exporting needs (the program's start-up calls it): the menu bar's "Export…"
    // command, the vector export (scripting exports through it too) and the PDF progress window.
    static void install();
    // "Export…" of a document's window (the menu bar's item runs it): the panel, then the file.
    // False when cancelled or failed (the failure shown).
    static bool exportDocument(CCDocument *document, QWidget *window);

    // Prepares a file dialog as the export's save panel: folder, accessory, type and extension.
    void prepareSavePanel(QFileDialog *panel);
    CCExportAccViewController *accessory() const { return m_accessory; }

    // Runs the panel and writes the file; false when cancelled or failed (the failure shown).
    // A picture type whose pictures are not read yet (a document just opened) and take long to
    // read is written once they are, behind the runner's progress sheet: true then means started.
    bool runExport();
    // Writes the chosen file of a type and shows what went wrong.
    bool exportToPath(const QString &path, const QString &type);
    static bool exportToPath(CCDocument *document, QWidget *window, const QString &path, const QString &type);

    // The modal file dialog is replaceable so tests can answer it (argument: the prepared
    // panel; answer: the chosen path or empty).
    using PanelRunner = std::function<QString(QFileDialog *)>;
    static void setPanelRunner(PanelRunner runner);
    // Shows a message. Arguments: title, text.
    using Alert = std::function<void(QWidget *, const QString &, const QString &)>;
    static void setAlert(Alert alert);

private:
    void followType(QFileDialog *panel, const QString &type);

    QPointer<CCDocument> m_document;
    QPointer<QWidget> m_window;
    CCExportAccViewController *m_accessory = nullptr;
};
