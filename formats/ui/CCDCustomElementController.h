#pragma once

#include <QDialog>
#include <QVariantMap>

class QDoubleSpinBox;
class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

// The preview of a custom design element: its outline in white, centred, filling at most
// three quarters of the view.
class CCDCustomElementEditor : public QWidget
{
    Q_OBJECT
public:
    explicit CCDCustomElementEditor(QWidget *parent = nullptr);
    // Null shows the empty (grey) preview.
    void replaceCustomElementParameters(const QVariantMap *element);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isEmpty = false;
    QVariantMap m_element;
};

// The custom design element dialog: the user's custom elements listed with a small icon,
// added, renamed, removed and shaped (rectangle or disc, millimetres or inches). OK stores the
// list, rebuilds the user-defined formats and announces "Custom Desing List Changed" (code 2);
// Cancel reloads the stored list (code 0).
class CCDCustomElementController : public QDialog
{
    Q_OBJECT
public:
    enum Field { Corner, Width, Height, HoleRect, OuterCirc, Inner, FieldCount };

    // The one dialog, over `parent` when given.
    static CCDCustomElementController *sharedCustomElementController(QWidget *parent = nullptr);
    static void resetForTesting();
    // The notification that the list changed (posted with no object).
    static QString listChangedNotification();

    explicit CCDCustomElementController(QWidget *parent = nullptr);

    void prepareToRun(const QString &name);
    int selectedDesignIndex() const;

    void btnAdd();
    void btnRemove();
    void btnOk();
    void btnCancel();
    void btnRectangularOrCircle();
    // Escape and the window's close button act as Cancel.
    void reject() override;
    void changeUnits();

    QTableWidget *tableView() const { return m_tableView; }
    // A length field with its arrows, in the selected element's unit.
    QDoubleSpinBox *field(int f) const { return m_fields[f]; }
    QComboBox *unitsPopUp() const { return m_units; }
    QRadioButton *rectangularButton() const { return m_rectangular; }
    QRadioButton *circularButton() const { return m_circular; }
    QPushButton *removeButton() const { return m_btnRemove; }
    QPushButton *okButton() const { return m_btnOk; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    QPushButton *addButton() const { return m_btnAdd; }
    CCDCustomElementEditor *preview() const { return m_preview; }

private:
    void updateControls();
    void updatePreView();
    void textChanged();
    void storeElementAtIndex(int index);
    void extractElementAtIndex(int index);
    void rearrangeTextEditFormattersForElement(int index);
    void reloadTable();
    void selectionChanged();
    void nameEdited(int row);
    double factorToPoints() const;

    QTableWidget *m_tableView;
    QPushButton *m_btnRemove, *m_btnAdd, *m_btnOk, *m_btnCancel;
    CCDCustomElementEditor *m_preview;
    QTabWidget *m_tabView;
    QRadioButton *m_rectangular, *m_circular;
    QDoubleSpinBox *m_fields[FieldCount];
    QComboBox *m_units;
    int m_lastRow = -1;
    bool m_busy = false;
};
