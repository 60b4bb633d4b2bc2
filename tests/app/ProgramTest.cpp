// The program as the start-up assembles it: names, icon and the desktop entry it belongs to.

#include "../mainwindow/ModalAnswers.h"
#include "app/LumoraProgram.h"
#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "inspector/InspectorController.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTDefComponent.h"
#include "model/CFTFileField.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

using lumora::test::LumoraAppFixture;

using Program = LumoraAppFixture;

TEST_F(Program, TheDocumentWindowCarriesTheProgramsIconAndDesktopEntry)
{
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("lumora"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Lumora"));
    const QIcon icon = LumoraProgram::applicationIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(64, 64).isNull());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->window()->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}

// The inspector's "Choose…" of a file field asks for its data file with the panel the start-up
// installs (no test installs it) and reads the chosen file into the field.
TEST_F(Program, TheInspectorsChooseButtonReadsAFileFieldsDataFile)
{
    ASSERT_TRUE(window);
    const QString path = folder.filePath(QStringLiteral("lines.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("one\ntwo\n");
    }
    CFTCoreDoc *doc = window->ftDocument();
    auto *field = new CFTFileField(doc->getDefComponentText());
    field->SetOrigin(20, 20);
    field->SetSize(120, 30);
    doc->AddObject(field, 0, false, false);
    window->ftView()->selectOnly(field);
    window->handlerFTSelectionOfObjectsChanged();
    lumora::test::drainEvents();

    auto *inspector = InspectorController::shared();
    ASSERT_TRUE(inspector);
    inspector->setVisible(true);
    QAction *textSheet = inspector->toolbarItem(QStringLiteral("text"));
    ASSERT_TRUE(textSheet);
    textSheet->trigger();
    lumora::test::drainEvents();
    auto *choose = inspector->control<QPushButton>(QStringLiteral("_textFieldsFileDataBrowseButton"));
    ASSERT_TRUE(choose);
    ASSERT_TRUE(choose->isEnabled());
    windowtest::ModalAnswers answers;
    answers.then(windowtest::ModalAnswers::chooseFile(path));
    QTest::mouseClick(choose, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(answers.allAnswered(), 5000);
    lumora::test::drainEvents();
    EXPECT_EQ(field->dataArray(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}
