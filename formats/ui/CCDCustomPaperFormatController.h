#pragma once

#include "formats/CCDPaperFormat.h"

#include <QWidget>

class CCDCustomPaperFormatEditor;
class CCDPaperSelectionController;
class CCGearPullDownButton;
class QAction;
class QPushButton;
class QTableWidget;

// The custom tab of the paper chooser: the user's custom papers, with buttons that create,
// delete and customize papers and a gear menu that edits, duplicates and mails the selected
// one. It owns the custom paper editor, shown as the chooser window's second page.
class CCDCustomPaperFormatController : public QWidget
{
    Q_OBJECT
public:
    explicit CCDCustomPaperFormatController(CCDPaperSelectionController *chooser, QWidget *parent = nullptr);

    CCDCustomPaperFormatEditor *editor() const { return m_paperEditor; }
    void updateControls();
    void createFormat();
    void deleteFormat();
    void customizeFormat();
    void editFormat();
    void duplicateFormat();
    void sendPaperMail();
    void editorPageDidEndWithReturnCode(int code, const CCDPaperFormatPtr &paper);
    void showPageWithIndex(int page);
    void selectFormat(const CCDPaperFormatPtr &paper);
    CCDPaperFormatPtr selectedFormat() const;
    void unifyFormatName(CCDPaperFormat &paper) const;
    CCDPaperFormatPtr customCopyOf(const CCDPaperFormat &source) const;
    void setCustomControlsEnabled(bool enabled);

    QTableWidget *tableView() const { return m_tableView; }
    QPushButton *createButton() const { return m_createBtn; }
    QPushButton *deleteButton() const { return m_deleteBtn; }
    QPushButton *customizeButton() const { return m_customizeBtn; }
    QAction *editAction() const { return m_editAction; }
    QAction *duplicateAction() const { return m_duplicateAction; }
    QAction *mailAction() const { return m_mailAction; }

Q_SIGNALS:
    void selectionChanged();

private:
    bool usable() const;
    void validateGearItems();
    void reloadTable();
    // Starts the editor with a paper and the label the chooser's preview has selected.
    void startEditing(const CCDPaperFormatPtr &paper);

    CCDPaperSelectionController *m_chooser;
    QTableWidget *m_tableView;
    QPushButton *m_createBtn, *m_deleteBtn, *m_customizeBtn;
    CCGearPullDownButton *m_editBtn;
    QAction *m_editAction, *m_duplicateAction, *m_mailAction;
    CCDCustomPaperFormatEditor *m_paperEditor;
    bool m_controlsEnabled = true;
};
