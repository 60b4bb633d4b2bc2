// The keys and touchpad gestures of the canvas: nudging, turning and deleting the selection,
// zoom keys and Ctrl with the wheel, ending in-place editing, pinch zoom and swipes between
// design elements and pages.

#include "mainwindow/CCDocView.h"

#include "document/CADocument.h"
#include "mainwindow/CCDocScrollView.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCObjectCommands.h"
#include "mainwindow/CCPageCommands.h"
#include "mainwindow/CCZoomSteps.h"
#include "widgets/IArrayController.h"

#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

// Modifier keys alone carry no character: they reach the canvas but do nothing.
bool isModifierOnly(int key)
{
    switch (key) {
    case 0:
    case Qt::Key_unknown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return true;
    default:
        return false;
    }
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

bool isReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Ctrl++ and Ctrl+- (with or without Shift, on the keypad too): Format > Font's Bigger and
// Smaller while they apply, else the zoom keys of Linux programs.
bool isTextSizeKey(int key, Qt::KeyboardModifiers mods)
{
    return (key == Qt::Key_Plus || key == Qt::Key_Minus) && (mods & Qt::ControlModifier)
           && !(mods & (Qt::AltModifier | Qt::MetaModifier));
}

// Whether Bigger and Smaller would change the selection's text.
bool selectionTakesTextSize(const CCMainWindowController *controller)
{
    const IArrayController *selection = controller ? controller->selectedComponentsController() : nullptr;
    if (!selection)
        return false;
    const QVariant merged = selection->mergedValueForKey(QStringLiteral("textIncreseFontSize"));
    return merged.toMap().value(QStringLiteral("value")).toBool();
}

// The keys the canvas takes before the window's shortcuts: nudges, deletes, turns, the zoom
// keys with Ctrl and Meta, Ctrl++ and Ctrl+- while no text takes them, and Ctrl+Return.
bool isCanvasKey(const QKeyEvent *event, const CCMainWindowController *controller)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if ((isArrow(key) || key == Qt::Key_Delete || key == Qt::Key_Backspace) && plain)
        return true;
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && (mods & Qt::AltModifier))
        return true;
    if (isTextSizeKey(key, mods))
        return !selectionTakesTextSize(controller);
    return isReturn(key) && (mods & Qt::ControlModifier);
}

} // namespace

bool CCDocView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isCanvasKey(key, m_controller)) {
            key->accept();
            return true;
        }
    } else if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::ZoomNativeGesture:
            magnify(gesture->value());
            return true;
        case Qt::SwipeNativeGesture: {
            // Desktops that give a direction as an angle (degrees, 0 to the right, 90 up) and
            // no delta are read through the angle.
            QPointF delta = gesture->delta();
            if (delta.isNull() && gesture->value() != 0) {
                const double a = gesture->value() * M_PI / 180;
                delta = QPointF(std::cos(a), -std::sin(a));
            }
            swipe(delta.x(), delta.y());
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void CCDocView::keyPressEvent(QKeyEvent *event)
{
    CCMainWindowController *controller = m_controller;
    if (!controller) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier, meta = mods & Qt::MetaModifier,
               shift = mods & Qt::ShiftModifier;
    event->accept();
    if (isModifierOnly(key))
        return;
    // Null on a window assembled without the object commands: their keys do nothing there.
    CCObjectCommands *commands = CCObjectCommands::of(controller);

    // Ctrl+Return ends editing in place anywhere in the window; so does Escape.
    if ((ctrl && isReturn(key)) || (key == Qt::Key_Escape && !ctrl && !alt && !meta && !shift)) {
        if (commands)
            commands->endAnyEditing();
        if (CCPageCommands *pages = CCPageCommands::of(controller))
            pages->contentOfPageChangesNotify();
        return;
    }

    // Alt with a left or right arrow turns the selection (Ctrl: 1 degree, Ctrl+Shift: 5); the
    // key never moves anything else.
    if (alt && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        const double sign = key == Qt::Key_Left ? -1 : 1;
        if (ctrl && !meta && commands)
            commands->turnSelectedOn(sign * (shift ? M_PI / 36 : M_PI / 180));
        return;
    }

    if (ctrl && meta && key == Qt::Key_Equal)
        controller->zoomIn();
    if (ctrl && meta && key == Qt::Key_Underscore)
        controller->zoomOut();
    // Reached only while no text takes them (the canvas claimed them before the menu's Bigger
    // and Smaller).
    if (isTextSizeKey(key, mods) && !selectionTakesTextSize(controller)) {
        key == Qt::Key_Plus ? controller->zoomIn() : controller->zoomOut();
        return;
    }

    // The standard bindings: arrows nudge by one window unit (Shift: five), Delete and
    // Backspace delete the selection.
    if (!ctrl && !alt && !meta) {
        if (isArrow(key)) {
            const double u = double(float((shift ? 5.0f : 1.0f) / convertToPoint(1)));
            const double dx = key == Qt::Key_Left ? -u : key == Qt::Key_Right ? u : 0;
            const double dy = key == Qt::Key_Up ? -u : key == Qt::Key_Down ? u : 0;
            if (commands)
                commands->moveSelectedBy(dx, dy);
            return;
        }
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            controller->performAction(QStringLiteral("delete:"));
            return;
        }
    }
    // Anything else goes on to the scroll view and the window.
    event->ignore();
    QWidget::keyPressEvent(event);
}

void CCDocView::wheelEvent(QWheelEvent *event)
{
    CCMainWindowController *controller = m_controller;
    if (!controller || !controller->scrollView() || !controller->scrollView()->zoomByWheel(event))
        QWidget::wheelEvent(event);
}

void CCDocView::magnify(double magnification)
{
    if (!m_controller)
        return;
    const double percent = double(convertToPoint(1)) * 100 / displayModeFactor();
    const double z = percent * (magnification + 1);
    const double largest = CCZoom::kSteps[CCZoom::kStepCount - 1];
    m_controller->setZoomByValue(z < 1 ? 1.0f : float(std::min(z, largest)));
}

void CADocView::swipe(double dx, double dy)
{
    CCMainWindowController *controller = windowController();
    CCPageCommands *pages = controller ? CCPageCommands::of(controller) : nullptr;
    if (!pages)
        return;
    if (std::abs(dx) > std::abs(dy)) {
        if (dx < 0)
            pages->selectNextDesignElement();
        else
            pages->selectPrevDesignElement();
    } else if (controller->document() && controller->document()->isMultipageBooklet()) {
        if (dy < 0)
            pages->goNextPage();
        else
            pages->goPrevPage();
    }
}
