// The scripting service of the running program, called over a private session bus from
// another connection: the program is started as main() starts it, nothing is installed here.

#include "shell/CCScripting.h"

#include "common/BusCall.h"
#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "document/ui/CCDocumentSaving.h"
#include "foundation/CAEnvironment.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTADocument.h"
#include "model/CFTPicture.h"
#include "model/CFTText.h"
#include "platform/UndoManager.h"
#include "shell/CCApplicationShell.h"
#include "shell/CCDAssistantController.h"
#include "shell/CCDocumentController.h"
#include "text/editor/CCTextEditView.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

#include <unistd.h>

namespace {

// Calls on the whole program go to the object path /Lumora under the first of these interfaces;
// calls on one document go under the second, to the path that pathForDocument gives for it.
const QString kApplication = QStringLiteral("org.lumora.Lumora.Application");
const QString kDocument = QStringLiteral("org.lumora.Lumora.Document");

// The fixture stands on both sides of the bus: the program runs in the test's own process, while
// `client` is a second connection to the same bus. A test usually makes a document through
// `documents`, asks `scripting` for its object path, sends a message with call(), and then reads
// the model objects directly to see what the message did.
class Scripting : public ::testing::Test
{
protected:
    // The program has to be started before its scripting service is asked for, and the client
    // connects last. A failed ASSERT here keeps the test's body from running, but TearDown still
    // runs.
    void SetUp() override
    {
        documents = lumora::test::LumoraAppFixture::startProgram();
        ASSERT_TRUE(documents);
        scripting = CCApplicationShell::scripting();
        ASSERT_TRUE(scripting) << "the program offers no scripting service on the session bus";
        // Edited documents close without asking.
        CCDocumentController::setCloseQuestion([](QWidget *, const QString &) { return 2; });
        // A connection under its own name is separate from the one Qt keeps for the session bus,
        // so messages sent on it travel over the bus as another program's would. The address comes
        // from the environment the test is run in.
        client = QDBusConnection::connectToBus(QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")),
                                               QStringLiteral("lumora-test-client"));
        ASSERT_TRUE(client.isConnected());
    }
    // The name must be the one given in SetUp. Qt hands back an existing connection when
    // connectToBus is called with a name already in use, so a connection left registered would be
    // shared with the next test.
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("lumora-test-client"));
        lumora::test::LumoraAppFixture::closeAll();
    }

    // Calls through the bus from another connection, answering the reply.
    QDBusMessage call(const QString &path, const QString &interface, const QString &method, const QVariantList &args)
    {
        // The message is built by hand, without a proxy object, so a test can send arguments of a
        // wrong type or number and see how the service answers them.
        QDBusMessage message = QDBusMessage::createMethodCall(CCScripting::serviceName(), path, interface, method);
        message.setArguments(args);
        return lumora::test::callOverTheBus(client, message);
    }

    // Finds the open document a reply names by comparing its object path with the path of each
    // document the controller holds. An error reply, a reply without arguments and a path that
    // belongs to no open document give null, so callers assert the result before using it.
    CADocument *documentAt(const QDBusMessage &reply)
    {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return nullptr;
        const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
        for (CADocument *document : documents->documents())
            if (scripting->pathForDocument(document).path() == path)
                return document;
        return nullptr;
    }

    // A text that takes merge field `column`, on the first page of the current element.
    static CFTText *addMergeText(CADocument *document, int column, bool back = false)
    {
        auto *text = new CFTText(10, 10, 100, 20, nullptr, false);
        text->SetString(CDDString(QStringLiteral("field %1").arg(column)));
        // Columns count from 0. A text given -1 takes no field, which the merge and background
        // tests use for a text that must stay as it is.
        text->setLineNumber(column);
        // `back` is passed on as AddObject's third argument; the merge test sets it for one text
        // to show that texts added that way are filled too. The tests keep the returned pointer
        // only to read the text and never delete it.
        document->currentElement()->AddObject(text, 0, back, false);
        return text;
    }

    CCDocumentController *documents = nullptr;
    CCScripting *scripting = nullptr;
    // QDBusConnection has no default constructor, so the member starts out as an unconnected one
    // with an empty name until SetUp assigns the real connection.
    QDBusConnection client{QString()};
    // GoogleTest builds a new fixture for each test, so each starts with an empty folder, removed
    // again with its contents afterwards. Its paths are absolute, which the service demands of the
    // files it is given.
    QTemporaryDir folder;
};

} // namespace

// Checks the three answers of OpenDocument: an existing file is opened, a path where nothing
// exists gives an untitled document, and arguments that do not fit give an error.
TEST_F(Scripting, OpenOpensTheFileOrAnUntitledDocument)
{
    // This document only writes the file. It is not made through the controller, so the count of 2
    // further down is the opened document and the untitled one.
    CADocument saved;
    const QString path = folder.filePath(QStringLiteral("saved.voskdoc"));
    QString error;
    ASSERT_TRUE(saved.writeToPath(path, CCDocument::SaveOperation::SaveAs, &error)) << error.toStdString();

    CADocument *opened = documentAt(call(QStringLiteral("/Lumora"), kApplication, QStringLiteral("OpenDocument"), {path, true}));
    ASSERT_TRUE(opened);
    // Canonical paths are compared because the temporary folder may itself be reached through a
    // link, in which case two different spellings would name the same file.
    EXPECT_EQ(QFileInfo(opened->filePath()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());

    CADocument *untitled = documentAt(call(QStringLiteral("/Lumora"), kApplication, QStringLiteral("OpenDocument"),
                                           {folder.filePath(QStringLiteral("missing.voskdoc")), true}));
    ASSERT_TRUE(untitled);
    EXPECT_TRUE(untitled->filePath().isEmpty());
    EXPECT_EQ(documents->documents().size(), 2);

    // A relative path or an argument of the wrong type changes nothing.
    for (const QVariantList &args : {QVariantList{QStringLiteral("saved.voskdoc"), true}, QVariantList{42, true},
                                     QVariantList{path}}) {
        // The three lists hold a relative path, a number in place of the path, and a path without
        // the flag that should follow it. Each must come back as an error.
        const QDBusMessage reply = call(QStringLiteral("/Lumora"), kApplication, QStringLiteral("OpenDocument"), args);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    }
    EXPECT_EQ(documents->documents().size(), 2);
}

// A link that leads back to itself names no document and no missing path either: the call is
// refused with the reason File > Open gives, shown or not, and no untitled document comes up.
TEST_F(Scripting, OpeningALinkThatLeadsBackToItselfAnswersWhyAndOpensNothing)
{
    // Three shapes of loop follow: a link whose target is its own absolute path, one whose target
    // is its own bare name, resolved against the folder it lies in, and two links that point at
    // each other, one by name and one by absolute path.
    const QString self = folder.filePath(QStringLiteral("Self.voskdoc"));
    ASSERT_EQ(::symlink(QFile::encodeName(self).constData(), QFile::encodeName(self).constData()), 0);
    const QString relative = folder.filePath(QStringLiteral("Relative.voskdoc"));
    ASSERT_EQ(::symlink("Relative.voskdoc", QFile::encodeName(relative).constData()), 0);
    // The space and the accented letter make the loop's path one that must survive encoding for
    // the file system and the way back into the error message, which is searched for the path
    // below.
    const QString first = folder.filePath(QStringLiteral("Ping Pong é.voskdoc"));
    const QString second = folder.filePath(QStringLiteral("Pong.voskdoc"));
    ASSERT_EQ(::symlink("Pong.voskdoc", QFile::encodeName(first).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()), 0);

    // Records the titles of alerts the controller would show. The list must still be empty after
    // the eight calls, since a script gets its reason in the reply even when it asked for a
    // visible document.
    QStringList alerts;
    CCDocumentController::setAlert([&alerts](QWidget *, const QString &title, const QString &) { alerts << title; });
    for (const QString &path : {self, relative, first, second}) {
        for (const bool visible : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1, visible %2").arg(path).arg(visible).toStdString());
            const QDBusMessage reply = call(QStringLiteral("/Lumora"), kApplication, QStringLiteral("OpenDocument"),
                                            {path, visible});
            ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
            EXPECT_TRUE(reply.errorMessage().contains(QStringLiteral("symbolic link that leads back to itself")))
                << reply.errorMessage().toStdString();
            EXPECT_TRUE(reply.errorMessage().contains(path)) << reply.errorMessage().toStdString();
        }
    }
    EXPECT_TRUE(documents->documents().isEmpty());
    EXPECT_TRUE(alerts.isEmpty());
    // The recorder holds `alerts` by reference, so a handler that does nothing takes its place
    // before the list goes out of scope.
    CCDocumentController::setAlert([](QWidget *, const QString &, const QString &) {});

    // A link to a path that is not there yet still names a missing document: an untitled one opens.
    const QString dangling = folder.filePath(QStringLiteral("Dangling.voskdoc"));
    ASSERT_EQ(::symlink("Nowhere.voskdoc", QFile::encodeName(dangling).constData()), 0);
    CADocument *untitled = documentAt(call(QStringLiteral("/Lumora"), kApplication, QStringLiteral("OpenDocument"),
                                           {dangling, true}));
    ASSERT_TRUE(untitled);
    EXPECT_TRUE(untitled->filePath().isEmpty());
}

// Exports one untitled document in each accepted type and then sends requests that must be
// refused. The type argument, not the extension in the path, decides the format and the name of
// the file written.
TEST_F(Scripting, ExportWritesAPictureOfTheSizeItsResolutionGives)
{
    CADocument *document = documents->openUntitledDocument();
    ASSERT_TRUE(document);
    const QString path = scripting->pathForDocument(document).path();
    const QString jpeg = folder.filePath(QStringLiteral("label.jpg"));
    const QDBusMessage reply = call(path, kDocument, QStringLiteral("Export"), {jpeg, QStringLiteral("jpg"), 150});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    QImageReader reader(jpeg);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    // A point is 1/72 inch, so the pixels are points times resolution over 72, rounded down. A
    // page 100 points wide at 150 gives 15000 / 72 = 208.33, hence 208 pixels.
    const QSize expected(int(std::floor(document->getWidth() * 150 / 72)), int(std::floor(document->getHeight() * 150 / 72)));
    EXPECT_EQ(reader.size(), expected);

    // The other types, each written with its own extension.
    const std::pair<QString, QByteArray> types[] = {{QStringLiteral("tif"), "II*"}, {QStringLiteral("tiff"), "II*"},
                                                    {QStringLiteral("pdf"), "%PDF"}};
    for (const auto &[type, magic] : types) {
        // The path ends in .out each time, yet the file is looked for under the type's extension:
        // label.out with the type tiff is written as label.tiff.
        const QDBusMessage answer = call(path, kDocument, QStringLiteral("Export"), {folder.filePath(QStringLiteral("label.out")), type, 72});
        ASSERT_EQ(answer.type(), QDBusMessage::ReplyMessage) << type.toStdString() << answer.errorMessage().toStdString();
        QFile written(folder.filePath(QStringLiteral("label.") + type));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << type.toStdString();
        // A file is known by its first bytes: II* opens a little-endian TIFF and %PDF a PDF. Four
        // bytes are read and only the start compared, because the TIFF mark is three bytes long.
        EXPECT_TRUE(written.read(4).startsWith(magic)) << type.toStdString();
    }

    // Refused: relative paths, unknown types, resolutions out of range, wrong argument types.
    const QString refused = folder.filePath(QStringLiteral("refused.jpg"));
    // Each row breaks one thing while the rest stays valid: a relative path, a type that is not
    // offered, a resolution too low, one too high, a number where the type's name belongs, and a
    // folder that does not exist.
    const QVariantList bad[] = {
        {QStringLiteral("label.jpg"), QStringLiteral("jpg"), 150},
        {refused, QStringLiteral("png"), 150},
        {refused, QStringLiteral("jpg"), 35},
        {refused, QStringLiteral("jpg"), 2401},
        {refused, 7, 150},
        {folder.filePath(QStringLiteral("no/such/folder.jpg")), QStringLiteral("jpg"), 150},
    };
    for (const QVariantList &args : bad) {
        const QDBusMessage answer = call(path, kDocument, QStringLiteral("Export"), args);
        EXPECT_EQ(answer.type(), QDBusMessage::ErrorMessage) << args.first().toString().toStdString();
    }
    // A refused export must not leave an empty or partial file behind either.
    EXPECT_FALSE(QFile::exists(refused));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("label.jpg")).replace(QStringLiteral("label"), QStringLiteral("no"))));
}

// A script exporting a document whose text is being typed in place gets the typed text: the
// export ends the editing first, as File > Export… does.
TEST_F(Scripting, ExportEndsInPlaceEditingFirst)
{
    CADocument *document = documents->openUntitledDocument();
    ASSERT_TRUE(document);
    auto *controller = dynamic_cast<CCMainWindowController *>(document->windowController());
    ASSERT_TRUE(controller);
    auto *text = new CFTText(60, 60, 200, 40, nullptr, false);
    text->SetString(CDDString(QStringLiteral("hello")));
    document->currentElement()->AddObject(text, 0, false, false);
    controller->window()->activateWindow();
    controller->startTextEditing(text);
    lumora::test::drainEvents();
    ASSERT_TRUE(text->isEditing());
    // The window may hold more than one text editor, so the visible one is taken as the editor of
    // the text being typed in.
    CCTextEditView *editor = nullptr;
    for (CCTextEditView *e : controller->window()->findChildren<CCTextEditView *>())
        if (e->isVisible())
            editor = e;
    ASSERT_TRUE(editor);
    // Ctrl+End puts the caret behind the last letter, so the typed words are added to "hello"
    // wherever the caret stood or whatever was selected when editing began.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral(" world"));
    lumora::test::drainEvents();

    const QString path = scripting->pathForDocument(document).path();
    const QDBusMessage reply = call(path, kDocument, QStringLiteral("Export"), {folder.filePath(QStringLiteral("typed.jpg")), QStringLiteral("jpg"), 72});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_FALSE(text->isEditing());
    // The typed words have reached the model's text, not just the editor, which shows that the
    // editing was finished and not thrown away.
    EXPECT_EQ(text->plainText(), QStringLiteral("hello world"));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("typed.jpg"))));
}

// Merges lines of a small file into texts by column, first in a document with a window, where the
// change must be undoable as a whole, then in one without. Later checks build on the texts that
// earlier merges left, so the order of the calls matters.
TEST_F(Scripting, MergeFillsTheFieldsAndMarksTheDocument)
{
    const QString data = folder.filePath(QStringLiteral("data.csv"));
    {
        QFile file(data);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("first,line,here\n  a,\"b,c\",d  \nlast,\"open\n");
    }

    // With a window: the change is one undo step.
    CADocument *windowed = documents->openUntitledDocument();
    ASSERT_TRUE(windowed);
    // Columns 0 to 2 match the three fields of a line. Below, column 5 lies past the end of the
    // line and -1 asks for no field, so those two texts must keep their own words.
    CFTText *t0 = addMergeText(windowed, 0), *t1 = addMergeText(windowed, 1), *t2 = addMergeText(windowed, 2, true);
    CFTText *loose = addMergeText(windowed, 5);
    CFTText *plain = addMergeText(windowed, -1);
    // Clears what adding the texts may have recorded, so that the undo count after the merge is
    // the merge's alone.
    windowed->undoManager()->removeAllActions();
    const QString path = scripting->pathForDocument(windowed).path();
    EXPECT_FALSE(call(path, kDocument, QStringLiteral("IsEdited"), {}).arguments().value(0).toBool());
    ASSERT_EQ(call(path, kDocument, QStringLiteral("SetMergeFieldsFromFile"), {data, 1}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(t0->plainText(), QStringLiteral("a"));
    EXPECT_EQ(t1->plainText(), QStringLiteral("b,c"));
    EXPECT_EQ(t2->plainText(), QStringLiteral("d"));
    EXPECT_EQ(loose->plainText(), QStringLiteral("field 5"));
    EXPECT_EQ(plain->plainText(), QStringLiteral("field -1"));
    EXPECT_TRUE(call(path, kDocument, QStringLiteral("IsEdited"), {}).arguments().value(0).toBool());
    // Three texts change, yet one undo must bring them all back, so the merge has to group its
    // changes into a single step.
    EXPECT_EQ(windowed->undoManager()->undoCount(), 1);
    windowed->undoManager()->undo();
    EXPECT_EQ(t0->plainText(), QStringLiteral("field 0"));
    EXPECT_EQ(t1->plainText(), QStringLiteral("field 1"));
    windowed->undoManager()->redo();
    EXPECT_EQ(t1->plainText(), QStringLiteral("b,c"));

    // A negative line number reads the first line; one past the end the last, whose
    // unterminated quote swallows the rest.
    ASSERT_EQ(call(path, kDocument, QStringLiteral("SetMergeFieldsFromFile"), {data, -4}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(t0->plainText(), QStringLiteral("first"));
    EXPECT_EQ(t2->plainText(), QStringLiteral("here"));
    ASSERT_EQ(call(path, kDocument, QStringLiteral("SetMergeFieldsFromFile"), {data, 99}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(t0->plainText(), QStringLiteral("last"));
    EXPECT_EQ(t1->plainText(), QStringLiteral("line"));

    // Without a window the document is marked edited all the same.
    CADocument windowless;
    CFTText *w0 = addMergeText(&windowless, 0);
    // A document made here without the controller still gets an object path, and calls to that
    // path reach it.
    const QString windowlessPath = scripting->pathForDocument(&windowless).path();
    ASSERT_EQ(call(windowlessPath, kDocument, QStringLiteral("SetMergeFieldsFromFile"), {data, 0}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(w0->plainText(), QStringLiteral("first"));
    EXPECT_TRUE(windowless.isDocumentEdited());

    // A relative path or a missing file is refused and changes nothing.
    for (const QString &bad : {QStringLiteral("data.csv"), folder.filePath(QStringLiteral("missing.csv"))})
        EXPECT_EQ(call(path, kDocument, QStringLiteral("SetMergeFieldsFromFile"), {bad, 0}).type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(t0->plainText(), QStringLiteral("last"));
}

// Shows how a script learns that it should stop: it reports the record it has reached, and the
// reply carries the cancel flag, false at first and true once TerminateScriptExecution has been
// called.
TEST_F(Scripting, ImportProgressAnswersTheCancelFlag)
{
    CAEnvironment *environment = CAEnvironment::sharedEnvironment();
    // The environment is shared by the whole process, so flag and count are put into a known state
    // first. The flag is cleared again at the end, or later tests would find the cancel still
    // standing.
    environment->setTerminateScriptExecutionFlag(false);
    environment->setImportRecordCount(0);
    QDBusMessage reply = call(QStringLiteral("/Lumora"), kApplication, QStringLiteral("SetCurrentImportingRecordIndex"), {3});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_FALSE(reply.arguments().value(0).toBool());
    // No job runs: the counters stay.
    EXPECT_EQ(environment->currentImportRecordIndex(), 0u);
    call(QStringLiteral("/Lumora"), kApplication, QStringLiteral("TerminateScriptExecution"), {});
    reply = call(QStringLiteral("/Lumora"), kApplication, QStringLiteral("SetCurrentImportingRecordIndex"), {4});
    EXPECT_TRUE(reply.arguments().value(0).toBool());
    environment->setTerminateScriptExecutionFlag(false);
}

TEST_F(Scripting, PictureBackgroundCoversThePageBehindTheDesign)
{
    const QString picture = folder.filePath(QStringLiteral("wide.png"));
    // Four times as wide as it is high, so on an ordinary page the height decides the scale and
    // the width overhangs; the size checks below rely on this.
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(picture));
    const QString notPicture = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(notPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    // Without a window: the picture goes to the bottom and the document is marked edited.
    CADocument windowless;
    CFTText *text = addMergeText(&windowless, -1);
    const QString windowlessPath = scripting->pathForDocument(&windowless).path();
    ASSERT_EQ(call(windowlessPath, kDocument, QStringLiteral("SetImageAsBackground"), {picture}).type(), QDBusMessage::ReplyMessage);
    const FTComponentList &layer = windowless.currentElement()->GetComponents(0, false, false);
    ASSERT_EQ(layer.size(), 2u);
    // The front of the list is the bottom of the page and the back is the top, so the picture must
    // come before the text that was there first.
    auto *added = dynamic_cast<CFTPicture *>(layer.front());
    ASSERT_TRUE(added);
    EXPECT_EQ(layer.back(), text);
    EXPECT_TRUE(windowless.isDocumentEdited());
    // Scaled to cover the page (the wide picture overhangs left and right) and centred.
    const double w = windowless.getWidth(), h = windowless.getHeight();
    EXPECT_NEAR(added->GetSizeY(), h, 0.01);
    EXPECT_NEAR(added->GetSizeX(), h * 4, 0.01);
    EXPECT_NEAR(added->GetOriginX(), (w - h * 4) / 2, 0.01);
    EXPECT_NEAR(added->GetOriginY(), 0, 0.01);

    // With a window: one undo step that takes it out again.
    CADocument *windowed = documents->openUntitledDocument();
    ASSERT_TRUE(windowed);
    addMergeText(windowed, -1);
    windowed->undoManager()->removeAllActions();
    const QString path = scripting->pathForDocument(windowed).path();
    ASSERT_EQ(call(path, kDocument, QStringLiteral("SetImageAsBackground"), {picture}).type(), QDBusMessage::ReplyMessage);
    const FTComponentList &windowLayer = windowed->currentElement()->GetComponents(0, false, false);
    ASSERT_EQ(windowLayer.size(), 2u);
    EXPECT_TRUE(dynamic_cast<CFTPicture *>(windowLayer.front()));
    EXPECT_EQ(windowed->undoManager()->undoCount(), 1);
    windowed->undoManager()->undo();
    // Only the text added before is left, so the undo has removed the picture and nothing else.
    EXPECT_EQ(windowed->currentElement()->GetComponents(0, false, false).size(), 1u);

    // A relative path, a missing file or a file without a picture is refused and adds nothing.
    for (const QString &bad : {QStringLiteral("wide.png"), folder.filePath(QStringLiteral("missing.png")), notPicture})
        EXPECT_EQ(call(path, kDocument, QStringLiteral("SetImageAsBackground"), {bad}).type(), QDBusMessage::ErrorMessage)
            << bad.toStdString();
    EXPECT_EQ(windowed->currentElement()->GetComponents(0, false, false).size(), 1u);
}

// Sends each known type code and compares the category the assistant shows. The last code sent is
// gnl, and the unknown codes afterwards expect General only because of that order.
TEST_F(Scripting, OpenAssistantShowsTheAssistantOnTheTypeCodesCategory)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("msc"), QStringLiteral("Music")},        {QStringLiteral("pht"), QStringLiteral("Photos")},
        {QStringLiteral("f&d"), QStringLiteral("Files & Data")}, {QStringLiteral("dvr"), QStringLiteral("Video")},
        {QStringLiteral("gnl"), QStringLiteral("General")},
    };
    // Looks through the program's top-level windows for an assistant that is visible, since one
    // that exists but is hidden would not show that the call brought it up.
    const auto shownAssistant = []() -> CCDAssistantController * {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *assistant = qobject_cast<CCDAssistantController *>(top); assistant && assistant->isVisible())
                return assistant;
        return nullptr;
    };
    for (const auto &[type, category] : cases) {
        ASSERT_EQ(call(QStringLiteral("/Lumora"), kApplication, QStringLiteral("OpenAssistant"), {type}).type(),
                  QDBusMessage::ReplyMessage);
        lumora::test::drainEvents();
        CCDAssistantController *assistant = shownAssistant();
        ASSERT_TRUE(assistant) << type.toStdString();
        EXPECT_EQ(assistant->selectedCategory(), category) << type.toStdString();
    }
    // An unknown code shows the assistant on the category chosen last.
    for (const QString &type : {QStringLiteral("PHT"), QString()}) {
        ASSERT_EQ(call(QStringLiteral("/Lumora"), kApplication, QStringLiteral("OpenAssistant"), {type}).type(),
                  QDBusMessage::ReplyMessage);
        lumora::test::drainEvents();
        CCDAssistantController *assistant = shownAssistant();
        ASSERT_TRUE(assistant);
        // PHT is not taken for pht, which would have switched to Photos: the codes are told apart
        // by case, and an unknown one is still answered without an error.
        EXPECT_EQ(assistant->selectedCategory(), QStringLiteral("General")) << type.toStdString();
    }
}

// Separates two kinds of useless file. One that can be read but has nothing on the line asked for
// is answered as a success; one that must not be read is answered with an error. Both leave text,
// edited state and undo history untouched.
TEST_F(Scripting, AnEmptyOrUnreadableMergeFileChangesNothing)
{
    CADocument *document = documents->openUntitledDocument();
    ASSERT_TRUE(document);
    CFTText *t0 = addMergeText(document, 0);
    document->undoManager()->removeAllActions();
    const QString path = scripting->pathForDocument(document).path();

    const QString empty = folder.filePath(QStringLiteral("empty.csv"));
    const QString blankLine = folder.filePath(QStringLiteral("blank.csv"));
    const QString huge = folder.filePath(QStringLiteral("huge.csv"));
    // A named pipe has no end until a writer closes it, and an ordinary open for reading waits for
    // a writer. None comes here, so a service that simply opened the path would hang, and the test
    // with it.
    const QString fifo = folder.filePath(QStringLiteral("pipe.csv"));
    for (const auto &[name, bytes] : {std::pair<QString, QByteArray>{empty, ""}, {blankLine, "a,b\n   \n"}}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the bound is the smallest size that must be refused.
        ASSERT_TRUE(file.resize(kMaxMergeFileBytes + 1)); // sparse: no time to write
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {fifo}), 0);

    struct Row
    {
        QString file;
        int line;
        QDBusMessage::MessageType answer;
    };
    for (const Row &row : {Row{empty, 0, QDBusMessage::ReplyMessage}, Row{blankLine, 1, QDBusMessage::ReplyMessage},
                           Row{huge, 0, QDBusMessage::ErrorMessage}, Row{fifo, 0, QDBusMessage::ErrorMessage}}) {
        const QDBusMessage reply = call(path, kDocument, QStringLiteral("SetMergeFieldsFromFile"), {row.file, row.line});
        EXPECT_EQ(reply.type(), row.answer) << row.file.toStdString();
        // The line of blanks was asked for by a text of column 0, and the text must keep its words
        // and not become empty.
        EXPECT_EQ(t0->plainText(), QStringLiteral("field 0")) << row.file.toStdString();
        EXPECT_FALSE(document->isDocumentEdited()) << row.file.toStdString();
        EXPECT_EQ(document->undoManager()->undoCount(), 0) << row.file.toStdString();
    }
}

// The merge file is read in pieces, keeping only the line asked for: a line longer than the
// line bound is passed over on the way to a later line, and asking for it (or for the last line
// when it is the long one) answers a clear error and changes nothing. The bounds are made small
// here so that small files stand for files of hundreds of megabytes.
TEST_F(Scripting, MergeFileIsReadWithinItsBounds)
{
    // Sets the small bounds for the length of this test and puts the earlier ones back in its
    // destructor, so they are restored even when a failed ASSERT leaves the test early. The three
    // values bound the file's bytes, a line's bytes and the fields kept of a line.
    struct Bounds
    {
        MergeFileLimits earlier;
        explicit Bounds(const MergeFileLimits &limits) : earlier(setMergeFileLimits(limits)) {}
        ~Bounds() { setMergeFileLimits(earlier); }
    } bounds(MergeFileLimits{4096, 64, 3});

    CADocument *document = documents->openUntitledDocument();
    ASSERT_TRUE(document);
    // With a bound of three fields, column 2 is the last that can be filled and column 3 the first
    // left out: of a,b,c,d,e only a, b and c are kept.
    CFTText *t0 = addMergeText(document, 0), *t2 = addMergeText(document, 2), *t3 = addMergeText(document, 3);
    document->undoManager()->removeAllActions();
    const QString path = scripting->pathForDocument(document).path();

    // The file comes to 67 + 10 + 1001 = 1078 bytes, well below the file bound of 4096, so only
    // the length of a line can get it refused. Its lines end in CR LF, CR and LF in turn, and each
    // must count as one line end for the line numbers to be right.
    const QString data = folder.filePath(QStringLiteral("long.csv"));
    {
        QFile file(data);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Line 0 is one byte over the line bound, line 1 has more fields than the field bound,
        // the last line is far over the line bound.
        file.write(QByteArray(65, 'x') + "\r\n" + "a,b,c,d,e\r" + QByteArray(1000, 'y') + "\n");
    }
    const QString over = folder.filePath(QStringLiteral("over.csv"));
    {
        QFile file(over);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("p,q\n" + QByteArray(5000, 'z'));
    }

    QDBusMessage reply = call(path, kDocument, QStringLiteral("SetMergeFieldsFromFile"), {data, 1});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(t0->plainText(), QStringLiteral("a"));
    EXPECT_EQ(t2->plainText(), QStringLiteral("c"));
    EXPECT_EQ(t3->plainText(), QStringLiteral("field 3")) << "fields past the bound are left out";
    EXPECT_EQ(document->undoManager()->undoCount(), 1);

    struct Row
    {
        QString file;
        int line;
        QString says;
    };
    for (const Row &row : {Row{data, 0, QStringLiteral("line 0 is longer than the limit of 64 bytes")},
                           Row{data, 2, QStringLiteral("line 2 is longer than the limit of 64 bytes")},
                           Row{data, 40, QStringLiteral("line 2 is longer than the limit of 64 bytes")},
                           Row{over, 0, QStringLiteral("larger than the limit of 4096 bytes")}}) {
        reply = call(path, kDocument, QStringLiteral("SetMergeFieldsFromFile"), {row.file, row.line});
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << row.line;
        EXPECT_TRUE(reply.errorMessage().contains(row.says)) << reply.errorMessage().toStdString();
        EXPECT_TRUE(reply.errorMessage().contains(row.file)) << reply.errorMessage().toStdString();
        EXPECT_EQ(t0->plainText(), QStringLiteral("a"));
        // The one step is that of the successful merge above; the refused calls add none.
        EXPECT_EQ(document->undoManager()->undoCount(), 1);
    }
}

// Export must write only to a regular file or a new name outside document packages. The targets
// cover a device, a pipe, a folder, and names inside an open and a closed package, reached
// directly or through links.
TEST_F(Scripting, ExportRefusesDevicesFoldersAndPackages)
{
    CADocument *document = documents->openUntitledDocument();
    ASSERT_TRUE(document);
    // An open document saved in a package, and a package that is not open.
    const QString package = folder.filePath(QStringLiteral("open.voskdoc"));
    const QString closed = folder.filePath(QStringLiteral("closed.voskdoc"));
    {
        // The document lives only in this block, so its package is on disk but belongs to no open
        // document afterwards.
        CADocument other;
        ASSERT_TRUE(other.writeToPath(closed, CCDocument::SaveOperation::SaveAs));
    }
    // Answers the save panel with the package's path, so saveAs() runs through without a dialog
    // and the document becomes one that is open from that package.
    CCDocumentSaving::setFileChooser([package](QWidget *, const QString &, const QString &) { return package; });
    CADocument *saved = documents->openUntitledDocument();
    ASSERT_TRUE(saved->findChild<CCDocumentSaving *>()->saveAs());
    const QString picture = QDir(package).filePath(QStringLiteral("picture.jpg"));
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the document's own picture");
    }
    // The target below is folder.tif with the type jpg. As the extension is replaced by the
    // type's, the export would land on folder.jpg, which is this folder; link.x reaches link.jpg
    // in the same way.
    QDir(folder.path()).mkdir(QStringLiteral("folder.jpg"));
    const QString fifo = folder.filePath(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {fifo}), 0);
    // The inner folder has to exist, or an export to inner/new.jpg could be refused for its
    // missing folder and would show nothing about packages.
    QDir().mkpath(QDir(package).filePath(QStringLiteral("inner")));
    // Links outside the packages whose targets are inside one: to the open document's picture,
    // to a name not yet there in its package, and to a link that leads there.
    QDir(folder.path()).mkdir(QStringLiteral("out"));
    const QString out = folder.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QFile::link(picture, out + QStringLiteral("/link.jpg")));
    ASSERT_TRUE(QFile::link(QDir(package).filePath(QStringLiteral("inner/fresh.jpg")), out + QStringLiteral("/fresh.jpg")));
    ASSERT_TRUE(QFile::link(out + QStringLiteral("/link.jpg"), out + QStringLiteral("/twice.jpg")));

    const QString path = scripting->pathForDocument(document).path();
    for (const QString &target : {QStringLiteral("/dev/zero"), fifo,
                                  folder.filePath(QStringLiteral("folder.tif")), picture,
                                  QDir(package).filePath(QStringLiteral("inner/new.jpg")),
                                  QDir(closed).filePath(QStringLiteral("new.jpg")),
                                  out + QStringLiteral("/link.x"), out + QStringLiteral("/fresh.jpg"),
                                  out + QStringLiteral("/twice.jpg")}) {
        const QDBusMessage reply = call(path, kDocument, QStringLiteral("Export"), {target, QStringLiteral("jpg"), 72});
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << target.toStdString();
        // The refusal has to be reported as an invalid argument, so a script can tell a bad target
        // from an export that failed for another reason.
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")) << target.toStdString();
    }
    // Replacing the extension must not turn the device's path into a new file beside it.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/dev/zero.jpg")));
    QFile kept(picture);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the document's own picture"));
    EXPECT_FALSE(QFileInfo::exists(QDir(package).filePath(QStringLiteral("inner/new.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(closed).filePath(QStringLiteral("new.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(package).filePath(QStringLiteral("inner/fresh.jpg"))));

    // A regular file is replaced whole.
    const QString old = folder.filePath(QStringLiteral("old.jpg"));
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    ASSERT_EQ(call(path, kDocument, QStringLiteral("Export"), {old, QStringLiteral("jpg"), 72}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(QImageReader(old).format(), QByteArray("jpeg"));
}

// The same unreadable document is opened in two ways. Through the bus the reason goes into the
// reply and no alert appears; through the controller directly, as the menu does, the user gets one
// alert.
TEST_F(Scripting, OpeningANonDocumentAnswersAnErrorAndShowsNothing)
{
    QStringList alerts;
    CCDocumentController::setAlert([&alerts](QWidget *, const QString &title, const QString &) { alerts << title; });
    const QString text = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no document");
    }
    const QDBusMessage reply = call(QStringLiteral("/Lumora"), kApplication, QStringLiteral("OpenDocument"), {text, true});
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_FALSE(reply.errorMessage().isEmpty());
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_TRUE(documents->documents().isEmpty());
    // The menu's way still tells the user.
    EXPECT_FALSE(documents->openDocumentWithContentsOfFile(text));
    EXPECT_EQ(alerts.size(), 1);
    CCDocumentController::setAlert([](QWidget *, const QString &, const QString &) {});
}
