#include "shell/CCApplicationStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSemaphore>
#include <QThreadPool>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

namespace {

// What `draw` draws on white, 3 and 4 points in from the top left corner of a picture 8 points
// larger than `size`.
template<class Draw>
QImage drawnOnWhite(const QSize &size, qreal ratio, const Draw &draw)
{
    QImage image((QSizeF(size + QSize(8, 8)) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(3, 4);
    draw(painter);
    return image;
}

} // namespace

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
        return drawnOnWhite(bar.rect.size(), ratio,
                            [&](QPainter &painter) { style.drawControl(QStyle::CE_ToolBar, &bar, &painter); });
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

namespace {

QStyleOptionSlider scrollBarOption(const QScrollBar &bar, Qt::Orientation orientation, const QSize &size)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = orientation;
    option.state.setFlag(QStyle::State_Horizontal, orientation == Qt::Horizontal);
    option.rect = QRect(QPoint(0, 0), size);
    option.minimum = 0;
    option.maximum = 100;
    option.pageStep = 60;
    option.sliderPosition = option.sliderValue = 10;
    option.subControls = QStyle::SC_All;
    return option;
}

QImage drawnScrollBar(const QStyle &style, const QStyleOptionSlider &option, const QScrollBar &bar, qreal ratio)
{
    return drawnOnWhite(option.rect.size(), ratio, [&](QPainter &painter) {
        style.drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &bar);
    });
}

// The largest difference of a channel between two pictures of one size.
int largestDifference(const QImage &one, const QImage &other)
{
    if (one.size() != other.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y);
            const QRgb b = other.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    }
    return largest;
}

} // namespace

// Scroll bars down a window, drawn in bands, come out as the base style draws them whole (but for a
// rounding): long and short, the slider at either end and between, idle, hovered, pressed and
// disabled, at one and two pixels a point. Bars across are left to the base style.
TEST(ApplicationStyle, ScrollBarsDrawnInBandsLookAsDrawnWhole)
{
    CCApplicationStyle bands(QStringLiteral("Fusion"));
    QProxyStyle whole(QStringLiteral("Fusion"));
    QScrollBar bar;
    for (const qreal ratio : {1.0, 2.0}) {
        for (const QSize size : {QSize(15, 505), QSize(15, 97), QSize(15, 70), QSize(398, 14), QSize(40, 15)}) {
            const Qt::Orientation orientation = size.width() > size.height() ? Qt::Horizontal : Qt::Vertical;
            for (const int value : {0, 37, 100}) {
                for (int state = 0; state < 4; ++state) {
                    SCOPED_TRACE(QStringLiteral("%1x%2 at %3, value %4, state %5")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(ratio)
                                     .arg(value)
                                     .arg(state)
                                     .toStdString());
                    QStyleOptionSlider option = scrollBarOption(bar, orientation, size);
                    option.sliderPosition = option.sliderValue = value;
                    if (state == 1) {
                        option.activeSubControls = QStyle::SC_ScrollBarSlider;
                        option.state |= QStyle::State_MouseOver;
                    } else if (state == 2) {
                        option.activeSubControls = QStyle::SC_ScrollBarAddLine;
                        option.state |= QStyle::State_Sunken;
                    } else if (state == 3) {
                        option.state &= ~QStyle::State_Enabled;
                    }
                    const QImage drawn = drawnScrollBar(bands, option, bar, ratio);
                    // A translucent pixel the bar draws beside itself is blended onto its band and the
                    // band onto what is below: one rounding more than drawn straight.
                    EXPECT_LE(largestDifference(drawn, drawnScrollBar(whole, option, bar, ratio)), 1);
                    EXPECT_NE(drawn.pixel(drawn.width() / 2, drawn.height() / 2), qRgb(255, 255, 255))
                        << "the bar is drawn";
                }
            }
        }
    }
}

// Qt's raster engine hands a fill of many spans from the main thread to the global pool and waits
// for it. With the pool's one thread held until the drawing is over, a bar down the window that
// handed a fill off would wait for the hold to time out.
TEST(ApplicationStyle, ScrollBarsAreDrawnWithoutWaitingForThePool)
{
    CCApplicationStyle bands(QStringLiteral("Fusion"));
    QScrollBar bar;
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    for (const qreal ratio : {1.0, 2.0}) {
        for (const int length : {505, 97}) {
            SCOPED_TRACE(QStringLiteral("%1 long at %2").arg(length).arg(ratio).toStdString());
            QSemaphore holding;
            QSemaphore over;
            bool released = false;
            pool->start([&] {
                holding.release();
                released = over.tryAcquire(1, 5000);
            });
            holding.acquire();
            drawnScrollBar(bands, scrollBarOption(bar, Qt::Vertical, QSize(15, length)), bar, ratio);
            over.release();
            pool->waitForDone();
            EXPECT_TRUE(released) << "the drawing waited for the pool";
        }
    }
    pool->setMaxThreadCount(threads);
}
