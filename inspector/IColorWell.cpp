/*
 * Keeps one colour in a framed swatch and lets the application's shared colour panel edit it while
 * the well is active. A single pointer names the active well; activate() moves it and opens the
 * panel, whose choices then go to that well through takeColor(), which emits valueEdited for the
 * binding. setValue() brings a colour in from the binding and stays silent, so a shown value is
 * not written back.
 */
#include "inspector/IColorWell.h"

#include "mainwindow/CCColorPanel.h"

#include <QColorDialog>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A QPointer, so a destroyed well cannot stay behind as a dangling active one.
QPointer<IColorWell> &active()
{
    static QPointer<IColorWell> well;
    return well;
}

// The colour panel's choices go to the active well; installed once.
void connectPanel()
{
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    CCColorPanel::setWellActiveQuery([] { return active() && active()->isEnabled(); });
    // The panel is its own receiver here, so the connection does not end with the well that
    // happened to install it.
    QObject::connect(CCColorPanel::shared(), &CCColorPanel::colorChosen, CCColorPanel::shared(), [](const QColor &color) {
        if (active() && active()->isEnabled())
            active()->takeColor(color);
    });
}

} // namespace

IColorWell::IColorWell(QWidget *parent) : QFrame(parent)
{
    setFixedSize(44, 22);
    setFocusPolicy(Qt::NoFocus);
    connectPanel();
}

IColorWell::~IColorWell()
{
    if (active() == this)
        active() = nullptr;
}

IColorWell *IColorWell::activeWell()
{
    return active();
}

// A value that gives no valid colour shows as white. An active well passes a changed colour to the
// panel, to keep the two in step.
void IColorWell::setValue(const QVariant &value)
{
    const QColor color = value.canConvert<QColor>() ? value.value<QColor>() : QColor(Qt::white);
    if (color == m_color && color.isValid())
        return;
    m_color = color.isValid() ? color : QColor(Qt::white);
    update();
    if (isActive())
        CCColorPanel::shared()->showColor(m_color);
}

void IColorWell::takeColor(const QColor &color)
{
    if (!color.isValid())
        return;
    m_color = color;
    update();
    Q_EMIT valueEdited();
}

void IColorWell::activate()
{
    if (isActive() || !isEnabled())
        return;
    IColorWell *previous = active();
    active() = this;
    // The well that was active repaints as well, to lose its thick frame.
    if (previous)
        previous->update();
    update();
    CCColorPanel::shared()->showColor(m_color);
    CCColorPanel::shared()->show();
}

void IColorWell::deactivate()
{
    if (!isActive())
        return;
    // The panel is left open; with no active well its choices go nowhere.
    active() = nullptr;
    update();
}

void IColorWell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The half-pixel inset puts thin lines on whole pixels: 44 x 22 becomes 43 x 21, and the
    // swatch within it 33 x 11.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillRect(r, palette().button());
    p.setPen(QPen(palette().color(QPalette::Mid), isActive() ? 3.0 : 1.0));
    p.drawRect(r.adjusted(1, 1, -1, -1));
    const QRectF swatch = r.adjusted(5, 5, -5, -5);
    // Transparency over a checker, so a clear colour shows as such.
    p.fillRect(swatch, QBrush(Qt::lightGray, Qt::Dense4Pattern));
    p.fillRect(swatch, isEnabled() ? m_color : m_color.lighter(115));
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(swatch);
}

void IColorWell::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must fall inside the well, so dragging off before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        isActive() ? deactivate() : activate();
    QFrame::mouseReleaseEvent(event);
}

void IColorWell::changeEvent(QEvent *event)
{
    // Disabling a parent widget arrives here too. Enabling the well again does not make it active.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        deactivate();
    QFrame::changeEvent(event);
}
