#include "TextBlockSupport.h"

#include "common/TestSupport.h"

#include "platform/UndoManager.h"
#include "text/CCTextRuns_p.h"
#include "text/CCTextStorageCoding.h"
#include "text/editor/CCTextView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QElapsedTimer>
#include <QMimeData>
#include <QRandomGenerator>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>

#include <gtest/gtest.h>

using lumora::test::linkAfter;
using lumora::test::TestBox;
using lumora::test::TestHost;

namespace {

// Latin with combining accents, an emoji with a skin-tone modifier, CJK and a right-to-left
// word in the first paragraph (first box); the second paragraph in the second box.
//   0 e  1 U+0301  2 t  3 e  4 U+0301  5 ' '  6-9 thumbs up + tone  10 ' '  11-13 CJK  14 ' '
//   15-18 Hebrew  19 break  20-27 "next box"  28 end
const QString kFirst = QStringLiteral("e\u0301te\u0301 \U0001F44D\U0001F3FD \u65E5\u672C\u8A9E \u05E9\u05DC\u05D5\u05DD");
const QString kSecond = QStringLiteral("next box");

bool isValidUtf16(const QString &s)
{
    for (int i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return false;
    }
    return true;
}

class TextEditingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCTextView::install();
        host.undo = &undo;
        linkAfter(a, b, 1);
        a.startEditText(nullptr);
        view = CCTextView::viewForContainer(a.block.textContainer());
        ASSERT_NE(view, nullptr);
        undo.setGroupsByEvent(false);
        view->setUndoManager(&undo);
        reset();
    }
    void TearDown() override { CCTextBlockEditor::setFactory(nullptr); }

    void reset()
    {
        QTextDocument *s = a.block.textStorage();
        QTextCursor c(s);
        c.select(QTextCursor::Document);
        c.removeSelectedText();
        c.insertText(kFirst);
        c.insertBlock();
        c.insertText(kSecond);
        undo.removeAllActions();
        view->setSelection({0, 0});
    }
    QString text() const { return a.block.textStorage()->toPlainText(); }
    // The view that has the keyboard now (editing follows the caret into the second box).
    CCTextView *current() const
    {
        auto *v = qobject_cast<CCTextView *>(QApplication::focusWidget());
        return v ? v : view;
    }
    void press(const QKeySequence &k)
    {
        const QKeyCombination kc = k[0];
        QTest::keyClick(current(), kc.key(), kc.keyboardModifiers());
    }
    // The layout shows exactly the storage: lines in order, without gaps, to the end.
    void expectLayoutMatchesStorage()
    {
        CCLayoutManager *lm = a.block.layoutManager();
        int at = 0;
        for (const CCLineFragment &f : lm->lineFragments()) {
            ASSERT_EQ(f.characters.location, at);
            at = f.characters.end();
        }
        if (lm->enoughContainers()) {
            EXPECT_EQ(at, CCText::length(a.block.textStorage()));
        }
    }

    TestHost host;
    TestBox a{QRectF(0, 0, 400, 30)}, b{QRectF(0, 60, 400, 60)};
    CCTextView *view = nullptr;
    UndoManager undo;
};

} // namespace

// Every standard moving key, on its own and with Shift, lands where text fields land.
TEST_F(TextEditingTest, StandardKeysMoveAndSelectByClusterWordLineParagraphAndDocument)
{
    using K = QKeySequence;
    ASSERT_EQ(a.block.layoutManager()->glyphRangeForTextContainer(a.block.textContainer()), (CCTextRange{0, 20}));
    struct Case
    {
        int anchor, caret;
        QKeySequence key;
        int expectedAnchor, expectedCaret;
    };
    const QKeySequence ctrlUp(Qt::CTRL | Qt::Key_Up), ctrlDown(Qt::CTRL | Qt::Key_Down);
    auto std = [](K::StandardKey k) { return K::keyBindings(k).value(0); };
    const Case cases[] = {
        {0, 0, std(K::MoveToNextChar), 2, 2},             // a letter with its accent
        {2, 2, std(K::MoveToNextChar), 3, 3},
        {6, 6, std(K::MoveToNextChar), 10, 10},           // an emoji with its tone
        {10, 10, std(K::MoveToPreviousChar), 6, 6},
        {5, 5, std(K::MoveToPreviousChar), 3, 3},
        {17, 17, std(K::MoveToNextChar), 16, 16},         // right-to-left: on screen, not in memory
        {17, 17, std(K::MoveToPreviousChar), 18, 18},
        {20, 20, std(K::MoveToPreviousChar), 19, 19},     // back into the first paragraph and box
        {0, 5, std(K::MoveToPreviousChar), 0, 0},         // a selection collapses
        {0, 5, std(K::MoveToNextChar), 5, 5},
        {0, 0, std(K::MoveToNextWord), 6, 6},
        {14, 14, std(K::MoveToPreviousWord), 11, 11},
        {20, 20, std(K::MoveToPreviousWord), 19, 19},
        {12, 12, std(K::MoveToStartOfLine), 0, 0},
        {3, 3, std(K::MoveToEndOfLine), 19, 19},
        {24, 24, std(K::MoveToStartOfLine), 20, 20},
        {3, 3, std(K::MoveToNextLine), 22, 22},           // down into the second box, same x
        {22, 22, std(K::MoveToPreviousLine), 3, 3},
        {3, 3, std(K::MoveToNextPage), 22, 22},
        {24, 24, std(K::MoveToNextLine), 28, 28},         // below the last line: the end
        {3, 3, std(K::MoveToPreviousLine), 0, 0},
        {3, 3, std(K::MoveToEndOfDocument), 28, 28},
        {24, 24, std(K::MoveToStartOfDocument), 0, 0},
        {3, 3, ctrlDown, 19, 19},                         // paragraph end, then the next one's
        {19, 19, ctrlDown, 28, 28},
        {24, 24, ctrlUp, 20, 20},
        {20, 20, ctrlUp, 0, 0},
        {0, 0, std(K::SelectNextChar), 0, 2},
        {6, 6, std(K::SelectPreviousChar), 6, 5},
        {3, 3, std(K::SelectEndOfLine), 3, 19},
        {3, 3, std(K::SelectNextLine), 3, 22},
        {3, 3, std(K::SelectEndOfDocument), 3, 28},
        {12, 12, std(K::SelectStartOfDocument), 12, 0},
        {0, 0, std(K::SelectNextWord), 0, 6},
        {3, 3, std(K::SelectAll), 0, 28},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toString().toStdString() + " from " + std::to_string(c.caret));
        if (c.key.isEmpty())
            continue; // no binding for this key on this desktop
        view->setFocus();
        view->setSelection({qMin(c.anchor, c.caret), qAbs(c.caret - c.anchor)});
        press(c.key);
        CCTextView *v = current();
        EXPECT_EQ(v->caretPosition(), c.expectedCaret);
        const CCTextRange sel = v->selection();
        EXPECT_EQ(sel.location == c.expectedCaret ? sel.end() : sel.location, c.expectedAnchor);
        EXPECT_EQ(text(), kFirst + QLatin1Char('\n') + kSecond); // moving never edits
    }
}

// The deleting keys take whole clusters and words; Undo gives back exactly what went.
TEST_F(TextEditingTest, DeletingKeysTakeWholeClustersAndWords)
{
    using K = QKeySequence;
    struct Case
    {
        int caret;
        QKeySequence key;
        int from, length; // what goes
    };
    auto std = [](K::StandardKey k) { return K::keyBindings(k).value(0); };
    const Case cases[] = {
        {10, std(K::Backspace), 6, 4}, // emoji and tone together
        {6, std(K::Delete), 6, 4},
        {2, std(K::Backspace), 0, 2},  // the letter with its accent
        {5, std(K::Backspace), 3, 2},
        {20, std(K::Backspace), 19, 1}, // joins the paragraphs
        {5, std(K::DeleteStartOfWord), 0, 5},
        {20, std(K::DeleteEndOfWord), 20, 5},
        {11, std(K::DeleteEndOfLine), 11, 8},
    };
    const QString original = text();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.toString().toStdString() + " at " + std::to_string(c.caret));
        if (c.key.isEmpty())
            continue;
        reset();
        view->setFocus();
        view->setSelection({c.caret, 0});
        press(c.key);
        EXPECT_EQ(text(), QString(original).remove(c.from, c.length));
        EXPECT_EQ(current()->caretPosition(), c.from);
        undo.undo();
        EXPECT_EQ(text(), original);
    }
}

// A run of typing is one undo step, ended by moving the caret; Undo and Redo restore exactly.
TEST_F(TextEditingTest, TypingRunsAreUndoSteps)
{
    view->setFocus();
    view->setSelection({19, 0});
    QTest::keyClicks(view, QStringLiteral("hello"));
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClicks(view, QStringLiteral(" world"));
    const QString typed = text();
    EXPECT_EQ(typed, kFirst + QStringLiteral("hello world\n") + kSecond);
    EXPECT_EQ(undo.undoCount(), 2);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Typing"));
    undo.undo();
    EXPECT_EQ(text(), kFirst + QStringLiteral("hello\n") + kSecond);
    undo.undo();
    EXPECT_EQ(text(), kFirst + QLatin1Char('\n') + kSecond);
    undo.redo();
    undo.redo();
    EXPECT_EQ(text(), typed);

    // Deleting runs likewise; a click ends a run too.
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(text(), kFirst + QStringLiteral("hello wo\n") + kSecond);
    const int steps = undo.undoCount();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(2, 8));
    QTest::keyClicks(view, QStringLiteral("ab"));
    EXPECT_EQ(undo.undoCount(), steps + 1);
    undo.undo();
    undo.undo();
    EXPECT_EQ(text(), typed);
}

// Random keys, clicks, input-method events, undo and redo never make invalid UTF-16, never
// leave the caret inside a cluster, and the layout always shows the whole storage.
TEST_F(TextEditingTest, RandomEditingKeepsTheTextValid)
{
    QRandomGenerator rng(17);
    const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End,
                            Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_PageUp, Qt::Key_PageDown};
    const Qt::KeyboardModifiers mods[] = {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier,
                                          Qt::ControlModifier | Qt::ShiftModifier};
    const QString inserts[] = {QStringLiteral("x"), QStringLiteral("\u0301"), QStringLiteral("\U0001F44D"),
                               QStringLiteral("\U0001F3FD"), QStringLiteral("\u05D0"), QStringLiteral("\u8A9E"),
                               QString(QChar(0xD83D)), QString(QChar(0xDE00)), QStringLiteral(" ")};
    view->setFocus();
    for (int step = 0; step < 3000; ++step) {
        CCTextView *v = current();
        switch (rng.bounded(7)) {
        case 0:
        case 1:
            QTest::keyClick(v, keys[rng.bounded(int(std::size(keys)))], mods[rng.bounded(int(std::size(mods)))]);
            break;
        case 2: {
            const QString t = inserts[rng.bounded(int(std::size(inserts)))];
            QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, t);
            QApplication::sendEvent(v, &e);
            break;
        }
        case 3:
            QTest::mouseClick(v, Qt::LeftButton, rng.bounded(2) ? Qt::ShiftModifier : Qt::NoModifier,
                              QPoint(rng.bounded(v->width()), rng.bounded(v->height())));
            break;
        case 4: {
            QInputMethodEvent e(inserts[rng.bounded(int(std::size(inserts)))], {});
            if (rng.bounded(2))
                e.setCommitString(inserts[rng.bounded(int(std::size(inserts)))], -rng.bounded(3), rng.bounded(3));
            QApplication::sendEvent(v, &e);
            break;
        }
        case 5:
            undo.undo();
            break;
        default:
            undo.redo();
            break;
        }
        const QString t = text();
        ASSERT_TRUE(isValidUtf16(t)) << "step " << step;
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, t);
        clusters.setPosition(current()->caretPosition());
        ASSERT_TRUE(t.isEmpty() || clusters.isAtBoundary() || t.at(current()->caretPosition() - 1) == u'\n')
            << "step " << step << " caret " << current()->caretPosition() << " in " << qPrintable(QString::number(t.size())) << " " << qPrintable(QString::fromLatin1(t.toUtf8().toHex()))
            << " " << t.toUcs4().size();
        if (step % 50 == 0)
            expectLayoutMatchesStorage();
        if (CCText::length(a.block.textStorage()) > 400)
            reset();
    }
    expectLayoutMatchesStorage();
}

// Double and triple clicks pick a word and a paragraph; dragging selects; Shift-click extends.
TEST_F(TextEditingTest, ClicksAndDragsSelect)
{
    CCLayoutManager *lm = a.block.layoutManager();
    auto pointAt = [&](int index) {
        const QRectF r = lm->caretRectForCharacterIndex(index, a.block.textContainer());
        return QPoint(int(r.x()) + 1, int(r.center().y()));
    };
    view->setFocus();
    QTest::mouseClick(view, Qt::LeftButton, {}, pointAt(3));
    EXPECT_EQ(view->selection(), (CCTextRange{3, 0}));
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, pointAt(12));
    EXPECT_EQ(view->selection(), (CCTextRange{3, 9}));

    QTest::mouseDClick(view, Qt::LeftButton, {}, pointAt(16));
    EXPECT_EQ(view->selection(), (CCTextRange{15, 4})); // the Hebrew word
    QTest::mouseClick(view, Qt::LeftButton, {}, pointAt(16));
    EXPECT_EQ(view->selection(), (CCTextRange{0, 19})); // the third click: the paragraph

    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
    view->setSelection({0, 0});
    QTest::mousePress(view, Qt::LeftButton, {}, pointAt(2));
    QTest::mouseMove(view, pointAt(11));
    EXPECT_EQ(view->selection(), (CCTextRange{2, 9}));
    // Past the bottom of the box the selection grows on into the next box.
    QMouseEvent below(QEvent::MouseMove, QPointF(5, view->height() + 20), view->mapToGlobal(QPointF(5, view->height() + 20)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &below);
    // Autoscrolling moves on with a timer: give a loaded machine time.
    for (int waited = 0; waited < 3000 && view->selection().end() <= 20; waited += 20)
        QTest::qWait(20);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(5, view->height() + 20));
    EXPECT_EQ(view->selection().location, 2);
    EXPECT_GT(view->selection().end(), 20);
}

// Selected text dragged within the text moves (Alt copies) as one undoable step, also into the
// next linked box; text dropped from another program is inserted where it lands.
TEST_F(TextEditingTest, DraggingTextMovesOrCopiesIt)
{
    CCLayoutManager *lm = a.block.layoutManager();
    CCTextView *second = nullptr;
    b.block.startEditing();
    second = CCTextView::viewForContainer(b.block.textContainer());
    ASSERT_NE(second, nullptr);
    second->setUndoManager(&undo);
    auto pointIn = [&](CCTextView * /*v*/, CCTextContainer *c, int index) {
        const QRectF r = lm->caretRectForCharacterIndex(index, c);
        return QPointF(r.x() + 0.5, r.center().y());
    };
    struct Case
    {
        bool intoSecondBox;
        int dropAt;
        Qt::KeyboardModifiers mods;
        QString expected;
    };
    const QString te = QStringLiteral("te\u0301");
    const Case cases[] = {
        {false, 11, Qt::NoModifier, QString(kFirst).insert(11, te).remove(2, 3) + QStringLiteral("\nnext box")},
        {false, 11, Qt::AltModifier, QString(kFirst).insert(11, te) + QStringLiteral("\nnext box")},
        {true, 24, Qt::NoModifier, QString(kFirst).remove(2, 3) + QStringLiteral("\nnext") + te + QStringLiteral(" box")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dropAt);
        reset();
        CCTextView *target = c.intoSecondBox ? second : view;
        CCTextContainer *targetBox = c.intoSecondBox ? b.block.textContainer() : a.block.textContainer();
        const QPointF drop = pointIn(target, targetBox, c.dropAt);
        CCTextEditView::setDragRunner([&](QDrag *drag, Qt::DropActions actions) {
            QDragEnterEvent enter(drop.toPoint(), actions, drag->mimeData(), Qt::LeftButton, c.mods);
            QApplication::sendEvent(target, &enter);
            QDropEvent dropEvent(drop, actions, drag->mimeData(), Qt::LeftButton, c.mods);
            QApplication::sendEvent(target, &dropEvent);
            return dropEvent.dropAction();
        });
        view->setFocus();
        view->setSelection({2, 3}); // "te" with its accent
        const QPoint from = pointIn(view, a.block.textContainer(), 3).toPoint();
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from + QPoint(30, 0));
        QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(30, 0));
        EXPECT_EQ(text(), c.expected);
        EXPECT_EQ(undo.undoActionName(), QStringLiteral("Drag"));
        undo.undo();
        EXPECT_EQ(text(), kFirst + QLatin1Char('\n') + kSecond);
    }
    CCTextEditView::setDragRunner(nullptr);

    // From another program: plain text lands at the drop point.
    reset();
    QMimeData outside;
    outside.setText(QStringLiteral("disc "));
    const QPointF at = pointIn(view, a.block.textContainer(), 11);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    EXPECT_EQ(text(), QString(kFirst).insert(11, QStringLiteral("disc ")) + QLatin1Char('\n') + kSecond);

    // Dragged out, the text travels as plain and rich text.
    std::unique_ptr<QMimeData> out(view->mimeDataForRange({11, 3}));
    EXPECT_EQ(out->text(), QStringLiteral("dis"));
    EXPECT_TRUE(out->hasHtml());
}

// Composing text is drawn at the caret, underlined, and commits as typing; the input method's
// cursor rectangle lies on the caret; the caret blinks and hides without focus.
TEST_F(TextEditingTest, InputMethodCompositionAndCaret)
{
    host.canvas.resize(500, 200);
    view->setParent(&host.canvas);
    view->setGeometry(0, 0, 400, 20);
    view->show();
    view->setFocus();
    QTextCursor all(a.block.textStorage());
    all.select(QTextCursor::Document);
    all.insertText(QStringLiteral("Disc"));
    const QString start = text();
    view->setSelection({4, 0});
    const QRect caret = static_cast<QWidget *>(view)->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    CCLayoutManager *lm = a.block.layoutManager();
    EXPECT_EQ(caret, lm->caretRectForCharacterIndex(4, a.block.textContainer()).toAlignedRect());

    auto inkRight = [&](const QImage &img, int x0) {
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = x0; x < qMin(img.width(), x0 + 40); ++x)
                ink += qAlpha(img.pixel(x, y)) > 200 && qGray(img.pixel(x, y)) < 100;
        return ink;
    };
    QImage before = view->grab().toImage();
    QInputMethodEvent compose(QStringLiteral("WWW"), {{QInputMethodEvent::Cursor, 1, 1, QVariant()}});
    QApplication::sendEvent(view, &compose);
    EXPECT_EQ(view->markedText(), QStringLiteral("WWW"));
    EXPECT_EQ(text(), start); // not in the text yet
    QImage during = view->grab().toImage();
    lumora::test::saveArtifact(during, QStringLiteral("input-method-preedit.png"));
    EXPECT_GT(inkRight(during, caret.x() + 1), inkRight(before, caret.x() + 1) + 20);
    // The underline: a row of ink below the letters.
    int underline = 0;
    for (int y = caret.bottom() - 4; y <= caret.bottom(); ++y) {
        int row = 0;
        for (int x = caret.x() + 2; x < caret.x() + 20; ++x)
            row += qAlpha(during.pixel(x, y)) > 200 && qGray(during.pixel(x, y)) < 140;
        underline = qMax(underline, row);
    }
    EXPECT_GE(underline, 15);
    // The candidate window sits at the composing cursor, one letter on.
    EXPECT_GT(static_cast<QWidget *>(view)->inputMethodQuery(Qt::ImCursorRectangle).toRect().x(), caret.x());
    EXPECT_EQ(static_cast<QWidget *>(view)->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("Disc"));
    EXPECT_EQ(static_cast<QWidget *>(view)->inputMethodQuery(Qt::ImCursorPosition).toInt(), 4);

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u65E5"));
    QApplication::sendEvent(view, &commit);
    EXPECT_TRUE(view->markedText().isEmpty());
    EXPECT_EQ(text(), QString(start).insert(4, QStringLiteral("\u65E5")));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Typing"));

    // Blinking at the platform's rate, hidden without the focus.
    QGuiApplication::styleHints()->setCursorFlashTime(100);
    view->setSelection({3, 0});
    EXPECT_TRUE(view->isCaretShown());
    QElapsedTimer blink;
    blink.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isCaretShown(); }, 1000));
    EXPECT_GE(blink.elapsed(), 45);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->isCaretShown(); }, 1000));
    host.canvas.setFocus();
    EXPECT_FALSE(view->isCaretShown());
    QGuiApplication::styleHints()->setCursorFlashTime(1000);
}

// The window's own shortcuts on editing keys (a menu's Backspace deletes objects, its Ctrl+A
// selects every object) leave the keys to the text being edited.
TEST_F(TextEditingTest, EditingKeysWinOverTheWindowsShortcuts)
{
    QWidget *window = view->window();
    int fired = 0;
    QList<QAction *> actions;
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Backspace), QKeySequence(QKeySequence::SelectAll),
                                     QKeySequence(Qt::Key_X)}) {
        auto *action = new QAction(window);
        action->setShortcut(keys);
        QObject::connect(action, &QAction::triggered, [&fired] { ++fired; });
        window->addAction(action);
        actions << action;
    }
    window->show();
    view->setFocus();
    view->setSelection({5, 0});
    const int before = int(text().size());
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_LT(int(text().size()), before);
    QTest::keyClick(view, Qt::Key_X);
    EXPECT_TRUE(text().contains(QLatin1Char('x')));
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_GT(view->selection().length, 0);
    EXPECT_EQ(fired, 0);
    qDeleteAll(actions);
}

// Text of the engine's own type may come from anywhere: pasted or dropped, it loses its lone
// surrogates as plain text does, and keeps its styles and its valid pairs.
TEST_F(TextEditingTest, PastedAndDroppedTextNeverHoldsLoneSurrogates)
{
    QTextDocument carried;
    CCText::prepareStorage(&carried);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const QString withLone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00) + QStringLiteral("\U0001F44Dc")
                             + QChar(0xDBFF);
    QTextCursor(&carried).insertText(withLone, bold);
    const QByteArray own = CCTextStorageCoding::encode(carried);
    ASSERT_FALSE(own.isEmpty());
    const QString clean = QStringLiteral("ab\U0001F44Dc");

    auto ownMime = [&own] {
        auto *mime = new QMimeData;
        mime->setData(QString::fromLatin1(CCTextEditView::mimeType()), own);
        mime->setText(QStringLiteral("plain"));
        return mime;
    };
    // Paste.
    view->setFocus();
    view->setSelection({0, 0});
    QGuiApplication::clipboard()->setMimeData(ownMime());
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(isValidUtf16(text()));
    EXPECT_TRUE(text().startsWith(clean + kFirst)) << qPrintable(text());
    EXPECT_EQ(CCTextRuns::charFormatAt(a.block.textStorage(), 1).fontWeight(), QFont::Bold);

    // Drop from another program.
    reset();
    std::unique_ptr<QMimeData> dropped(ownMime());
    const QRectF r = a.block.layoutManager()->caretRectForCharacterIndex(0, a.block.textContainer());
    const QPointF at(r.x() + 0.5, r.center().y());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QDropEvent drop(at, Qt::CopyAction, dropped.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    EXPECT_TRUE(isValidUtf16(text()));
    EXPECT_EQ(text(), clean + kFirst + QLatin1Char('\n') + kSecond);
}
