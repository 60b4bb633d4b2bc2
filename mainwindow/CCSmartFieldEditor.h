#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class CCMainWindowController;
class CFTComponent;
class QComboBox;
class QLineEdit;
class QTableWidget;
class QTabWidget;

// The sheet in which the user picks or types the format of a smart field: date and time on
// one tab, page number, count, letters, title and author on the other. It inserts a new field
// at a chosen corner or edge of the page, or changes the format of an existing field (one undo
// step, "Set Data Format"). One editor per window, made on first use.
class CCSmartFieldEditor : public QDialog
{
    Q_OBJECT
public:
    struct Row
    {
        QString format;
        QString description;
    };

    static CCSmartFieldEditor *of(CCMainWindowController *controller);

    const QList<Row> &dateTimeFormats() const { return m_dateTime; }
    const QList<Row> &pageFormats() const { return m_pages; }

    // Opens the sheet for a new field (129 date and time; 131 to 133 page kinds) or for an
    // existing field; answers the sheet's end code.
    int startForCategory(int category);
    int startForObject(CFTComponent *field);
    // Prepares the sheet without running it (the start functions run it).
    void prepareForCategory(int category);
    void prepareForObject(CFTComponent *field);

    void changeTextCategory(int category);
    int textCategory() const { return m_category; }
    // The format in the shown tab's field.
    QString dataFormat() const;
    void setDataFormat(const QString &format);
    // Flags: 1 top, 4 bottom, 8 left, 16 centred, 32 right; 0 for no choice.
    int positionFieldOnPage() const;
    void setPosition(int tag);
    // The sample a row shows.
    QString sample(bool pages, int row) const;
    // The selected row of the shown tab, -1 for none.
    int selectedRow() const;

    // OK: changes the edited field, or makes and inserts the new one.
    void dialogOK();

private:
    explicit CCSmartFieldEditor(CCMainWindowController *controller);
    QTableWidget *table(bool pages) const;
    void fillTables();
    int currentPageNumber() const;
    int pageCount() const;

    QPointer<CCMainWindowController> m_controller;
    CFTComponent *m_operObject = nullptr;
    int m_category = 129;
    QList<Row> m_dateTime, m_pages;
    QTabWidget *m_tabs;
    QTableWidget *m_dateTable, *m_pageTable;
    QLineEdit *m_dateFormat, *m_pageFormat;
    QComboBox *m_position;
};
