#pragma once

#include "inspector/AInspectorController.h"
#include "model/CFTBoxField.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTPicture.h"
#include "foundation/CDDImage.h"
#include "mainwindow/WindowTestSupport.h"
#include "platform/KeyValueApplication.h"
#include "platform/SelectionKeyPaths.h"
#include "platform/UndoManager.h"
#include "shell/CCMainMenuBar.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace inspectortest {

// The assembled program (started as main() starts it), a new document window in front, opened
// through the program's document controller, and the inspector the start-up installed, shown
// through Window > Show Inspector when it is not up already.
class InspectorTest : public windowtest::WindowTest
{
protected:
    void SetUp() override
    {
        windowtest::WindowTest::SetUp();
        inspector = dynamic_cast<AInspectorController *>(InspectorController::shared());
        ASSERT_TRUE(inspector) << "the start-up installs the inspector";
        controller = openWindow();
        if (!inspector->isVisible()) {
            CCMainMenuBar *bar = CCMainMenuBar::shared();
            bar->validateForDisplay();
            QAction *show = bar->itemFor(QStringLiteral("toggleInspector:"));
            ASSERT_TRUE(show && show->isVisible() && show->isEnabled());
            show->trigger();
            lumora::test::drainEvents();
        }
        ASSERT_TRUE(inspector->isVisible());
    }
    void TearDown() override
    {
        if (controller)
            controller->setCloseGuard({});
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

    template<class T>
    T *add(T *component)
    {
        controller->ftDocument()->AddObject(component, 0, false, false);
        return component;
    }
    CFTFilledBasicShape *shape(double x, double y, double w = 40, double h = 30)
    {
        return add(new CFTFilledBasicShape(x, y, w, h, nullptr));
    }
    CFTBoxField *line(double x, double y)
    {
        auto *b = new CFTBoxField(x, y, 40, 0, nullptr);
        b->setType(38);
        return add(b);
    }
    CFTPicture *picture(double x, double y, QColor color = Qt::darkCyan)
    {
        auto *p = new CFTPicture;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(color);
        p->setObjectImage(CDDImage::fromImage(image));
        p->SetOrigin(x, y);
        p->SetSize(40, 30);
        return add(p);
    }
    void select(std::initializer_list<CFTComponent *> list)
    {
        controller->ftView()->deselectAll();
        for (CFTComponent *x : list)
            controller->ftView()->select(x);
        lumora::test::drainEvents();
    }

    AInspectorController *inspector = nullptr;
    // Guarded: a test may close its window.
    QPointer<CCMainWindowController> controller;
};

} // namespace inspectortest
