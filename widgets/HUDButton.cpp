/*
 * Paints a button or check box entirely from named pictures and keeps its title colour in the
 * widget's palette. paintEvent hands the full rectangle to the cell, which reads kind, pressed and
 * checked state, font and colour back from the button, so the cell itself holds no state. The
 * colour travels through the palette: updateAttributedTitle writes it and titleColor reads it, so
 * the former has to run after a change of the enabled state.
 */
#include "widgets/HUDButton.h"

#include "widgets/CCWidgetImages.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

QString HUDButtonCell::partImage(const char *part, bool pressed)
{
    return QStringLiteral("HUDButton%1%2").arg(QLatin1String(part), pressed ? QStringLiteral("P") : QStringLiteral("N"));
}

QString HUDButtonCell::checkboxImage(bool on, bool pressed)
{
    return QStringLiteral("HUDCheckbox%1%2").arg(on ? QStringLiteral("On") : QStringLiteral("Off"),
                                                 pressed ? QStringLiteral("P") : QStringLiteral("N"));
}

QRectF HUDButtonCell::titleRect(const QRectF &frame)
{
    return frame.translated(0, -1).adjusted(8, 2, -8, -2);
}

void HUDButtonCell::drawWithFrame(QPainter &painter, const QRectF &frame, const HUDButton &button) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(button.font());
    painter.setPen(button.titleColor());
    if (button.kind() == HUDButton::CheckBox) {
        drawImage(painter, frame, button);
        // The width comes from one fixed picture, so the title stays put when the state changes.
        // With a picture 14 wide the title starts at 2 + 14 + 5 = 21, the offset sizeHint reckons
        // with.
        const double imageWidth = CCWidgetImageSize(checkboxImage(false, false)).width();
        const QRectF title = frame.adjusted(2 + imageWidth + 5, 0, 0, 0);
        painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, button.text());
        return;
    }
    const bool pressed = button.isDown();
    const QString left = partImage("Left", pressed);
    const QString fill = partImage("Fill", pressed);
    const QString right = partImage("Right", pressed);
    const double lw = CCWidgetImageSize(left).width();
    const double rw = CCWidgetImageSize(right).width();
    CCDrawWidgetImage(painter, left, QRectF(frame.x(), frame.y(), lw, frame.height()));
    // The end pieces keep their own widths and the fill stretches between them: a frame 100 wide
    // with ends of 10 leaves 80.
    CCDrawWidgetImage(painter, fill, QRectF(frame.x() + lw, frame.y(), frame.width() - lw - rw, frame.height()));
    CCDrawWidgetImage(painter, right, QRectF(frame.right() - rw, frame.y(), rw, frame.height()));
    painter.drawText(titleRect(frame), Qt::AlignCenter | Qt::TextSingleLine, button.text());
}

void HUDButtonCell::drawImage(QPainter &painter, const QRectF &frame, const HUDButton &button) const
{
    if (button.kind() != HUDButton::CheckBox)
        return;
    const QString name = checkboxImage(button.isChecked(), button.isDown());
    const QSizeF size = CCWidgetImageSize(name);
    // Rounding down keeps the picture on a whole point: height 19 with a picture of 14 gives 2,
    // not 2.5.
    const double y = frame.y() + std::floor((frame.height() - size.height()) * 0.5);
    CCDrawWidgetImage(painter, name, QRectF(QPointF(frame.x() + 2, y), size));
}

HUDButton::HUDButton(const QString &title, QWidget *parent)
    : QPushButton(title, parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    updateAttributedTitle();
}

void HUDButton::setKind(Kind kind)
{
    m_kind = kind;
    setCheckable(kind == CheckBox);
    // sizeHint depends on the kind, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void HUDButton::setTitle(const QString &title)
{
    setText(title);
    updateAttributedTitle();
}

void HUDButton::setEnabled(bool enabled)
{
    QPushButton::setEnabled(enabled);
    updateAttributedTitle();
}

QColor HUDButton::titleColor() const
{
    return palette().color(QPalette::ButtonText);
}

void HUDButton::updateAttributedTitle()
{
    QPalette p = palette();
    const QColor colour = isEnabled() ? QColor(Qt::white) : QColor::fromRgbF(0.7764706f, 0.7764706f, 0.7764706f, 1.0f);
    // titleColor reads whichever group is current, so all three must hold the same colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::ButtonText, colour);
        p.setColor(group, QPalette::WindowText, colour);
    }
    setPalette(p);
    update();
}

void HUDButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // Also catches changes that bypass setEnabled above, such as disabling a parent widget. The
    // setPalette call this leads to sends a palette event, not another EnabledChange, so it does
    // not recurse.
    if (event->type() == QEvent::EnabledChange)
        updateAttributedTitle();
}

QSize HUDButton::sizeHint() const
{
    const int text = fontMetrics().horizontalAdvance(QPushButton::text());
    if (m_kind == CheckBox)
        return QSize(2 + 14 + 5 + text + 4, 18);
    // A title 50 wide gives 50 + 16 + 12 = 78; one 30 wide gives 58 and is raised to 60.
    return QSize(std::max(60, text + 2 * 8 + 12), 22);
}

void HUDButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_cell.drawWithFrame(painter, QRectF(rect()), *this);
}
