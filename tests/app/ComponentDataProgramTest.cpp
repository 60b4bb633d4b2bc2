// Objects moved as document data through Edit > Duplicate, Edit > Copy and Edit > Paste, and
// dropped on the canvas: the program's own objects copy however large they are; data another
// program offers that is too large or damaged is refused with a message, changing nothing.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "document/CCComponentsMimeData.h"
#include "document/CCDocument.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTBoxField.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/CFTTextExt.h"
#include "platform/UndoManager.h"
#include "shell/CCMainMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTextDocument>

namespace {

using lumora::test::LumoraAppFixture;
using lumora::test::ModalCloser;

constexpr qsizetype kMegabyte = 1024 * 1024;

// What the program takes from another program is lowered from 64 MB and 2,000,000 values to
// 1 MB and 20,000 values, so that data past it is quick to make and read.
class ComponentDataProgram : public LumoraAppFixture
{
protected:
    void SetUp() override
    {
        CCDocument::setOutsideDataLimitsForTesting(kMegabyte, 20000);
        LumoraAppFixture::SetUp();
    }
    void TearDown() override
    {
        LumoraAppFixture::TearDown();
        CCDocument::setOutsideDataLimitsForTesting(0, 0);
        // The next test of the process finds nothing to paste, as at the program's start.
        QGuiApplication::clipboard()->clear();
    }

    FTComponentList layer() const { return window->ftDocument()->GetComponents(0, false, false); }

    void selectOnly(CFTComponent *component)
    {
        window->ftView()->selectOnly(component);
        window->handlerFTSelectionOfObjectsChanged();
        lumora::test::drainEvents();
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

    // Another program's drag over the canvas, dropped at a page point.
    void dropOnCanvas(const QMimeData *data, QPointF page)
    {
        CCDocView *canvas = window->docView();
        const QPoint at = canvas->widgetPointFromPage(page).toPoint();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &enter);
        QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &drop);
        lumora::test::drainEvents();
    }
};

} // namespace

// A text box whose data passes what the program takes from another program (600 lines of
// 1,000 characters, about 1.7 MB against the lowered 1 MB): Edit > Duplicate and Edit > Copy then Edit > Paste each make
// one copy with its whole text, and one Edit > Undo removes it.
TEST_F(ComponentDataProgram, TheProgramsOwnLargeObjectsDuplicateAndPaste)
{
    ASSERT_TRUE(window);
    QString text;
    for (int i = 0; i < 600; ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += QString(1000, QLatin1Char('a' + i % 26));
    }
    auto *box = new CFTTextExt(20, 20, 200, 100);
    box->SetString(CDDString(text));
    window->ftDocument()->AddObject(box, 0, false, false);
    const FTComponentList one{box};
    ASSERT_GT(window->document()->documentDataForComponents(&one).size(), CCDocument::outsideDataMaxBytes());
    selectOnly(box);

    for (const auto &[name, steps] : {std::pair{"Duplicate", QStringList{"Duplicate"}},
                                      std::pair{"Copy and Paste", QStringList{"Copy", "Paste"}}}) {
        SCOPED_TRACE(name);
        const std::size_t before = layer().size();
        ModalCloser alerts;
        for (const QString &step : steps)
            ASSERT_TRUE(trigger(item("Edit", step)));
        EXPECT_EQ(alerts.count(), 0) << alerts.seen().join(QLatin1Char(' ')).toStdString();
        ASSERT_EQ(layer().size(), before + 1);
        auto *copy = dynamic_cast<CFTTextExt *>(layer().back());
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, box);
        EXPECT_TRUE(copy->textStorage()->toPlainText() == text) << "the whole text is copied";
        EXPECT_EQ(window->undoManager()->undoActionName(), steps.back());
        ASSERT_TRUE(trigger(undoItem()));
        EXPECT_EQ(layer().size(), before);
        selectOnly(box);
    }
}

// Component data that another program offers on the clipboard or drops on the canvas, larger
// than the program takes from outside or damaged: a sheet on the window says what failed and
// why, and the document is as it was.
TEST_F(ComponentDataProgram, OutsideComponentDataTooLargeOrDamagedIsRefusedWithAMessage)
{
    ASSERT_TRUE(window);
    auto *square = new CFTBoxField(20, 20, 40, 40, nullptr);
    window->ftDocument()->AddObject(square, 0, false, false);
    const FTComponentList one{square};
    const QByteArray good = window->document()->documentDataForComponents(&one);
    ASSERT_FALSE(good.isEmpty());
    // Past the byte limit: well-formed data with trailing white space.
    QByteArray tooManyBytes = good;
    tooManyBytes.append(QByteArray(kMegabyte, ' '));
    // Under the byte limit, past the limit on values.
    QByteArray tooManyValues = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>";
    tooManyValues += QByteArray("<true/>").repeated(21000);
    tooManyValues += "</array></plist>\n";
    ASSERT_LT(tooManyValues.size(), CCDocument::outsideDataMaxBytes());
    const QByteArray damaged = good.left(good.size() / 2);

    const struct
    {
        const char *name;
        const QByteArray &data;
        const char *why;
    } offers[] = {
        {"more bytes than taken from outside", tooManyBytes, "larger than Lumora accepts from another program (1 MB)"},
        {"more values than taken from outside", tooManyValues, "larger than Lumora accepts"},
        {"damaged", damaged, "damaged"}};
    for (bool dropped : {false, true}) {
        for (const auto &offer : offers) {
            SCOPED_TRACE(std::string(dropped ? "dropped, " : "pasted, ") + offer.name);
            selectOnly(square);
            UndoManager *undo = window->undoManager();
            const quint64 serial = undo->changeSerial();
            const FTComponentList before = layer();
            QStringList shown;
            bool onTheWindow = false;
            ModalCloser alerts([&, this](QWidget *dialog) {
                if (auto *box = qobject_cast<QMessageBox *>(dialog))
                    shown << box->text() << box->informativeText();
                onTheWindow = dialog->windowModality() == Qt::WindowModal && dialog->parentWidget() == window->window();
            });
            if (dropped) {
                QMimeData data;
                data.setData(QLatin1String(CCComponentsMimeData::componentsMimeType()), offer.data);
                dropOnCanvas(&data, QPointF(100, 100));
            } else {
                auto *data = new QMimeData;
                data->setData(QLatin1String(CCComponentsMimeData::componentsMimeType()), offer.data);
                QGuiApplication::clipboard()->setMimeData(data);
                lumora::test::drainEvents();
                ASSERT_TRUE(trigger(item("Edit", "Paste")));
            }
            lumora::test::drainEvents();
            ASSERT_EQ(alerts.count(), 1) << "one message";
            ASSERT_EQ(shown.size(), 2);
            EXPECT_TRUE(onTheWindow) << "a sheet on the document window";
            EXPECT_EQ(shown[0], dropped ? QStringLiteral("The dragged objects could not be inserted.")
                                        : QStringLiteral("The objects could not be pasted."));
            EXPECT_TRUE(shown[1].contains(QLatin1String(offer.why))) << shown[1].toStdString();
            EXPECT_EQ(layer(), before);
            EXPECT_EQ(undo->changeSerial(), serial) << "no step to undo";
        }
    }
}
