/*
 * Drives the document file dialog through its real widgets to check that a package, which is a
 * directory on disk, is chosen like a file while a plain folder is entered. The fixture builds one
 * of each in a temporary folder, and its helpers click in the list or type in the name field. The
 * question asked before replacing is a static hook shared by all dialogs, so the test that sets it
 * must put a neutral one back before its local variables go away.
 */
#include "document/ui/CCDocumentFileDialog.h"

#include "common/TestSupport.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DocumentFileDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        package = QDir(folder.path()).filePath(QStringLiteral("Party.voskdoc"));
        QDir().mkpath(package);
        // The package has both the extension and a doc.thread inside, while Folder has neither, so
        // the two differ in everything a package check could look at.
        QFile thread(QDir(package).filePath(QStringLiteral("doc.thread")));
        ASSERT_TRUE(thread.open(QIODevice::WriteOnly));
        thread.write("<plist/>");
        QDir().mkpath(QDir(folder.path()).filePath(QStringLiteral("Folder")));
    }

    // Double-clicks the entry `name` of the dialog's list once the folder has been listed.
    static void doubleClick(QFileDialog *dialog, const QString &name)
    {
        // Qt's own file dialog gives its list and name field these object names. A native dialog
        // has no such children, and the lookup would return null.
        auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
        ASSERT_TRUE(list);
        QModelIndex index;
        // The file system model lists folders in the background, so the entry is polled for about
        // two seconds at most, with events processed in between.
        for (int i = 0; i < 200 && !index.isValid(); ++i) {
            lumora::test::drainEvents();
            // Read anew in each turn, because the root index changes when the dialog enters
            // another folder.
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row)
                if (list->model()->index(row, 0, root).data().toString() == name)
                    index = list->model()->index(row, 0, root);
            if (!index.isValid())
                QTest::qWait(10);
        }
        ASSERT_TRUE(index.isValid()) << name.toStdString();
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).center();
        // The single click comes first, as with a real mouse, so the entry is already selected
        // when the double click arrives.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        lumora::test::drainEvents();
    }

    // Types a name into the dialog's name field, as the user does.
    static void typeName(QFileDialog *dialog, const QString &name)
    {
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(field);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, name);
    }

    QTemporaryDir folder;
    QString package;
};

} // namespace

TEST_F(DocumentFileDialog, OpenChoosesAPackageOnADoubleClickAndEntersAFolder)
{
    CCDocumentFileDialog dialog(nullptr, QStringLiteral("Open"), folder.path(), CCDocumentFileDialog::Mode::Open);
    dialog.show();
    doubleClick(&dialog, QStringLiteral("Folder"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(folder.filePath(QStringLiteral("Folder"))).absolutePath());
    // The first double click has moved the dialog into Folder, so it must be led back before the
    // package is in its list again.
    dialog.setDirectory(folder.path());
    doubleClick(&dialog, QStringLiteral("Party.voskdoc"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.chosenDocument(), QFileInfo(package).absoluteFilePath());
    // A package looks like a document, not a folder.
    EXPECT_TRUE(CCDocumentFileDialog::isDocumentPackage(package));
    EXPECT_FALSE(CCDocumentFileDialog::isDocumentPackage(folder.filePath(QStringLiteral("Folder"))));
}

TEST_F(DocumentFileDialog, SavingOntoAPackageAsksBeforeReplacingIt)
{
    QStringList asked;
    bool replace = false;
    // The hook holds references to asked and replace, so changing replace later changes the answer
    // without setting the hook again.
    CCDocumentFileDialog::setReplaceQuestion([&](QWidget *, const QString &path) {
        asked << path;
        return replace;
    });
    CCDocumentFileDialog dialog(nullptr, QStringLiteral("Save"), folder.path(), CCDocumentFileDialog::Mode::Save);
    dialog.show();
    lumora::test::drainEvents();
    typeName(&dialog, QStringLiteral("Party"));
    dialog.accept();
    // Only "Party" was typed. The question still comes up, so the extension is added before the
    // dialog looks for an existing package.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(QFileInfo(asked.front()).absoluteFilePath(), QFileInfo(package).absoluteFilePath());
    EXPECT_TRUE(dialog.isVisible()); // kept: the user chooses again
    EXPECT_TRUE(dialog.chosenDocument().isEmpty());

    replace = true;
    doubleClick(&dialog, QStringLiteral("Party.voskdoc"));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenDocument(), QFileInfo(package).absoluteFilePath());

    // A new name is taken as it is, with the document's extension.
    CCDocumentFileDialog fresh(nullptr, QStringLiteral("Save"), folder.path(), CCDocumentFileDialog::Mode::Save);
    fresh.show();
    typeName(&fresh, QStringLiteral("New"));
    fresh.accept();
    EXPECT_EQ(fresh.result(), QDialog::Accepted);
    EXPECT_EQ(fresh.chosenDocument(), QDir(folder.path()).filePath(QStringLiteral("New.voskdoc")));
    // Still two: a name that does not exist yet is accepted without a question.
    EXPECT_EQ(asked.size(), 2);
    CCDocumentFileDialog::setReplaceQuestion([](QWidget *, const QString &) { return false; });
}
