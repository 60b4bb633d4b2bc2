#pragma once

#include <QDialog>

class CCDLightScribeDiagnostic;
class LSLibrary;
class QLabel;
class QProgressBar;
class QPushButton;

// "LightScribe Diagnostics": the chosen drive's name, manufacturer and model and the version of
// the inserted medium (or the library's message, the disc ejected), read on a worker thread
// while the window runs; OK is enabled when the diagnosis has ended.
class CCDLightScribeDiagnosticController : public QDialog
{
    Q_OBJECT
public:
    explicit CCDLightScribeDiagnosticController(LSLibrary &library, QWidget *parent = nullptr);
    ~CCDLightScribeDiagnosticController() override;

    // The print dialog's command: diagnoses the drive at `index` and runs the window modally.
    static int runFor(int index, QWidget *parent = nullptr);

    void detectingMedia(int index);
    CCDLightScribeDiagnostic *diagnostic() const { return m_diagnostic; }
    QString valueOf(int row) const; // 0 drive, 1 manufacturer, 2 model, 3 media
    QString captionOf(int row) const;
    QPushButton *okButton() const { return m_ok; }

protected:
    void reject() override;

private:
    void refresh();

    CCDLightScribeDiagnostic *m_diagnostic;
    QLabel *m_captions[4];
    QLabel *m_values[4];
    QProgressBar *m_progress;
    QPushButton *m_ok;
};
