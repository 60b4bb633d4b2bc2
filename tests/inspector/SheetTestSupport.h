#pragma once

#include "mainwindow/WindowTestSupport.h"

#include "barcode/CFTBarCode.h"
#include "common/TestSupport.h"
#include "document/CComponent.h"
#include "formats/CCDSizePresets.h"
#include "formats/FTUserSettingsFile.h"
#include "mainwindow/CCPageCommands.h"
#include "model/CFTCoreView.h"
#include "platform/UndoManager.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace sheettest {

// A document window in front and a sheet of the inspector shown beside it, driven through its
// widgets.
class SheetTest : public windowtest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        FTRegisterBarcodeComponent();
        FTUserSettingsFile::setPathForTesting(lumora::test::artifactDir() + QStringLiteral("/../CustomPapers-test.plist"));
        QFile::remove(FTUserSettingsFile::path());
        CCDSizePresets::resetForTesting();
        c = openWindow();
        doc = c->ftDocument();
        view = c->ftView();
    }
    void TearDown() override
    {
        c->setCloseGuard({});
        sheet.reset();
        WindowTest::TearDown();
        QFile::remove(FTUserSettingsFile::path());
        FTUserSettingsFile::setPathForTesting({});
        CCDSizePresets::resetForTesting();
    }

    template<class Sheet>
    Sheet *show()
    {
        auto *s = new Sheet;
        sheet.reset(s);
        s->resize(s->sizeHint().expandedTo(QSize(300, 200)));
        s->setAttribute(Qt::WA_ShowWithoutActivating);
        s->show();
        // The document window stays the front one, as it does beside the inspector.
        QApplication::setActiveWindow(c->window());
        lumora::test::drainEvents();
        c->windowDidBecomeMain();
        lumora::test::drainEvents();
        return s;
    }

    template<class T>
    T *control(const char *name)
    {
        T *found = sheet->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    CFTComponent *add(CFTComponent *component)
    {
        doc->AddObject(component, 0, false, false);
        return component;
    }
    void select(std::initializer_list<CFTComponent *> list)
    {
        view->deselectAll();
        for (CFTComponent *x : list)
            view->select(x);
        c->handlerFTSelectionOfObjectsChanged();
        lumora::test::drainEvents();
    }
    QVariant key(CFTComponent *component, const char *name)
    {
        return CComponent::componentWithFTComponent(component, c->document())->valueForKey(QString::fromLatin1(name));
    }
    void setKey(CFTComponent *component, const char *name, const QVariant &value)
    {
        CComponent::componentWithFTComponent(component, c->document())->setValueForKey(value, QString::fromLatin1(name));
        lumora::test::drainEvents();
    }
    UndoManager *undo() { return c->undoManager(); }

    // Types a value into a field and presses Return, as a user does.
    void enter(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        lumora::test::drainEvents();
    }

    CCMainWindowController *c = nullptr;
    CFTCoreDoc *doc = nullptr;
    CFTCoreView *view = nullptr;
    std::unique_ptr<QWidget> sheet;
};

} // namespace sheettest
