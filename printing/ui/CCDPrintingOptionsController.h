#pragma once

#include <QDialog>
#include <QVariantMap>

class CCDValueField;
class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

// The print dialog's "Print Options" window: print resolution (72 to 1200 dpi), bleed (0 to
// 100 mm, shown in the user's unit), cut marks, dotted outlines and mirror image. It is filled
// from an options dictionary ("FTCustomDPI", "Bleeds" in points, "CutLines", "DottedMark",
// "MirrorImage"), run modally, and read back through the getters; it stores nothing itself.
// Ends with 1 (OK) or 0 (Cancel, close box).
class CCDPrintingOptionsController : public QDialog
{
    Q_OBJECT
public:
    static CCDPrintingOptionsController *printingOptionsController();

    explicit CCDPrintingOptionsController(QWidget *parent = nullptr);

    // Fills the controls; a resolution outside 72 to 1200 shows 300.
    void initWithOptionsDictionary(const QVariantMap &options);

    int dpi() const;
    double bleeds() const;
    bool bleedsIsChanged() const { return m_bleedsIsChanged; }
    bool cutLines() const;
    bool dotMarks() const;
    bool mirrorImageCheck() const;

    // Controls, for tests.
    CCDValueField *dpiField() const { return m_dpiField; }
    QSpinBox *dpiStepper() const { return m_dpiStepper; }
    CCDValueField *bleedsField() const { return m_bleedsField; }
    QDoubleSpinBox *bleedsStepper() const { return m_bleedsStepper; }
    QCheckBox *cutLineCheck() const { return m_cutLineCheck; }
    QCheckBox *dotMarkCheck() const { return m_dotMarkCheck; }
    QCheckBox *mirrorImageCheckBox() const { return m_mirrorImageCheck; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    void bleedsFieldChanged();
    void bleedsStepperChanged(double value);

    CCDValueField *m_dpiField;
    QSpinBox *m_dpiStepper;
    CCDValueField *m_bleedsField;
    QDoubleSpinBox *m_bleedsStepper;
    QCheckBox *m_cutLineCheck, *m_dotMarkCheck, *m_mirrorImageCheck;
    QPushButton *m_okButton, *m_cancelButton;
    bool m_bleedsIsChanged = false;
};
