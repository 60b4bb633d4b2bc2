#include "common/TestSupport.h"

#include "platform/UndoManager.h"
#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/CCTextStorage.h"
#include "text/CCTextWords.h"
#include "text/editor/CCTextEditView.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Paragraphs
{
    QStringList texts;
    QList<int> alignments;
};

Paragraphs paragraphsOf(const QTextDocument &d)
{
    Paragraphs p;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        p.texts << b.text();
        p.alignments << int(b.blockFormat().alignment());
    }
    return p;
}

} // namespace

// Undoing a deletion gives back the deleted text at its place, and every paragraph its own
// style, also when the selection reached past what was left of the text.
TEST(TextEditViewUndo, DeletingAcrossParagraphsUndoesExactly)
{
    const QSharedPointer<CCTextStorage> storage = CCTextStorage::create();
    QTextCursor c(storage.data());
    QTextBlockFormat left, centred, right;
    left.setAlignment(Qt::AlignLeft);
    centred.setAlignment(Qt::AlignHCenter);
    right.setAlignment(Qt::AlignRight);
    c.setBlockFormat(left);
    c.insertText(QStringLiteral("one"));
    c.insertBlock(centred);
    c.insertText(QStringLiteral("two"));
    c.insertBlock(right);
    c.insertText(QStringLiteral("three"));
    const Paragraphs before = paragraphsOf(*storage);

    CCTextContainer container(QSizeF(300, 300));
    storage->layoutManager()->addTextContainer(&container);
    CCTextEditView view;
    view.setTextContainer(&container);
    UndoManager undo;
    undo.setGroupsByEvent(false);
    view.setUndoManager(&undo);

    struct Case { int from, length; };
    for (const Case &k : {Case{2, 3}, Case{0, 8}, Case{3, 1}, Case{5, 5}}) {
        view.setSelection({k.from, k.length});
        view.deleteBackward();
        ASSERT_TRUE(undo.canUndo());
        undo.undo();
        EXPECT_EQ(paragraphsOf(*storage).texts, before.texts) << k.from << "+" << k.length;
        EXPECT_EQ(paragraphsOf(*storage).alignments, before.alignments) << k.from << "+" << k.length;
    }
}

// An editor that moves on to another text (the shared field editor) takes its undo steps
// along: undoing typing in the first text never edits the second.
TEST(TextEditViewUndo, StepsOfAnEarlierTextNeverEditTheNextOne)
{
    const QSharedPointer<CCTextStorage> first = CCTextStorage::create(), second = CCTextStorage::create();
    QTextCursor(second.data()).insertText(QStringLiteral("hello"));
    CCTextContainer firstBox(QSizeF(300, 300)), secondBox(QSizeF(300, 300));
    first->layoutManager()->addTextContainer(&firstBox);
    second->layoutManager()->addTextContainer(&secondBox);
    CCTextEditView view;
    UndoManager undo;
    undo.setGroupsByEvent(false);
    view.setUndoManager(&undo);

    view.setTextContainer(&firstBox);
    view.insertText(QStringLiteral("abc"));
    view.setTextContainer(&secondBox);
    view.setSelection({5, 0});
    if (undo.canUndo())
        undo.undo();
    EXPECT_EQ(second->toPlainText(), QStringLiteral("hello"));
    EXPECT_EQ(first->toPlainText(), QStringLiteral("abc"));

    // Moving between boxes of one text, or editing it again, keeps the steps.
    CCTextContainer secondBoxToo(QSizeF(300, 300));
    second->layoutManager()->addTextContainer(&secondBoxToo);
    view.insertText(QStringLiteral("!"));
    view.setTextContainer(nullptr);
    view.setTextContainer(&secondBoxToo);
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(second->toPlainText(), QStringLiteral("hello"));
}

// An input method that corrects the letters before the caret has them replaced, not doubled.
TEST(TextEditViewInputMethod, CommitReplacesTheCharactersTheInputMethodNames)
{
    const QSharedPointer<CCTextStorage> storage = CCTextStorage::create();
    CCTextContainer box(QSizeF(300, 300));
    storage->layoutManager()->addTextContainer(&box);
    CCTextEditView view;
    view.setTextContainer(&box);
    view.insertText(QStringLiteral("cafe!"));
    view.setSelection({4, 0});

    struct Case { QString commit; int start, length; QString expected; };
    const Case cases[] = {
        {QStringLiteral("\u00e9"), -1, 1, QStringLiteral("caf\u00e9!")}, // composed over the letter before
        {QString(), -4, 2, QStringLiteral("f\u00e9!")},                  // deleted by the input method
        {QStringLiteral("x"), 0, 0, QStringLiteral("xf\u00e9!")},        // a plain commit where that left the caret
    };
    for (const Case &c : cases) {
        QInputMethodEvent e;
        e.setCommitString(c.commit, c.start, c.length);
        QApplication::sendEvent(&view, &e);
        EXPECT_EQ(storage->toPlainText(), c.expected) << c.start << "," << c.length;
    }
}

// Word moves and double clicks follow one rule: Unicode's word boundaries ("don't" and "3.14"
// are one word each), and in a run of Japanese the words ICU's dictionary finds.
TEST(TextEditViewWords, WordMovesAndDoubleClicksAgree)
{
    //  0 don't 5 _ 6 stop 10 _ 11 3.14 15 _ 16 today 21 _ 22 今日 24 は 25 良い 27 天気 29 です 31 _ 32 end 35
    const QString text = QStringLiteral("don't stop 3.14 today \u4ECA\u65E5\u306F\u826F\u3044\u5929\u6C17\u3067\u3059 end");
    const QSharedPointer<CCTextStorage> storage = CCTextStorage::create();
    QTextCursor(storage.data()).insertText(text);
    CCTextContainer box(QSizeF(600, 100));
    storage->layoutManager()->addTextContainer(&box);
    CCTextEditView view;
    view.resize(600, 100);
    view.setTextContainer(&box);

    using K = QKeySequence;
    struct Move { int from; K::StandardKey key; int to; };
    const Move moves[] = {
        {0, K::MoveToNextWord, 6},      {2, K::MoveToNextWord, 6},      {6, K::MoveToNextWord, 11},
        {12, K::MoveToNextWord, 16},    {16, K::MoveToNextWord, 22},    {22, K::MoveToNextWord, 24},
        {24, K::MoveToNextWord, 25},    {26, K::MoveToNextWord, 27},    {29, K::MoveToNextWord, 32},
        {32, K::MoveToNextWord, 35},    {5, K::MoveToPreviousWord, 0},  {10, K::MoveToPreviousWord, 6},
        {14, K::MoveToPreviousWord, 11}, {22, K::MoveToPreviousWord, 16}, {24, K::MoveToPreviousWord, 22},
        {28, K::MoveToPreviousWord, 27}, {32, K::MoveToPreviousWord, 29}, {35, K::MoveToPreviousWord, 32},
    };
    for (const Move &m : moves) {
        const QKeySequence keys = K::keyBindings(m.key).value(0);
        SCOPED_TRACE(keys.toString().toStdString() + " from " + std::to_string(m.from));
        view.setSelection({m.from, 0});
        QTest::keyClick(&view, keys[0].key(), keys[0].keyboardModifiers());
        EXPECT_EQ(view.caretPosition(), m.to);
    }

    CCLayoutManager *lm = storage->layoutManager();
    auto doubleClickAt = [&](int index) {
        const QRectF r = lm->caretRectForCharacterIndex(index, &box);
        QTest::mouseDClick(&view, Qt::LeftButton, {}, QPoint(int(r.x()) + 1, int(r.center().y())));
        return view.selection();
    };
    struct Click { int at; CCTextRange word; };
    for (const Click &c : {Click{2, {0, 5}}, Click{13, {11, 4}}, Click{23, {22, 2}}, Click{28, {27, 2}}, Click{30, {29, 2}}}) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(doubleClickAt(c.at), c.word);
    }
    // Every place a word move stops is where a double click's word starts.
    for (int at = 0; at < int(text.size());) {
        view.setSelection({at, 0});
        QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier);
        at = view.caretPosition();
        if (at < int(text.size())) {
            EXPECT_EQ(CCTextWords::wordAt(text, at).location, at) << at;
        }
    }
}

// End on a wrapped line without a space to break at (Japanese) goes after the line's last
// character: the caret stands at the end of that line (upstream), not at the next line's start.
TEST(TextEditViewLines, EndOfAWrappedLineGoesAfterItsLastCharacter)
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QChar(0x65E5 + i % 7);
    const QSharedPointer<CCTextStorage> storage = CCTextStorage::create();
    QTextCursor(storage.data()).insertText(text);
    CCTextContainer box(QSizeF(120, 300));
    CCLayoutManager *lm = storage->layoutManager();
    lm->addTextContainer(&box);
    ASSERT_GE(lm->numberOfLines(), 3);
    const CCLineFragment first = lm->lineFragments()[0], second = lm->lineFragments()[1];
    const int end = first.characters.end();
    ASSERT_EQ(second.characters.location, end);
    CCTextEditView view;
    view.resize(120, 300);
    view.setTextContainer(&box);

    using K = QKeySequence;
    auto press = [&view](K::StandardKey k) {
        const QKeySequence keys = K::keyBindings(k).value(0);
        QTest::keyClick(&view, keys[0].key(), keys[0].keyboardModifiers());
    };
    view.setSelection({2, 0});
    press(K::MoveToEndOfLine);
    EXPECT_EQ(view.caretPosition(), end);
    EXPECT_TRUE(view.isCaretUpstream());
    // Drawn at the end of the first line.
    const QRectF caret = lm->caretRectForCharacterIndex(end, &box, true);
    EXPECT_EQ(caret.top(), first.rect.top());
    EXPECT_NEAR(caret.x(), lm->boundingRectForGlyphRange({0, end}, &box).right(), 0.5);
    EXPECT_EQ(static_cast<QWidget &>(view).inputMethodQuery(Qt::ImCursorRectangle).toRect(), caret.toAlignedRect());
    // End again stays; Home goes to this line's start; Up and Down keep to the line's end.
    press(K::MoveToEndOfLine);
    EXPECT_EQ(view.caretPosition(), end);
    press(K::MoveToStartOfLine);
    EXPECT_EQ(view.caretPosition(), 0);
    EXPECT_FALSE(view.isCaretUpstream());
    press(K::MoveToEndOfLine);
    press(K::MoveToNextLine);
    EXPECT_EQ(view.caretPosition(), second.characters.end());
    EXPECT_TRUE(view.isCaretUpstream());
    press(K::MoveToPreviousLine);
    EXPECT_EQ(view.caretPosition(), end);

    // Shift+End selects the whole rest of the line, its last character included.
    view.setSelection({2, 0});
    press(K::SelectEndOfLine);
    EXPECT_EQ(view.selection(), (CCTextRange{2, end - 2}));

    // Typing there goes after the last character of the line.
    view.setSelection({2, 0});
    press(K::MoveToEndOfLine);
    QTest::keyClicks(&view, QStringLiteral("x"));
    EXPECT_EQ(storage->toPlainText(), QString(text).insert(end, u'x'));
}

// Three linked boxes on screen, each with its view: a keystroke in the third box repaints only
// the line that changed there, the other boxes not at all, and what the window shows after
// such partial repaints is exactly what a full repaint draws.
TEST(TextEditViewRepaint, TypingRepaintsOnlyTheChangedLinesOfItsBox)
{
    QGuiApplication::styleHints()->setCursorFlashTime(0); // a steady caret, the same in both pictures
    const QSharedPointer<CCTextStorage> storage = CCTextStorage::create();
    QTextCursor c(storage.data());
    for (int i = 0; i < 90; ++i) {
        if (i > 0)
            c.insertBlock();
        c.insertText(QStringLiteral("Track %1 of the long player").arg(i + 1));
    }
    CCLayoutManager *lm = storage->layoutManager();
    std::vector<std::unique_ptr<CCTextContainer>> boxes;
    QWidget window;
    window.resize(3 * 210, 560);
    std::vector<CCTextEditView *> views;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(std::make_unique<CCTextContainer>(QSizeF(200, 550)));
        lm->addTextContainer(boxes.back().get());
        auto *view = new CCTextEditView(&window);
        view->setGeometry(i * 210, 0, 200, 550);
        view->setTextContainer(boxes.back().get());
        views.push_back(view);
    }
    ASSERT_TRUE(lm->enoughContainers());
    const CCTextRange thirdBox = lm->glyphRangeForTextContainer(boxes[2].get());
    ASSERT_GT(thirdBox.length, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CCTextEditView *third = views[2];
    third->setFocus();
    const int at = thirdBox.location + 40;
    third->setSelection({at, 0});
    lumora::test::drainEvents();

    struct Counts { int paints, lines; };
    auto counts = [&] {
        std::vector<Counts> out;
        for (CCTextEditView *v : views)
            out.push_back({v->paintCount(), v->linesDrawn()});
        return out;
    };
    auto screen = [&window] { return window.screen()->grabWindow(window.winId()).toImage(); };
    auto fullPaint = [&window] { return window.grab().toImage(); };

    // A letter: one paint of the third box, a few lines; the first two boxes untouched.
    std::vector<Counts> before = counts();
    QTest::keyClick(third, Qt::Key_X);
    lumora::test::drainEvents();
    std::vector<Counts> after = counts();
    EXPECT_EQ(after[0].paints, before[0].paints);
    EXPECT_EQ(after[1].paints, before[1].paints);
    EXPECT_EQ(after[2].paints, before[2].paints + 1);
    EXPECT_GT(after[2].lines, before[2].lines);
    EXPECT_LE(after[2].lines - before[2].lines, 4); // of about 30 lines in the box
    EXPECT_EQ(screen().convertToFormat(QImage::Format_RGB32), fullPaint().convertToFormat(QImage::Format_RGB32));

    // A new paragraph moves the lines below it; still nothing of the first two boxes.
    before = counts();
    QTest::keyClick(third, Qt::Key_Return);
    QTest::keyClicks(third, QStringLiteral("new"));
    lumora::test::drainEvents();
    after = counts();
    EXPECT_EQ(after[0].paints, before[0].paints);
    EXPECT_EQ(after[1].paints, before[1].paints);
    EXPECT_GT(after[2].paints, before[2].paints);
    EXPECT_EQ(screen().convertToFormat(QImage::Format_RGB32), fullPaint().convertToFormat(QImage::Format_RGB32));

    // Typing a paragraph break in the first box moves text on into the second and third boxes:
    // all three repaint, and show the text as it is.
    views[0]->setFocus();
    views[0]->setSelection({5, 0});
    lumora::test::drainEvents();
    before = counts();
    QTest::keyClick(views[0], Qt::Key_Return);
    lumora::test::drainEvents();
    after = counts();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GT(after[i].paints, before[i].paints) << i;
    EXPECT_EQ(screen().convertToFormat(QImage::Format_RGB32), fullPaint().convertToFormat(QImage::Format_RGB32));
    QGuiApplication::styleHints()->setCursorFlashTime(1000);
}

// A long text that runs on past three linked boxes, in paragraphs of several lines each: a key in
// the middle of a paragraph of the third box repaints the line it changed, not the rest of that
// paragraph nor the paragraph the boxes end in (laid out again, but drawn as before). A word
// pushed onto the next line repaints the lines it changed. The window then shows what a full
// repaint draws.
TEST(TextEditViewRepaint, TypingInAnOverflowingChainRepaintsOnlyTheChangedLines)
{
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    const QSharedPointer<CCTextStorage> storage = CCTextStorage::create();
    QTextCursor c(storage.data());
    for (int i = 0; i < 400; ++i) {
        if (i > 0)
            c.insertBlock();
        c.insertText(QStringLiteral("%1\tTitle of track number %1 from the long player\tArtist %2").arg(i + 1).arg(i % 7));
    }
    CCLayoutManager *lm = storage->layoutManager();
    std::vector<std::unique_ptr<CCTextContainer>> boxes;
    QWidget window;
    window.resize(3 * 130, 420);
    std::vector<CCTextEditView *> views;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(std::make_unique<CCTextContainer>(QSizeF(120, 400)));
        lm->addTextContainer(boxes.back().get());
        auto *view = new CCTextEditView(&window);
        view->setGeometry(i * 130, 0, 120, 400);
        view->setTextContainer(boxes.back().get());
        views.push_back(view);
    }
    ASSERT_FALSE(lm->enoughContainers()) << "the text runs on past the boxes";
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CCTextEditView *third = views[2];

    // Where the third box's repaints reach.
    struct PaintAreas : QObject
    {
        QRect area;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                area |= static_cast<QPaintEvent *>(e)->region().boundingRect();
            return false;
        }
    } painted;
    third->installEventFilter(&painted);

    // The middle line of a paragraph in the middle of the third box.
    const CCTextRange shown = lm->glyphRangeForTextContainer(boxes[2].get());
    const std::vector<CCLineFragment> &lines = lm->lineFragments();
    const CCLineFragment *middle = nullptr;
    for (const CCLineFragment &f : lines)
        if (f.container == 2 && f.line == 2 && f.characters.location > shown.location + shown.length / 3) {
            middle = &f;
            break;
        }
    ASSERT_NE(middle, nullptr);
    const qreal lineHeight = middle->rect.height();
    const int at = middle->characters.location + 2;
    third->setFocus();
    third->setSelection({at, 0});
    lumora::test::drainEvents();
    auto screen = [&window] { return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32); };
    auto fullPaint = [&window] { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); };

    for (const Qt::Key key : {Qt::Key_X, Qt::Key_Backspace, Qt::Key_Y}) {
        painted.area = QRect();
        const int linesBefore = third->linesDrawn();
        QTest::keyClick(third, key, Qt::NoModifier);
        lumora::test::drainEvents();
        EXPECT_FALSE(painted.area.isEmpty()) << key;
        EXPECT_LE(painted.area.height(), 3 * lineHeight) << key << ": the third box repainted " << painted.area.height()
                                                         << " pixels of its height for lines of " << lineHeight;
        // The line and those its glyphs may reach into (of about 28 in the box).
        EXPECT_LE(third->linesDrawn() - linesBefore, 6) << key;
        EXPECT_EQ(screen(), fullPaint()) << key;
    }

    // Many letters push words onto the lines below: those lines repaint, and the window shows
    // the text as it is.
    QTest::keyClicks(third, QStringLiteral("wwwwwwwwwwww wwwwwwwwwwww"));
    lumora::test::drainEvents();
    EXPECT_EQ(screen(), fullPaint());
    QGuiApplication::styleHints()->setCursorFlashTime(1000);
}
