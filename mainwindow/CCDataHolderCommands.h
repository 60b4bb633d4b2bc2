#pragma once

#include "foundation/CDDImage.h"
#include "mainwindow/CCWindowCommands.h"
#include "model/CFTComponent.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

class AComponent;
class CADocument;
class CCComponentsDragData;
class CCImportSource;
class CCMainWindowController;
class CFTPicture;
class QTextDocument;

// The one walk over a document's text holders for imported records, which the document window
// and the new-project assistant both use: page 0 of every design element, foreground then
// background, groups opened up; a non-vertical text box or a circle text whose format and
// delimiter are set and whose format suits the records (the import's `isFormatAvailable`) gets
// the records formatted by its format (the import's `formatList`) in its own typing attributes
// (a text box's tab stops by columns when it adjusts them, else the default ones), handed to
// `apply` with its format and delimiter. Answers the number of holders handed a text; nothing
// happens without the import's formatter.
using CCTextHolderApply =
    std::function<void(CFTComponent *holder, const QTextDocument &text, const QString &format, const QString &delimiter)>;
int CCFillTextualDataHolders(CADocument *document, const QVariantList &records, const CCTextHolderApply &apply);

// Puts a formatted text into a circle text with its format and delimiter (what both fills do to
// a circle text; a circle text keeps no undo of its own text).
class CFTCircleText;
void CCSetCircleTextHolderText(CFTCircleText *circle, const QTextDocument &text, const QString &format,
                               const QString &delimiter);

// The data holders of a document window: text boxes and circle texts that carry a data format
// and a delimiter, and pictures (or shapes filled with a picture) marked "Replace Image at
// Import". An import fills them in every design element: each text holder receives all
// records, formatted by its own format; the picture holders of each element receive the
// imported pictures in turn. Every change is undoable: the texts as "Change Text", all the
// pictures of one pass as one "Replace".
//
// Attached to every new window once `attachToWindows` has run (the program's start-up).
class CCDataHolderCommands : public CCWindowCommands
{
    Q_OBJECT
public:
    static void attachToWindows();
    // The commands attached to the controller; null when none are.
    static CCDataHolderCommands *of(CCMainWindowController *controller);

    // The texts at once, then the pictures on the long-work runner (behind its progress sheet).
    void rearrangeDataHolders(const CCImportSource &source);
    void rearrangeTextualDataHolders(const CCImportSource &source);
    // The pictures are read on a worker thread and put into their holders one by one on the
    // main thread. Answers at once when the runner takes the pass; otherwise when it is done.
    void rearrangeImageDataHolders(const CCImportSource &source);
    // Whether a picture pass is still filling holders.
    bool isFillingPictures() const { return m_pass != nullptr; }

    // One holder's text, format and delimiter, as an undoable change (its own inverse). A
    // component that takes no text, a vertical text box and one without a data format are left
    // alone.
    void replaceText(const QTextDocument &text, const QString &format, const QString &delimiter,
                     CFTComponent *component);
    // The same for text dragged in (a long list of records), poured into the holder's own text
    // a part at a time: false, and nothing changed, where the holder (a text box, not being
    // edited, whose fields share one paragraph style) or the data cannot take it so.
    bool pourText(const CCComponentsDragData &dragged, const QString &format, const QString &delimiter,
                  CFTComponent *component);
    // A list from the import pane for the selected text holders; false when none took it.
    bool replaceTextOfSelection(const QTextDocument &list, const QString &format, const QString &delimiter);

Q_SIGNALS:
    // A picture pass ended (cancelled or not) and its undo step is registered.
    void picturesFilled(int count);

private:
    // replaceText with `set` putting the new text into the box (the wrapper when it has one);
    // `restoreList`: the holder's list type is set again on the new text (a holder without a
    // list needs nothing set on a text without one).
    void replaceTextWith(const std::function<void(AComponent *, CFTComponent *)> &set, const QTextDocument &text,
                         const QString &format, const QString &delimiter, CFTComponent *component,
                         bool restoreList = true);
    explicit CCDataHolderCommands(CCMainWindowController *controller);
    friend class CCImagePass;
    void passEnded();

    QPointer<CCMainWindowController> m_controller;
    QPointer<QObject> m_pass;
};

// One picture pass: the plan is made on the main thread, the pictures are decoded (and copied
// into the run's temporary folder) on a worker, and each holder is filled on the main thread.
class CCImagePass : public QObject
{
    Q_OBJECT
public:
    struct Holder
    {
        CFTPicture *picture = nullptr; // null: a component visited that holds no picture
        CFTComponent *component = nullptr;
        bool crop = false;
        bool elementStart = false; // the first component of a design element
    };
    struct PictureState
    {
        CDDImageRef image;
        bool hasCrop = false;
        QRectF crop;
        CDDString ref;
    };

    CCImagePass(CCDataHolderCommands *owner, QList<Holder> plan, QList<QVariantMap> artWorks);
    // A pass deleted while its worker runs (its window closed) stops the worker and waits for it.
    ~CCImagePass() override;

    // The worker's body (the runner calls it with no data that matters).
    Q_INVOKABLE void run(const QVariant &data);

    static PictureState stateOf(const CFTPicture *picture);
    static void restore(CFTPicture *picture, const PictureState &state);

private:
    struct Loaded
    {
        CDDImageRef image;
        QString ref;
    };
    // Reads art work `index` (a reader thread); load waits until it is read.
    void read(int index);
    const Loaded &load(int index);
    void apply(int holder, const CDDImageRef &image, const QString &ref);
    void finish();

    QPointer<CCDataHolderCommands> m_owner;
    QList<Holder> m_plan;
    QList<QVariantMap> m_artWorks;
    std::vector<Loaded> m_loaded;
    std::vector<std::shared_future<void>> m_ready;
    // Main thread: what each filled picture held before.
    QList<std::pair<CFTPicture *, PictureState>> m_before;
    QList<std::pair<CFTPicture *, PictureState>> m_after;
    // The worker's run, as the destructor waits for it.
    std::atomic<bool> m_stop{false};
    std::mutex m_runMutex;
    std::condition_variable m_runEnded;
    bool m_running = false;
};
