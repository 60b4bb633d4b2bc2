// What another program gets from the clipboard after Edit > Cut and Edit > Copy in the document
// window: the components as they were cut or copied, whatever the document did with them
// afterwards (undone, moved, recoloured), whether the reader asks at once (as a clipboard
// manager does) or later, after the window had idle time.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "document/CComponent.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTBoxField.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "shell/CCMainMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>

#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace {

using lumora::test::LumoraAppFixture;

class ClipboardProgram : public LumoraAppFixture
{
protected:
    // Two red squares 20 points wide, 40 points apart, far from the template's own components,
    // selected.
    void addRedSquares()
    {
        CFTCoreDoc *doc = window->ftDocument();
        for (double x : {0.0, 60.0}) {
            auto *box = new CFTBoxField(x, 0, 20, 20, nullptr);
            box->SetFilled(true);
            box->SetFillingType(kFillColor);
            const CDDColor red(1, 0, 0, 1);
            box->SetFillColor(&red);
            box->SetStroked(false);
            doc->AddObject(box, 0, false, false);
            squares.push_back(box);
        }
        window->ftView()->selectOnly(squares[0]);
        window->ftView()->select(squares[1]);
        window->handlerFTSelectionOfObjectsChanged();
        lumora::test::drainEvents();
    }

    // Triggers a menu item as a click does, and gives the window no idle time after it: a
    // clipboard manager asks as soon as the clipboard changed.
    bool triggerOnly(QAction *action)
    {
        QApplication::setActiveWindow(window->window());
        window->windowDidBecomeMain();
        CCMainMenuBar::shared()->validateForDisplay();
        if (!action || !action->isVisible() || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }

    // Edit > Undo, whatever the last action's name shown in its title.
    static QAction *undoItem()
    {
        CCMainMenuBar::shared()->validateForDisplay();
        QAction *edit = item("Edit");
        if (!edit || !edit->menu())
            return nullptr;
        for (QAction *a : edit->menu()->actions())
            if (a->text().startsWith(QLatin1String("Undo")))
                return a;
        return nullptr;
    }

    bool inDocument(const CFTComponent *c) const
    {
        const FTComponentList &list = window->ftDocument()->GetComponents(0, false, false);
        return std::find(list.begin(), list.end(), c) != list.end();
    }

    // The clipboard's PNG and PDF show the two red squares as they were (at 0 and 60 points across,
    // nothing between them), on an 80 × 20-point picture.
    static void expectTwoRedSquares()
    {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(data);
        const QImage png = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
        ASSERT_FALSE(png.isNull());
        const double scale = double(float(150.0 / 72.0));
        EXPECT_EQ(png.size(), QSize(int(std::ceil(80 * scale)), int(std::ceil(20 * scale))));
        for (double x : {10.0, 70.0})
            EXPECT_EQ(png.pixelColor(int(x * scale), int(10 * scale)).rgb(), QColor(Qt::red).rgb()) << x;
        EXPECT_EQ(png.pixelColor(int(40 * scale), int(10 * scale)).rgb(), QColor(Qt::white).rgb());

        std::unique_ptr<Poppler::Document> pdf(Poppler::Document::loadFromData(data->data(QStringLiteral("application/pdf"))));
        ASSERT_TRUE(pdf);
        std::unique_ptr<Poppler::Page> page(pdf->page(0));
        ASSERT_TRUE(page);
        EXPECT_NEAR(page->pageSizeF().width(), 80, 1);
        EXPECT_NEAR(page->pageSizeF().height(), 20, 1);
        const QImage shown = page->renderToImage(72, 72);
        for (int x : {10, 70}) {
            const QColor c = shown.pixelColor(x, 10);
            EXPECT_TRUE(c.red() > 240 && c.green() < 30 && c.blue() < 30) << x << " " << c.name().toStdString();
        }
        EXPECT_GT(shown.pixelColor(40, 10).green(), 200);
    }

    // The second square moved and turned blue, each with undo, as the inspector does it.
    void changeSecondSquare()
    {
        CComponent *second = CComponent::componentWithFTComponent(squares[1], window->document());
        ASSERT_TRUE(second);
        second->setValueForKey(QColor(Qt::blue), QStringLiteral("fillColorColor"));
        window->document()->setFrame(200.0, 100.0, std::nullopt, std::nullopt, false, {second}, true);
        ASSERT_EQ(squares[1]->GetOriginX(), 200);
    }

    FTComponentList squares;
};

} // namespace

// Edit > Cut: the squares leave the document and the clipboard shows them as cut; also after
// Edit > Undo put them back and one of them was moved and recoloured, whether the reader asked at
// once or after the window had idle time.
TEST_F(ClipboardProgram, CutSquaresAreShownAsCutHoweverTheDocumentChangesAfterwards)
{
    ASSERT_TRUE(window);
    const struct
    {
        const char *name;
        bool atOnce, undoAndChange;
    } cases[] = {{"asked at once", true, false},
                 {"undone and changed, asked at once", true, true},
                 {"undone and changed, asked after idle time", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        squares.clear();
        addRedSquares();
        if (c.atOnce) {
            ASSERT_TRUE(triggerOnly(item("Edit", "Cut")));
        } else {
            ASSERT_TRUE(trigger(item("Edit", "Cut")));
        }
        EXPECT_FALSE(inDocument(squares[0]));
        EXPECT_FALSE(inDocument(squares[1]));
        if (c.undoAndChange) {
            if (c.atOnce) {
                ASSERT_TRUE(triggerOnly(undoItem()));
            } else {
                ASSERT_TRUE(trigger(undoItem()));
            }
            ASSERT_TRUE(inDocument(squares[0]));
            ASSERT_TRUE(inDocument(squares[1]));
            changeSecondSquare();
        }
        expectTwoRedSquares();
    }
}

// Edit > Copy, then a copied square moved and recoloured before another program asks: the
// clipboard shows the squares as copied, not as they are now.
TEST_F(ClipboardProgram, CopiedSquaresAreShownAsCopiedAfterOneIsChanged)
{
    ASSERT_TRUE(window);
    for (bool askedAtOnce : {true, false}) {
        SCOPED_TRACE(askedAtOnce ? "changed and asked at once" : "changed and asked after idle time");
        squares.clear();
        addRedSquares();
        if (askedAtOnce) {
            ASSERT_TRUE(triggerOnly(item("Edit", "Copy")));
        } else {
            ASSERT_TRUE(trigger(item("Edit", "Copy")));
        }
        changeSecondSquare();
        expectTwoRedSquares();
    }
}
