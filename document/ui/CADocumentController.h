#pragma once

#include <QObject>

class QMenu;
class QWidget;

// A printer of disc labels (LightScribe, Labelflash) as the quit guard sees it.
class CCDiscPrinter
{
public:
    enum TerminateReply { TerminateCancel = 0, TerminateNow = 1, TerminateLater = 2 };
    virtual ~CCDiscPrinter() = default;
    // Whether a print is running (its progress panel is up).
    virtual bool isProgressLaunching() const = 0;
    // The reply to a quit request: now when not printing; otherwise the printer asks the user
    // whether to abort and answers cancel (declined), now (printing has stopped meanwhile) or
    // later, replying through CADocumentController::replyToApplicationShouldTerminate when
    // its print has finished.
    virtual TerminateReply terminationReply() = 0;
};

// The new-project assistant as the document controller reaches it.
class CCAssistantLink
{
public:
    virtual ~CCAssistantLink() = default;
    virtual void showDialog() = 0;
};

// The product layer of the application's document controller: the "Add" and "Change"
// submenus of the "Design Element" menu, the assistant, redrawing every document, and the quit
// guard while a disc is being printed.
class CADocumentController : public QObject
{
    Q_OBJECT
public:
    // Menu tags, carried in each action's data().
    static constexpr int kDesignElementTag = 350;
    static constexpr int kAddTag = 351;
    static constexpr int kChangeTag = 352;
    static constexpr int kFromLayoutTag = -2;

    explicit CADocumentController(QObject *parent = nullptr);
    ~CADocumentController() override;

    void setDiscPrinters(CCDiscPrinter *lightScribe, CCDiscPrinter *labelFlash);
    // The program's disc printers, which every controller made afterwards asks (the printing
    // layer sets them at start-up; they live as long as the program).
    static void setProgramDiscPrinters(CCDiscPrinter *lightScribe, CCDiscPrinter *labelFlash);
    // The controller made last that still lives (the program's), null when none.
    static CADocumentController *shared();
    void setAssistant(CCAssistantLink *assistant) { m_assistant = assistant; }

    // The "Design Element" menu (tag 350) with its empty "Add" (351) and "Change" (352)
    // submenus, as the main menu holds it.
    static QMenu *createDesignElementMenu(QWidget *parent);
    // Refills the Add and Change submenus found under the item of tag 350 of `mainMenu` (a
    // menu bar or a menu). Items send addDesignElement / changeDesignElement with their tag.
    void fillDesignElementsMenu(QWidget *mainMenu);

    void runAssistant();
    // Every open document's windows recompute their selection and redraw.
    void validateDocumentsView();
    static void validateAllDocumentsViews();

    // The quit guard: asks both disc printers. Later: the application quits when every printer
    // that asked for time has replied (terminateNow is emitted).
    CCDiscPrinter::TerminateReply applicationShouldTerminate();
    void replyToApplicationShouldTerminate(bool terminate);

Q_SIGNALS:
    void addDesignElement(int kind);
    void changeDesignElement(int kind);
    void terminateNow();

private:
    CCDiscPrinter *m_lightScribe = nullptr;
    CCDiscPrinter *m_labelFlash = nullptr;
    CCAssistantLink *m_assistant = nullptr;
    int m_pendingReplies = 0;
    bool m_cancelled = false;
};
