// The import dialogs, the custom format editor, the drop-accept field and the records view,
// through their widgets.
#include "import/core/CCDCustomImportFormatController.h"
#include "document/CCComponentsDragData.h"
#include "import/core/CCDDragTextImageView.h"
#include "import/core/CCDDropAcceptTextField.h"
#include "import/text/CCDFinderImportDialog.h"
#include "import/text/CCDFolderFilesModel.h"
#include "import/core/CCDImportDataFormats.h"
#include "import/text/CCDTextFileImportDialog.h"
#include "import/core/CCImportMimeTypes.h"
#include "import/core/CATextTags.h"
#include "import/core/CCDCatalogMediaView.h"
#include "foundation/CDDDrawer.h"
#include "model/CFTTextExt.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextStorage.h"
#include "text/CCTextStorageCoding.h"
#include "common/TestSupport.h"
#include "common/PouredText.h"
#include "common/TextDescription.h"
#include "text/CCTextLook.h"
#include "text/CCTextTabStops.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

class ImportDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override { QSettings().clear(); }
    void TearDown() override { CCDCatalogMediaView::setCustomFields({}); }
    QTemporaryDir dir;
};

TEST_F(ImportDialogsTest, TextFileDialogReadsSortsFiltersAndHandsOverRows)
{
    CCDTextFileImportDialog dialog;
    QSignalSpy ended(&dialog, &CCDImportDialogController::sheetDidEnd);
    // A column named "Row ID" in the file is a column like the others.
    dialog.loadFile(writeFile(dir, QStringLiteral("tracks.csv"),
                              "Name;Time;Row ID\nZeta;3:00;x\nalpha;1:00;y\nBeta;2:00;z\nCaf\xe9;5:00;w\n;;\n\"open;4:00\n"));
    ASSERT_NE(dialog.reader(), nullptr);
    EXPECT_EQ(dialog.delimiterButton()->currentText(), QStringLiteral("Semicolon"));
    EXPECT_EQ(dialog.encodingButton()->currentText(), QStringLiteral("Western (ISO Latin 1)")) << "not UTF-8: read as Latin 1";
    EXPECT_TRUE(dialog.headerCheck()->isChecked());
    QTableView *table = dialog.tableView();
    ASSERT_EQ(table->model()->rowCount(), 5);
    EXPECT_TRUE(dialog.noteLabel()->text().contains(QStringLiteral("7"))) << "the unclosed quote is reported";

    // The first click on the first column sorts it descending, the next ascending.
    table->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), QStringLiteral("Zeta"));
    table->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), QStringLiteral("alpha"));
    EXPECT_EQ(table->model()->index(1, 0).data().toString(), QStringLiteral("Beta"));

    // Selection survives a filter that keeps its row; the selected rows go over in display order.
    table->selectRow(1);
    QTest::keyClicks(dialog.searchField(), QStringLiteral("ET"));
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), QStringLiteral("Beta"));
    EXPECT_TRUE(table->selectionModel()->isRowSelected(0));
    QTest::mouseClick(dialog.importButton(), Qt::LeftButton);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.takeFirst().at(0).toInt(), 1);
    EXPECT_TRUE(dialog.isLaunched());
    EXPECT_FALSE(dialog.isImportedAll());
    const QVariantList selected = *dialog.getData();
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected.at(0).toStringList(), (QStringList{QStringLiteral("Name"), QStringLiteral("Time"), QStringLiteral("Row ID")}));
    EXPECT_EQ(selected.at(1).toMap().value(QStringLiteral("Name")), QStringLiteral("Beta"));
    EXPECT_EQ(selected.at(1).toMap().value(QStringLiteral("Row ID")), QStringLiteral("z"));

    // Import All takes the rows shown; a new encoding re-reads and the header box follows it.
    QTest::mouseClick(dialog.importAllButton(), Qt::LeftButton);
    EXPECT_EQ(ended.takeFirst().at(0).toInt(), 2);
    EXPECT_EQ(dialog.getData(true)->size(), 3);
    dialog.setFilter(QString());
    dialog.headerCheck()->click();
    EXPECT_EQ(table->model()->rowCount(), 6);
    const int utf8 = dialog.encodingButton()->findText(QStringLiteral("Unicode (UTF-8)"));
    dialog.encodingButton()->setCurrentIndex(utf8);
    emit dialog.encodingButton()->activated(utf8);
    EXPECT_EQ(table->model()->rowCount(), 0);
    EXPECT_FALSE(dialog.importAllButton()->isEnabled());
    EXPECT_FALSE(dialog.getData(true).value_or(QVariantList{1}).size() > 1);
}

TEST_F(ImportDialogsTest, TextFileDialogCapsRowsAndSaysHowManyAreLeftOut)
{
    QByteArray csv = "Name,Price\n";
    for (int i = 0; i < 10050; ++i)
        csv += "c" + QByteArray::number(i) + "," + QByteArray::number(i) + "\n";
    CCDTextFileImportDialog dialog;
    dialog.loadFile(writeFile(dir, QStringLiteral("big.tsv"), csv));
    EXPECT_EQ(dialog.tableView()->model()->rowCount(), 10050);
    EXPECT_TRUE(dialog.noteLabel()->text().contains(QStringLiteral("50 rows are left out")));
    const QVariantList all = *dialog.getData(true);
    EXPECT_EQ(all.size(), 1 + CCDTextFileImportDialog::kMaxRows);
    EXPECT_EQ(all.at(1).toMap().value(QStringLiteral("Row ID")).toInt(), 0);
    dialog.tableView()->selectAll();
    EXPECT_EQ(dialog.getData(false)->size(), 1 + CCDTextFileImportDialog::kMaxRows);
    EXPECT_EQ(CCDCatalogMediaView::formatList(all.mid(0, 3), QStringLiteral("#NO\t#AF"), QStringLiteral("\n"))->toPlainText(),
              QStringLiteral("1\tc0\t0\n2\tc1\t1"));
}

TEST_F(ImportDialogsTest, FolderDialogListsFiltersAndCaps)
{
    QDir(dir.path()).mkpath(QStringLiteral("Album/Disc 2"));
    writeFile(dir, QStringLiteral("Album/01 Intro.mp3"), "x");
    writeFile(dir, QStringLiteral("Album/02 Song.mp3"), "xx");
    writeFile(dir, QStringLiteral("Album/.DS_Store"), "x");
    writeFile(dir, QStringLiteral("Album/Disc 2/03 Outro.mp3"), "x");
    QSettings().setValue(QStringLiteral("CalculateFolderSize"), false);
    CCDFinderImportDialog dialog;
    QSignalSpy loaded(&dialog, &CCDFinderImportDialog::folderLoaded);
    dialog.listFolder(dir.filePath(QStringLiteral("Album")));
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(QSettings().value(QStringLiteral("FinderCustomFolder")).toString(), dir.filePath(QStringLiteral("Album")));
    ASSERT_EQ(dialog.folderOutlineView()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.filesModel()->rowCount(), 3);
    EXPECT_TRUE(dialog.importButton()->isEnabled());
    // With the root selected and no row, the whole list goes over.
    EXPECT_EQ(dialog.getData()->size(), 3);
    QTest::keyClicks(dialog.searchField(), QStringLiteral("song"));
    EXPECT_EQ(dialog.filesModel()->rowCount(), 1);
    dialog.setFilter(QString());
    // Expanding lists the sub-folder (its row comes in from the worker); selecting it shows its
    // files.
    QTreeWidgetItem *root = dialog.folderOutlineView()->topLevelItem(0);
    root->setExpanded(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->childCount() == 1; }, 10000));
    dialog.folderOutlineView()->setCurrentItem(root->child(0));
    EXPECT_EQ(dialog.filesModel()->rowCount(), 1);
    EXPECT_EQ(dialog.filesModel()->index(0, 1).data().toString(), QStringLiteral("03 Outro.mp3"));
    dialog.window()->resize(640, 400);
    dialog.saveDialogPosition();
    EXPECT_EQ(QSettings().value(QStringLiteral("FTFinderDialogPosition")).toMap().value(QStringLiteral("width_window")).toInt(), 640);

    // More than 10,000 files: 10,000 go over and the dialog says how many are left out.
    QDir(dir.path()).mkpath(QStringLiteral("many"));
    for (int i = 0; i < CCDFinderImportDialog::kMaxRecords + 3; ++i)
        writeFile(dir, QStringLiteral("many/f%1.txt").arg(i), QByteArray());
    dialog.listFolder(dir.filePath(QStringLiteral("many")));
    EXPECT_EQ(dialog.getData()->size(), CCDFinderImportDialog::kMaxRecords);
    EXPECT_TRUE(dialog.noteLabel()->isVisibleTo(dialog.window()));
    EXPECT_TRUE(dialog.noteLabel()->text().contains(QStringLiteral("3 are left out")));
}

TEST_F(ImportDialogsTest, CustomFormatEditorMakesTokensAndStoresPerKind)
{
    QSettings().setValue(QStringLiteral("CustomImportFormats"),
                         QVariantMap{{QStringLiteral("photo"), QVariantList{QVariantMap{{QStringLiteral("description"), QStringLiteral("P")},
                                                                                        {QStringLiteral("format"), QStringLiteral("#PN")},
                                                                                        {QStringLiteral("delimiter"), QStringLiteral("\n")}}}}});
    CCDCustomImportFormatController editor;
    QSignalSpy finished(&editor, &CCDCustomImportFormatController::finished);
    editor.showDialog(QStringLiteral("music"), {22, 12, 13}, nullptr, QString());
    // No stored format: one untitled format, OK disabled until a token is there.
    ASSERT_EQ(editor.formats().size(), 1);
    EXPECT_EQ(editor.formatName(), QStringLiteral("Untitled Format"));
    EXPECT_FALSE(editor.okButton()->isEnabled());
    EXPECT_EQ(editor.fieldList()->count(), 3 + 1 + 4);

    editor.setFormatString(QStringLiteral("#SA - #SN"));
    const QList<CCDFormatToken> tokens = editor.tokenField()->tokens();
    EXPECT_EQ(tokens, (QList<CCDFormatToken>{CCDFormatToken::field(13), CCDFormatToken::field(-1),
                                             CCDFormatToken::literal(QStringLiteral("-")), CCDFormatToken::field(-1),
                                             CCDFormatToken::field(12)}));
    EXPECT_EQ(editor.formatString(), QStringLiteral("#SA - #SN"));
    // A double click on a field appends its token; typing "#SY" makes a token at once.
    emit editor.fieldList()->itemDoubleClicked(editor.fieldList()->item(0));
    editor.tokenField()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor.tokenField(), QStringLiteral(" #SY"));
    EXPECT_EQ(editor.formatString(), QStringLiteral("#SA - #SN#NO #SY"));
    editor.delimitersPopUp()->setCurrentIndex(3); // Comma
    EXPECT_EQ(editor.delimiter(), QStringLiteral(", "));
    editor.groupFieldsCheckBox()->setChecked(true);
    EXPECT_TRUE(editor.okButton()->isEnabled());

    // A second format, left empty, is not stored.
    editor.addFormat();
    EXPECT_TRUE(editor.formatName().startsWith(QStringLiteral("Untitled Format "))) << editor.formatName().toStdString();
    editor.closeButton(true);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 1);
    const QList<QVariantMap> stored = CCDImportDataFormats::userFormats(QStringLiteral("music"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0).value(QStringLiteral("format")), QStringLiteral("#GP#SA - #SN#NO #SY"));
    EXPECT_EQ(stored.at(0).value(QStringLiteral("delimiter")), QStringLiteral(", "));
    EXPECT_EQ(CCDImportDataFormats::userFormats(QStringLiteral("photo")).size(), 1) << "other kinds stay";

    // Reopened: the grouping box shows "#GP"; a delimiter that no item names is a custom one.
    QVariantMap custom = stored.at(0);
    custom.insert(QStringLiteral("delimiter"), QStringLiteral(" | "));
    CCDImportDataFormats::setUserFormats(QStringLiteral("music"), {custom});
    editor.showDialog(QStringLiteral("music"), {22, 12, 13}, nullptr, QString());
    EXPECT_TRUE(editor.groupFieldsCheckBox()->isChecked());
    EXPECT_EQ(editor.delimiter(), QStringLiteral(" | "));
    EXPECT_EQ(editor.customDelimiterField()->text(), QStringLiteral(" | "));
    editor.closeButton(false);
    EXPECT_EQ(finished.last().at(0).toInt(), 0);
}

TEST_F(ImportDialogsTest, DropAcceptFieldTreatsTagsAsUnits)
{
    CCDDropAcceptTextField field;
    field.show();
    QSignalSpy changed(&field, &CCDDropAcceptTextField::dropFieldChanged);
    field.appendTextTag(12);
    field.appendTextTag(12);
    const QString title = CATextTags::labelForTextTagAttribute(12);
    EXPECT_EQ(field.toPlainText(), title + title);
    EXPECT_EQ(field.tokens().size(), 2) << "two tags of one field stay two";
    EXPECT_EQ(changed.size(), 2);
    // Typing after a tag is plain text.
    field.moveCursor(QTextCursor::End);
    QTest::keyClicks(&field, QStringLiteral("x"));
    EXPECT_EQ(field.tokens().last(), CCDFormatToken::literal(QStringLiteral("x")));
    // Backspace after a tag removes it whole; Delete before a tag too.
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.toPlainText(), title);
    field.moveCursor(QTextCursor::Start);
    QTest::keyClick(&field, Qt::Key_Delete);
    EXPECT_TRUE(field.toPlainText().isEmpty());
    // A position inside a tag belongs to the whole tag.
    field.appendTextTag(13);
    EXPECT_EQ(field.tagRangeAt(1), (std::pair<int, int>(0, int(CATextTags::labelForTextTagAttribute(13).size()))));
    EXPECT_EQ(field.tagRangeAt(50), (std::pair<int, int>(-1, -1)));
}

TEST_F(ImportDialogsTest, RecordsViewDragsATextBoxWithItsTags)
{
    CCDDragTextImageView view;
    view.resize(300, 200);
    EXPECT_FALSE(view.hasData());
    EXPECT_EQ(view.createDragData(), nullptr);
    const QVariantList tracks = {QVariantMap{{QStringLiteral("Name"), QStringLiteral("One")}},
                                 QVariantMap{{QStringLiteral("Name"), QStringLiteral("Two")}}};
    const std::unique_ptr<QTextDocument> text = CCDCatalogMediaView::formatList(tracks, QStringLiteral("#SN"), QStringLiteral(", "));
    view.setDataText(text.get(), QStringLiteral("#SN"), QStringLiteral(", "));
    EXPECT_EQ(view.lineWrapMode(), QTextEdit::WidgetWidth) << "records not one per line wrap";
    view.setDataText(text.get(), QString(), QStringLiteral("\n"));
    EXPECT_EQ(view.lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(view.formatString(), QStringLiteral("#SN")) << "a null format keeps the old one";
    int written = 0;
    view.setComponentWriter([&](CFTTextExt *) {
        ++written;
        return QByteArray("components");
    });
    std::unique_ptr<QMimeData> data(view.createDragData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(written, 0) << "the box is written only when a reader asks for it";
    EXPECT_TRUE(data->hasFormat(CCImportMimeTypes::kComponents));
    EXPECT_EQ(data->data(CCImportMimeTypes::kComponents), QByteArray("components"));
    EXPECT_EQ(data->data(CCImportMimeTypes::kComponents), QByteArray("components"));
    EXPECT_EQ(written, 1) << "and once";
    EXPECT_EQ(data->data(CCImportMimeTypes::kNewTextBox), QByteArray("YES"));
    QTextDocument decoded;
    CCText::prepareStorage(&decoded);
    ASSERT_TRUE(CCTextStorageCoding::decode(data->data(CCImportMimeTypes::kAttributedText), &decoded));
    EXPECT_EQ(decoded.toPlainText(), QStringLiteral("One, Two"));
    QTextCursor cursor(&decoded);
    cursor.setPosition(1);
    EXPECT_EQ(CCText::textTag(cursor.charFormat()).tag(), 12);
}

// Data-file rows as the text-file dialog hands them over: the names, then one map per row.
QVariantList dataRows(int count)
{
    const QStringList names{QStringLiteral("Name"), QStringLiteral("Artist"), QStringLiteral("Time")};
    QVariantList list{names};
    for (int i = 1; i <= count; ++i)
        list << QVariantMap{{names.at(0), QStringLiteral("Song %1%2").arg(i).arg(i % 7 == 0 ? QStringLiteral(" (live)") : QString())},
                            {names.at(1), QStringLiteral("Band %1").arg(i % 5)},
                            {names.at(2), QStringLiteral("%1:0%2").arg(i % 9).arg(i % 10)}};
    return list;
}

// Tagged text the view draws itself looks exactly as the same text shown through its document:
// at the top, scrolled down and sideways; it answers the same text, document and height.
TEST_F(ImportDialogsTest, RecordsViewDrawsTaggedTextAsItsDocumentIsDrawn)
{
    // Values breaking lines every way a document does, among plain ones.
    QVariantList rows = dataRows(60);
    rows.insert(3, QVariantMap{{QStringLiteral("Name"), QStringLiteral("Two\r\nlines")}, {QStringLiteral("Time"), QStringLiteral("\r\n")}});
    rows.insert(9, QVariantMap{{QStringLiteral("Name"), QStringLiteral("a\rb\u2029c\u2028d")}});
    const QString format = QStringLiteral("#NO\t#AF"), delimiter = QStringLiteral("\n");
    const std::unique_ptr<QTextDocument> document = CCDCatalogMediaView::formatList(rows, format, delimiter);
    std::optional<CCDCatalogMediaView::TaggedText> tagged = CCDCatalogMediaView::formatTaggedText(rows, format, delimiter);
    ASSERT_TRUE(tagged.has_value());
    CCDDragTextImageView byDocument, byRuns;
    for (CCDDragTextImageView *view : {&byDocument, &byRuns}) {
        view->resize(260, 180);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    }
    byDocument.setDataText(document.get(), format, delimiter);
    byRuns.setTaggedText(std::move(*tagged), format, delimiter);
    EXPECT_FALSE(byDocument.drawsTaggedText());
    ASSERT_TRUE(byRuns.drawsTaggedText());
    QApplication::processEvents();
    EXPECT_TRUE(byRuns.hasData());
    EXPECT_EQ(byRuns.taggedLineCount(), 62 + 5) << "a line per record and per break within one";
    EXPECT_EQ(byRuns.toPlainText(), byDocument.toPlainText());
    EXPECT_EQ(byRuns.document()->toPlainText(), byDocument.toPlainText());
    EXPECT_NEAR(byRuns.getContSizeY(), byDocument.getContSizeY(), 1);
    EXPECT_NEAR(byRuns.verticalScrollBar()->maximum(), byDocument.verticalScrollBar()->maximum(), 1);
    EXPECT_GT(byRuns.horizontalScrollBar()->maximum(), 0) << "the widest line is wider than the view";
    const struct
    {
        const char *what;
        int down, across, zoom;
    } places[] = {{"top", 0, 0, 0}, {"scrolled down", 333, 0, 0}, {"down a little", 7, 0, 0}, {"scrolled sideways", 47, 40, 0}, {"zoomed in", 210, 0, 3}};
    for (const auto &place : places) {
        SCOPED_TRACE(place.what);
        for (CCDDragTextImageView *view : {&byDocument, &byRuns}) {
            view->zoomIn(place.zoom);
            QApplication::processEvents();
            view->verticalScrollBar()->setValue(place.down);
            view->horizontalScrollBar()->setValue(place.across);
        }
        QApplication::processEvents();
        const QImage expected = byDocument.grab().toImage(), shown = byRuns.grab().toImage();
        ASSERT_EQ(shown.size(), expected.size());
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differing += shown.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0);
        if (differing)
            lumora::test::saveArtifact(shown, QStringLiteral("records-view-tagged-%1.png").arg(place.down));
    }
    // Records run together still wrap at the view's width, through a document.
    std::optional<CCDCatalogMediaView::TaggedText> together = CCDCatalogMediaView::formatTaggedText(rows, QStringLiteral("#SN"), QStringLiteral(", "));
    byRuns.setTaggedText(std::move(*together), QStringLiteral("#SN"), QStringLiteral(", "));
    EXPECT_FALSE(byRuns.drawsTaggedText());
    EXPECT_EQ(byRuns.lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_TRUE(byRuns.toPlainText().startsWith(QStringLiteral("Song 1, Song 2, ")));
}

// The text's runs as laid out in paragraphs: each piece of a paragraph with the tag it carries
// (0 for none), pieces of one tag side by side taken together.
std::vector<std::pair<QString, int>> taggedPieces(const QTextDocument *text)
{
    std::vector<std::pair<QString, int>> pieces;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        pieces.emplace_back(QStringLiteral("\u2029"), -1);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const int tag = CCText::hasTextTag(it.fragment().charFormat()) ? int(CCText::textTag(it.fragment().charFormat()).tag()) : 0;
            if (pieces.back().second == tag)
                pieces.back().first += it.fragment().text();
            else
                pieces.emplace_back(it.fragment().text(), tag);
        }
    }
    return pieces;
}

// A drag of records drawn by the view makes the box a drag of the same records shown through
// their document makes: the same text, every value with its tag, and every paragraph with the
// same column stops, among line breaks of every kind (a carriage return and line feed in a
// value early and late in the list), lines with more columns than the last, and cells enough to
// be measured on several processors. A list longer than a page's lines lands with those lines
// and takes the rest a part at a time as the event loop turns, without anything waiting for it;
// asked for the whole text before then, or drawn for a print or an export, the box has the rest
// at once. A box gone while its text is coming takes the rest with it.
TEST_F(ImportDialogsTest, RecordsViewDragsTheTagsAndColumnsItsDocumentWouldHave)
{
    QVariantList rows = dataRows(3000);
    rows.insert(3, QVariantMap{{QStringLiteral("Name"), QStringLiteral("Two\r\nlines")}, {QStringLiteral("Time"), QStringLiteral("\r\n")}});
    rows.insert(9, QVariantMap{{QStringLiteral("Name"), QStringLiteral("a\rb\u2029c\u2028d")}});
    rows.insert(20, QVariantMap{{QStringLiteral("Name"), QStringLiteral("More\tcolumns\tthan\tthe last line has")}});
    rows.insert(21, QVariantMap{{QStringLiteral("Artist"), QStringLiteral("\t")}});
    rows.insert(22, QVariantMap{{QStringLiteral("Name"), QStringLiteral("Broken\u2028within a line, wider than any other name")}, {QStringLiteral("Artist"), QStringLiteral("Band")}});
    rows.insert(2500, QVariantMap{{QStringLiteral("Name"), QStringLiteral("Late\r\nbreak")}, {QStringLiteral("Artist"), QStringLiteral("After it")}});
    const QString format = QStringLiteral("#NO\t#AF"), delimiter = QStringLiteral("\n");
    const std::unique_ptr<QTextDocument> document = CCDCatalogMediaView::formatList(rows, format, delimiter);
    std::optional<CCDCatalogMediaView::TaggedText> tagged = CCDCatalogMediaView::formatTaggedText(rows, format, delimiter);
    ASSERT_TRUE(tagged.has_value());
    CCDDragTextImageView byDocument, byRuns;
    byDocument.resize(260, 180);
    byRuns.resize(260, 180);
    byDocument.setDataText(document.get(), format, delimiter);
    byRuns.setTaggedText(std::move(*tagged), format, delimiter);
    ASSERT_TRUE(byRuns.drawsTaggedText());
    auto drop = [](CCDDragTextImageView &view) {
        std::unique_ptr<QMimeData> data(view.createDragData());
        const auto *dragged = qobject_cast<const CCComponentsDragData *>(data.get());
        FTComponentList made = dragged ? dragged->makeComponents() : FTComponentList();
        return std::unique_ptr<CFTTextExt>(made.size() == 1 ? dynamic_cast<CFTTextExt *>(made.front()) : nullptr);
    };
    const std::unique_ptr<CFTTextExt> expectedBox = drop(byDocument);
    ASSERT_TRUE(expectedBox);
    const QTextDocument *expected = expectedBox->textStorage();

    // Waited for by nothing: the rest comes as the event loop turns.
    const int awaited = CCTextStorage::completionsAwaited();
    const std::unique_ptr<CFTTextExt> box = drop(byRuns);
    ASSERT_TRUE(box);
    auto *storage = qobject_cast<CCTextStorage *>(box->block().shownStorage());
    ASSERT_TRUE(storage);
    EXPECT_TRUE(storage->hasTextToCome()) << "a list longer than a page's lines comes in parts";
    EXPECT_LT(storage->blockCount(), expected->blockCount() / 4);
    EXPECT_FALSE(box->shownCharacters().isEmpty()) << "the box shows its first lines at once";
    EXPECT_GE(box->GetFont(nullptr).pointSizeF(), CCDDragTextImageView::kDragFontSize - 0.01);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !storage->hasTextToCome(); }, 20000));
    EXPECT_EQ(CCTextStorage::completionsAwaited(), awaited);
    // Asked for before it came, the rest comes at once.
    const std::unique_ptr<CFTTextExt> asked = drop(byRuns);
    ASSERT_TRUE(asked);
    const QTextDocument *whole = asked->textStorage();
    EXPECT_EQ(CCTextStorage::completionsAwaited(), awaited + 1);

    for (const QTextDocument *made : {static_cast<const QTextDocument *>(storage), whole}) {
        ASSERT_EQ(made->toPlainText(), expected->toPlainText());
        ASSERT_EQ(made->blockCount(), expected->blockCount());
        EXPECT_FALSE(expected->begin().blockFormat().tabPositions().isEmpty()) << "the records have columns";
        int differing = 0;
        for (QTextBlock a = expected->begin(), b = made->begin(); a.isValid() && b.isValid(); a = a.next(), b = b.next()) {
            if (a.blockFormat().tabPositions() != b.blockFormat().tabPositions() && ++differing < 3) {
                ADD_FAILURE() << "paragraph " << a.blockNumber() << " " << qPrintable(a.text());
            }
        }
        EXPECT_EQ(differing, 0);
        const std::vector<std::pair<QString, int>> pieces = taggedPieces(made), expectedPieces = taggedPieces(expected);
        EXPECT_EQ(pieces.size(), expectedPieces.size());
        for (size_t i = 0, wrong = 0; i < std::min(pieces.size(), expectedPieces.size()) && wrong < 3; ++i) {
            if (pieces[i] != expectedPieces[i]) {
                ++wrong;
                ADD_FAILURE() << "piece " << i << " \"" << qPrintable(pieces[i].first) << "\" tagged " << pieces[i].second
                              << ", expected \"" << qPrintable(expectedPieces[i].first) << "\" tagged " << expectedPieces[i].second;
            }
        }
    }

    // Drawn for a print or an export, the box has the rest first; drawn on the canvas, not.
    const std::unique_ptr<CFTTextExt> drawn = drop(byRuns);
    ASSERT_TRUE(drawn);
    auto *drawnText = qobject_cast<CCTextStorage *>(drawn->block().shownStorage());
    QImage page(200, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&page);
    CDDDrawer drawer(&painter, 1.0, true);
    drawn->Draw(&drawer, false, false, false);
    EXPECT_TRUE(drawnText->hasTextToCome());
    drawn->Draw(&drawer, false, false, true);
    EXPECT_FALSE(drawnText->hasTextToCome());
    EXPECT_EQ(drawnText->toPlainText(), expected->toPlainText());

    // Gone while its text is coming.
    std::unique_ptr<CFTTextExt> gone = drop(byRuns);
    ASSERT_TRUE(gone);
    gone.reset();
    lumora::test::drainEvents();
}

// Records dropped on a text holder are poured into it a part at a time, and once all have come
// the holder holds what laying its look over the whole dragged text and setting its columns
// makes: every paragraph's text, style and character style and every run's format alike, with
// the holder's columns set from the cells or its default stops kept, among line breaks of every
// kind, lines with more columns than the last, and a list without columns that ends in a line
// break.
TEST_F(ImportDialogsTest, RecordsPouredIntoAHolderAreWhatItsLookMakesOfTheWholeList)
{
    QVariantList rows = dataRows(2000);
    rows.insert(3, QVariantMap{{QStringLiteral("Name"), QStringLiteral("Two\r\nlines")}, {QStringLiteral("Time"), QStringLiteral("\r\n")}});
    rows.insert(9, QVariantMap{{QStringLiteral("Name"), QStringLiteral("a\rb\u2029c\u2028d")}});
    rows.insert(20, QVariantMap{{QStringLiteral("Name"), QStringLiteral("More\tcolumns\tthan\tthe last line has")}});
    rows.insert(1500, QVariantMap{{QStringLiteral("Name"), QStringLiteral("A name wider than any other, late in the list")}, {QStringLiteral("Artist"), QStringLiteral("Band")}});
    QVariantList ending = dataRows(900);
    ending << QVariantMap{{QStringLiteral("Name"), QStringLiteral("The end\n")}};
    const textTagAttribute name = CATextTags::textTagAttributeFromFormatSpecifier(QStringLiteral("SN"));
    const textTagAttribute number = CATextTags::textTagAttributeFromFormatSpecifier(QStringLiteral("NO"));
    // A holder whose names stand out in bold at 11 points, its numbers in italics, centred.
    auto makeHolder = [&](const QString &format) {
        auto holder = std::make_unique<CFTTextExt>(0, 0, 300, 200);
        QTextDocument own;
        QTextCursor cursor(&own);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(centred);
        QTextCharFormat numbers, names;
        CCText::setTextTag(numbers, CCTextTagAttribute(number));
        numbers.setFontItalic(true);
        CCText::setTextTag(names, CCTextTagAttribute(name));
        names.setFontWeight(QFont::Bold);
        names.setFontPointSize(11);
        cursor.insertText(QStringLiteral("7"), numbers);
        cursor.insertText(QStringLiteral("\t"), QTextCharFormat());
        cursor.insertText(QStringLiteral("Name"), names);
        holder->SetAttributedString(own);
        holder->SetFormatString(CDDString(format));
        holder->SetDelimeterString(CDDString(QStringLiteral("\n")));
        return holder;
    };
    const struct
    {
        const char *what;
        const QVariantList *rows;
        QString format;
        bool columns;
    } cases[] = {
        {"columns from the cells", &rows, QStringLiteral("#NO\t#SN\t#AF"), true},
        {"default stops", &rows, QStringLiteral("#NO\t#SN\t#AF"), false},
        {"no columns, ending in a line break", &ending, QStringLiteral("#SN"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<CCDCatalogMediaView::TaggedText> tagged = CCDCatalogMediaView::formatTaggedText(*c.rows, c.format, QStringLiteral("\n"));
        ASSERT_TRUE(tagged.has_value());
        CCDDragTextImageView records;
        records.resize(260, 180);
        records.setTaggedText(std::move(*tagged), c.format, QStringLiteral("\n"));
        std::unique_ptr<QMimeData> data(records.createDragData());
        const auto *dragged = qobject_cast<const CCComponentsDragData *>(data.get());
        ASSERT_TRUE(dragged);

        // The whole text at once: the dragged box's text, the holder's look, its columns.
        const std::unique_ptr<QTextDocument> expected =
            lumora::test::wholeTextInHoldersLook(*dragged, *makeHolder(c.format), c.columns);
        ASSERT_TRUE(expected);

        const std::unique_ptr<CFTTextExt> holder = makeHolder(c.format);
        const CCTextLook look = holder->block().textLook();
        ASSERT_TRUE(dragged->canPourInto(look));
        holder->SetAttributedString(QTextDocument());
        auto *storage = qobject_cast<CCTextStorage *>(holder->block().textStorage());
        ASSERT_TRUE(storage);
        dragged->pourInto(storage, look, c.columns, holder->GetSizeY());
        EXPECT_TRUE(storage->hasTextToCome()) << "a list longer than a page's lines comes in parts";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !storage->hasTextToCome(); }, 20000));
        ASSERT_EQ(lumora::test::firstDifference(*storage, *expected), "") << "the text the whole list makes at once";
    }
}

// A long import shows at once: scrolled to the end, the view draws and hits its last record;
// a drag carries the whole tagged text, the last record's values with their tags.
TEST_F(ImportDialogsTest, RecordsViewShowsTheLastRecordOfALongImportAndDragsItWhole)
{
    const int count = 20000;
    const QVariantList rows = dataRows(count);
    std::optional<CCDCatalogMediaView::TaggedText> tagged =
        CCDCatalogMediaView::formatTaggedText(rows, QStringLiteral("#NO\t#AF"), QStringLiteral("\n"));
    ASSERT_TRUE(tagged.has_value());
    const QString whole = QString(tagged->text);
    CCDDragTextImageView view;
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setTaggedText(std::move(*tagged), QStringLiteral("#NO\t#AF"), QStringLiteral("\n"));
    ASSERT_EQ(view.taggedLineCount(), count);
    QScrollBar *bar = view.verticalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    int lastShown = -1, at = -1;
    for (int y = view.viewport()->height() - 1; y >= 0 && lastShown < 0; --y)
        lastShown = view.taggedLineAt(QPoint(10, at = y));
    ASSERT_EQ(lastShown, count - 1);
    const QString last = QStringLiteral("%1\tSong %1\tBand %2\t%3:0%4").arg(count).arg(count % 5).arg(count % 9).arg(count % 10);
    EXPECT_EQ(view.taggedLine(lastShown), last);
    // The last line is drawn: ink on its row of the viewport.
    const QImage shot = view.viewport()->grab().toImage();
    const QColor background(214, 221, 229);
    int ink = 0;
    for (int y = std::max(0, at - 8); y <= at; ++y)
        for (int x = 0; x < shot.width(); ++x)
            ink += shot.pixelColor(x, y) != background;
    EXPECT_GT(ink, 20);

    std::unique_ptr<QMimeData> data(view.createDragData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), whole);
    QTextDocument decoded;
    CCText::prepareStorage(&decoded);
    ASSERT_TRUE(CCTextStorageCoding::decode(data->data(CCImportMimeTypes::kAttributedText), &decoded));
    ASSERT_EQ(decoded.toPlainText(), whole);
    QTextCursor cursor(&decoded);
    cursor.setPosition(int(whole.size()) - 1);
    EXPECT_EQ(CCText::textTag(cursor.charFormat()).tag(), 32) << "the last record's time";
    cursor.setPosition(int(whole.lastIndexOf(QStringLiteral("Song"))) + 1);
    EXPECT_EQ(CCText::textTag(cursor.charFormat()).tag(), 30) << "the last record's name";
}

} // namespace
