#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The small name dialog of size presets: "Save Preset" (type 0, a new preset) or "Rename
// Preset" (type 1). One for the process, run window-modally over the inspector. OK is enabled
// only for a name that is not blank, not "Standard" and not the name of a preset of the kind
// (the disc kinds share their names); the proposed name is checked when the dialog opens.
class CCDPresetDialog : public QDialog
{
    Q_OBJECT
public:
    static CCDPresetDialog *sharedPresetDialog();

    // A null name does nothing.
    void setDialogType(int type, const QString &name, int documentType);
    int dialogType() const { return m_dialogType; }
    int documentType() const { return m_docType; }
    QString nameString() const;

    QLineEdit *nameField() const { return m_nameField; }
    QLabel *labelField() const { return m_labelField; }
    QPushButton *okButton() const { return m_btnOk; }
    QPushButton *cancelButton() const { return m_btnCancel; }

    // Whether a name may be given to a preset of the kind.
    static bool isAcceptableName(const QString &name, int documentType);

private:
    CCDPresetDialog();
    void textDidChange();

    QLineEdit *m_nameField;
    QLabel *m_labelField;
    QPushButton *m_btnOk;
    QPushButton *m_btnCancel;
    int m_docType = 3;
    int m_dialogType = 0;
};
