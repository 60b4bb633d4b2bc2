/*
 * Drives the text view, its ruler and the shared field editor with simulated key, mouse and
 * input-method events, then checks the stored text and formats, the layout, the undo stack and
 * painted pixels. Box tests start editing on a TestBox and fetch its view through editorOf; simple
 * texts go through the shared field editor instead. The fixture installs the view class before a
 * test body runs and clears the editor factory after it. Steps inside a test build on one another,
 * so character offsets in later checks count the text inserted by earlier ones.
 */
#include "TextBlockSupport.h"
#include "TextTestSupport.h"

#include "common/TestSupport.h"

#include "foundation/CDDDrawer.h"
#include "platform/UndoManager.h"
#include "text/CCTextEditingHost.h"
#include "text/CCTextRuns_p.h"
#include "text/CCTextStorageCoding.h"
#include "text/editor/CCFieldEditor.h"
#include "text/editor/CCRulerView.h"
#include "text/editor/CCTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

using lumora::test::linkAfter;
using lumora::test::TestBox;
using lumora::test::TestHost;

namespace {

// GoogleTest builds a new fixture for each test, so the host's counters start afresh and can be
// compared with absolute numbers. Installing the view and clearing the factory are static calls
// whose effect outlasts the fixture object, hence the pair in SetUp and TearDown.
class TextViewTest : public ::testing::Test
{
protected:
    void SetUp() override { CCTextView::install(); }
    void TearDown() override { CCTextBlockEditor::setFactory(nullptr); }
    TestHost host;
};

// For a linked box this is the text of the whole chain, not just the part the box shows: letters
// typed in box b are read back through box a. List markers come out as ordinary characters and
// paragraph breaks as newlines.
QString plain(const CDDTextBlock &b)
{
    return b.getString().getData();
}

// Goes by the text container, so each box of a chain leads to its own view. Call it once the box
// is being edited, and again after editing has been restarted rather than keeping the old pointer.
CCTextView *editorOf(TestBox &box)
{
    return CCTextView::viewForContainer(box.block.textContainer());
}

// "Hello " field(5) " and " field(5) "." with two separately made fields of number 5.
void fillWithFields(TestBox &box)
{
    QTextDocument *s = box.block.textStorage();
    QTextCursor c(s);
    QTextCharFormat plainFormat;
    QTextCharFormat field = plainFormat;
    // The offsets that later tests rely on: "Hello " takes 0 to 5, the first "Title" 6 to 10, "
    // and " 11 to 15, the second "Title" 16 to 20 and the full stop 21.
    c.insertText(QStringLiteral("Hello "), plainFormat);
    CCText::setTextTag(field, CCTextTagAttribute(5));
    c.insertText(QStringLiteral("Title"), field);
    c.insertText(QStringLiteral(" and "), plainFormat);
    // A new attribute with the same number replaces the one in the format, so the two runs share
    // the number 5 but not the attribute they were made from. Tests that act on field 5 must reach
    // both.
    CCText::setTextTag(field, CCTextTagAttribute(5));
    c.insertText(QStringLiteral("Title"), field);
    c.insertText(QStringLiteral("."), plainFormat);
}

} // namespace

TEST_F(TextViewTest, TypingFlowsThroughThreeLinkedBoxes)
{
    TestBox a(QRectF(0, 0, 120, 40)), b(QRectF(0, 60, 120, 40)), c(QRectF(0, 120, 120, 40));
    linkAfter(a, b, 1);
    linkAfter(a, c, 2);
    // One layout manager serves the whole chain: fetched through box a, it also tells whether the
    // text still fits once the typing has reached box c.
    CCLayoutManager *lm = a.block.layoutManager();
    int displays = 0;
    QObject::connect(lm, &CCLayoutManager::needsDisplay, [&displays] { ++displays; });

    a.startEditText(nullptr);
    CCTextView *view = editorOf(a);
    ASSERT_NE(view, nullptr);
    // Lets the paints caused by starting to edit happen now, so that the counts below hold just
    // what a keystroke adds.
    lumora::test::drainEvents();
    EXPECT_TRUE(lm->enoughContainers());

    // Each keystroke redraws the edited view once.
    int paints = view->paintCount();
    QTest::keyClick(view, Qt::Key_W);
    lumora::test::drainEvents();
    EXPECT_EQ(view->paintCount(), paints + 1);
    paints = view->paintCount();
    QTest::keyClick(view, Qt::Key_O);
    lumora::test::drainEvents();
    EXPECT_EQ(view->paintCount(), paints + 1);

    // Type until the text leaves the first box: editing follows into the second.
    for (int i = 0; i < 60 && b.startedEditing == 0; ++i)
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : view, QStringLiteral("rd "));
    EXPECT_EQ(b.startedEditing, 1);
    CCTextView *second = editorOf(b);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_FALSE(b.block.characterRange().isEmpty());
    // Selections count from the start of the chain's text, not from the box: the caret in the
    // second view stands at the length of everything typed so far.
    EXPECT_EQ(second->selection(), (CCTextRange{int(plain(a.block).size()), 0}));

    // Keep typing until the third box is full: the chain overflows, once.
    const int before = displays;
    // The focus widget is looked up on each round because the keyboard moves from b's view to c's
    // on the way. The bound of 200 turns a chain that never fills into a failed check instead of
    // an endless loop.
    for (int i = 0; i < 200 && lm->enoughContainers(); ++i)
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("word "));
    EXPECT_FALSE(lm->enoughContainers());
    EXPECT_EQ(c.startedEditing, 1);
    // The words typed while the text still fitted raised no signal; it comes when fitting turns
    // into overflowing. Deleting back to a fit below turns it again, which makes before + 2.
    EXPECT_EQ(displays, before + 1);
    // Only the last box of the chain shows the overflow mark.
    EXPECT_FALSE(a.block.isOverflowing());
    EXPECT_TRUE(c.block.isOverflowing());
    QImage img(140, 180, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        CDDDrawer drawer(&p, 1.0, true);
        for (TestBox *box : {&a, &b, &c}) {
            const QRectF r = box->block.textContainer()->bounds().adjusted(0, -5, 0, 5);
            box->block.draw(r.x(), r.y(), r.width(), r.height(), true, false, nullptr, textAlignment(0), &drawer, 0, nullptr,
                            nullptr, false, true);
            if (box->block.isOverflowing())
                CDDTextBlock::drawOverflowMark(&drawer, r.x(), r.y(), r.width(), r.height(), 0);
        }
    }
    lumora::test::saveArtifact(img, QStringLiteral("linked-boxes-overflow.png"));
    // Counts strongly red pixels: white ground fails on its green value of 255, black text on its
    // red value of 0. QRect's right and bottom are the last pixels inside the rectangle, hence the
    // <= in both loops.
    auto redIn = [&img](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += img.pixelColor(x, y).red() > 150 && img.pixelColor(x, y).green() < 80;
        return n;
    };
    // The window covers x 114 to 125 and y 154 to 165, around c's lower right corner at (120,
    // 160). The next check puts the same window around b's corner at (120, 100).
    EXPECT_GT(redIn(QRect(114, 154, 12, 12)), 10); // the mark at box c's corner
    EXPECT_EQ(redIn(QRect(114, 94, 12, 12)), 0);   // none at box b's

    // Deleting brings it back to fitting.
    CCTextView *third = editorOf(c);
    ASSERT_NE(third, nullptr);
    for (int i = 0; i < 40 && !lm->enoughContainers(); ++i)
        QTest::keyClick(third, Qt::Key_Backspace);
    EXPECT_TRUE(lm->enoughContainers());
    EXPECT_EQ(displays, before + 2);
}

// A run of typing belongs to the text: typing that flows on from a full box into the next one
// is one undo step, which takes back all of it.
TEST_F(TextViewTest, TypingThatFlowsIntoTheNextBoxIsOneUndoStep)
{
    UndoManager undo;
    // With grouping by event off, no event group can gather the keystrokes, so the single step
    // counted below has to come from the typing run itself.
    undo.setGroupsByEvent(false);
    // Both views register their steps with this one manager through the host, which lets typing in
    // b join the step begun in a.
    host.undo = &undo;
    TestBox a(QRectF(0, 0, 120, 40)), b(QRectF(0, 60, 120, 40));
    linkAfter(a, b, 1);
    a.startEditText(nullptr);
    CCTextView *view = editorOf(a);
    ASSERT_NE(view, nullptr);
    view->setFocus();
    for (int i = 0; i < 60 && b.startedEditing == 0; ++i)
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : view, QStringLiteral("rd "));
    ASSERT_EQ(b.startedEditing, 1);
    CCTextView *second = editorOf(b);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->hasFocus());
    QTest::keyClicks(second, QStringLiteral("more"));
    EXPECT_FALSE(b.block.characterRange().isEmpty());
    EXPECT_TRUE(plain(a.block).endsWith(QStringLiteral("more")));
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Typing"));
    undo.undo();
    EXPECT_EQ(plain(a.block), QString());

    // A move ends the run as before, whichever box it is in.
    undo.redo();
    const QString typed = plain(a.block);
    second->setSelection({int(typed.size()), 0});
    // Left and then Right bring the caret back to where it was, so the "!" lands exactly where the
    // run would have gone on. The second undo step therefore comes from the move alone, not from a
    // different place in the text.
    QTest::keyClick(second, Qt::Key_Left);
    QTest::keyClick(second, Qt::Key_Right);
    QTest::keyClicks(second, QStringLiteral("!"));
    EXPECT_EQ(undo.undoCount(), 2);
    // The host belongs to the fixture and outlives the local undo manager, so the pointer is taken
    // back before that goes out of scope.
    host.undo = nullptr;
}

TEST_F(TextViewTest, DeleteRemovesTheHighlightedFieldAsOneUndoStep)
{
    TestBox box(QRectF(0, 0, 300, 100));
    fillWithFields(box);
    QTextDocument *s = box.block.textStorage();
    // Encoded before editing starts, so the undo below has to bring the storage back byte for
    // byte, not just its letters.
    const QByteArray original = CCTextStorageCoding::encode(*s);
    box.block.startEditing();
    CCTextView *view = editorOf(box);
    view->setSelection({8, 0});
    box.block.SetHighlightedDataField(5);

    UndoManager *undo = view->undoManager();
    const int steps = undo->undoCount();
    QTest::keyClick(view, Qt::Key_Delete);
    // Both runs of field 5 go, though the caret stood at 8, inside the first one. What remains is
    // "Hello ", " and " and ".", hence the two spaces in a row.
    EXPECT_EQ(plain(box.block), QStringLiteral("Hello  and ."));
    undo->setGroupsByEvent(false); // close the event group now
    lumora::test::drainEvents();
    EXPECT_EQ(undo->undoCount(), steps + 1);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Delete Field"));
    undo->undo();
    EXPECT_EQ(CCTextStorageCoding::encode(*s), original);

    // Without a highlighted field Delete deletes one character.
    view->setSelection({0, 0});
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(plain(box.block), QStringLiteral("ello Title and Title."));
}

TEST_F(TextViewTest, FieldKerningShiftReturnAndPasteKeepingExistingFields)
{
    TestBox box(QRectF(0, 0, 300, 100));
    fillWithFields(box);
    QTextDocument *s = box.block.textStorage();
    box.block.startEditing();
    CCTextView *view = editorOf(box);
    box.block.SetHighlightedDataField(5);
    view->loosenKerning();
    view->loosenKerning();
    // Each call adds 0.1, and both runs of the highlighted field take it: offset 7 lies in the
    // first "Title", 17 in the second. Offset 0 is plain text and must not even gain the property,
    // which a comparison with zero would not show.
    EXPECT_NEAR(CCText::kern(CCTextRuns::charFormatAt(s, 7)), 0.2, 1e-6);
    EXPECT_NEAR(CCText::kern(CCTextRuns::charFormatAt(s, 17)), 0.2, 1e-6);
    EXPECT_FALSE(CCTextRuns::charFormatAt(s, 0).hasProperty(CCTextProperty::Kern));
    EXPECT_EQ(view->undoManager()->undoActionName(), QStringLiteral("Loosen Field Kerning"));

    TestBox other(QRectF(0, 200, 300, 100));
    fillWithFields(other);
    other.block.startEditing();
    other.block.SetHighlightedDataField(5);
    editorOf(other)->tightenKerning();
    EXPECT_NEAR(CCText::kern(CCTextRuns::charFormatAt(other.block.textStorage(), 7)), -0.1, 1e-6);

    // Shift-Return breaks the line, not the paragraph.
    view->setSelection({5, 0});
    QTest::keyClick(view, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(s->blockCount(), 1);
    // toRawText is needed here, since toPlainText turns a line separator into a newline and would
    // hide the difference from a paragraph break.
    EXPECT_EQ(s->toRawText().at(5), QChar::LineSeparator);

    // Pasted text loses its field tags and list marks; the text already there keeps its own.
    QTextDocument clip;
    CCText::prepareStorage(&clip);
    QTextCharFormat tagged;
    CCText::setTextTag(tagged, CCTextTagAttribute(9));
    CCText::setTextList(tagged, CCTextListRef::make(kListBullet));
    QTextCursor(&clip).insertText(QStringLiteral("PASTE"), tagged);
    // Allocated without a parent because the clipboard takes ownership in setMimeData; it must not
    // be deleted here. The encoded storage is the one format it offers, so the paste cannot fall
    // back on plain text.
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(CCTextEditView::mimeType()), CCTextStorageCoding::encode(clip));
    QGuiApplication::clipboard()->setMimeData(mime);
    view->setSelection({0, 0});
    view->paste();
    EXPECT_TRUE(CCText::plainText(s).startsWith(QStringLiteral("PASTEHello")));
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(CCText::hasTextTag(CCTextRuns::charFormatAt(s, i)));
        EXPECT_FALSE(CCText::hasTextList(CCTextRuns::charFormatAt(s, i)));
    }
    // Offset 12 is the "T" of the first field: "PASTE" takes 0 to 4, "Hello" 5 to 9, the line
    // separator from Shift-Return 10 and the space 11.
    EXPECT_TRUE(CCText::hasTextTag(CCTextRuns::charFormatAt(s, 12))); // "Title" still a field
}

TEST_F(TextViewTest, RulerTabMenuAddsAndChangesTabStops)
{
    TestBox box(QRectF(0, 0, 300, 100));
    box.block.setString(CDDString(QStringLiteral("a\tb")));
    box.block.startEditing();
    CCTextView *view = editorOf(box);
    CCRulerView ruler;
    ruler.resize(400, 24);
    ruler.setContextMenu(CCRulerView::tabMenu(&ruler));
    ruler.setClient(view);
    // Ruler places include the box's inset while tab positions start inside it, so a marker at 100
    // on the ruler is a stop at 100 - pad.
    const qreal pad = box.block.GetInsetOffset();
    auto tabs = [&] { return box.block.textStorage()->begin().blockFormat().tabPositions(); };

    // An empty place: the items carry a new marker.
    QMenu *menu = ruler.menuForPosition(QPointF(100, ruler.baselineLocation() - 4));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Right Tab"));
    // The flag in the item's data decides what the choice does: true adds a stop at the clicked
    // place, false changes the marker that was hit. The count of stops, which stays at 1 below,
    // tells the two apart.
    EXPECT_TRUE(menu->actions()[1]->data().toMap().value(QStringLiteral("FTAddNewMarker")).toBool());
    menu->actions()[1]->trigger();
    ASSERT_EQ(tabs().size(), 1);
    EXPECT_EQ(tabs()[0].type, QTextOption::RightTab);
    EXPECT_NEAR(tabs()[0].position, 100 - pad, 1e-6);

    // On that marker: the items carry it, and the choice changes its type in place.
    menu = ruler.menuForPosition(QPointF(100, ruler.baselineLocation() - 4));
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions()[2]->data().toMap().value(QStringLiteral("FTAddNewMarker")).toBool());
    menu->actions()[2]->trigger();
    ASSERT_EQ(tabs().size(), 1);
    EXPECT_EQ(tabs()[0].type, QTextOption::CenterTab);

    // The first-line indent marker opens no tab menu; nor does the canvas as client.
    EXPECT_EQ(ruler.menuForPosition(QPointF(pad, ruler.baselineLocation() - 4)), nullptr);

    // Dragging a marker moves the stop; Control-click grabs nothing.
    QTest::mousePress(&ruler, Qt::LeftButton, Qt::ControlModifier, QPoint(100, int(ruler.baselineLocation() - 4)));
    QTest::mouseRelease(&ruler, Qt::LeftButton, Qt::ControlModifier, QPoint(150, int(ruler.baselineLocation() - 4)));
    EXPECT_NEAR(tabs()[0].position, 100 - pad, 1e-6);
    QTest::mousePress(&ruler, Qt::LeftButton, {}, QPoint(100, int(ruler.baselineLocation() - 4)));
    // No move comes between press and release, so the release point alone has to settle the new
    // position.
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, QPoint(150, int(ruler.baselineLocation() - 4)));
    EXPECT_NEAR(tabs()[0].position, 150 - pad, 1e-6);

    ruler.setClient(nullptr, true);
    EXPECT_EQ(ruler.menuForPosition(QPointF(200, 5)), nullptr);
}

// A dragged marker follows the pointer on screen before the text takes it; the tail indent
// marker narrows the lines, with undo.
TEST_F(TextViewTest, RulerShowsTheDragAndSetsTheTailIndent)
{
    TestBox box(QRectF(0, 0, 300, 100));
    box.block.setString(CDDString(QStringLiteral("a\tb and a line long enough to wrap before the end of the box")));
    box.block.startEditing();
    CCTextView *view = editorOf(box);
    UndoManager undo;
    undo.setGroupsByEvent(false);
    view->setUndoManager(&undo);
    CCRulerView ruler;
    ruler.resize(400, 24);
    ruler.setClient(view);
    const qreal pad = box.block.GetInsetOffset();
    QTextDocument *s = box.block.textStorage();
    view->rulerDidAddMarker(&ruler, {100, 0});
    const int row = int(ruler.baselineLocation() - 4);
    // Counts dark pixels in a strip 13 pixels wide centred on x, from y0 up to but not including
    // y1; enough to tell whether a marker is drawn there.
    auto inkNear = [](const QImage &img, int x, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int dx = -6; dx <= 6; ++dx)
                n += qGray(img.pixel(x + dx, y)) < 60;
        return n;
    };

    QTest::mousePress(&ruler, Qt::LeftButton, {}, QPoint(100, row));
    QTest::mouseMove(&ruler, QPoint(180, row));
    // Grabbed while the button is still down: the marker must show at 180 and be gone from 100,
    // while the paragraph keeps its old stop until the release.
    const QImage during = ruler.grab().toImage();
    lumora::test::saveArtifact(during, QStringLiteral("ruler-drag.png"));
    const int top = int(ruler.baselineLocation()) - 9, bottom = int(ruler.baselineLocation());
    EXPECT_GT(inkNear(during, 180, top, bottom), 5);
    EXPECT_EQ(inkNear(during, 100, top, bottom), 0);
    EXPECT_NEAR(s->begin().blockFormat().tabPositions().value(0).position, 100 - pad, 1e-6); // not yet
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, QPoint(180, row));
    EXPECT_NEAR(s->begin().blockFormat().tabPositions().value(0).position, 180 - pad, 1e-6);

    // The tail indent marker stands at the end of the lines; dragged in, it narrows them.
    const QList<CCRulerMarker> ms = ruler.markers();
    const auto tail = std::find_if(ms.begin(), ms.end(), [](const CCRulerMarker &m) {
        return m.representedObject == QStringLiteral("NSTailIndentRulerMarkerTag");
    });
    ASSERT_NE(tail, ms.end());
    EXPECT_NEAR(tail->location, 300 - pad, 1e-6);
    const int below = int(ruler.baselineLocation()) + 4;
    QTest::mousePress(&ruler, Qt::LeftButton, {}, QPoint(int(tail->location), below));
    QTest::mouseMove(&ruler, QPoint(200, below));
    QTest::mouseRelease(&ruler, Qt::LeftButton, {}, QPoint(200, below));
    // The margin is the distance from the old line end to the new marker. With an inset of 5, for
    // example, the marker would go from 295 to 200 and the margin become 95.
    EXPECT_NEAR(s->begin().blockFormat().rightMargin(), 300 - pad - 200, 1e-6);
    for (const CCLineFragment &f : box.block.layoutManager()->lineFragments())
        EXPECT_LE(box.block.layoutManager()->boundingRectForGlyphRange(f.characters, box.block.textContainer()).right(), 200.5);
    undo.undo();
    EXPECT_EQ(s->begin().blockFormat().rightMargin(), 0);
    // The undo manager was declared after the box and is destroyed before it, so editing ends here
    // while the manager given to the view still exists.
    box.block.endEditing();
}

TEST_F(TextViewTest, SpellingPassSelectsMisspellingThenPassesOn)
{
    TestBox box(QRectF(0, 0, 300, 100));
    box.block.setString(CDDString(QStringLiteral("This is a mispeled word")));
    box.block.startEditing();
    CCTextView *view = editorOf(box);
    view->setSelection({0, 0});
    view->checkSpelling();
    // "This is a " fills offsets 0 to 9, so the eight letters of the misspelling start at 10. The
    // second call goes on from that selection, finds nothing more and reports the box as done
    // through spellingSteps.
    EXPECT_EQ(view->selection(), (CCTextRange{10, 8}));
    EXPECT_EQ(box.spellingSteps, 0);
    view->checkSpelling();
    EXPECT_EQ(box.spellingSteps, 1);
}

TEST_F(TextViewTest, AddressFieldEditorEndsEditingThroughTheViewEngine)
{
    CDDText text;
    text.setString(CDDString(QStringLiteral("Street")));
    host.editedText = &text;
    CCFieldEditor *editor = CCFieldEditor::sharedEditor();

    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } keys[] = {{Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Tab, {}}, {Qt::Key_Backtab, Qt::ShiftModifier}};
    QList<QVariant> movements;
    QObject::connect(editor, &CCFieldEditor::textDidEndEditing,
                     [&movements](const QVariantMap &info) { movements.append(info.value(QStringLiteral("NSTextMovement"))); });
    for (const Case &c : keys) {
        text.startEditing(0, 0, 200, 40, textAlignment(0), nullptr, true, 0);
        ASSERT_TRUE(text.isEditing());
        QTest::keyClick(editor, c.key, c.mods);
        EXPECT_FALSE(text.isEditing());
    }
    EXPECT_EQ(host.endings, 3);
    // Enter leaves the movement unset, which reads as an invalid QVariant; Tab gives 17 and
    // Shift-Tab 18. The list is in the order of the cases.
    EXPECT_EQ(movements, (QList<QVariant>{QVariant(), 17, 18}));

    // A text box (no address mode) types the tab.
    text.startEditing(0, 0, 200, 40, textAlignment(0), nullptr, false, 0);
    editor->setSelection({6, 0});
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_TRUE(text.isEditing());
    EXPECT_EQ(text.plainString(), QStringLiteral("Street\t"));
    text.endEditing();
    // Still 3: a key that ends editing is reported to the host, a direct call of endEditing is
    // not.
    EXPECT_EQ(host.endings, 3);
}

TEST_F(TextViewTest, EmptyTextTakesItsStyleForTheFirstLetter)
{
    CDDText text;
    CCTextAttributes style = lumora::test::fontAttributes(QStringLiteral("Liberation Serif"), 20);
    // The text is still empty, so no character can hold the font. It has to last through the start
    // of editing and reach the first letter typed.
    text.SetFontAttr(style, false);
    text.startEditing(0, 0, 200, 40, textAlignment(0), nullptr, false, 0);
    QTest::keyClick(CCFieldEditor::sharedEditor(), Qt::Key_M);
    text.endEditing();
    EXPECT_EQ(text.plainString(), QStringLiteral("m"));
    bool mixed = false;
    EXPECT_EQ(text.GetFont(&mixed).family(), QStringLiteral("Liberation Serif"));
}

TEST_F(TextViewTest, MarkersInputMethodsColourWellsAndSpellingPreference)
{
    TestBox box(QRectF(0, 0, 300, 100));
    box.block.setString(CDDString(QStringLiteral("one\ntwo")));
    box.block.SetListType(kListNumeric);
    box.block.startEditing();
    CCTextView *view = editorOf(box);

    // A click into a marker records the whole marker as the last selection; the caret stays.
    view->setSelection({1, 0});
    EXPECT_EQ(view->selection(), (CCTextRange{1, 0}));
    // The marker is real text: tab, "1", "." and tab take offsets 0 to 3, and "one" starts at 4.
    EXPECT_EQ(box.block.layoutManager()->lastSelectedRange(), (CCTextRange{0, 4}));

    // Committed input-method text is typed; composing text is not in the model yet.
    view->setSelection({4, 0});
    QInputMethodEvent compose(QStringLiteral("x"), {});
    QApplication::sendEvent(view, &compose);
    EXPECT_EQ(plain(box.block), QStringLiteral("\t1.\tone\n\t2.\ttwo"));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u00e9"));
    QApplication::sendEvent(view, &commit);
    EXPECT_EQ(plain(box.block), QStringLiteral("\t1.\t\u00e9one\n\t2.\ttwo"));
    // The letter went in right behind the marker, where it could easily have picked up the
    // marker's list attribute and been treated as part of it.
    EXPECT_FALSE(CCText::hasTextList(CCTextRuns::charFormatAt(box.block.textStorage(), 4))); // not marker

    // A colour meant for another well of the inspector leaves the text alone.
    view->setSelection({4, 3});
    CCTextView::setOtherColorWellActiveQuery([] { return true; });
    view->changeColor(Qt::red);
    // The committed letter has moved "one" to 5, so the selection of three from 4 covers it with
    // "o" and "n", and offset 5 lies inside.
    EXPECT_FALSE(CCTextRuns::charFormatAt(box.block.textStorage(), 5).hasProperty(QTextFormat::ForegroundBrush));
    // The query is static and would outlast this test; clearing it also lets the same colour
    // change go through in the next step.
    CCTextView::setOtherColorWellActiveQuery(nullptr);
    view->changeColor(Qt::red);
    EXPECT_EQ(CCTextRuns::charFormatAt(box.block.textStorage(), 5).foreground().color(), QColor(Qt::red));

    // Continuous spelling turned off stays off for the next editing.
    if (!view->isContinuousSpellCheckingEnabled())
        view->toggleContinuousSpellChecking();
    // The check above has made sure that spelling is on, so this toggle turns it off whatever the
    // setting was at the start.
    view->toggleContinuousSpellChecking();
    EXPECT_FALSE(view->isContinuousSpellCheckingEnabled());
    box.block.endEditing();
    box.block.startEditing();
    EXPECT_FALSE(editorOf(box)->isContinuousSpellCheckingEnabled());
    editorOf(box)->toggleContinuousSpellChecking();
    box.block.endEditing();
    box.block.startEditing();
    EXPECT_TRUE(editorOf(box)->isContinuousSpellCheckingEnabled());
    box.block.endEditing();
}

TEST_F(TextViewTest, EditorsSurviveTheirWindowGoingWhileEditing)
{
    struct Host : CCTextEditingHost
    {
        // A QPointer turns null when the widget is deleted, so docView then answers null instead
        // of a dangling pointer.
        QPointer<QWidget> canvas = new QWidget;
        QObject *docView() override { return canvas; }
        void endEditingText() override {}
    } windowHost;
    CCTextEditingHost::setFront(&windowHost);
    // Held by pointer so that the box can be destroyed midway, after its window has gone and
    // before the test is over.
    auto box = std::make_unique<TestBox>(QRectF(0, 0, 100, 40));
    box->block.setString(CDDString(QStringLiteral("text")));
    box->block.startEditing();
    CDDText simple;
    simple.startEditing(0, 0, 100, 20, textAlignment(0), nullptr, false, 0);
    // The view must be a child of the canvas, as Qt deletes children with their parent; otherwise
    // the delete below would not take the editor along.
    ASSERT_EQ(editorOf(*box)->parentWidget(), windowHost.canvas.data());

    delete windowHost.canvas.data(); // the window closes with both editors in it
    EXPECT_FALSE(box->block.isEditing());
    EXPECT_FALSE(simple.isEditing());
    // Ending and then destroying a box whose view has already been deleted has to work without
    // touching that view.
    box->block.endEditing();
    box.reset();
    // The fixture's host comes back to the front before editing restarts, because the local host
    // no longer has a canvas to put an editor in.
    CCTextEditingHost::setFront(&host);
    // A new shared editor takes over.
    simple.startEditing(0, 0, 100, 20, textAlignment(0), nullptr, false, 0);
    EXPECT_TRUE(simple.isEditing());
    simple.endEditing();
}
