#include "shell/CCApplicationStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

// The overflow chevrons of tool and menu bars are drawn by the program; every other standard
// icon, and all drawing, stay the platform style's.
TEST(ApplicationStyle, DrawsTheBarChevronsAndLeavesTheRestToTheBaseStyle)
{
    CCApplicationStyle style(QStringLiteral("Fusion"));
    for (const QStyle::StandardPixmap chevron :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon icon = style.standardIcon(chevron);
        ASSERT_FALSE(icon.isNull());
        EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
        const QImage image = icon.pixmap(16, 16).toImage();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(inked, 8) << chevron;
        EXPECT_LT(inked, 16 * 16 / 3) << chevron;
    }
    // One points along a horizontal bar, the other down a vertical one.
    const QImage across = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16, 16).toImage();
    const QImage down = style.standardIcon(QStyle::SP_ToolBarVerticalExtensionButton).pixmap(16, 16).toImage();
    EXPECT_NE(across, down);

    EXPECT_FALSE(style.standardIcon(QStyle::SP_DialogOkButton).isNull());
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ToolBarExtensionExtent),
              QScopedPointer<QStyle>(new QProxyStyle(QStringLiteral("Fusion")))->pixelMetric(QStyle::PM_ToolBarExtensionExtent));

    // A tool bar made under the program's style shows the drawn chevron on its overflow button.
    const QString before = QApplication::style()->name();
    QApplication::setStyle(new CCApplicationStyle(QStringLiteral("Fusion")));
    {
        QToolBar bar;
        bool found = false;
        for (const QToolButton *button : bar.findChildren<QToolButton *>())
            if (button->objectName() == QLatin1String("qt_toolbar_ext_button"))
                found = button->icon().pixmap(16, 16).toImage() == across;
        EXPECT_TRUE(found);
    }
    QApplication::setStyle(before);
}

// Tool bars, drawn in strips, come out as the base style draws them whole: long and short ones,
// across and down, on screens of one and two pixels a point.
TEST(ApplicationStyle, ToolBarsDrawnInStripsLookAsDrawnWhole)
{
    CCApplicationStyle strips(QStringLiteral("Fusion"));
    QProxyStyle whole(QStringLiteral("Fusion"));
    QStyleOptionToolBar bar;
    bar.palette = QApplication::palette();
    bar.toolBarArea = Qt::TopToolBarArea;
    const auto draw = [&bar](const QStyle &style, qreal ratio) {
        const QSize size = bar.rect.size() + QSize(8, 8);
        QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(3, 4);
        style.drawControl(QStyle::CE_ToolBar, &bar, &painter);
        return image;
    };
    for (qreal ratio : {1.0, 2.0}) {
        for (const QSize size : {QSize(756, 40), QSize(40, 500), QSize(60, 30)}) {
            for (const auto line : {QStyleOptionToolBar::OnlyOne, QStyleOptionToolBar::Beginning}) {
                SCOPED_TRACE(
                    QStringLiteral("%1x%2 at %3").arg(size.width()).arg(size.height()).arg(ratio).toStdString());
                bar.rect = QRect(QPoint(0, 0), size);
                bar.state = size.width() >= size.height() ? QStyle::State_Horizontal : QStyle::State_None;
                bar.positionOfLine = line;
                const QImage drawn = draw(strips, ratio);
                EXPECT_EQ(drawn, draw(whole, ratio));
                EXPECT_NE(drawn.pixel(drawn.width() / 2, drawn.height() / 2), qRgb(255, 255, 255))
                    << "the bar is drawn";
            }
        }
    }
}
