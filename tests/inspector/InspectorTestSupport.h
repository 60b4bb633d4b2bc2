#pragma once

#include "inspector/AInspectorController.h"
#include "mainwindow/WindowTestSupport.h"
#include "platform/KeyValueApplication.h"
#include "platform/SelectionKeyPaths.h"
#include "platform/UndoManager.h"
#include "shell/CCMainMenuBar.h"

#include <QLineEdit>
#include <QTest>

namespace inspectortest {

// A document window in front and the application's inspector installed and shown.
class InspectorTest : public windowtest::WindowTest
{
protected:
    void SetUp() override
    {
        windowtest::WindowTest::SetUp();
        AInspectorController::install();
        inspector = dynamic_cast<AInspectorController *>(InspectorController::shared());
        controller = openWindow();
        inspector->setVisible(true);
        lumora::test::drainEvents();
    }
    void TearDown() override
    {
        inspector->setVisible(false);
        windowtest::WindowTest::TearDown();
    }

    // Shows a sheet through the inspector's toolbar and settles the layout.
    void showSheet(const char *identifier)
    {
        inspector->toolbarItem(QString::fromLatin1(identifier))->trigger();
        lumora::test::drainEvents();
    }

    template<class T>
    T *outlet(const char *name)
    {
        T *found = inspector->control<T>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Types a text into a field and presses Return.
    void typeInto(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        lumora::test::drainEvents();
    }

    UndoManager *undo() { return controller->undoManager(); }

    AInspectorController *inspector = nullptr;
    CCMainWindowController *controller = nullptr;
};

} // namespace inspectortest
