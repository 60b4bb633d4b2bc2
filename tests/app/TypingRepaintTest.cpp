// Typing in linked text boxes of the program's document window: a key repaints (and so flushes to
// the display) the line it changed, not the edited box's whole column, and the window then shows
// what drawing it anew shows.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTTextExt.h"
#include "text/CCLayoutManager.h"
#include "text/editor/CCTextView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QStyleHints>
#include <QWindow>

#include <vector>

using lumora::test::LumoraAppFixture;

namespace {

// Where the window's widgets repainted, in the window's coordinates.
struct RepaintedArea : QObject
{
    explicit RepaintedArea(QWidget *window) : window(window) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = qobject_cast<QWidget *>(o);
        if (e->type() == QEvent::Paint && w)
            area |= static_cast<QPaintEvent *>(e)->region().boundingRect().translated(w->mapTo(window, QPoint(0, 0)));
        return false;
    }
    QWidget *window;
    QRect area;
};

} // namespace

using TypingRepaint = LumoraAppFixture;

TEST_F(TypingRepaint, AKeyInLinkedBoxesRepaintsTheChangedLineNotTheColumn)
{
    ASSERT_TRUE(window);
    QGuiApplication::styleHints()->setCursorFlashTime(0); // a steady caret, the same in every picture
    QWidget *shown = window->window();
    shown->resize(1000, 800);
    lumora::test::drainEvents();
    // A track list of many lines flowing through three boxes side by side, beyond the third.
    CFTCoreDoc *element = window->ftDocument();
    const double W = window->ftView()->getDocumentSizeX(), H = window->ftView()->getDocumentSizeY();
    const double width = (W - 40) / 3 - 10;
    QStringList lines;
    for (int i = 0; i < 600; ++i)
        lines << QStringLiteral("%1\tTitle of track number %1 from the long player\tArtist %2").arg(i + 1).arg(i % 7);
    std::vector<CFTTextExt *> boxes;
    for (int i = 0; i < 3; ++i) {
        auto *box = new CFTTextExt(20 + i * (width + 10), 20, width, H - 40);
        if (i == 0)
            box->SetString(CDDString(lines.join(QLatin1Char('\n'))));
        element->AddObject(box, 0, false, false);
        if (i > 0)
            box->insertIntoChain(boxes.back(), i, nullptr);
        boxes.push_back(box);
    }
    window->startTextEditing(boxes.front());
    lumora::test::drainEvents();
    CCTextView *third = nullptr;
    for (CCTextView *view : window->docView()->findChildren<CCTextView *>())
        if (view->isVisible() && boxes[2]->ownsTextContainer(view->attachedContainer()))
            third = view;
    ASSERT_NE(third, nullptr);
    CCLayoutManager *lm = third->layoutManager();
    ASSERT_TRUE(lm);
    ASSERT_FALSE(lm->enoughContainers()) << "the text runs on past the third box";

    // A line in the middle of what the third box shows, inside a paragraph of several lines.
    const CCTextRange boxShows = boxes[2]->shownCharacters();
    int at = -1;
    qreal lineHeight = 0;
    for (const CCLineFragment &f : lm->lineFragments())
        if (f.container == 2 && f.line == 1 && f.characters.location > boxShows.location + boxShows.length / 3) {
            at = f.characters.location + 2;
            lineHeight = f.rect.height() * third->viewScale();
            break;
        }
    ASSERT_GE(at, 0);
    third->setFocus();
    third->setSelection({at, 0});
    lumora::test::drainEvents();

    RepaintedArea repainted(shown);
    for (QWidget *w : shown->findChildren<QWidget *>())
        w->installEventFilter(&repainted);
    const auto screen = [shown] { return shown->screen()->grabWindow(shown->winId()).toImage().convertToFormat(QImage::Format_RGB32); };
    const auto drawnAnew = [shown] { return shown->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const int columnHeight = third->height();
    for (const auto &[key, text] : {std::pair{Qt::Key_X, QStringLiteral("x")}, std::pair{Qt::Key_Backspace, QString()},
                                    std::pair{Qt::Key_Y, QStringLiteral("y")}}) {
        repainted.area = QRect();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(third, &press);
        lumora::test::drainEvents();
        EXPECT_FALSE(repainted.area.isEmpty()) << key;
        EXPECT_LE(repainted.area.height(), 4 * lineHeight)
            << key << ": a key repainted " << repainted.area.height() << " pixels of the window's height for lines of "
            << lineHeight << " (the box is " << columnHeight << " high)";
        EXPECT_LE(repainted.area.width(), third->width() + 4) << key;
        EXPECT_EQ(screen(), drawnAnew()) << key;
    }
    window->endTextEditing();
    QGuiApplication::styleHints()->setCursorFlashTime(1000);
}
