/*
 * Saves projects as package folders and reads them back, comparing documents, bytes on disk and
 * recorded settings. fillProject builds the two-element project most tests start from; the
 * fixture's temporary folder receives the packages, and threadOf finds the list inside one. Tests
 * of damage edit the bytes of that list between a save and a read. Tests of failing saves take the
 * folder's bytes before the attempt and expect the same bytes after it. The last test edits a
 * saved document and follows its revert through a fake window's call list.
 */
#include "DocumentTestSupport.h"

#include "common/TestSupport.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QPointF>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

using namespace documenttest;

namespace {

class PackageTest : public DocumentTest
{
protected:
    // Two elements with a picture each, the second one current.
    void fillProject(CADocument &document)
    {
        // The two pictures differ in pixel size, 8 x 6 against 4 x 4, so that after a reading each
        // can be told from the other.
        addPicture(document.designByIndex(0), 8, 6, Qt::red);
        addBox(document.designByIndex(0), 5, 5, 30, 20);
        auto *second = new CFTADocument();
        second->setDocumentType(10);
        // An ASSERT in a helper leaves the helper and not the calling test, though the test is
        // still marked as failed. The expected result 1 is the index of the new element, since a
        // fresh document already holds one at index 0.
        ASSERT_EQ(document.addDesignElement(second), 1);
        addPicture(second, 4, 4, Qt::blue);
        ASSERT_TRUE(document.setCurrentDesignElementIndex(1));
    }

    QString pathIn(const QString &name) const { return dir.filePath(name); }
    QString threadOf(const QString &package) const { return QDir(package).filePath(QStringLiteral("doc.thread")); }

    QTemporaryDir dir;
};

// Answers for one paper id and records what the reading sends to the paper chooser. The ids it
// makes carry the kind, as in "first-10", so a test can see which kind was asked about.
class FakePapers : public CCPaperCatalog
{
public:
    QString firstPaperIdForDesignElementType(int kind) const override { return QStringLiteral("first-%1").arg(kind); }
    std::optional<QSizeF> paperSizeForPaperId(const QString &id) const override
    {
        if (id == QLatin1String("custom-sheet"))
            return QSizeF(612, 792);
        return std::nullopt;
    }
    void showInPaperChooser(const QString &paperId, int kind, CFTADocument *) override
    {
        shown << QStringLiteral("%1 %2").arg(paperId).arg(kind);
    }
    QStringList shown;
};

// Pixel size of the first picture on the front of page 0. An invalid QSize comes back when there
// is no picture or it has lost its image, so a comparison with a real size then fails instead of
// crashing.
QSize pictureSize(CFTCoreDoc *element)
{
    for (CFTComponent *component : element->GetComponents(0, false, false))
        if (auto *picture = dynamic_cast<CFTPicture *>(component))
            return picture->objectImage() ? picture->objectImage()->size().toSize() : QSize();
    return QSize();
}

} // namespace

TEST_F(PackageTest, ProjectRoundTripsThroughThePackage)
{
    CADocument document;
    fillProject(document);
    // The name is set on element 1, the current one, and has to survive in the package: the fake
    // catalogue knows a size for "custom-sheet" and for no other id.
    document.designByIndex(1)->mPaperFormatName = CDDString(QStringLiteral("custom-sheet"));
    document.setShowLayoutElements(false);
    const QString package = pathIn(QStringLiteral("Project.voskdoc"));
    QString error;
    ASSERT_TRUE(document.writeToPath(package, CCDocument::SaveOperation::Save, &error)) << error.toStdString();
    EXPECT_EQ(document.filePath(), package);
    // The folder remembered is the one that holds the package, not the package itself, although
    // the package is a folder too.
    EXPECT_EQ(QSettings().value(QStringLiteral("FTLastSaveDirectory")).toString(), dir.path());

    // "doc.thread" and one file per picture; no preferred paper was set, so none is written.
    const auto files = folderBytes(package);
    // One list plus two pictures gives 3. The box of element 0 lives in the list and adds no file.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files.count(QStringLiteral("doc.thread")), 1u);
    EXPECT_FALSE(files.at(QStringLiteral("doc.thread")).contains("Preffered Paper ID"));

    FakePapers papers;
    // The catalogue is set as a plain pointer to a local object, so it is taken out again after
    // the reading. What "shown" holds therefore comes from readFromPath alone.
    CCDocumentServices::setPaperCatalog(&papers);
    CADocument reopened;
    ASSERT_TRUE(reopened.readFromPath(package, &error)) << error.toStdString();
    CCDocumentServices::setPaperCatalog(nullptr);
    // The paper chooser shows the first paper of the current element's kind; the print
    // settings take the element's own paper.
    EXPECT_EQ(papers.shown, QStringList{QStringLiteral("first-10 10")});
    // 612 x 792 can only come from the fake's answer for "custom-sheet", which shows that the
    // element's paper name was written and read back.
    EXPECT_EQ(reopened.printPaperSize(), QSizeF(612, 792));
    ASSERT_EQ(reopened.designElementsCount(), 2u);
    EXPECT_EQ(reopened.currentDesignElementIndex(), 1);
    // Kind 3 is the element a new document starts with, 10 the one added by fillProject.
    EXPECT_EQ(reopened.availableDocumentTypes(), (QVariantList{3, 10}));
    EXPECT_EQ(pictureSize(reopened.designByIndex(0)), QSize(8, 6));
    EXPECT_EQ(pictureSize(reopened.designByIndex(1)), QSize(4, 4));
    EXPECT_FALSE(reopened.isShowLayoutElements());
    // Reading fills the document through changes of its own, but these must count neither as edits
    // nor as undo steps.
    EXPECT_FALSE(reopened.isDocumentEdited());
    EXPECT_FALSE(reopened.undoManager()->canUndo());

    // A copy records its folder as the export folder and
    // leaves the document's own file alone.
    QTemporaryDir other;
    const QString copy = QDir(other.path()).filePath(QStringLiteral("Copy.voskdoc"));
    ASSERT_TRUE(reopened.writeToPath(copy, CCDocument::SaveOperation::SaveTo, &error)) << error.toStdString();
    // The copy is complete: the list and both pictures are written again from the reopened
    // document.
    EXPECT_EQ(folderBytes(copy).size(), 3u);
    EXPECT_EQ(QSettings().value(QStringLiteral("FTLastExportDirectory")).toString(), other.path());
    EXPECT_EQ(reopened.filePath(), package);

    // A plain file holding the list opens as the project it describes.
    const QString plain = pathIn(QStringLiteral("Plain.voskdoc"));
    ASSERT_TRUE(QFile::copy(threadOf(package), plain));
    // The picture files were not copied along with the list, so the checks here stop at the number
    // of elements and the current index.
    CADocument fromPlain;
    ASSERT_TRUE(fromPlain.readFromPath(plain, &error)) << error.toStdString();
    EXPECT_EQ(fromPlain.designElementsCount(), 2u);
    EXPECT_EQ(fromPlain.currentDesignElementIndex(), 1);
}

TEST_F(PackageTest, DamagedPackagesFailWithTheFileNamedOrClamp)
{
    CADocument source;
    fillProject(source);
    const QString good = pathIn(QStringLiteral("Good.voskdoc"));
    ASSERT_TRUE(source.writeToPath(good, CCDocument::SaveOperation::Save));
    const QByteArray list = fileBytes(threadOf(good));

    // One way to damage a package. "thread" holds the bytes of the list and "opens" tells whether
    // the reading is still expected to succeed.
    struct Case
    {
        const char *name;
        QByteArray thread; // empty: no "doc.thread" at all
        bool opens;
    };
    QByteArray noElements = list;
    // The list stays a well-formed property list; what the reader no longer finds is the text
    // under which the elements are stored.
    noElements.replace("Orbisette Pages", "Something Else");
    // The stored number is 1 because fillProject made the second element current. The pattern
    // includes the line break and tab the writer puts between key and value, so a change of that
    // layout would make the replacement do nothing, which the ASSERT_NE below catches.
    QByteArray current99 = list;
    current99.replace("<key>Current Page Number</key>\n\t<string>1</string>",
                      "<key>Current Page Number</key>\n\t<string>99</string>");
    ASSERT_NE(current99, list);
    const Case cases[] = {
        {"no list", QByteArray(), false},
        {"no dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", false},
        {"truncated", list.left(list.size() / 2), false},
        {"no element", noElements, false},
        {"current 99", current99, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the folder name, so the cases do not disturb one another within
        // the shared temporary folder.
        const QString package = pathIn(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(package));
        if (!c.thread.isEmpty()) {
            // The QFile is local to this block, so it is closed and its bytes are on disk before
            // the document reads the package.
            QFile file(threadOf(package));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.thread);
        }
        CADocument document;
        QString error;
        EXPECT_EQ(document.readFromPath(package, &error), c.opens);
        if (c.opens) {
            // The index 99 is brought down to the last element: with 2 elements that is 1.
            EXPECT_EQ(document.designElementsCount(), 2u);
            EXPECT_EQ(document.currentDesignElementIndex(), 1);
        } else {
            EXPECT_TRUE(error.contains(package)) << error.toStdString();
            // The document keeps what it held.
            EXPECT_EQ(document.designElementsCount(), 1u);
            // One element of kind 3 is what a new document holds, so a failed reading has not
            // replaced or emptied it.
            EXPECT_EQ(document.documentTypeByDocIndex(0), 3);
            EXPECT_TRUE(document.filePath().isEmpty());
        }
    }
}

TEST_F(PackageTest, LossesOfAReadingAreKeptFromTheNextSave)
{
    CADocument source;
    addBox(source.designByIndex(0), 1, 2, 3, 4);
    // Two boxes, so that one can be made unreadable while the other shows that the rest of the
    // element is still read.
    addBox(source.designByIndex(0), 5, 6, 7, 8);
    const QString package = pathIn(QStringLiteral("Unknown.voskdoc"));
    ASSERT_TRUE(source.writeToPath(package, CCDocument::SaveOperation::Save));
    QByteArray list = fileBytes(threadOf(package));
    const int at = list.indexOf("<string>Square Field</string>");
    ASSERT_GE(at, 0);
    // Replaces by position, which touches the first box only. Replacing by text would change both
    // boxes, and the counts below would be 2 dropped and 0 kept instead of 1 and 1.
    list.replace(at, int(qstrlen("<string>Square Field</string>")), "<string>Table</string>");
    {
        QFile file(threadOf(package));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(list);
    }

    CADocument document;
    QString error;
    ASSERT_TRUE(document.readFromPath(package, &error)) << error.toStdString();
    EXPECT_EQ(document.readReport().droppedComponents, 1);
    EXPECT_EQ(document.designByIndex(0)->GetComponents(0, false, false).size(), 1u);
    // The question is asked about a path: saving over the file that was read would destroy the
    // component the document could not take in.
    EXPECT_TRUE(document.needsLossConfirmation(package));

    // Without the user's consent the file stays as it is; a copy elsewhere may be written.
    EXPECT_FALSE(document.writeToPath(package, CCDocument::SaveOperation::Save, &error));
    // Compared with the edited list, not with the one first saved, because the edited one is what
    // lay on disk when the save was refused.
    EXPECT_EQ(fileBytes(threadOf(package)), list);
    EXPECT_TRUE(document.writeToPath(pathIn(QStringLiteral("Elsewhere.voskdoc")), CCDocument::SaveOperation::SaveTo));
    // Consent is given to the document, after which the very same save that was refused goes
    // through.
    document.acceptReadLosses();
    EXPECT_TRUE(document.writeToPath(package, CCDocument::SaveOperation::Save, &error)) << error.toStdString();
}

namespace {
// Puts a value into the root that no property list can carry.
class UnwritableDocument : public CADocument
{
public:
    // Runs on the root dictionary before it is written. A QPointF has no counterpart among the
    // property list types, so the failure comes while the list is being made, not from the disk.
    void beforeSaveDocumentDictionary(QVariantMap &root) override
    {
        if (spoil)
            root.insert(QStringLiteral("Spoiled"), QVariant::fromValue(QPointF(1, 2)));
    }
    // Off at first, so that the test can write a good package before the failing one.
    bool spoil = false;
};
} // namespace

TEST_F(PackageTest, FailingSavesLeaveTheOldPackageAsItWas)
{
    UnwritableDocument document;
    fillProject(document);
    const QString package = pathIn(QStringLiteral("Kept.voskdoc"));
    ASSERT_TRUE(document.writeToPath(package, CCDocument::SaveOperation::Save));
    const auto before = folderBytes(package);
    // Changes the document after the good save. Without it a save that wrongly went through could
    // write the same bytes and pass unnoticed.
    addBox(document.ftDocument(), 1, 1, 2, 2);

    document.spoil = true;
    QString error;
    EXPECT_FALSE(document.writeToPath(package, CCDocument::SaveOperation::Save, &error));
    EXPECT_TRUE(error.contains(package)) << error.toStdString();
    // Two traces are ruled out: a changed package, and a temporary file or folder left beside it.
    // Hidden entries are listed as well, since temporary names often start with a dot.
    EXPECT_EQ(folderBytes(package), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Kept.voskdoc")});
}

TEST_F(PackageTest, SavingIntoAReadOnlyFolderFailsAndKeepsThePackage)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop the superuser";
    CADocument document;
    fillProject(document);
    const QString package = pathIn(QStringLiteral("ReadOnly.voskdoc"));
    ASSERT_TRUE(document.writeToPath(package, CCDocument::SaveOperation::Save));
    const auto before = folderBytes(package);
    addBox(document.ftDocument(), 1, 1, 2, 2);
    // Takes the write permission from the parent folder alone. The package folder inside stays
    // writable, so a save that wrote straight into it would succeed and be caught here.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString error;
    // EXPECT and not ASSERT: the test has to go on to the next line, which gives the permission
    // back. Without that the temporary folder could not be removed at the end.
    EXPECT_FALSE(document.writeToPath(package, CCDocument::SaveOperation::Save, &error));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(error.contains(package)) << error.toStdString();
    EXPECT_EQ(folderBytes(package), before);
}

TEST_F(PackageTest, RevertGivesBackTheSavedProject)
{
    CADocument document;
    FakeWindowController window;
    document.addWindowController(&window);
    // The document reaches windows in two ways, through its own controllers and through the front
    // window of the list, so the fake is entered in both.
    CCDocumentList::setFrontWindowController(&window);
    EXPECT_FALSE(document.canRevert()); // never saved
    const QString package = pathIn(QStringLiteral("Revert.voskdoc"));
    ASSERT_TRUE(document.writeToPath(package, CCDocument::SaveOperation::Save));
    EXPECT_FALSE(document.canRevert()); // no changes

    document.setValueForKey(200.0, QStringLiteral("outerDiameter"));
    // Pending events are run before canRevert is asked, so that the edit has been fully taken in.
    lumora::test::drainEvents();
    ASSERT_TRUE(document.canRevert());
    // Given a value only to see it emptied: components cached from the state before the revert
    // must not outlive it.
    document.setCacheOfCompsForPasteBoard("cached");
    int pageCountChanges = 0;
    QObject owner;
    NotificationCenter::defaultCenter()->addObserver(&owner, QStringLiteral("Page Count Changed"), &document,
                                                     [&](const auto &) { ++pageCountChanges; });
    // Drops the calls made while setting up and editing, so that the list holds the revert's own.
    window.calls.clear();

    ASSERT_TRUE(document.revertToSaved());
    // 330 is the outer diameter the fake format catalogue gives a disc label, and so the one in
    // the saved file; 200 was the edit.
    EXPECT_DOUBLE_EQ(document.valueForKey(QStringLiteral("outerDiameter")).toDouble(), 330);
    EXPECT_EQ(document.designElementsCount(), 1u);
    EXPECT_TRUE(document.cacheOfCompsForPasteBoard().isEmpty());
    EXPECT_FALSE(document.canRevert());
    EXPECT_EQ(pageCountChanges, 1);
    // The window has to let go of the old contents: no selection, background editing off ("0" is
    // false) and an empty set of pages. The media matrix is brought up to date after all of that,
    // which is why it is checked as the last call.
    EXPECT_TRUE(window.calls.contains(QStringLiteral("deselectAll")));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("editBackground 0")));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("pages 0")));
    EXPECT_EQ(window.calls.back(), QStringLiteral("updateMediaMatrix"));
    // The list holds a plain pointer to the local window, so it is cleared before the window goes
    // out of scope.
    CCDocumentList::setFrontWindowController(nullptr);
}
