#include "platform/UndoManager.h"
#include "text/CCLayoutManager.h"
#include "text/CCTextContainer.h"
#include "text/CCTextStorage.h"
#include "text/editor/CCTextEditView.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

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
