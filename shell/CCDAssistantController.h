#pragma once

#include "document/ui/CADocumentController.h"

#include "shell/CCDAssistantImportStep.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CADocument;
class CCDCoverView;
class CCDocumentController;
class CCDTemplateCategories;
class CCDTemplateView;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The new-project assistant: template categories on the left ("All", the shipped categories,
// "My Templates", a folder of the user's choice), the templates of the chosen category on the
// right as a grid or a cover flow, narrowed by the search field. "Finish" (or a double click)
// opens an untitled document made from the chosen template; "New Blank", "Open Recent" and the
// open panel start otherwise. Closing it with no document open leaves a blank document.
// Templates of music, photos, video or files and data have a second step when the import step
// is installed: "Next" shows the import dialog of the template's kind, whose chosen records
// and pictures fill the new project's text holders and replaceable pictures on "Finish";
// "Back" returns to the templates, keeping what was chosen in the dialog.
class CCDAssistantController : public QWidget, public CCAssistantLink
{
    Q_OBJECT
public:
    explicit CCDAssistantController(CCDocumentController *documents, QWidget *parent = nullptr);
    ~CCDAssistantController() override;

    // Shows the assistant on a category: the given one, else the one chosen last, else "All"
    // (which is then stored).
    void showDialog() override { showDialogWithCategory(QString()); }
    bool showDialogWithCategory(const QString &category);

    // Actions of the window's buttons.
    void newBlank();
    void open();
    void cancel();
    // Makes the document from the selected template at once, without the import step.
    void finish();
    // The right-hand button: from the templates to the import step (or finishing at once when
    // the template has none); on the import step, finishing with the chosen data.
    void next();
    // The left-hand button: finishing at once on the templates; back to them on the import step.
    void prev();
    void search(const QString &text);

    // The import step's maker (the start-up installs it; null removes it).
    static void setImportStepMaker(CCDAssistantImportStepMaker maker);
    // The import step, made on first use; null when none is installed.
    CCDAssistantImportStep *importStep();
    bool isImportStepShown() const;
    QWidget *importContainer() const { return m_importView; }

    // Chooses the custom folder (as its "Choose" panel does when confirmed).
    void chooseCustomFolder(const QString &folder);
    // Picks the folder shown under "Custom Folder": the folder panel (tests replace it, null
    // restores it).
    using FolderChooser = std::function<QString(QWidget *parent, const QString &start)>;
    static void setFolderChooser(FolderChooser chooser);

    // The documents "Open Recent" lists, most recent first (the shell's recent list; tests
    // replace it, null restores it).
    using RecentsSource = std::function<QStringList()>;
    static void setRecentsSource(RecentsSource source);

    // The document made from the selected template (untitled, clean, default styles reset,
    // the print paper of its first named paper format); null, with the reason told, when the
    // template cannot be read. The document is not shown.
    CADocument *createWizardDocument();
    // The same, its data holders filled from an import: the import dialog's records fill the
    // text holders at once (formatted by the import's record formatter), the pictures are loaded
    // on a worker thread and dealt out behind a cancellable progress dialog (a cancel keeps what
    // was dealt). The window shows nothing of it.
    CADocument *createWizardDocumentWithImport(const std::optional<QVariantList> &records,
                                               const std::optional<QList<QVariantMap>> &pictures);

    // Whether the chosen template has a data step after the design (and of which kind: 0
    // music, 1 photos, 2 video, 3 files and data).
    bool showNextButton() const;
    // The same, the import step being installed: "Next" leads to it.
    bool hasImportStep() const;
    int getTemplateCategory() const;

    QString selectedCategory() const;
    CCDTemplateView *templateView() const { return m_grid; }
    QTreeWidget *categoryView() const { return m_categoriesView; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *finishButton() const { return m_nextButton; }
    QPushButton *nextButton() const { return m_nextButton; }
    QPushButton *prevButton() const { return m_prevButton; }
    QLabel *selectLabel() const { return m_selectLabel; }
    QPushButton *newBlankButton() const { return m_newButton; }
    QToolButton *recentsButton() const { return m_recents; }
    QToolButton *viewSwitch() const { return m_viewSwitch; }
    CCDCoverView *coverView() const { return m_cover; }
    bool isCoverFlowShown() const;
    void setCoverFlowShown(bool shown);

    // The categories, read once per process.
    static CCDTemplateCategories *categories();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void categoryChanged();
    void selectCategoryWithName(const QString &id);
    void selectRecentDesign();
    void fillRecentsMenu();
    void updateControls();
    void saveParameters();
    void showStep(int index);
    // The label and search field follow the step shown and, on the import step, its source.
    void showStepLabel(bool stepChanged);
    void finishWithImport();
    void fillPictures(CADocument *document, const QList<QVariantMap> &pictures);
    void addNode(QTreeWidgetItem *parent, const void *node);
    QString preferredKind() const;

    CCDocumentController *m_documents;
    QTreeWidget *m_categoriesView = nullptr;
    QLineEdit *m_search = nullptr;
    CCDTemplateView *m_grid = nullptr;
    QScrollArea *m_scroll = nullptr;
    CCDCoverView *m_cover = nullptr;
    QStackedWidget *m_views = nullptr;
    QStackedWidget *m_steps = nullptr;
    QWidget *m_importView = nullptr;
    QLabel *m_selectLabel = nullptr;
    std::unique_ptr<CCDAssistantImportStep> m_importStep;
    QString m_designFilter;
    QPushButton *m_newButton = nullptr, *m_nextButton = nullptr, *m_prevButton = nullptr;
    QToolButton *m_recents = nullptr, *m_viewSwitch = nullptr;
    QTreeWidgetItem *m_currentCategory = nullptr;
    bool m_first = true;
    bool m_saveRecentDesignIndex = true;
    bool m_refilling = false;
};
