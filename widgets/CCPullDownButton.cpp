/*
 * Draws a button from a picture and opens a menu on mouse press. The press sets the open flag,
 * which selects the alternate picture, and the menu's aboutToHide signal clears it again. Painting
 * goes through the virtual imageName and drawImage, which the gear variant overrides to change the
 * pictures and their placement.
 */
#include "widgets/CCPullDownButton.h"

#include "widgets/CCWidgetImages.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

CCPullDownButton::CCPullDownButton(QWidget *parent)
    : QPushButton(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFlat(true);
}

// The button does not take ownership; the caller keeps the menu alive while it is set here.
void CCPullDownButton::setPullDownMenu(QMenu *menu)
{
    m_menu = menu;
}

QString CCPullDownButton::imageName() const
{
    return m_drawAlternateImage ? QStringLiteral("sort_select") : QStringLiteral("sort");
}

QSize CCPullDownButton::sizeHint() const
{
    return QSize(30, int(CCWidgetImageSize(QStringLiteral("sort")).height()));
}

void CCPullDownButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_menu) {
        QPushButton::mousePressEvent(event);
        return;
    }
    // The flag is set before popup, which returns at once, and stays set until menuClosed. The
    // base press handler is skipped, so opening the menu gives no clicked signal.
    m_drawAlternateImage = true;
    update();
    connect(m_menu, &QMenu::aboutToHide, this, &CCPullDownButton::menuClosed, Qt::UniqueConnection);
    m_menu->popup(mapToGlobal(rect().bottomLeft()));
}

void CCPullDownButton::menuClosed()
{
    m_drawAlternateImage = false;
    if (m_menu)
        disconnect(m_menu, &QMenu::aboutToHide, this, &CCPullDownButton::menuClosed);
    update();
}

void CCPullDownButton::paintEvent(QPaintEvent *)
{
    const QString name = imageName();
    if (!CCWidgetImageExists(name))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawImage(painter, name);
}

void CCPullDownButton::drawImage(QPainter &painter, const QString &name)
{
    // The left part of the picture, as wide as the button.
    const QSizeF size = CCWidgetImageSize(name);
    const QRectF target(rect());
    // The source is as wide as the target, so the picture is cut off rather than squeezed.
    CCDrawWidgetImage(painter, name, target, QRectF(0, 0, target.width(), size.height()));
}

CCGearPullDownButton::CCGearPullDownButton(QWidget *parent)
    : CCPullDownButton(parent)
{
}

QString CCGearPullDownButton::imageName() const
{
    return isMenuOpen() ? QStringLiteral("gearT_select") : QStringLiteral("gearT");
}

QSize CCGearPullDownButton::sizeHint() const
{
    return CCWidgetImageSize(QStringLiteral("gearT")).toSize();
}

void CCGearPullDownButton::drawImage(QPainter &painter, const QString &name)
{
    const QSizeF size = CCWidgetImageSize(name);
    const QRectF r(rect());
    // A picture 20 wide in a button 30 wide starts at 5; a larger one overhangs equally on both
    // sides.
    CCDrawWidgetImage(painter, name, QRectF(r.x() + (r.width() - size.width()) * 0.5, r.y() + (r.height() - size.height()) * 0.5,
                                            size.width(), size.height()));
}
