#pragma once

#include "import/core/CCDFormatTokens.h"
#include "text/CCTextTagAttribute.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class CCDDropAcceptTextField;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The one editor of the user's import formats, kept per import kind ("music", "photo",
// "video", "data") under "CustomImportFormats": a sheet with a menu of the kind's formats, a
// token field that shows the selected format as field and separator tokens among plain text,
// the kind's fields and the four separators to drag or double-click into it, a check box that
// groups records, a menu of record delimiters and a list for adding, removing and renaming
// formats. OK stores the kind's formats (never one whose format is empty); Cancel stores
// nothing. The sheet ends with finished(1) for OK and finished(0) for Cancel.
class CCDCustomImportFormatController : public QObject
{
    Q_OBJECT
public:
    static CCDCustomImportFormatController *sharedInstance();
    explicit CCDCustomImportFormatController(QObject *parent = nullptr);
    ~CCDCustomImportFormatController() override;

    // Opens the editor for a kind, offering `fields`, on `window` (does not wait).
    void showDialog(const QString &kind, const QList<textTagAttribute> &fields, QWidget *window,
                    const QString &selectedFormat);

    QString formatName() const;
    QString formatString() const;
    void setFormatString(const QString &format);
    QString delimiter() const;
    // The working copy of the kind's formats.
    const QList<QVariantMap> &formats() const { return m_formats; }

    // Formats list operations (the list sheet's buttons).
    void addFormat();
    void removeFormat(int index);
    void renameFormat(int index, const QString &name);
    // OK (stores and ends with 1) and Cancel (ends with 0).
    void closeButton(bool ok);

    QDialog *window() const { return m_window; }
    CCDDropAcceptTextField *tokenField() const { return m_formatTokenField; }
    QListWidget *fieldList() const { return m_tableView; }
    QComboBox *formatsPopUp() const { return m_formatsPopUp; }
    QComboBox *delimitersPopUp() const { return m_delimitersPopUp; }
    QLineEdit *customDelimiterField() const { return m_lineDelimiter; }
    QCheckBox *groupFieldsCheckBox() const { return m_groupFieldsCheckBox; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

Q_SIGNALS:
    void finished(int returnCode);

private:
    void buildWindow();
    void fillFieldList();
    void updateFormatsPopUpAndSelectItemWithName(const QString &name);
    void didChangeFormat();
    void keepEdits();
    void normalizeTokens();
    void updateControls();
    void showFormatsDialog();

    QPointer<QDialog> m_window;
    CCDDropAcceptTextField *m_formatTokenField = nullptr;
    QListWidget *m_tableView = nullptr;
    QComboBox *m_formatsPopUp = nullptr;
    QComboBox *m_delimitersPopUp = nullptr;
    QLineEdit *m_lineDelimiter = nullptr;
    QCheckBox *m_groupFieldsCheckBox = nullptr;
    QCheckBox *m_okExcludeValues = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;

    QString m_kind;
    QList<textTagAttribute> m_fields;
    QList<QVariantMap> m_formats;
    int m_current = -1;
    bool m_updating = false;
};
