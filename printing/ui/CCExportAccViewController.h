#pragma once

#include "document/CCDocumentExport.h"

#include <QObject>
#include <QDialog>
#include <QPointer>

class CCDocument;
class QCheckBox;
class QComboBox;
class QDialog;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QWidget;

// The accessory of the export's save panel (format pop-up and "Options…") and the Options
// window of the chosen format: bleeds and cut marks, resolution, JPEG quality, colour model,
// LZW, text as curves and the PDF workflow. Each format keeps its options in the settings under
// its own key; OK writes all ten keys, Cancel nothing.
class CCExportAccViewController : public QObject
{
    Q_OBJECT
public:
    explicit CCExportAccViewController(CCDocument *document, QObject *parent = nullptr);
    ~CCExportAccViewController() override;

    // The accessory view (owned by the caller once placed in a panel).
    QWidget *saveView();
    QComboBox *savePopup() const { return m_savePopup; }
    QPushButton *saveOptionsButton() const { return m_saveOptions; }

    // Fills the format pop-up and selects the format chosen last in this run.
    void fillFormats(const QList<CCExportFormat> &formats);
    // The type of the selected format (empty for a format not understood).
    QString selectedType() const;

    // "Options…": builds the Options window for the selected format and runs it modally.
    void exportOptions();
    // The Options window while it is open (null otherwise), and its controls.
    QDialog *optionsWindow() const { return m_optionsWindow; }
    QCheckBox *optionsBleeds() const { return m_optionsBleeds; }
    QCheckBox *optionsMarks() const { return m_optionsMarks; }
    QDoubleSpinBox *optionsSize() const { return m_optionsSize; }
    QSpinBox *currentResolutionField() const { return m_currOptionsResolution; }
    QSlider *currentCompressionFactor() const { return m_currOptionsCompressionFactor; }
    QCheckBox *optionsTIFFUseCompression() const { return m_optionsTIFFUseCompression; }
    QComboBox *currentColorModelPopUp() const { return m_currColorModel; }
    QComboBox *pdfFiltersPopUpButton() const { return m_pdfFiltersPopUpButton; }
    QCheckBox *currentConvertTextToCurves() const { return m_currConvertTextToCurves; }
    QPushButton *exportOKButton() const { return m_exportOK; }
    QPushButton *exportCancelButton() const { return m_exportCancel; }
    // The bleed stepper's step in points (by the user's measurement unit).
    double bleedStepInPoints() const;

Q_SIGNALS:
    // The user chose another format (the panel follows with its file type and extension).
    void saveTypeChanged(const QString &type);

private:
    void savePopUp(int index);
    void fillPDFFilters();
    void reset();
    void exportOK();
    void exportBleeds(bool on);
    QWidget *makeTopView();
    QWidget *makeBottomView();
    QWidget *makeJPEGView();
    QWidget *makeTIFFView();
    QWidget *makePDFView();
    QWidget *makeEPSView();
    QComboBox *makeColorModelPopUp(QWidget *parent);
    QSpinBox *makeResolutionField(QWidget *parent);

    QPointer<CCDocument> m_document;
    QPointer<QWidget> m_saveView;
    QComboBox *m_savePopup = nullptr;
    QPushButton *m_saveOptions = nullptr;

    QPointer<QDialog> m_optionsWindow;
    QCheckBox *m_optionsBleeds = nullptr;
    QCheckBox *m_optionsMarks = nullptr;
    QDoubleSpinBox *m_optionsSize = nullptr;
    QComboBox *m_pdfFiltersPopUpButton = nullptr;
    QSpinBox *m_currOptionsResolution = nullptr;
    QSlider *m_currOptionsCompressionFactor = nullptr;
    QCheckBox *m_optionsTIFFUseCompression = nullptr;
    QComboBox *m_currColorModel = nullptr;
    QCheckBox *m_currConvertTextToCurves = nullptr;
    QPushButton *m_exportOK = nullptr;
    QPushButton *m_exportCancel = nullptr;
    QString m_optionsType;
};
