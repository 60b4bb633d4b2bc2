// The Circular Text window of the running program follows the text it edits: an undo or redo
// (typed in the window or chosen from the Edit menu) and a change made elsewhere (a track list
// filling the circle text) show in the window at once, and what is typed next goes on from there,
// never bringing back a change that was undone.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "foundation/FTUtilities.h"
#include "mainwindow/CCDataHolderCommands.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CDDCircleTextEditor.h"
#include "model/CFTCircleText.h"
#include "model/CFTADocument.h"
#include "model/CFTCoreView.h"
#include "platform/UndoManager.h"
#include "import/core/CCDImportDialogController.h"
#include "text/CDDText.h"

#include <QAction>
#include <QTest>
#include <QTextEdit>

using lumora::test::LumoraAppFixture;

namespace {

CFTCircleText *circleText(CFTCoreDoc *element)
{
    for (CFTComponent *component : element->GetComponents(0, false, false))
        if (auto *circle = dynamic_cast<CFTCircleText *>(component))
            return circle;
    return nullptr;
}

QString canvasText(CFTCircleText *circle)
{
    return circle->GetText()->plainString();
}

} // namespace

class CircleTextEditorProgram : public LumoraAppFixture
{
};

TEST_F(CircleTextEditorProgram, TheWindowFollowsUndoRedoAndFillsOfItsText)
{
    ASSERT_TRUE(window && document);
    CFTCircleText *circle = circleText(document->currentElement());
    ASSERT_TRUE(circle) << "the fixture's disc title";
    const QString original = canvasText(circle);
    ASSERT_FALSE(original.isEmpty());

    // A double click on the curved title opens its window.
    CCDocView *canvas = window->docView();
    lumora::test::drainEvents();
    canvas->grab(); // the glyphs are placed as the canvas draws
    ASSERT_FALSE(circle->glyphLocations().empty());
    const FTAGlyphLocation &g = circle->glyphLocations().front();
    double gx = g.x + g.width / 2, gy = g.y + g.height / 2;
    rotatePoint(&gx, &gy, g.angle, g.x, g.y);
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, canvas->widgetPointFromPage(QPointF(gx, gy)).toPoint());
    lumora::test::drainEvents();
    CDDCircleTextEditor *editor = CDDCircleTextEditor::of(window);
    ASSERT_TRUE(editor->isVisible());
    ASSERT_EQ(editor->component(), circle);
    QTextEdit *text = editor->textView();
    ASSERT_EQ(text->toPlainText(), original);

    // Typed, then taken back with the keys in the window: both show the old text again.
    text->activateWindow();
    text->setFocus();
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral("X"));
    lumora::test::drainEvents();
    EXPECT_EQ(canvasText(circle), original + QLatin1Char('X'));
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    lumora::test::drainEvents();
    EXPECT_EQ(canvasText(circle), original);
    EXPECT_EQ(text->toPlainText(), original) << "the window keeps the undone text";
    // What is typed next goes on from the text as it is.
    QTest::keyClicks(text, QStringLiteral("Y"));
    lumora::test::drainEvents();
    EXPECT_EQ(canvasText(circle), original + QLatin1Char('Y'));
    EXPECT_EQ(text->toPlainText(), original + QLatin1Char('Y'));

    // Edit > Undo and Edit > Redo of the menu bar.
    UndoManager *undo = document->undoManager();
    ASSERT_TRUE(undo->canUndo());
    ASSERT_TRUE(trigger(item("Edit", "Undo")));
    lumora::test::drainEvents();
    EXPECT_EQ(canvasText(circle), original);
    EXPECT_EQ(text->toPlainText(), original);
    ASSERT_TRUE(undo->canRedo());
    ASSERT_TRUE(trigger(item("Edit", "Redo")));
    lumora::test::drainEvents();
    EXPECT_EQ(canvasText(circle), original + QLatin1Char('Y'));
    EXPECT_EQ(text->toPlainText(), original + QLatin1Char('Y'));

    // A track list filling the circle text (its titles in a row) shows in the window, and typing
    // goes on from it.
    circle->SetFormatString(CDDString(QStringLiteral("#SN")));
    circle->SetDelimeterString(CDDString(QStringLiteral(", ")));
    CCDataHolderCommands *fill = CCDataHolderCommands::of(window);
    ASSERT_TRUE(fill);
    fill->rearrangeTextualDataHolders(CCDImportedData(QVariantList{QVariantMap{{"Name", "Opening"}}, QVariantMap{{"Name", "Harbour"}}}));
    lumora::test::drainEvents();
    EXPECT_EQ(canvasText(circle), QStringLiteral("Opening, Harbour"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Opening, Harbour"));
    text->moveCursor(QTextCursor::End);
    QTest::keyClicks(text, QStringLiteral("!"));
    lumora::test::drainEvents();
    EXPECT_EQ(canvasText(circle), QStringLiteral("Opening, Harbour!"));
    EXPECT_TRUE(editor->isVisible());
}
