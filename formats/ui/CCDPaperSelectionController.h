#pragma once

#include "formats/CCDPaperFormat.h"
#include "formats/ui/CCDPaperPreview.h"

#include <QDialog>

#include <optional>

class CCDCustomPaperFormatController;
class CFTADocument;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTextEdit;

// Receives the paper chosen in the chooser: the print dialog and the calibration dialog.
class CCDPaperChoiceDelegate
{
public:
    virtual ~CCDPaperChoiceDelegate() = default;
    virtual void setPaperFormat(const CCDPaperFormatPtr &paper, const QString &paperSize, bool changePageSize) = 0;
};

// The paper chooser: predefined papers narrowed by manufacturer, size, element kind and a
// search, the user's custom papers, and the recent papers, beside a preview of the selected
// paper's sheet on which a label position is picked. One chooser serves the whole process; it
// ends with 3 (OK while adding design elements), 2 (OK while replacing a paper) or 0 (Cancel).
//
// Below the papers of the database the predefined tab lists plain paper ("US Plain" on Letter,
// "A4 Plain" on A4) for every kind of design element, so the list is never empty: its one label
// is the design element's own shape, centred on the page. Escape and the window's close button
// act as Cancel: on the editor page they throw the edits of the paper away.
class CCDPaperSelectionController : public QDialog, public CCDPaperPreviewClient
{
    Q_OBJECT
public:
    enum Tab { Predefined = 1, Recent = 2, Custom = 3 };
    enum EndCode { Cancelled = 0, Replaced = 2, Added = 3 };

    static CCDPaperSelectionController *sharedPaperSelectionController();
    // Forgets the shared chooser (tests only).
    static void resetForTesting();

    explicit CCDPaperSelectionController(QWidget *parent = nullptr);
    ~CCDPaperSelectionController() override;

    CCDPaperPreview *paperView() const { return m_preview; }
    void setAddElements(bool add);
    void setDialogMode(bool on) { m_isDialogMode = on; }
    bool isDialogMode() const { return m_isDialogMode; }
    void setSelectable(bool s) { m_preview->setSelectable(s); }
    bool isSelectable() const { return m_preview->isSelectable(); }
    void setPrintViewDelegate(CCDPaperChoiceDelegate *d) { m_printViewDelegate = d; }
    // Prepares the chooser for a design element (null: none) and its paper.
    void setCurrentFormat(const QString &paperId, int documentType, const CFTADocument *element, bool showAll);
    void selectCustomTab();
    void setCustomControlsEnabled(bool enabled);

    CCDPaperFormatPtr getSelectedFormat() const;
    CCDPaperFormatPtr getSelectedFormatAndAddItToRecent();
    // The chosen label: on plain paper the design element's own shape (unturned), on a
    // direct-to-disc paper the element's disc, else the label picked on the sheet.
    const CCDLabelFormat *getSelectedLabel() const;
    int selectedLabelIndex() const { return m_preview->selectedLabelIndex(); }
    void selectLabelAtIndex(int index) { m_preview->selectLabelAtIndex(index); }
    int currentTabIdentifier() const;
    // Plain paper: the chooser's "US Plain" and "A4 Plain", which stand for no paper.
    bool isPlainPaper(const CCDPaperFormatPtr &paper) const;
    const QList<CCDPaperFormatPtr> &plainPapers() const { return m_plainPapers; }

    void updateRecentList();
    void setFilter(const QString &text);
    void showPage(int page);

    // CCDPaperPreviewClient
    void setPaperNameText(const QString &text) override;
    void setDesignTypeText(const QString &text) override;
    void setPaperSizeText(const QString &text) override;
    void confirmChoice() override;

    // Controls, for the window's owner and tests.
    QTabWidget *tabView() const { return m_tabView; }
    QTableWidget *predefinedTable() const { return m_predefinedTableView; }
    QTableWidget *recentTable() const { return m_recentTableView; }
    QComboBox *manufacturerPopUp() const { return m_btnManufacturer; }
    QComboBox *paperSizePopUp() const { return m_btnPaperSize; }
    QComboBox *elementPopUp() const { return m_btnElement; }
    QLineEdit *searchField() const { return m_searchTextField; }
    QLabel *paperNameText() const { return m_paperNameTextFiled; }
    QLabel *designTypeText() const { return m_designElementTypeTextFiled; }
    QLabel *paperSizeText() const { return m_paperSizeTextFiled; }
    QPushButton *clearAllButton() const { return m_btnClearAllRecent; }
    QPushButton *clearCurrentButton() const { return m_btnClearCurrentRecent; }
    QPushButton *addButton() const { return m_btnAdd; }
    QPushButton *replaceButton() const { return m_btnReplace; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    QSplitter *splitView() const { return m_splitView; }
    QTextEdit *modelsText() const { return m_modelsTextView; }
    QStackedWidget *pages() const { return m_pages; }
    CCDCustomPaperFormatController *customPaperController() const { return m_customPaperFormatController; }
    const QList<CCDPaperFormatPtr> &filteredLayouts() const { return m_filteredLayouts; }

    void btnAdd();
    void btnReplace();
    void btnCancel();
    void btnClearRecent();
    void btnDeleteSelectedRecent();
    void sendPaperMail();

    // Escape and the close button: Cancel of the page shown (the editor's, then the chooser's
    // when the window closes).
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateTable(QComboBox *sender);
    void updateFilterForTab();
    void tableViewSelectionDidChange();
    void tabChanged();
    bool isPaperRowSelected() const;
    void updateButtons();
    void setPopups();
    void setModelsTextView();
    void setSplitViewPostion();
    void splitterMoved();
    bool passes(const CCDPaperFormat &paper, const CCDLabelFormat &label) const;
    bool matchesSearch(const CCDPaperFormat &paper, bool *blankOnly) const;
    void fillPopUps();
    void finish(int code, bool recordWithoutDelegate);
    // The shape plain paper shows: `label`, or without one the stored shape of the kind.
    void setPlainPaperLabel(std::optional<CCDLabelFormat> label);
    void placePlainPaperLabels();
    // The window's frame for a page of `size`, keeping `from`'s top edge and horizontal centre,
    // on the screen.
    QRect frameForPage(const QRect &from, const QSize &size) const;
    void showOnly(QWidget *page);

    QStackedWidget *m_pages;
    QWidget *m_view1;
    QTabWidget *m_tabView;
    QTableWidget *m_predefinedTableView, *m_recentTableView;
    CCDPaperPreview *m_preview;
    QLineEdit *m_searchTextField;
    QPushButton *m_btnClearAllRecent, *m_btnClearCurrentRecent, *m_btnCancel, *m_btnAdd, *m_btnReplace, *m_btnMail;
    QComboBox *m_btnManufacturer, *m_btnPaperSize, *m_btnElement;
    QLabel *m_paperNameTextFiled, *m_designElementTypeTextFiled, *m_paperSizeTextFiled;
    QList<CCDPaperFormatPtr> m_filteredLayouts;
    QString m_filterString;
    CCDPaperChoiceDelegate *m_printViewDelegate = nullptr;
    QSplitter *m_splitView;
    CCDCustomPaperFormatController *m_customPaperFormatController;
    QTextEdit *m_modelsTextView;
    bool m_wasSplitView = false;
    bool m_isDialogMode = false;
    bool m_addElements = true;
    bool m_closing = false;
    QList<CCDPaperFormatPtr> m_plainPapers;
    std::optional<CCDLabelFormat> m_plainLabel;
    // Where page 1 stood when the editor page was shown, and where the editor page was put: a
    // return from an editor page the user did not move puts the window back exactly.
    QRect m_pageOneFrame, m_editorFrame;
};
