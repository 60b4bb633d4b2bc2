// The first start on a small laptop screen: the assistant, a document window, the paper chooser
// and the inspector each lie wholly on a 1366 × 768 screen, and on a full-HD panel at display
// scale 2 (960 × 540 logical pixels). The test runs in processes of their own whose offscreen
// screen has that size (tests/app/CMakeLists.txt); in the other test processes it is skipped.

#include "app/LumoraProgram.h"
#include "common/LumoraAppFixture.h"
#include "common/QTryAssertions.h"
#include "common/TestSupport.h"
#include "inspector/InspectorController.h"
#include "mainwindow/CCMainWindowController.h"
#include "shell/CCDocumentController.h"
#include "shell/CCMainMenuBar.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using lumora::test::ModalCloser;

namespace {

// The screen the process was given (LUMORA_TEST_SCREEN, logical size and scale), if any.
QString screenSuffix()
{
    const QByteArray screen = qgetenv("LUMORA_TEST_SCREEN");
    return screen.contains('@') ? QStringLiteral("-scale") + QString::fromLatin1(screen.split('@').at(1)) : QString();
}

// A window's frame (title bar and borders included) lies on the screen; records a screenshot.
void expectWhollyOnScreen(QWidget *window, const QString &artifact)
{
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->isVisible()) << artifact.toStdString();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(screen.contains(frame)) << artifact.toStdString() << ": frame " << frame.x() << "," << frame.y() << " "
                                        << frame.width() << "×" << frame.height() << " on a " << screen.width() << "×"
                                        << screen.height() << " screen";
    // The screenshot: the screen with the window drawn where it lies.
    QImage shot(screen.size(), QImage::Format_ARGB32);
    shot.fill(QColor(0x40, 0x44, 0x4c));
    {
        QPainter painter(&shot);
        painter.drawImage(window->geometry().topLeft() - screen.topLeft(), window->grab().toImage());
    }
    QString name = artifact;
    lumora::test::saveArtifact(shot, name.insert(name.lastIndexOf(QLatin1Char('.')), screenSuffix()));
}

QWidget *visibleTopLevel(const char *objectName)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QLatin1String(objectName))
            return top;
    return nullptr;
}

} // namespace

TEST(FirstStart, EveryWindowLiesOnALaptopScreen)
{
    if (qEnvironmentVariableIsEmpty("LUMORA_TEST_SCREEN"))
        GTEST_SKIP() << "runs in processes of their own with a laptop's screen";
    ASSERT_FALSE(LumoraProgram::documents()) << "the program had started before";

    // Started as main() starts it, without "--no-assistant": the first start shows the assistant.
    static const char *const arguments[] = {"lumora"};
    LumoraProgram::Options options = LumoraProgram::optionsFromArguments(1, arguments);
    options.checkForUpdates = false;
    LumoraProgram::prepareApplication(*qobject_cast<QApplication *>(QCoreApplication::instance()));
    CCDocumentController *documents = LumoraProgram::start(options);
    ASSERT_TRUE(documents);
    QWidget *assistant = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((assistant = visibleTopLevel("Assistant")) != nullptr, 5000);
    lumora::test::drainEvents();
    expectWhollyOnScreen(assistant->window(), QStringLiteral("first-start-assistant.png"));
    assistant->window()->close();
    lumora::test::drainEvents();

    // File > New: the document window and the inspector beside it.
    QAction *newItem = CCMainMenuBar::shared()->itemAt({QStringLiteral("File"), QStringLiteral("New")});
    ASSERT_TRUE(newItem);
    CCMainMenuBar::shared()->validateForDisplay();
    ASSERT_TRUE(newItem->isEnabled());
    const auto before = documents->documents().size();
    newItem->trigger();
    lumora::test::drainEvents();
    ASSERT_EQ(documents->documents().size(), before + 1);
    auto *window = dynamic_cast<CCMainWindowController *>(documents->documents().back()->windowController());
    ASSERT_TRUE(window);
    QTest::qWait(50);
    lumora::test::drainEvents();
    expectWhollyOnScreen(window->window(), QStringLiteral("first-start-document.png"));
    InspectorController *inspector = InspectorController::shared();
    ASSERT_TRUE(inspector);
    inspector->setVisible(true);
    lumora::test::drainEvents();
    expectWhollyOnScreen(inspector->window(), QStringLiteral("first-start-inspector.png"));
    // With a text box selected, every sheet of the inspector (the tallest ones scroll).
    QAction *textBox = CCMainMenuBar::shared()->itemAt({QStringLiteral("Insert"), QStringLiteral("Text Box")});
    ASSERT_TRUE(textBox);
    QApplication::setActiveWindow(window->window());
    window->windowDidBecomeMain();
    CCMainMenuBar::shared()->validateForDisplay();
    textBox->trigger();
    lumora::test::drainEvents();
    ASSERT_TRUE(inspector->toolbar());
    for (QAction *sheet : inspector->toolbar()->actions()) {
        sheet->trigger();
        lumora::test::drainEvents();
        const QRect frame = inspector->window()->frameGeometry();
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame))
            << sheet->objectName().toStdString() << " sheet: frame " << frame.y() << "+" << frame.height();
        if (sheet->objectName() == QLatin1String("text"))
            expectWhollyOnScreen(inspector->window(), QStringLiteral("first-start-inspector-text.png"));
    }

    // File > Custom Paper/Tray…: the paper chooser, a sheet on the document window.
    QAction *chooserItem = CCMainMenuBar::shared()->itemAt({QStringLiteral("File"), QStringLiteral("Custom Paper/Tray…")});
    ASSERT_TRUE(chooserItem);
    QApplication::setActiveWindow(window->window());
    window->windowDidBecomeMain();
    CCMainMenuBar::shared()->validateForDisplay();
    ASSERT_TRUE(chooserItem->isVisible() && chooserItem->isEnabled());
    const auto chooser = [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->inherits("CCDPaperSelectionController"))
                return top;
        return static_cast<QWidget *>(nullptr);
    };
    {
        // Should it run its own event loop, it is looked at from there.
        bool seen = false;
        ModalCloser closer([&seen, &chooser](QWidget *) {
            if (QWidget *shown = chooser()) {
                seen = true;
                expectWhollyOnScreen(shown, QStringLiteral("first-start-paper-chooser.png"));
            }
        });
        chooserItem->trigger();
        lumora::test::drainEvents();
        if (!seen) {
            QTRY_VERIFY_WITH_TIMEOUT(chooser() != nullptr, 5000);
            expectWhollyOnScreen(chooser(), QStringLiteral("first-start-paper-chooser.png"));
        }
    }
    lumora::test::LumoraAppFixture::closeAll();
}
