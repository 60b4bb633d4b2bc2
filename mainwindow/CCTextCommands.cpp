/*
 * Runs the Find and Format > Text actions of one window against whichever text editor is visible
 * on its canvas. The constructor registers each action with a closure that runs it and one that
 * says whether it applies, and the commands look the editor up again through activeEditor() on
 * every call, so no editor pointer is kept between calls. The search string is shared by the whole
 * process, while the Find panel and its field belong to one window and exist only after
 * findPanel() has built them. Selections pass to and from the editor as a location and a length.
 */
#include "mainwindow/CCTextCommands.h"

#include "foundation/FTBundle.h"
#include "foundation/FTObjectsGeometry.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTDefComponent.h"
#include "model/CFTCoreView.h"
#include "foundation/CAEnvironment.h"
#include "foundation/CCEnvironment.h"
#include "text/editor/CCFieldEditor.h"
#include "text/editor/CCTextEditView.h"
#include "text/editor/CCTextView.h"
#include "widgets/GUIBinder.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// The string lives inside the function so that it is built on first use, whatever the order in
// which other statics are set up. The reference lets the getter and the setter work on the same
// object.
QString &sharedFindString()
{
    static QString text;
    return text;
}

} // namespace

void CCTextCommands::attachToWindows()
{
    CCMainWindowController::attachCommands(&staticMetaObject, [](CCMainWindowController *controller) {
        return new CCTextCommands(controller);
    });
}

CCTextCommands *CCTextCommands::of(CCMainWindowController *controller)
{
    return controller ? controller->findCommands<CCTextCommands>() : nullptr;
}

CCTextCommands::CCTextCommands(CCMainWindowController *controller) : CCWindowCommands(controller), m_controller(controller)
{
    // Edit > Find (the item's tag tells the step) and Format > Text.
    answerAction(QStringLiteral("performFindPanelAction:"), [this](const QVariant &tag) { performFind(tag.toInt()); },
                 [this](const QVariant &tag) { return canPerformFind(tag.toInt()); });
    answerAction(QStringLiteral("centerSelectionInVisibleArea:"), [this](const QVariant &) { centerSelectionInVisibleArea(); },
                 [this](const QVariant &) { return canCenterSelection(); });
    const struct
    {
        const char *action;
        int mode;
    } ligatures[] = {{"useStandardLigatures:", 0}, {"turnOffLigatures:", 1}, {"useAllLigatures:", 2}};
    for (const auto &ligature : ligatures) {
        // The closure takes its own copy of the number, because the table and the loop reference
        // no longer exist when the action runs.
        const int mode = ligature.mode;
        answerAction(QString::fromLatin1(ligature.action), [this, mode](const QVariant &) { setLigatures(mode); },
                     [this](const QVariant &) { return canChangeLigatures(); });
    }
    answerAction(QStringLiteral("toggleBaseWritingDirection:"), [this](const QVariant &) { toggleBaseWritingDirection(); },
                 [this](const QVariant &) { return canToggleWritingDirection(); });
    // The window never turns spelling as you type on or off: the text being edited does (its
    // editor answers the item while it edits); the item shows the preference either way.
    answerAction(QStringLiteral("toggleContinuousSpellChecking:"), [this](const QVariant &) { toggleContinuousSpellChecking(); },
                 [this](const QVariant &) { return activeEditor() != nullptr; });
}

// The search covers the canvas's whole widget tree and takes the first editor that is visible and
// has a text storage. An editor that is hidden, or has no storage yet, counts as not editing.
CCTextEditView *CCTextCommands::activeEditor() const
{
    CCDocView *canvas = m_controller ? m_controller->docView() : nullptr;
    if (!canvas)
        return nullptr;
    for (CCTextEditView *editor : canvas->findChildren<CCTextEditView *>())
        if (editor->isVisible() && editor->textStorage())
            return editor;
    return nullptr;
}

QString CCTextCommands::findString()
{
    return sharedFindString();
}

void CCTextCommands::setFindString(const QString &text)
{
    sharedFindString() = text;
}

// Tags 2 and 3 need a string to look for and tag 7 needs a selection that is not empty. An unknown
// tag gives false, which also makes performFind ignore it.
bool CCTextCommands::canPerformFind(int tag) const
{
    CCTextEditView *editor = activeEditor();
    switch (tag) {
    case 1:
        return editor != nullptr;
    case 2:
    case 3:
        return editor && !findString().isEmpty();
    case 7:
        return editor && editor->selection().length > 0;
    default:
        return false;
    }
}

void CCTextCommands::performFind(int tag)
{
    if (!canPerformFind(tag))
        return;
    switch (tag) {
    case 1: {
        // The panel has to be fetched before m_field is touched, since findPanel() is what creates
        // the field. The text is set at each showing because another window may have changed the
        // shared string since.
        QDialog *panel = findPanel();
        m_field->setText(findString());
        m_field->selectAll();
        panel->show();
        panel->raise();
        panel->activateWindow();
        m_field->setFocus();
        break;
    }
    case 2:
    case 3:
        findNext(tag == 2);
        break;
    case 7: {
        CCTextEditView *editor = activeEditor();
        const CCTextRange r = editor->selection();
        QTextCursor cursor(editor->textStorage());
        // The anchor goes to the start and the caret to the end: a range with location 4 and
        // length 3 puts them at 4 and 7, which selects characters 4 to 6.
        cursor.setPosition(r.location);
        cursor.setPosition(r.location + r.length, QTextCursor::KeepAnchor);
        // A paragraph break inside the selection reads as a line break.
        setFindString(cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
        // The field is null until this window's panel has been made; when it exists, it has to
        // show the new string.
        if (m_field)
            m_field->setText(findString());
        break;
    }
    default:
        break;
    }
}

// The search starts beyond the current selection so that a match just found is not found again:
// with location 10 and length 3, forward starts at 13 and backward at 10. No case flag is passed,
// so upper and lower case match each other.
bool CCTextCommands::findNext(bool forward)
{
    CCTextEditView *editor = activeEditor();
    const QString text = findString();
    if (!editor || text.isEmpty())
        return false;
    QTextDocument *storage = editor->textStorage();
    const CCTextRange from = editor->selection();
    const QTextDocument::FindFlags flags = forward ? QTextDocument::FindFlags() : QTextDocument::FindBackward;
    QTextCursor found = storage->find(text, forward ? from.location + from.length : from.location, flags);
    if (found.isNull()) {
        // Around the end (or the start) of the text.
        QTextCursor wrap(storage);
        wrap.movePosition(forward ? QTextCursor::Start : QTextCursor::End);
        // This second pass runs over the whole text, including the part already searched. A text
        // with a single match therefore selects that same match again and does not beep.
        found = storage->find(text, wrap, flags);
    }
    if (found.isNull()) {
        QApplication::beep();
        return false;
    }
    editor->setSelection({found.selectionStart(), found.selectionEnd() - found.selectionStart()});
    return true;
}

// The panel is built once and then reused. Its parent is the document window, which deletes it;
// m_panel is a QPointer, so it turns null then and does not dangle.
QDialog *CCTextCommands::findPanel()
{
    if (m_panel)
        return m_panel;
    auto *panel = new QDialog(m_controller ? m_controller->window() : nullptr, Qt::Tool);
    panel->setObjectName(QStringLiteral("findPanel"));
    panel->setWindowTitle(FTLocalizedString("Find", "cc"));
    panel->setModal(false);
    // Typing here keeps the document window, and its edited text, in front.
    panel->setProperty(CCMainWindowController::panelKeepsFrontProperty(), true);
    auto *field = new QLineEdit(panel);
    field->setObjectName(QStringLiteral("findString"));
    auto *previous = new QPushButton(FTLocalizedString("Previous", "cc"), panel);
    previous->setObjectName(QStringLiteral("findPrevious"));
    auto *next = new QPushButton(FTLocalizedString("Next", "cc"), panel);
    next->setObjectName(QStringLiteral("findNext"));
    // As the default button, Next also answers the Return key in the field.
    next->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(lableFor(FTLocalizedString("Find", "cc"), kLabelColon), panel));
    row->addWidget(field, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(previous);
    buttons->addWidget(next);
    auto *layout = new QVBoxLayout(panel);
    layout->addLayout(row);
    layout->addLayout(buttons);
    // Each edit goes straight into the shared string, so both buttons search for what the field
    // shows without a separate commit.
    connect(field, &QLineEdit::textChanged, panel, [](const QString &text) { setFindString(text); });
    connect(next, &QPushButton::clicked, panel, [this] { findNext(true); });
    connect(previous, &QPushButton::clicked, panel, [this] { findNext(false); });
    m_panel = panel;
    m_field = field;
    return panel;
}

bool CCTextCommands::canCenterSelection() const
{
    return m_controller && m_controller->ftView() && !m_controller->ftView()->selection.empty();
}

void CCTextCommands::centerSelectionInVisibleArea()
{
    if (!canCenterSelection())
        return;
    m_controller->scrollPageRectToVisible(FTBoundsOfComponents(m_controller->ftView()->selection).toRectF());
}

// qobject_cast gives null for a null pointer as well as for another class, so this one test covers
// both no editor at all and an editor that is not a CCTextView, such as a field editor.
bool CCTextCommands::canChangeLigatures() const
{
    return qobject_cast<CCTextView *>(activeEditor()) != nullptr;
}

void CCTextCommands::setLigatures(int mode)
{
    auto *view = qobject_cast<CCTextView *>(activeEditor());
    if (!view)
        return;
    // Any mode other than 1 or 2 ends up as the standard ligatures.
    if (mode == 1)
        view->turnOffLigatures();
    else if (mode == 2)
        view->useAllLigatures();
    else
        view->useStandardLigatures();
}

bool CCTextCommands::canToggleWritingDirection() const
{
    return canChangeLigatures();
}

void CCTextCommands::toggleBaseWritingDirection()
{
    if (auto *view = qobject_cast<CCTextView *>(activeEditor()))
        view->toggleBaseWritingDirection();
}

bool CCTextCommands::isContinuousSpellCheckingOn()
{
    const CAEnvironment *environment = CAEnvironment::sharedEnvironment();
    return environment && environment->checkSpellingAsYouTypeOnDefault();
}

void CCTextCommands::toggleContinuousSpellChecking()
{
    // The edited text's view turns its marks on or off and the preference with them.
    CCTextEditView *editor = activeEditor();
    // The kind of editor decides who makes the change. The preference is flipped directly only
    // when neither cast succeeds, which includes the case of no editor.
    if (auto *view = qobject_cast<CCTextView *>(editor)) {
        view->toggleContinuousSpellChecking();
    } else if (auto *field = qobject_cast<CCFieldEditor *>(editor)) {
        field->toggleContinuousSpellChecking();
    } else if (CAEnvironment *environment = CAEnvironment::sharedEnvironment()) {
        environment->setCheckSpellingAsYouTypeOnDefault(!environment->checkSpellingAsYouTypeOnDefault());
    }
    if (editor)
        editor->update();
}

// Only the document's default text component is changed here. Without a controller, a document or
// that component, nothing happens.
void CCTextCommands::updateDefaultFont()
{
    if (CFTCoreDoc *doc = m_controller ? m_controller->ftDocument() : nullptr)
        if (CFTDefComponentText *style = doc->getDefComponentText())
            style->SetFont(CCEnvironment::defaultFont());
}
