/*
 * Takes the user through the misspelled words of a document, text by text, with one panel shared
 * by all windows. Each step is a notification carrying the text just checked; the walk answers it
 * by finding the next text and asking that one to check itself. The hooks set by install find the
 * first misspelled word and show it in the panel, or post the next step when there is nothing to
 * show. The panel searches the rest of the same text before it posts a step of its own. The set
 * m_checked holds the texts already met, and meeting one again ends the round.
 */
#include "mainwindow/CCSpellingWalk.h"

#include "document/CADocument.h"
#include "document/CComponent.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTAddressText.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTText.h"
#include "model/CFTTextExt.h"
#include "model/FTModelLinks.h"
#include "model/FTModelNotifications.h"
#include "model/FTSpellCheckStep.h"
#include "platform/KeyValueObjectController.h"
#include "platform/NotificationCenter.h"
#include "platform/ProgramEnd.h"
#include "platform/UndoManager.h"
#include "text/CCSpellChecker.h"
#include "text/CCTextStorageCoding.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

CCMainWindowController *controllerOf(CFTComponent *component)
{
    // The cast gives null when the component's window controller is of another kind, or when it
    // has none.
    return dynamic_cast<CCMainWindowController *>(FTWindowControllerForComponent(component));
}

// Compares the class identifier, so of the texts that are not CFTTextExt boxes just address texts
// join the walk.
bool isCheckedText(const CFTComponent *c)
{
    return c && c->getClassID() == CFTAddressText::kClassID;
}

} // namespace

// ---- The walk ------------------------------------------------------------------------------------

void CCSpellingWalk::attachToWindows()
{
    // Registers a factory, so each window gets a walk of its own with its own m_checked.
    CCMainWindowController::attachCommands(&staticMetaObject, [](CCMainWindowController *controller) {
        return new CCSpellingWalk(controller);
    });
}

CCSpellingWalk *CCSpellingWalk::of(CCMainWindowController *controller)
{
    return controller ? controller->findCommands<CCSpellingWalk>() : nullptr;
}

CCSpellingWalk::CCSpellingWalk(CCMainWindowController *controller)
    : CCWindowCommands(controller)
    , m_controller(controller)
{
    answerAction(QStringLiteral("checkSpelling:"), [this](const QVariant &) { checkSpelling(); });
    answerAction(QStringLiteral("showGuessPanel:"), [this](const QVariant &) { showGuessPanel(); });
    // The sender is named by its FTWindowControllerLink base, as in checkSpelling and goOnAfter.
    // With several base classes that address can differ from the controller's own, so posting and
    // observing must use the same cast.
    NotificationCenter::defaultCenter()->addObserver(
        this, QString::fromLatin1(kFTNextStepForCheckSpelling), static_cast<const FTWindowControllerLink *>(controller),
        [this](const Notification &n) {
            // The component travels as an integer. A missing entry reads as 0, a null component,
            // which starts at the first text.
            nextStep(reinterpret_cast<CFTComponent *>(n.userInfo.value(QString::fromLatin1(kFTCheckedKey)).value<quintptr>()));
        });
}

// Returned by reference so that the sound can be replaced; it may also be set empty, which is why
// callers test it first.
std::function<void()> &CCSpellingWalk::beeper()
{
    static std::function<void()> beep = [] { QApplication::beep(); };
    return beep;
}

// Sets the program-wide hooks once; later calls do nothing.
void CCSpellingWalk::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    FTSpellCheckStep &step = FTSpellCheckStep::installed();
    step.firstMisspelledWord = [](const QString &text) {
        int location = -1, length = 0;
        // Goes through findMisspelling, so ignored words are passed over here too. The result is
        // the word's index, or -1 when there is none.
        return CCSpellingPanel::findMisspelling(text, 0, &location, &length) ? location : -1;
    };
    step.startEditing = [](CFTComponent *component) {
        CCMainWindowController *controller = controllerOf(component);
        // If the word can't be shown, the next step is posted for this component; otherwise the
        // walk would stop here.
        if (!controller || !CCSpellingPanel::shared()->showWordIn(controller, component))
            postFTNextStepForCheckSpelling(component, FTWindowControllerForComponent(component));
    };
}

// Lists the texts page by page, front before back. For a chain with box A on the first page and B
// on the third, A and B stand together at A's place, and B is skipped on the third page.
FTComponentList CCSpellingWalk::spellingOrder() const
{
    FTComponentList order;
    CFTCoreDoc *doc = m_controller ? m_controller->ftDocument() : nullptr;
    if (!doc)
        return order;
    const int pages = doc->getSidesCount(false);
    for (int page = 0; page < pages; ++page)
        for (bool back : {false, true})
            for (CFTComponent *c : doc->GetComponents(page, back, false)) {
                if (auto *box = dynamic_cast<CFTTextExt *>(c)) {
                    // A chain from its first box; the others come with it.
                    if (box->textExtIndex() != 0)
                        continue;
                    for (CFTTextExt *b = box; b; b = b->nextTextExt())
                        order.push_back(b);
                } else if (isCheckedText(c)) {
                    order.push_back(c);
                }
            }
    return order;
}

// Null asks for the first text. A component no longer in the order gives null, and the last one
// wraps to the first, so a lone text is followed by itself.
CFTComponent *CCSpellingWalk::nextForCheckSpellingAfterComponent(CFTComponent *component) const
{
    const FTComponentList order = spellingOrder();
    if (order.empty())
        return nullptr;
    if (!component)
        return order.front();
    const auto it = std::find(order.begin(), order.end(), component);
    if (it == order.end())
        return nullptr;
    return std::next(it) == order.end() ? order.front() : *std::next(it);
}

void CCSpellingWalk::checkSpelling()
{
    if (m_controller)
        postFTNextStepForCheckSpelling(nullptr, static_cast<const FTWindowControllerLink *>(m_controller.data()));
}

void CCSpellingWalk::showGuessPanel()
{
    CCSpellingPanel *panel = CCSpellingPanel::shared();
    panel->show();
    panel->raise();
}

void CCSpellingWalk::nextStep(CFTComponent *checked)
{
    if (!m_controller)
        return;
    CFTComponent *next = nextForCheckSpellingAfterComponent(checked);
    // Null means that there are no texts, or that the one just checked has left the order.
    if (!next) {
        // Nothing more to check: a walk that was running (its texts deleted meanwhile) ends as
        // a round does; a start on a design without text ends silently.
        endWithoutText();
        return;
    }
    // The round ends at the first text it meets again: the one it started with, or, when that
    // one has gone meanwhile (deleted, turned into a picture), the next one still there.
    if (!m_checked.contains(next)) {
        // Marked before the check runs, because the check can lead to the next step and so back
        // into this method. With texts A and B the steps give A, B, then A again, which is already
        // in the set and ends the round.
        m_checked.insert(next);
        // The step reports back to the window through the component's wrapper.
        CComponent::componentWithFTComponent(next, m_controller->document());
        next->spellCheckingForNextSubComponent();
        return;
    }
    // Round done: back to where it started.
    int page = 0;
    bool back = false, master = false;
    // The page and side change only if the document still holds the text and it doesn't lie on a
    // master.
    if (m_controller->document() && m_controller->document()->componentLaysOn(next, &page, &back, &master) && !master) {
        m_controller->setCurrentSide(page);
        m_controller->setEditBackgroundMode(back);
    }
    m_controller->deselectAll();
    // Emptied so that the next start begins a new round.
    m_checked.clear();
    if (beeper())
        beeper()();
}

// Forgets the round without a sound or a change of selection; used when the panel closes.
void CCSpellingWalk::stop()
{
    m_checked.clear();
}

void CCSpellingWalk::endWithoutText()
{
    // Without a round in progress there is nothing to end, so no beep is heard and the selection
    // stays.
    if (!isRunning())
        return;
    m_checked.clear();
    if (m_controller)
        m_controller->deselectAll();
    if (beeper())
        beeper()();
}

// ---- The panel -----------------------------------------------------------------------------------

namespace {

// The QPointer turns null when the panel is deleted, so no stale pointer is left and the delete at
// program end is harmless.
QPointer<CCSpellingPanel> &sharedPanel()
{
    static QPointer<CCSpellingPanel> panel;
    return panel;
}

// The panel has no parent window: it goes before the application does.
void releaseSpellingPanel()
{
    delete sharedPanel().data();
}

} // namespace

CCSpellingPanel *CCSpellingPanel::shared()
{
    if (!sharedPanel()) {
        sharedPanel() = new CCSpellingPanel;
        ProgramEnd::atApplicationEnd(releaseSpellingPanel);
    }
    return sharedPanel();
}

// One set for all windows, held in memory while the program runs. Matching is by exact spelling,
// capitals included.
QSet<QString> &CCSpellingPanel::ignoredWords()
{
    static QSet<QString> words;
    return words;
}

// Searches from the given index and writes the results only on success. With "teh" ignored, "teh
// cat hte" first finds index 0, goes on from 3 and reports location 8, length 3. Without a valid
// checker every text counts as free of mistakes.
bool CCSpellingPanel::findMisspelling(const QString &text, int from, int *location, int *length)
{
    const CCSpellChecker *checker = CCSpellChecker::shared();
    if (!checker || !checker->isValid())
        return false;
    for (int at = from; at < text.size();) {
        const CCTextRange found = checker->checkSpellingOfString(text, at);
        if (found.isEmpty())
            return false;
        if (!ignoredWords().contains(text.mid(found.location, found.length))) {
            *location = found.location;
            *length = found.length;
            return true;
        }
        // Moves past the ignored word, or the same one would be found again.
        at = found.location + found.length;
    }
    return false;
}

CCSpellingPanel::CCSpellingPanel()
    : QDialog(nullptr, Qt::Tool)
{
    setObjectName(QStringLiteral("SpellingPanel"));
    setWindowTitle(FTLocalizedString("Spelling", "cc"));
    // Closing only hides the panel, since shared() goes on handing out the same one.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Showing a word leaves the document window in front (its menus stay its own).
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_word = new QLineEdit(this);
    m_word->setObjectName(QStringLiteral("word"));
    m_guesses = new QListWidget(this);
    m_guesses->setObjectName(QStringLiteral("guesses"));
    m_status = new QLabel(this);
    m_change = new QPushButton(FTLocalizedString("Change", "cc"), this);
    m_change->setObjectName(QStringLiteral("change"));
    m_ignore = new QPushButton(FTLocalizedString("Ignore", "cc"), this);
    m_ignore->setObjectName(QStringLiteral("ignore"));
    m_findNext = new QPushButton(FTLocalizedString("Find Next", "cc"), this);
    m_findNext->setObjectName(QStringLiteral("findNext"));
    m_findNext->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_change);
    buttons->addWidget(m_ignore);
    buttons->addStretch();
    buttons->addWidget(m_findNext);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_word);
    layout->addWidget(m_guesses, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    connect(m_guesses, &QListWidget::currentTextChanged, this, [this](const QString &guess) {
        // Emptying the list reports an empty text, which must not wipe the word field.
        if (!guess.isEmpty())
            m_word->setText(guess);
    });
    connect(m_guesses, &QListWidget::itemDoubleClicked, this, [this] { change(); });
    connect(m_change, &QPushButton::clicked, this, &CCSpellingPanel::change);
    connect(m_ignore, &QPushButton::clicked, this, &CCSpellingPanel::ignore);
    connect(m_findNext, &QPushButton::clicked, this, &CCSpellingPanel::findNext);
    // Comes last because it touches the widgets made above; the panel starts with no word and its
    // two word buttons disabled.
    clear();
}

// Cut afresh from the component's present text, not kept from when the word was shown; empty when
// no word is shown.
QString CCSpellingPanel::word() const
{
    int offset = 0;
    if (!m_component || m_location < 0)
        return {};
    return checkedText(m_component, &offset).mid(m_location, m_length);
}

// Gives the text to search and, in offset, where it begins in the storage. A chained box shows
// only part of the chain's text: if its part starts at 120, a word at 5 in the result lies at 125
// in the storage. For other texts the offset is 0.
QString CCSpellingPanel::checkedText(CFTComponent *component, int *offset)
{
    *offset = 0;
    if (auto *box = dynamic_cast<CFTTextExt *>(component)) {
        const CCTextRange shown = box->shownCharacters();
        QTextDocument *storage = box->textStorage();
        *offset = shown.location;
        return storage ? storage->toPlainText().mid(shown.location, shown.length) : QString();
    }
    if (auto *text = dynamic_cast<CFTText *>(component))
        return text->plainText();
    return {};
}

// Resets the word shown but leaves m_controller set. The null m_component is what findNext takes
// as nothing shown.
void CCSpellingPanel::clear()
{
    m_component = nullptr;
    m_location = -1;
    m_length = 0;
    m_word->clear();
    m_guesses->clear();
    m_status->setText(QString());
    m_change->setEnabled(false);
    m_ignore->setEnabled(false);
}

bool CCSpellingPanel::showWordIn(CCMainWindowController *controller, CFTComponent *component, int from)
{
    int offset = 0;
    const QString text = checkedText(component, &offset);
    int location = -1, length = 0;
    // Fails before the panel is touched, so the caller can move on to the next text.
    if (!controller || !findMisspelling(text, from, &location, &length))
        return false;
    m_controller = controller;
    m_component = component;
    m_location = location;
    m_length = length;
    // Location and length count within the checked text, without the storage offset.
    const QString misspelled = text.mid(location, length);
    m_word->setText(misspelled);
    m_guesses->clear();
    if (const CCSpellChecker *checker = CCSpellChecker::shared())
        m_guesses->addItems(checker->suggestions(misspelled));
    m_status->setText(FTLocalizedString("Not in the dictionary.", "cc"));
    m_change->setEnabled(true);
    m_ignore->setEnabled(true);
    // Show where the word is: its page and layer, the text selected.
    int page = 0;
    bool back = false, master = false;
    if (controller->document() && controller->document()->componentLaysOn(component, &page, &back, &master) && !master) {
        if (controller->currentSide() != page)
            controller->setCurrentSide(page);
        if (controller->editBackgroundMode() != back)
            controller->setEditBackgroundMode(back);
    }
    // The selection follows the change of page and side, so that it is made on the page where the
    // text lies.
    if (CFTCoreView *view = controller->ftView()) {
        view->selectOnly(component);
        controller->selectionChanged();
        controller->setNeedsDisplay();
    }
    show();
    raise();
    return true;
}

void CCSpellingPanel::goOnAfter(int position)
{
    // Copied first, because clear() resets m_component.
    CCMainWindowController *controller = m_controller;
    CFTComponent *component = m_component;
    clear();
    if (!controller || !component)
        return;
    // The component may have gone since the word was shown: the walk then starts afresh.
    int page = 0;
    bool back = false, master = false;
    // Asked before the component's text is read again, as the text may have been deleted while the
    // panel was open.
    if (!controller->document() || !controller->document()->componentLaysOn(component, &page, &back, &master)) {
        // The text shown was deleted (or every text was): the walk ends, as a round does.
        if (CCSpellingWalk *walk = CCSpellingWalk::of(controller))
            walk->endWithoutText();
        return;
    }
    // The rest of the same text comes first; only when it holds no further mistake does the walk
    // go to the next one.
    if (!showWordIn(controller, component, position))
        postFTNextStepForCheckSpelling(component, static_cast<const FTWindowControllerLink *>(controller));
}

void CCSpellingPanel::findNext()
{
    if (!m_component) {
        // Nothing shown: start (or go on with) the walk of the front window.
        if (KeyValueObjectController *holder = CCMainWindowController::mainWCController())
            if (auto *controller = qobject_cast<CCMainWindowController *>(holder->content()))
                if (CCSpellingWalk *walk = CCSpellingWalk::of(controller))
                    walk->checkSpelling();
        return;
    }
    // Continues just behind the word: location 8 and length 3 give 11.
    goOnAfter(m_location + m_length);
}

void CCSpellingPanel::ignore()
{
    const QString misspelled = word();
    // Added before the search goes on, so that later occurrences are passed over as well.
    if (!misspelled.isEmpty())
        ignoredWords().insert(misspelled);
    findNext();
}

void CCSpellingPanel::change()
{
    const QString replacement = m_word->text();
    // A replacement equal to the present word changes nothing and acts as Find Next, without an
    // undo step.
    if (!m_component || !m_controller || m_location < 0 || replacement == word()) {
        findNext();
        return;
    }
    CComponent *w = CComponent::componentWithFTComponent(m_component, m_controller->document());
    UndoManager *undo = m_controller->undoManager();
    if (!w) {
        findNext();
        return;
    }
    if (undo)
        undo->beginUndoGrouping();
    int offset = 0;
    // Called for the offset alone; the returned text is not needed.
    checkedText(m_component, &offset);
    if (auto *box = dynamic_cast<CFTTextExt *>(m_component); box && box->textStorage()) {
        // In the chain's storage: the word goes, the replacement comes in the word's format.
        const int at = offset + m_location;
        QTextCursor cursor(box->textStorage());
        // A cursor's charFormat describes the character before it, so one past the start reads the
        // format of the word's first letter.
        cursor.setPosition(at + 1);
        QTextDocument piece;
        QTextCursor(&piece).insertText(replacement, cursor.charFormat());
        // The deletion comes first, and the replacement then goes in at the same index.
        w->deleteCharactersInRange(at, m_length);
        w->insertAttributedString(CCTextStorageCoding::encode(piece), at);
    } else if (std::unique_ptr<QTextDocument> text = m_component->GetAttributedString()) {
        // Encoded before the edit, since the wrapper is given both the new and the old content.
        const QByteArray before = CCTextStorageCoding::encode(*text);
        QTextCursor cursor(text.get());
        cursor.setPosition(m_location);
        // Keeping the anchor selects the word, and insertText then replaces the selection.
        cursor.setPosition(m_location + m_length, QTextCursor::KeepAnchor);
        cursor.insertText(replacement);
        m_component->SetAttributedString(*text);
        w->setTextAttributedString(CCTextStorageCoding::encode(*text), before);
    }
    if (undo) {
        undo->setActionName(FTLocalizedString("Change Spelling", "cc"));
        // Closed before the search goes on, so moving to the next word is not part of the undo
        // step.
        undo->endUndoGrouping();
    }
    m_controller->invalidateObject(m_component);
    m_controller->setNeedsDisplay();
    // Uses the replacement's length, not the old word's, so the new text is not checked again: at
    // location 8, "their" continues from 13.
    goOnAfter(m_location + int(replacement.size()));
}

void CCSpellingPanel::closeEvent(QCloseEvent *event)
{
    // The round is stopped before the panel is cleared, so reopening it doesn't resume a
    // half-finished round.
    if (m_controller)
        if (CCSpellingWalk *walk = CCSpellingWalk::of(m_controller))
            walk->stop();
    clear();
    QDialog::closeEvent(event);
}
