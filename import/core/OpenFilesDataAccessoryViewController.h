#pragma once

#include "model/FTOpenFileDataOptions.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QRadioButton;
class QSpinBox;
class QWidget;

// The accessory of the data-file open panel: how a text file is read when it feeds a data-file
// field, a barcode's data or a list of picture paths: whole lines or one column of a delimited
// file (delimiter, column), the text encoding and whether the first row is a header.
class OpenFilesDataAccessoryViewController : public QObject
{
    Q_OBJECT
public:
    explicit OpenFilesDataAccessoryViewController(QObject *parent = nullptr);
    ~OpenFilesDataAccessoryViewController() override;

    // The accessory's view, made on first use.
    QWidget *view();
    // {"id": delimiter, "lname": localized name}: space, tab, comma.
    static QVariantList filesDataDelimiters();

    // The options the controls show; the file is the panel's first chosen file.
    FTOpenFileDataOptions options() const;
    void setOptions(const FTOpenFileDataOptions &options);
    // The panel accepts a file only while the column is a whole number of at least 1.
    bool isValidFilename(const QString &path) const;

    QRadioButton *singleColumnChoice() const { return m_single; }
    QRadioButton *multipleColumnChoice() const { return m_multiple; }
    QComboBox *delimiterComboBox() const { return m_delimiter; }
    QSpinBox *columnField() const { return m_column; }
    QCheckBox *skipFirstRowButton() const { return m_skipFirstRow; }
    QComboBox *encodingPopUpButton() const { return m_encoding; }

private:
    void loadResourses();
    void updateEnabling();

    QPointer<QWidget> m_view;
    QButtonGroup *m_radio = nullptr;
    QRadioButton *m_single = nullptr;
    QRadioButton *m_multiple = nullptr;
    QLabel *m_delimiterLabel = nullptr;
    QComboBox *m_delimiter = nullptr;
    QLabel *m_columnLabel = nullptr;
    QSpinBox *m_column = nullptr;
    QCheckBox *m_skipFirstRow = nullptr;
    QLabel *m_encodingLabel = nullptr;
    QComboBox *m_encoding = nullptr;
};

// A new open panel (the caller owns it) with the data-file accessory below its file list,
// showing `options`; the accessory is the panel's child `dataFileAccessory(panel)`.
QFileDialog *newOpenPanelWithOptions(const FTOpenFileDataOptions &options, QWidget *parent = nullptr);
OpenFilesDataAccessoryViewController *dataFileAccessory(QFileDialog *panel);

// The name an encoding number is offered under ("Unicode (UTF-8)").
QString encodingDisplayName(unsigned encoding);
