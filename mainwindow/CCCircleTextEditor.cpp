/*
 * Edits the text of one circular text object in a separate window, one for each document window.
 * The hook brings a component here, its text is copied into the text field, and each edit sends
 * the whole text back through the window's object commands. The window then follows the selection:
 * another selected circular text replaces the one being edited, and it closes when none is
 * selected or when the focus moves to an unrelated window. Closing ends the component's text
 * editing.
 */
#include "mainwindow/CCCircleTextEditor.h"

#include "document/ui/CCFontPanel.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCColorPanel.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCObjectCommands.h"
#include "model/CFTCircleText.h"
#include "model/CFTCoreView.h"
#include "model/FTModelNotifications.h"
#include "platform/KeyValueObjectController.h"
#include "platform/NotificationCenter.h"
#include "text/CDDText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QSlider>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

// The slider counts hundredths of the zoom factor.
constexpr int kSliderMinimum = 25;
// The zoom therefore runs from 0.25 to 4.0.
constexpr int kSliderMaximum = 400;

} // namespace

// The top-level widgets serve as the registry: an editor that was closed is only hidden, so it is
// found here and used again. A new one is made only when this controller has none.
CCCircleTextEditor *CCCircleTextEditor::of(CCMainWindowController *controller)
{
    if (!controller)
        return nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *editor = qobject_cast<CCCircleTextEditor *>(top))
            if (editor->m_controller == controller)
                return editor;
    return new CCCircleTextEditor(controller);
}

void CCCircleTextEditor::installEditorHook()
{
    // The document window is looked up each time the hook runs, so the editor belongs to the main
    // window of that moment. Without one the call does nothing.
    CFTCircleText::editorHook() = [](CFTCircleText *component) {
        KeyValueObjectController *holder = CCMainWindowController::mainWCController();
        auto *controller = holder ? qobject_cast<CCMainWindowController *>(holder->content()) : nullptr;
        if (controller)
            of(controller)->runForComponent(component);
    };
}

CCCircleTextEditor::CCCircleTextEditor(CCMainWindowController *controller)
    : QWidget(nullptr, Qt::Window)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("circleTextEditor"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The editor has no parent widget and survives being closed, so its life is tied to the
    // controller's here.
    connect(controller, &QObject::destroyed, this, &QObject::deleteLater);
    setWindowTitle(FTLocalizedString("Circular Text", "cc"));
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("circleText"));
    m_text->setUndoRedoEnabled(true);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);
    m_zoom = new QSlider(Qt::Horizontal, this);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    m_zoom->setRange(kSliderMinimum, kSliderMaximum);
    m_zoom->setValue(100);
    m_zoom->setToolTip(FTLocalizedString("Drag to enlarge or reduce the view.", "vosk"));
    auto *smaller = new QToolButton(this);
    smaller->setText(QStringLiteral("−"));
    auto *bigger = new QToolButton(this);
    bigger->setText(QStringLiteral("+"));
    connect(smaller, &QToolButton::clicked, this, &CCCircleTextEditor::zoomOut);
    connect(bigger, &QToolButton::clicked, this, &CCCircleTextEditor::zoomIn);
    // Goes through zoomValue(), which turns the slider's hundredths into a factor.
    connect(m_zoom, &QSlider::valueChanged, this, [this] { setZoom(zoomValue()); });
    connect(m_text, &QTextEdit::textChanged, this, &CCCircleTextEditor::textDidChange);

    auto *bar = new QHBoxLayout;
    bar->addWidget(smaller);
    bar->addWidget(m_zoom, 1);
    bar->addWidget(bigger);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addLayout(bar);
    resize(360, 240);

    NotificationCenter::defaultCenter()->addObserver(this, QString::fromLatin1(kFTSelectionOfObjectsChanged),
                                                     static_cast<const FTWindowControllerLink *>(controller),
                                                     [this](const Notification &) { selectionChanged(); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &CCCircleTextEditor::focusWindowChanged);
}

void CCCircleTextEditor::runForComponent(CFTCircleText *component)
{
    setNewTextComponent(component);
    m_zoom->setValue(100);
    // Needed besides setValue(): a slider that already stands at 100 sends no valueChanged, and
    // the font would not be set.
    setZoom(1.0);
    show();
    raise();
    m_text->setFocus();
}

void CCCircleTextEditor::setNewTextComponent(CFTCircleText *component)
{
    m_component = component;
    loadText();
}

void CCCircleTextEditor::loadText()
{
    // clear() and insertFragment() both fire textChanged. While the flag is set, textDidChange()
    // ignores them; otherwise loading would write a half-filled text back into the component and
    // count as an edit.
    m_loading = true;
    m_text->clear();
    // Without a component or a text the field just stays empty.
    if (m_component && m_component->GetText()) {
        QTextCursor cursor(m_text->document());
        cursor.insertFragment(QTextDocumentFragment(m_component->GetText()->contents()));
    }
    m_loading = false;
}

void CCCircleTextEditor::textDidChange()
{
    if (m_loading || !m_component || !m_controller)
        return;
    // The whole document is passed on for every change, not just the part that was edited.
    CCObjectCommands::of(m_controller)->setAttributedStringForCircleText(*m_text->document(), m_component);
}

double CCCircleTextEditor::zoomValue() const
{
    const double v = m_zoom->value() / 100.0;
    // A factor of 0 would give a font without size; the slider's minimum of 25 keeps clear of it.
    return v == 0 ? 0.01 : v;
}

double CCCircleTextEditor::minimumZoom() const
{
    return m_zoom->minimum() / 100.0;
}

double CCCircleTextEditor::maximumZoom() const
{
    return m_zoom->maximum() / 100.0;
}

// Steps by half again, up to the maximum: 100, 150, 225, then 337.5, which the slider rounds to
// 338; the next step ends at 400.
void CCCircleTextEditor::zoomIn()
{
    const double value = std::min(zoomValue() * 1.5, maximumZoom());
    m_zoom->setValue(int(std::lround(value * 100)));
    // Moving the slider has already applied the rounded value; this sets the exact one, 3.375
    // instead of 3.38.
    setZoom(value);
}

void CCCircleTextEditor::zoomOut()
{
    const double value = std::max(zoomValue() / 1.5, minimumZoom());
    m_zoom->setValue(int(std::lround(value * 100)));
    setZoom(value);
}

void CCCircleTextEditor::setZoom(double value)
{
    if (value == 0)
        value = 0.01;
    // Absolute, not cumulative: the running text is shown at `value` times its size.
    const double base = QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 10;
    QFont font = m_text->font();
    font.setPointSizeF(base * value);
    m_text->setFont(font);
    m_applied = value;
}

void CCCircleTextEditor::selectionChanged()
{
    // Looked at once the selection settled: a click deselects before it selects.
    QTimer::singleShot(0, this, &CCCircleTextEditor::followSelection);
}

void CCCircleTextEditor::followSelection()
{
    // A hidden editor stays hidden: only runForComponent() shows it.
    if (!isVisible())
        return;
    CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    if (!view) {
        close();
        return;
    }
    // The first circular text in the selection counts; the class ID check is what makes the cast
    // below valid.
    for (CFTComponent *c : view->selection)
        if (c->getClassID() == CFTCircleText::kClassID) {
            // The text already being edited is not loaded again, as that would reset the cursor
            // and the field's own undo history.
            if (c != m_component)
                setNewTextComponent(static_cast<CFTCircleText *>(c));
            return;
        }
    close();
}

void CCCircleTextEditor::focusWindowChanged(QWindow *window)
{
    // No focus window means that the whole program lost the focus; the editor stays open then.
    if (!window || !isVisible())
        return;
    // A widget without a native window yields null, which cannot match because `window` is not
    // null here. The colour and font panels are let through since they are used while editing.
    auto handleOf = [](QWidget *w) { return w ? w->windowHandle() : nullptr; };
    if (window == windowHandle() || (m_controller && window == handleOf(m_controller->window()))
        || window == handleOf(CCColorPanel::shared()->isVisible() ? CCColorPanel::shared()->dialog() : nullptr)
        || window == handleOf(CCFontPanel::shared()->dialog()))
        return;
    close();
}

void CCCircleTextEditor::closeEvent(QCloseEvent *event)
{
    // Runs for every close, whether by the user or from followSelection() and
    // focusWindowChanged().
    if (m_component)
        m_component->endEditText();
    QWidget::closeEvent(event);
}
