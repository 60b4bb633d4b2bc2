#include "TextBlockSupport.h"
#include "TextTestSupport.h"

#include "common/TestSupport.h"

#include "platform/UndoManager.h"
#include "text/CCSpellChecker.h"
#include "text/editor/CCTextView.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QRandomGenerator>
#include <QStyleHints>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using lumora::test::linkAfter;
using lumora::test::TestBox;
using lumora::test::TestHost;

namespace {

// Kana, the long-vowel mark, ideographs, "e" with a combining accent and a Latin run on its side,
// then a second paragraph that flows from the first box into the second, in IPAex Gothic 20.
// Each box is 100 points high: five upright cells per column, three columns per box.
//   box A, right column:  0 か  1 な  2 ー  3 日  4 本
//          middle column: 5 語  6-7 e + U+0301  8 D  9 i  10 s  11 c  (12: paragraph break)
//          left column:   13 縦  14 書  15 き  16 の  17 文
//   box B:                18 章  19 で  20 す  21 。  (22: end)
const QString kText = QStringLiteral("かなー日本語e\u0301Disc\n縦書きの文章です。");

class VerticalTextEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCTextView::install();
        host.undo = &undo;
        undo.setGroupsByEvent(false);
        linkAfter(a, b, 1);
        setText(kText);
        for (TestBox *box : {&a, &b}) {
            box->block.SetVerticalForms(true);
            box->block.SetInsetOffset(5);
        }
        viewA = viewOf(a);
        ASSERT_NE(viewA, nullptr);
        ASSERT_TRUE(a.block.verticalFrame() && b.block.verticalFrame());
    }
    void TearDown() override
    {
        QGuiApplication::styleHints()->setCursorFlashTime(1000);
        CCTextBlockEditor::setFactory(nullptr);
    }

    void setText(const QString &text)
    {
        QTextCursor c(a.block.textStorage());
        c.select(QTextCursor::Document);
        c.insertText(QString(text).replace(u'\n', QChar::ParagraphSeparator),
                     lumora::test::fontFormat(QStringLiteral("IPAexGothic"), 20));
        undo.removeAllActions();
    }
    QString text() const { return a.block.textStorage()->toPlainText(); }
    // The view of a box, which starts editing it when it does not edit yet.
    CCTextView *viewOf(TestBox &box)
    {
        if (!box.block.isEditing())
            box.startEditText(nullptr);
        CCTextView *v = CCTextView::viewForContainer(box.block.textContainer());
        if (v)
            v->setUndoManager(&undo);
        return v;
    }
    // The view that has the keyboard (editing follows the caret from box to box).
    CCTextView *current() const { return qobject_cast<CCTextView *>(QApplication::focusWidget()); }
    static QRect imRect(CCTextView *v, Qt::InputMethodQuery q)
    {
        return static_cast<QWidget *>(v)->inputMethodQuery(q).toRect();
    }
    // Where a box's layout puts the caret before `index`, in the coordinates of the box's view.
    static QRectF caretIn(TestBox &box, int index, bool upstream = false)
    {
        return box.block.verticalFrame()->caretRect(index, upstream).translated(-box.GetOriginX(), -box.GetOriginY());
    }
    // A key that types `text` (beyond what QTest can name).
    static void type(QWidget *v, const QString &text)
    {
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(v, &e);
    }
    static bool atClusterBoundary(const QString &t, int index)
    {
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, t);
        clusters.setPosition(index);
        return clusters.isAtBoundary();
    }

    TestHost host;
    TestBox a{QRectF(200, 10, 70, 100)}, b{QRectF(100, 10, 70, 100)};
    CCTextView *viewA = nullptr;
    UndoManager undo;
};

} // namespace

// Every vertical key, in either box: where the caret lands, which box edits, and the caret drawn
// as a bar across the column where the layout puts it. Typing there never splits a cluster.
TEST_F(VerticalTextEditingTest, KeysMoveAlongColumnsAcrossColumnsAndFromBoxToBox)
{
    struct Case
    {
        bool fromB;
        int anchor, caret;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool toB;
        int expectedAnchor, expectedCaret;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier;
    const Case cases[] = {
        {false, 0, 0, Qt::Key_Down, none, false, 1, 1},     // kana, one cluster down
        {false, 2, 2, Qt::Key_Down, none, false, 3, 3},     // past the long-vowel mark
        {false, 3, 3, Qt::Key_Up, none, false, 2, 2},
        {false, 6, 6, Qt::Key_Down, none, false, 8, 8},     // "e" with its accent at once
        {false, 8, 8, Qt::Key_Up, none, false, 6, 6},
        {false, 8, 8, Qt::Key_Down, none, false, 9, 9},     // the Latin run, letter by letter
        {false, 5, 5, Qt::Key_Up, none, false, 4, 4},       // from a column's top to the one before
        {false, 12, 12, Qt::Key_Down, none, false, 13, 13}, // over the paragraph break
        {false, 1, 1, Qt::Key_Left, none, false, 6, 6},     // the next column, at the same height
        {false, 6, 6, Qt::Key_Right, none, false, 1, 1},
        {false, 9, 9, Qt::Key_Left, none, false, 15, 15},   // into the next paragraph's column
        {false, 1, 1, Qt::Key_Right, none, false, 1, 1},    // nothing right of the first column
        {false, 9, 9, Qt::Key_Home, none, false, 5, 5},     // the column's start and end
        {false, 6, 6, Qt::Key_End, none, false, 12, 12},
        {false, 1, 1, Qt::Key_End, none, false, 5, 5},      // a full column ends after its last cell
        {false, 14, 14, Qt::Key_End, none, false, 18, 18},  // also the box's last one
        {false, 14, 14, Qt::Key_End, shift, false, 14, 18},
        {false, 0, 0, Qt::Key_Down, shift, false, 0, 1},    // Shift extends
        {false, 1, 1, Qt::Key_Left, shift, false, 1, 6},
        {false, 0, 3, Qt::Key_Up, none, false, 0, 0},       // a selection collapses
        {false, 0, 3, Qt::Key_Down, none, false, 3, 3},
        {false, 17, 17, Qt::Key_Down, none, true, 18, 18},  // down from the first box into the second
        {false, 15, 15, Qt::Key_Left, none, true, 20, 20},  // left from its last column, same height
        {false, 14, 14, Qt::Key_Left, shift, true, 14, 19},
        {false, 1, 1, Qt::Key_PageDown, none, true, 18, 18}, // the box's end shows atop the next box
        {true, 18, 18, Qt::Key_Up, none, false, 17, 17},    // and back
        {true, 20, 20, Qt::Key_Right, none, false, 15, 15},
        {true, 21, 21, Qt::Key_Home, none, true, 18, 18},
        {true, 20, 20, Qt::Key_PageUp, none, true, 18, 18},
        {true, 21, 21, Qt::Key_Down, none, true, 22, 22},
        {true, 22, 22, Qt::Key_Down, none, true, 22, 22},   // the end of the text
    };
    CCTextView *viewB = viewOf(b);
    ASSERT_NE(viewB, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString() + " from " + std::to_string(c.caret)
                     + (c.fromB ? " in B" : " in A"));
        CCTextView *from = c.fromB ? viewB : viewA;
        from->setFocus();
        from->setSelection({qMin(c.anchor, c.caret), qAbs(c.caret - c.anchor)});
        QTest::keyClick(from, c.key, c.mods);
        CCTextView *v = current();
        ASSERT_EQ(v, c.toB ? viewB : viewA);
        EXPECT_EQ(v->caretPosition(), c.expectedCaret);
        const CCTextRange sel = v->selection();
        EXPECT_EQ(sel.location == c.expectedCaret ? sel.end() : sel.location, c.expectedAnchor);
        // The caret, and the input method's cursor, lie where the box's columns put it.
        const QRectF caret = caretIn(c.toB ? b : a, c.expectedCaret, v->isCaretUpstream());
        ASSERT_FALSE(caret.isNull());
        EXPECT_GT(caret.width(), caret.height()); // across the column
        EXPECT_EQ(imRect(v, Qt::ImCursorRectangle), caret.toAlignedRect());
        // Typing there puts the letter between whole clusters.
        if (sel.isEmpty()) {
            QTest::keyClicks(v, QStringLiteral("x"));
            EXPECT_EQ(text(), QString(kText).insert(c.expectedCaret, u'x'));
            undo.undo();
        }
        EXPECT_EQ(text(), kText);
    }

    // After End the caret stands at the end of the full column, below its last cell, not atop
    // the next column; Home from there goes to this column's start.
    viewA->setFocus();
    viewA->setSelection({1, 0});
    QTest::keyClick(viewA, Qt::Key_End);
    EXPECT_TRUE(viewA->isCaretUpstream());
    const QRectF end = caretIn(a, 5, true), lastCell = caretIn(a, 4);
    EXPECT_NEAR(end.center().x(), lastCell.center().x(), 0.5);
    EXPECT_GT(end.center().y(), lastCell.center().y());
    QTest::keyClick(viewA, Qt::Key_Home);
    EXPECT_EQ(viewA->caretPosition(), 0);
}

// A click puts the caret at the nearest cluster edge of the nearest column, never inside "e" with
// its accent; dragging selects, the selection is painted cell by cell in its columns, and
// selected text dragged into another column moves there.
TEST_F(VerticalTextEditingTest, ClicksAndDragsHitTheNearestCluster)
{
    const CCVerticalTextFrame::Frame &f = *a.block.verticalFrame();
    const qreal right = f.lines[0].rect.center().x() - a.GetOriginX();
    const qreal middle = f.lines[1].rect.center().x() - a.GetOriginX();
    const qreal accent = f.lines[1].cells[1].rect.center().y() - a.GetOriginY(); // the "e" with its accent
    const qreal left = f.lines[2].rect.center().x() - a.GetOriginX();
    const qreal rightEdge = f.lines[0].rect.left() - a.GetOriginX() + 1, middleEdge = f.lines[1].rect.left() - a.GetOriginX() + 1;
    struct Case
    {
        QPointF at;
        int expected;
    };
    // (Box coordinates: the first cell of a column spans 0 to 20.)
    const Case cases[] = {
        {{middle, accent - 2}, 6}, {{middle, accent + 2}, 8}, {{right, 25}, 1}, {{right, 5}, 0},
        {{right + 8, 61}, 3},      {{1, 45}, 15}, // left of the last column: that column
        {{middle, 95}, 12},                       // below the column's last cell: its end
    };
    viewA->setFocus();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        QTest::mouseClick(viewA, Qt::LeftButton, {}, c.at.toPoint());
        EXPECT_EQ(viewA->selection(), (CCTextRange{c.expected, 0}));
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() / 4);
    }
    // Typing after a click into the accented letter's lower half lands after the whole cluster.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
    QTest::mouseClick(viewA, Qt::LeftButton, {}, QPointF(middle, accent + 2).toPoint());
    QTest::keyClicks(viewA, QStringLiteral("y"));
    EXPECT_EQ(text(), QString(kText).insert(8, u'y'));
    undo.undo();

    // Dragging from the right column into the middle one selects across the column break.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
    viewA->setSelection({0, 0});
    QTest::mousePress(viewA, Qt::LeftButton, {}, QPoint(int(right), 25));
    QTest::mouseMove(viewA, QPoint(int(middle), 15));
    QTest::mouseRelease(viewA, Qt::LeftButton, {}, QPoint(int(middle), 15));
    EXPECT_EQ(viewA->selection(), (CCTextRange{1, 5}));
    const QImage shown = viewA->grab().toImage();
    lumora::test::saveArtifact(shown, QStringLiteral("vertical-selection.png"));
    const QColor hl = viewA->palette().color(QPalette::Highlight);
    auto highlighted = [&](qreal x, qreal y) { return shown.pixelColor(int(x), int(y)) == hl; };
    // (Beside the glyphs, at the columns' left edges.)
    EXPECT_FALSE(highlighted(rightEdge, 10)); // か
    EXPECT_TRUE(highlighted(rightEdge, 30));  // な ー 日 本
    EXPECT_TRUE(highlighted(rightEdge, 95));
    EXPECT_TRUE(highlighted(middleEdge, 10)); // 語
    EXPECT_FALSE(highlighted(middleEdge, 26));

    // Selected text dragged into another column moves there, as one step.
    CCTextEditView::setDragRunner([&](QDrag *drag, Qt::DropActions actions) {
        const QPointF at(left, 45); // before き
        QDragEnterEvent enter(at.toPoint(), actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewA, &enter);
        QDropEvent drop(at, actions, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewA, &drop);
        return drop.dropAction();
    });
    viewA->setSelection({0, 2});
    QTest::mousePress(viewA, Qt::LeftButton, {}, QPoint(int(right), 25));
    QTest::mouseMove(viewA, QPoint(int(right), 60));
    QTest::mouseRelease(viewA, Qt::LeftButton, {}, QPoint(int(right), 60));
    CCTextEditView::setDragRunner(nullptr);
    EXPECT_EQ(text(), QString(kText).insert(15, QStringLiteral("かな")).remove(0, 2));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Drag"));
    undo.undo();
    EXPECT_EQ(text(), kText);
}

// Composing text stands in the column below the caret, upright; the input method's cursor
// rectangle lies on the caret, then on the composing cursor; committing types.
TEST_F(VerticalTextEditingTest, InputMethodComposesInTheColumn)
{
    QGuiApplication::styleHints()->setCursorFlashTime(0); // a steady caret
    viewA->setFocus();
    viewA->setSelection({6, 0});
    const QRectF caret = caretIn(a, 6);
    EXPECT_EQ(imRect(viewA, Qt::ImCursorRectangle), caret.toAlignedRect());
    EXPECT_EQ(imRect(viewA, Qt::ImAnchorRectangle), caret.toAlignedRect());
    const QImage before = viewA->grab().toImage();
    // The caret is drawn across the column.
    int dark = 0;
    const int row = int(std::floor(caret.center().y()));
    for (int x = int(caret.left()) + 1; x < int(caret.right()) - 1; ++x)
        dark += qGray(before.pixel(x, row)) < 100 && qAlpha(before.pixel(x, row)) > 200;
    EXPECT_GE(dark, int(caret.width()) - 4);

    QInputMethodEvent compose(QStringLiteral("にほん"), {{QInputMethodEvent::Cursor, 1, 1, QVariant()}});
    QApplication::sendEvent(viewA, &compose);
    EXPECT_EQ(viewA->markedText(), QStringLiteral("にほん"));
    EXPECT_EQ(text(), kText);
    // The candidate window goes to the composing cursor, one cell down the column.
    const QRect cursor = imRect(viewA, Qt::ImCursorRectangle);
    EXPECT_EQ(cursor.left(), caret.toAlignedRect().left());
    EXPECT_NEAR(cursor.center().y(), caret.center().y() + 20, 1.5);

    const QImage during = viewA->grab().toImage();
    lumora::test::saveArtifact(during, QStringLiteral("vertical-input-method.png"));
    // Only the caret's column changes, from the caret down three cells: the kana stand in it.
    int changedInColumn = 0, changedElsewhere = 0;
    for (int y = 0; y < during.height(); ++y) {
        for (int x = 0; x < during.width(); ++x) {
            if (during.pixel(x, y) == before.pixel(x, y))
                continue;
            const bool inColumn = x >= caret.left() - 1 && x <= caret.right() + 1 && y >= caret.top() - 2 && y <= caret.top() + 62;
            (inColumn ? changedInColumn : changedElsewhere) += 1;
        }
    }
    EXPECT_GT(changedInColumn, 150);
    EXPECT_EQ(changedElsewhere, 0);

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QApplication::sendEvent(viewA, &commit);
    EXPECT_TRUE(viewA->markedText().isEmpty());
    EXPECT_EQ(text(), QString(kText).insert(6, QStringLiteral("日本")));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Typing"));
    EXPECT_EQ(viewA->caretPosition(), 8);
    // Typed characters stand upright at once: the next column is laid out with them.
    EXPECT_EQ(a.block.verticalFrame()->lines[1].cells[1].characters, (CCTextRange{6, 1}));
    EXPECT_NEAR(a.block.verticalFrame()->lines[1].cells[1].rect.height(), 20, 0.01);
}

// Each box of a vertical chain answers the characters its columns show, and follows edits; the
// spelling pass of a box looks at those characters only (and passes over Japanese words).
TEST_F(VerticalTextEditingTest, EachBoxAnswersTheCharactersItsColumnsShow)
{
    EXPECT_EQ(a.block.characterRange(), (CCTextRange{0, 18}));
    EXPECT_EQ(b.block.characterRange(), (CCTextRange{18, 4}));
    viewA->setFocus();
    viewA->setSelection({0, 0});
    type(viewA, QStringLiteral("山")); // 本 moves into the middle column, 文 into the second box
    EXPECT_EQ(a.block.characterRange(), (CCTextRange{0, 19}));
    EXPECT_EQ(b.block.characterRange(), (CCTextRange{19, 4}));

    // "Wrod" lies on its side in the first box's second column, "Bxoq" in the second box.
    setText(QStringLiteral("日本語 Wrod\n縦書きの文章です Bxoq"));
    const CCTextRange first = a.block.characterRange(), second = b.block.characterRange();
    const int wrod = int(text().indexOf(QStringLiteral("Wrod"))), bxoq = int(text().indexOf(QStringLiteral("Bxoq")));
    ASSERT_TRUE(first.contains(wrod) && second.contains(bxoq));
    EXPECT_EQ(first.end(), second.location);
    EXPECT_EQ(second.end(), int(text().size()));
    if (!CCSpellChecker::shared())
        GTEST_SKIP() << "no en_US dictionary";
    viewA->setSelection({0, 0});
    viewA->checkSpelling();
    EXPECT_EQ(viewA->selection(), (CCTextRange{wrod, 4}));
    viewA->checkSpelling();
    EXPECT_EQ(a.spellingSteps, 1); // the box is done: "Bxoq" belongs to the next one
    CCTextView *viewB = viewOf(b);
    viewB->setSelection({second.location, 0});
    viewB->checkSpelling();
    EXPECT_EQ(viewB->selection(), (CCTextRange{bxoq, 4}));
    EXPECT_EQ(b.spellingSteps, 0);
}

// Random keys, clicks, typing, input-method text, undo and redo in the vertical chain: the text
// stays valid, the caret never rests inside a cluster, and it always shows in the box that edits.
TEST_F(VerticalTextEditingTest, RandomEditingKeepsCaretOnClustersAndInItsBox)
{
    QRandomGenerator rng(29);
    const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End,
                            Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return};
    const QString inserts[] = {QStringLiteral("x"), QStringLiteral("\u0301"), QStringLiteral("ー"), QStringLiteral("日"),
                               QStringLiteral("e\u0301"), QStringLiteral("。"), QStringLiteral(" ")};
    viewA->setFocus();
    for (int step = 0; step < 600; ++step) {
        CCTextView *v = current();
        ASSERT_TRUE(v) << step;
        switch (rng.bounded(6)) {
        case 0:
        case 1:
            QTest::keyClick(v, keys[rng.bounded(int(std::size(keys)))], rng.bounded(3) ? Qt::NoModifier : Qt::ShiftModifier);
            break;
        case 2:
            type(v, inserts[rng.bounded(int(std::size(inserts)))]);
            break;
        case 3:
            QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(rng.bounded(v->width()), rng.bounded(v->height())));
            break;
        case 4: {
            QInputMethodEvent e(inserts[rng.bounded(int(std::size(inserts)))], {});
            if (rng.bounded(2))
                e.setCommitString(inserts[rng.bounded(int(std::size(inserts)))]);
            QApplication::sendEvent(v, &e);
            break;
        }
        default:
            rng.bounded(2) ? undo.undo() : undo.redo();
            break;
        }
        const QString t = text();
        v = current();
        ASSERT_TRUE(v) << step;
        const int caret = v->caretPosition();
        ASSERT_TRUE(caret == 0 || caret == t.size() || atClusterBoundary(t, caret) || t.at(caret - 1) == u'\n') << step;
        TestBox &box = v == viewA ? a : b;
        if (v->markedText().isEmpty() && caret < CCText::length(a.block.textStorage()) && box.block.characterRange().contains(caret)) {
            EXPECT_FALSE(caretIn(box, caret).isNull()) << step;
        }
        if (t.size() > 60)
            setText(kText);
    }
}

// An empty vertical box: the caret stands atop its one column; typed kana stand upright at once
// (in a font that has them), Latin lies on its side.
TEST_F(VerticalTextEditingTest, TypingIntoAnEmptyBox)
{
    setText(QString());
    QTextCursor all(a.block.textStorage());
    all.setBlockCharFormat(QTextCharFormat()); // no vertical forms anywhere yet
    viewA->setFocus();
    viewA->setSelection({0, 0});
    const QRectF caret = caretIn(a, 0);
    EXPECT_GT(caret.width(), caret.height());
    EXPECT_NEAR(caret.center().y(), 0, 0.01);
    EXPECT_NEAR(caret.right(), a.GetSizeX(), 0.01); // the first column is on the right
    EXPECT_EQ(imRect(viewA, Qt::ImCursorRectangle), caret.toAlignedRect());
    type(viewA, QStringLiteral("かA"));
    const CCVerticalTextFrame::Frame *f = a.block.verticalFrame();
    ASSERT_EQ(f->lines.size(), 1);
    ASSERT_EQ(f->lines[0].runs.size(), 2);
    EXPECT_EQ(f->lines[0].runs[0].transform.m12(), 0); // upright
    EXPECT_NE(f->lines[0].runs[1].transform.m12(), 0); // turned
    EXPECT_EQ(viewA->caretPosition(), 2);
}
