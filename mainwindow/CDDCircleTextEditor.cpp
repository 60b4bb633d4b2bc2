/*
 * Edits a circle text in a separate window that holds a copy of its contents in a QTextEdit.
 * Typing goes from textDidChange through the window's object commands into the component, and
 * changes made elsewhere come back through the component document's contentsChanged signal. Two
 * flags break that loop: m_loading while the copy is filled and m_storing while it is written
 * back. Style controls write to the selected components by key and then reload the copy. The
 * window follows the selection and closes when no circle text is selected or when an unrelated
 * window takes the focus.
 */
#include "mainwindow/CDDCircleTextEditor.h"

#include "document/CComponent.h"
#include "document/ui/CCFontPanel.h"
#include "foundation/FTBundle.h"
#include "mainwindow/CCColorPanel.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCObjectCommands.h"
#include "model/CFTCircleText.h"
#include "model/CFTCoreView.h"
#include "model/FTModelNotifications.h"
#include "platform/KeyValueObjectController.h"
#include "platform/NotificationCenter.h"
#include "text/CDDText.h"
#include "widgets/CCWidgetImages.h"
#include "widgets/CCWindowPlacement.h"
#include "widgets/IArrayController.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QSlider>
#include <QTextCharFormat>
#include <QTextCursor>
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
constexpr int kSliderMaximum = 400;

} // namespace

// One editor serves each controller. It has no parent widget, so it is found again among the
// application's top-level widgets, even while hidden, and is made only when that search fails.
CDDCircleTextEditor *CDDCircleTextEditor::of(CCMainWindowController *controller)
{
    if (!controller)
        return nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *editor = qobject_cast<CDDCircleTextEditor *>(top))
            if (editor->m_controller == controller)
                return editor;
    return new CDDCircleTextEditor(controller);
}

// The hook receives only the component, so the window is taken from the main window controller.
// Nothing opens when there is no main controller or its content is of another class.
void CDDCircleTextEditor::installEditorHook()
{
    CFTCircleText::editorHook() = [](CFTCircleText *component) {
        KeyValueObjectController *holder = CCMainWindowController::mainWCController();
        auto *controller = holder ? qobject_cast<CCMainWindowController *>(holder->content()) : nullptr;
        if (controller)
            of(controller)->runForComponent(component);
    };
}

CDDCircleTextEditor::CDDCircleTextEditor(CCMainWindowController *controller)
    : QWidget(nullptr, Qt::Window)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("circleTextEditor"));
    // Closing only hides the window, which lets of() find and reuse it later. With no parent to
    // delete it, its life is tied to the controller by the connection below.
    setAttribute(Qt::WA_DeleteOnClose, false);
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
    auto *zoomOutButton = new QToolButton(this);
    zoomOutButton->setObjectName(QStringLiteral("zoomOut"));
    zoomOutButton->setText(QStringLiteral("−"));
    auto *zoomInButton = new QToolButton(this);
    zoomInButton->setObjectName(QStringLiteral("zoomIn"));
    zoomInButton->setText(QStringLiteral("+"));
    connect(zoomOutButton, &QToolButton::clicked, this, &CDDCircleTextEditor::zoomOut);
    connect(zoomInButton, &QToolButton::clicked, this, &CDDCircleTextEditor::zoomIn);
    connect(m_zoom, &QSlider::valueChanged, this, [this] { setZoom(zoomValue()); });
    // This signal also fires when loadText fills the editor, which is why textDidChange has to
    // test m_loading.
    connect(m_text, &QTextEdit::textChanged, this, &CDDCircleTextEditor::textDidChange);

    // The style of the selected components: alignment, colour and size steps of one point.
    auto *style = new QHBoxLayout;
    m_alignment = new QButtonGroup(this);
    m_alignment->setObjectName(QStringLiteral("_textAlignmentMatrix"));
    m_alignment->setExclusive(true);
    const char *alignTips[] = {"Align text to the left", "Center text", "Align text to the right", "Justify text"};
    int cell = 0;
    // The running cell number picks the icon and the tip, while the button's id is the alignment
    // value taken from the entry. The two need not be equal, so the buttons must be looked up by
    // id later. The test against 4 keeps the index inside the tip table if the list is longer.
    for (const QVariant &entry : CComponent::textAlignments()->content()) {
        auto *button = new QToolButton(this);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIcon(CCTextAlignmentIcon(cell));
        if (cell < 4)
            button->setToolTip(FTLocalizedString(alignTips[cell], "cc"));
        m_alignment->addButton(button, entry.toMap().value(QStringLiteral("id")).toInt());
        style->addWidget(button);
        ++cell;
    }
    // idClicked comes from clicks, not from setChecked, so updateStyleControls can set the buttons
    // without writing the alignment back to the components.
    connect(m_alignment, &QButtonGroup::idClicked, this,
            [this](int alignment) { setSelectionKey(alignment, QStringLiteral("textAlignment")); });
    m_colorWell = new QToolButton(this);
    m_colorWell->setObjectName(QStringLiteral("_textColorColorWell"));
    m_colorWell->setToolTip(FTLocalizedString("Click to choose the text color", "cc"));
    m_colorWell->setFixedSize(32, 22);
    connect(m_colorWell, &QToolButton::clicked, this, &CDDCircleTextEditor::chooseColor);
    m_smaller = new QToolButton(this);
    m_smaller->setObjectName(QStringLiteral("_textDecSizeButton"));
    m_smaller->setText(QStringLiteral("A−"));
    m_smaller->setToolTip(FTLocalizedString("Decrease the font size by 1 pt.", "vosk"));
    m_bigger = new QToolButton(this);
    m_bigger->setObjectName(QStringLiteral("_textIncSizeButton"));
    m_bigger->setText(QStringLiteral("A+"));
    m_bigger->setToolTip(FTLocalizedString("Increase the font size by 1 pt.", "vosk"));
    // The value sent is just true; the key alone tells the direction of the step.
    connect(m_smaller, &QToolButton::clicked, this, [this] { setSelectionKey(true, QStringLiteral("textDecreseFontSize")); });
    connect(m_bigger, &QToolButton::clicked, this, [this] { setSelectionKey(true, QStringLiteral("textIncreseFontSize")); });
    style->addSpacing(8);
    style->addWidget(m_colorWell);
    style->addStretch(1);
    style->addWidget(m_smaller);
    style->addWidget(m_bigger);

    auto *bar = new QHBoxLayout;
    bar->addWidget(zoomOutButton);
    bar->addWidget(m_zoom, 1);
    bar->addWidget(zoomInButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(style);
    layout->addWidget(m_text, 1);
    layout->addLayout(bar);
    // Styling the text keeps its document window in front (its selection is what is styled).
    setProperty(CCMainWindowController::panelKeepsFrontProperty(), true);
    resize(360, 240);

    // The cast selects the address of that base class, which under multiple inheritance can differ
    // from the address of the controller object itself, so it must not be dropped.
    NotificationCenter::defaultCenter()->addObserver(this, QString::fromLatin1(kFTSelectionOfObjectsChanged),
                                                     static_cast<const FTWindowControllerLink *>(controller),
                                                     [this](const Notification &) { selectionChanged(); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &CDDCircleTextEditor::focusWindowChanged);
}

// The component is set first because place() needs its bounds to keep clear of it. The window is
// placed only when it was hidden, so one already open stays where the user moved it.
void CDDCircleTextEditor::runForComponent(CFTCircleText *component)
{
    setNewTextComponent(component);
    updateStyleControls();
    m_zoom->setValue(100);
    // Called directly as well, because the slider sends no valueChanged when it already stands at
    // 100.
    setZoom(1.0);
    if (!isVisible())
        place();
    show();
    raise();
    m_text->setFocus();
}

// All the rectangles given to the placement are outer frames with the window decoration included,
// and the decoration is taken off again at the end because setGeometry expects the inner area.
// Without a document window or a screen, the position is left as it is.
void CDDCircleTextEditor::place()
{
    QWidget *documentWindow = m_controller ? m_controller->window() : nullptr;
    if (!documentWindow)
        return;
    const QMargins decoration = CCWindowPlacement::decorationOf(this);
    const QRect anchor = documentWindow->geometry().marginsAdded(CCWindowPlacement::decorationOf(documentWindow));
    QScreen *screen = CCWindowPlacement::screenFor(anchor);
    if (!screen)
        return;
    // Beside the document window, and never over the circle text it edits: the user sees the
    // title take every key.
    QList<QRect> avoid;
    if (CCDocView *canvas = m_controller->docView(); canvas && m_component) {
        const QRectF bounds = m_component->GetNSBoundRect();
        // The two page corners are converted one by one, so the rectangle is normalized in case
        // their order is reversed on the canvas. toAlignedRect then rounds outward, so the whole
        // text stays covered.
        const QRect onCanvas = QRectF(canvas->widgetPointFromPage(bounds.topLeft()), canvas->widgetPointFromPage(bounds.bottomRight()))
                                   .normalized()
                                   .toAlignedRect();
        avoid << QRect(canvas->mapToGlobal(onCanvas.topLeft()), onCanvas.size());
    }
    avoid << anchor;
    const QSize minimum = minimumSizeHint().expandedTo(minimumSize()).grownBy(decoration);
    const QRect frame = CCWindowPlacement::beside(size().grownBy(decoration), anchor, screen->availableGeometry(), avoid, minimum);
    setGeometry(frame.marginsRemoved(decoration));
}

void CDDCircleTextEditor::setNewTextComponent(CFTCircleText *component)
{
    // The links to the previous text must go first; otherwise its later changes would reload this
    // window, and its destruction would close it. A null component is accepted and leaves the
    // editor empty.
    QObject::disconnect(m_followText);
    QObject::disconnect(m_textGone);
    m_component = component;
    if (QTextDocument *contents = m_component && m_component->GetText() ? m_component->GetText()->contents() : nullptr) {
        // Every change of the text shows here: an undo or redo, a script, a track list.
        m_followText = connect(contents, &QTextDocument::contentsChanged, this, &CDDCircleTextEditor::componentTextChanged);
        // The end of the document is taken as the end of the component. The pointer is cleared
        // before close(), because closeEvent would otherwise call endEditText on it.
        m_textGone = connect(contents, &QObject::destroyed, this, [this] {
            m_component = nullptr;
            close();
        });
    }
    loadText();
}

// Replaces the whole content with a copy of the component's text, formats included, or with
// nothing when there is none. The flag stays set until the end, so the change signals raised on
// the way are not stored back into the component.
void CDDCircleTextEditor::loadText()
{
    m_loading = true;
    // The running text starts a new history: its own undo never takes back the text it shows.
    m_text->document()->setUndoRedoEnabled(false);
    m_text->clear();
    if (m_component && m_component->GetText()) {
        QTextCursor cursor(m_text->document());
        cursor.insertFragment(QTextDocumentFragment(m_component->GetText()->contents()));
    }
    m_text->document()->setUndoRedoEnabled(true);
    m_loading = false;
}

void CDDCircleTextEditor::reloadKeepingSelection()
{
    const QTextCursor before = m_text->textCursor();
    loadText();
    const int last = m_text->document()->characterCount() - 1;
    QTextCursor cursor(m_text->document());
    cursor.setPosition(std::clamp(before.anchor(), 0, last));
    cursor.setPosition(std::clamp(before.position(), 0, last), QTextCursor::KeepAnchor);
    m_text->setTextCursor(cursor);
}

// Storing changes the component's document, which signals back here before the store has returned.
// Without the test, each key typed would replace the text under the caret.
void CDDCircleTextEditor::componentTextChanged()
{
    // What this window stores itself is already shown.
    if (m_storing || m_loading)
        return;
    reloadKeepingSelection();
}

QList<KeyValueObject *> CDDCircleTextEditor::selectedWrappers() const
{
    IArrayController *selection = m_controller ? m_controller->selectedComponentsController() : nullptr;
    return selection ? selection->selectedObjects() : QList<KeyValueObject *>();
}

// Applies one value to every selected component, not just to the text shown here. The order
// matters: the components are changed first, then the copy is reloaded from the component, and
// last the controls read the new values.
void CDDCircleTextEditor::setSelectionKey(const QVariant &value, const QString &key)
{
    for (KeyValueObject *wrapper : selectedWrappers())
        wrapper->setValueForKey(value, key);
    if (m_controller)
        m_controller->setNeedsDisplay();
    // The running text shows the new style.
    const int position = m_text->textCursor().position();
    // The caret was saved as a plain number because a QTextCursor on this document would be moved
    // when the text is cleared.
    loadText();
    QTextCursor cursor(m_text->document());
    // characterCount includes the closing paragraph mark, so the last valid position is one less:
    // "ab" counts 3 and allows positions 0 to 2.
    cursor.setPosition(std::min(position, m_text->document()->characterCount() - 1));
    m_text->setTextCursor(cursor);
    updateStyleControls();
}

// The controls show the values of the first selected component, even when others in the selection
// differ. With nothing selected, no alignment is checked and the colour and size buttons are
// disabled.
void CDDCircleTextEditor::updateStyleControls()
{
    const QList<KeyValueObject *> wrappers = selectedWrappers();
    const QVariant alignment = wrappers.isEmpty() ? QVariant() : wrappers.front()->valueForKey(QStringLiteral("textAlignment"));
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while the buttons are set. Otherwise the state with none checked could not be reached.
    m_alignment->setExclusive(false);
    for (QAbstractButton *button : m_alignment->buttons())
        button->setChecked(alignment.isValid() && m_alignment->id(button) == alignment.toInt());
    m_alignment->setExclusive(true);
    const QVariant color = wrappers.isEmpty() ? QVariant() : wrappers.front()->valueForKey(QStringLiteral("textColor"));
    QPixmap swatch(24, 14);
    swatch.fill(color.canConvert<QColor>() && color.value<QColor>().isValid() ? color.value<QColor>() : QColor(Qt::transparent));
    m_colorWell->setIcon(QIcon(swatch));
    m_colorWell->setIconSize(swatch.size());
    // Kept on the button so that chooseColor can open its dialog with the current colour; when
    // this is not a valid colour, the dialog starts with black.
    m_colorWell->setProperty("color", color);
    for (QWidget *control : {static_cast<QWidget *>(m_colorWell), static_cast<QWidget *>(m_smaller), static_cast<QWidget *>(m_bigger)})
        control->setEnabled(!wrappers.isEmpty());
}

void CDDCircleTextEditor::chooseColor()
{
    const QColor current = m_colorWell->property("color").value<QColor>();
    QColorDialog dialog(current.isValid() ? current : QColor(Qt::black), this);
    dialog.setObjectName(QStringLiteral("circleTextColor"));
    dialog.setWindowTitle(FTLocalizedString("Text Color", "cc"));
    if (dialog.exec() != QDialog::Accepted || !dialog.selectedColor().isValid())
        return;
    // The edited text takes the colour in its running text (its selection, else all of it),
    // which stores it in the circle text; the other selected components through their key.
    QTextCursor cursor = m_text->textCursor();
    // This widens only the local cursor; the selection seen in the editor stays as it is.
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setForeground(dialog.selectedColor());
    // Merging sets the foreground and keeps the font and the other properties. The edit raises
    // textChanged, so textDidChange stores the result before the next line runs.
    cursor.mergeCharFormat(format);
    setSelectionKey(dialog.selectedColor(), QStringLiteral("textColor"));
}

// Each change hands over the whole document, not just the part that was edited.
void CDDCircleTextEditor::textDidChange()
{
    // The object commands store the text; a window without them keeps the circle text as it was.
    CCObjectCommands *commands = CCObjectCommands::of(m_controller);
    if (m_loading || !m_component || !commands)
        return;
    m_storing = true;
    commands->setAttributedStringForCircleText(*m_text->document(), m_component);
    m_storing = false;
}

double CDDCircleTextEditor::zoomValue() const
{
    const double v = m_zoom->value() / 100.0;
    return v == 0 ? 0.01 : v;
}

double CDDCircleTextEditor::minimumZoom() const
{
    return m_zoom->minimum() / 100.0;
}

double CDDCircleTextEditor::maximumZoom() const
{
    return m_zoom->maximum() / 100.0;
}

void CDDCircleTextEditor::zoomIn()
{
    const double value = std::min(zoomValue() * 1.5, maximumZoom());
    m_zoom->setValue(int(std::lround(value * 100)));
    setZoom(value);
}

// The reverse of zoomIn, stopping at the slider's minimum: 100, 67, 45, 30, 25.
void CDDCircleTextEditor::zoomOut()
{
    const double value = std::max(zoomValue() / 1.5, minimumZoom());
    m_zoom->setValue(int(std::lround(value * 100)));
    setZoom(value);
}

// The size is worked out from the application font each time, so repeated calls do not add up: a
// 12 point font at 1.5 gives 18, however often it is set. A font sized in pixels reports no
// positive point size, and 10 is used instead.
void CDDCircleTextEditor::setZoom(double value)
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

void CDDCircleTextEditor::selectionChanged()
{
    // Looked at once the selection settled: a click deselects before it selects.
    QTimer::singleShot(0, this, &CDDCircleTextEditor::followSelection);
}

// Runs from the event loop, so the window may have been hidden or the view may have gone since the
// notification. The first circle text in the selection decides; any further ones are ignored.
void CDDCircleTextEditor::followSelection()
{
    if (!isVisible())
        return;
    CFTCoreView *view = m_controller ? m_controller->ftView() : nullptr;
    if (!view) {
        close();
        return;
    }
    for (CFTComponent *c : view->selection)
        if (c->getClassID() == CFTCircleText::kClassID) {
            if (c != m_component) {
                // The class ID test above is what makes this static_cast valid.
                setNewTextComponent(static_cast<CFTCircleText *>(c));
            } else if (m_component->GetText() && m_component->GetText()->plainString() != m_text->toPlainText()) {
                // The same text, as it is now, with the caret and selection where they were.
                reloadKeepingSelection();
            }
            updateStyleControls();
            return;
        }
    close();
}

// A null window means that the focus has left the application, and the editor stays open then. It
// also stays for itself, its document window and the colour and font panels.
void CDDCircleTextEditor::focusWindowChanged(QWindow *window)
{
    if (!window || !isVisible())
        return;
    // A widget that has no native window yet gives null, which cannot match because the focused
    // window was tested for null above.
    auto handleOf = [](QWidget *w) { return w ? w->windowHandle() : nullptr; };
    if (window == windowHandle() || (m_controller && window == handleOf(m_controller->window()))
        || window == handleOf(CCColorPanel::shared()->isVisible() ? CCColorPanel::shared()->dialog() : nullptr)
        || window == handleOf(CCFontPanel::shared()->dialog()))
        return;
    // The editor's own colour dialog.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->parentWidget() == this && window == top->windowHandle())
            return;
    close();
}

// Tells the component that editing has ended, whichever way the window closes. The pointer and the
// connections are kept, so the hidden editor still follows its text until another one is set.
void CDDCircleTextEditor::closeEvent(QCloseEvent *event)
{
    if (m_component)
        m_component->endEditText();
    QWidget::closeEvent(event);
}
