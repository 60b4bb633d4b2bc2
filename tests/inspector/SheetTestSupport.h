#pragma once

#include "InspectorTestSupport.h"

#include "barcode/CFTBarCode.h"
#include "common/TestSupport.h"
#include "document/CComponent.h"
#include "formats/CCDSizePresets.h"
#include "formats/FTUserSettingsFile.h"
#include "mainwindow/CCPageCommands.h"
#include "model/CFTCoreView.h"
#include "platform/UndoManager.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace sheettest {

// A document window in front and the inspector showing one of its sheets, driven through its
// widgets; user presets in a settings file of the test's own.
class SheetTest : public inspectortest::InspectorTest
{
protected:
    void SetUp() override
    {
        // A folder of this test's own: test programs run side by side.
        FTUserSettingsFile::setPathForTesting(settingsFolder.filePath(QStringLiteral("CustomPapers.plist")));
        CCDSizePresets::resetForTesting();
        InspectorTest::SetUp();
        c = controller;
        doc = c->ftDocument();
        view = c->ftView();
    }
    void TearDown() override
    {
        InspectorTest::TearDown();
        FTUserSettingsFile::setPathForTesting({});
        CCDSizePresets::resetForTesting();
    }

    QTemporaryDir settingsFolder;

    // Shows a sheet ("text", "document") and answers its section.
    template<class Sheet>
    Sheet *show(const char *identifier, const char *section)
    {
        showSheet(identifier);
        sheet = inspector->section(QString::fromLatin1(section));
        EXPECT_TRUE(sheet && sheet->isVisible()) << section;
        return qobject_cast<Sheet *>(sheet);
    }

    template<class T>
    T *control(const char *name)
    {
        return outlet<T>(name);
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

    // Types a value into a field and presses Return, as a user does.
    void enter(QLineEdit *field, const QString &text) { typeInto(field, text); }

    // The inspector's window as a picture, for a person to look at.
    QImage windowShot() { return inspector->window()->grab().toImage(); }

    CCMainWindowController *c = nullptr;
    CFTCoreDoc *doc = nullptr;
    CFTCoreView *view = nullptr;
    QWidget *sheet = nullptr;
};

} // namespace sheettest
