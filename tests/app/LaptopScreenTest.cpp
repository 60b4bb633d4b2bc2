// Windows that open beside a document window on a small laptop screen (1366 × 768) and on a
// full-HD panel at display scale 2 (960 × 540 logical pixels): the circle-text window and the
// inspector lie wholly on the screen and beside the document window, not over what the user
// edits. The tests run in processes of their own whose offscreen screen has that size
// (tests/app/CMakeLists.txt); in the other test processes they are skipped.

#include "common/LumoraAppFixture.h"
#include "common/QTryAssertions.h"
#include "common/TestSupport.h"
#include "inspector/InspectorController.h"
#include "mainwindow/CDDCircleTextEditor.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTCircleText.h"
#include "model/CFTCoreView.h"
#include "shell/CCMainMenuBar.h"

#include <QApplication>
#include <QAction>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>

using lumora::test::LumoraAppFixture;

namespace {

QString screenSuffix()
{
    const QByteArray screen = qgetenv("LUMORA_TEST_SCREEN");
    return screen.contains('@') ? QStringLiteral("-scale") + QString::fromLatin1(screen.split('@').at(1)) : QString();
}

QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The screen with the windows drawn where they lie, the first one lowest.
void saveScreen(const QList<QWidget *> &windows, const QString &artifact)
{
    const QRect screen = availableArea();
    QImage shot(screen.size(), QImage::Format_ARGB32);
    shot.fill(QColor(0x40, 0x44, 0x4c));
    {
        QPainter painter(&shot);
        for (QWidget *window : windows)
            if (window && window->isVisible())
                painter.drawImage(QRect(window->geometry().topLeft() - screen.topLeft(), window->size()),
                                  window->grab().toImage());
    }
    QString name = artifact;
    lumora::test::saveArtifact(shot, name.insert(name.lastIndexOf(QLatin1Char('.')), screenSuffix()));
}

class LaptopScreen : public LumoraAppFixture
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("LUMORA_TEST_SCREEN"))
            GTEST_SKIP() << "runs in processes of their own with a laptop's screen";
        LumoraAppFixture::SetUp();
        ASSERT_TRUE(window);
        QApplication::setActiveWindow(window->window());
        window->windowDidBecomeMain();
        lumora::test::drainEvents();
    }

    // The circle text's bounds on the screen.
    QRect onScreen(const CFTComponent *component) const
    {
        CCDocView *canvas = window->docView();
        const QRectF bounds = component->GetNSBoundRect();
        const QRect r = QRectF(canvas->widgetPointFromPage(bounds.topLeft()), canvas->widgetPointFromPage(bounds.bottomRight()))
                            .normalized()
                            .toAlignedRect();
        return QRect(canvas->mapToGlobal(r.topLeft()), r.size());
    }
};

TEST_F(LaptopScreen, CircleTextWindowOpensWhollyOnTheScreenBesideTheText)
{
    ASSERT_TRUE(trigger(item("Insert", "Circular Text")));
    lumora::test::drainEvents();
    CFTCoreView *view = window->ftView();
    ASSERT_EQ(view->selection.size(), 1u);
    auto *circle = dynamic_cast<CFTCircleText *>(view->selection.front());
    ASSERT_TRUE(circle);
    CCDocView *canvas = window->docView();
    const QRectF frame = circle->GetNSBoundRect();
    QTest::mouseDClick(canvas, Qt::LeftButton, {}, canvas->widgetPointFromPage(QPointF(frame.center().x(), frame.top() + 4)).toPoint());
    lumora::test::drainEvents();
    CDDCircleTextEditor *editor = CDDCircleTextEditor::of(window);
    ASSERT_TRUE(editor->isVisible());
    QTest::qWait(20);
    lumora::test::drainEvents();
    const QRect shown = editor->frameGeometry();
    EXPECT_TRUE(availableArea().contains(shown)) << describe(shown).toStdString() << " on " << describe(availableArea()).toStdString();
    const QRect text = onScreen(circle);
    EXPECT_FALSE(shown.intersects(text)) << "the window " << describe(shown).toStdString() << " covers the circle text at "
                                         << describe(text).toStdString();
    saveScreen({window->window(), editor}, QStringLiteral("circle-text-window.png"));
    editor->close();
}

// The inspector comes up with the first document window beside it where the screen has room,
// else covering as little of it as can be; every sheet lies wholly on the screen.
TEST_F(LaptopScreen, InspectorOpensBesideTheDocumentWindowWhollyOnTheScreen)
{
    InspectorController *inspector = InspectorController::shared();
    ASSERT_TRUE(inspector);
    QTRY_VERIFY_WITH_TIMEOUT(inspector->isVisible(), 5000);
    lumora::test::drainEvents();
    const QRect area = availableArea();
    const QRect document = window->window()->frameGeometry();
    EXPECT_TRUE(area.contains(document)) << "document window " << describe(document).toStdString();
    const auto check = [&](const QString &what, bool beside) {
        const QRect panel = inspector->window()->frameGeometry();
        EXPECT_TRUE(area.contains(panel)) << what.toStdString() << ": " << describe(panel).toStdString() << " on "
                                          << describe(area).toStdString();
        if (!beside)
            return;
        // Beside it: no more of it covered than the room left of or right of it forces.
        const int right = std::max(0, panel.width() - (area.right() - document.right()));
        const int left = std::max(0, panel.width() - (document.left() - area.left()));
        const QRect common = panel.intersected(document);
        EXPECT_LE(common.isValid() ? common.width() : 0, std::min(left, right))
            << what.toStdString() << ": the inspector " << describe(panel).toStdString() << " covers the document window "
            << describe(document).toStdString();
    };
    check(QStringLiteral("at start"), true);
    saveScreen({window->window(), inspector->window()}, QStringLiteral("inspector-beside-window.png"));
    ASSERT_TRUE(inspector->toolbar());
    for (QAction *sheet : inspector->toolbar()->actions()) {
        sheet->trigger();
        lumora::test::drainEvents();
        // Another sheet keeps the window's corner where it is (the user's place), on the screen.
        check(sheet->objectName() + QStringLiteral(" sheet"), false);
        if (sheet->objectName() == QLatin1String("text"))
            saveScreen({window->window(), inspector->window()}, QStringLiteral("inspector-text-sheet.png"));
    }
}

} // namespace
