// The inspector shows the front document window's design element and selection at once: on the
// first document window of the program, before anything in it is clicked and whether or not the
// window system reports the window's activation (here it reports none), and while a sheet of that window (the save
// panel, an import sheet) has the keyboard.

#include "common/LumoraAppFixture.h"
#include "common/TestSupport.h"
#include "document/CADocument.h"
#include "import/core/CCDCatalogMediaView.h"
#include "inspector/InspectorController.h"
#include "mainwindow/CCMainWindowController.h"
#include "media/catalog/CCDCatalogMediaController.h"
#include "media/catalog/CCatalogTabView.h"
#include "shell/CCDocumentController.h"
#include "shell/CCMainMenuBar.h"
#include "InspectorShows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

using lumora::test::LumoraAppFixture;
using lumora::test::ModalCloser;
using lumora::test::expectShowsElementOf;

namespace {

using InspectorFrontWindow = LumoraAppFixture;

// Keeps the document windows from hearing of their activation, as where the window system
// reports it late or not at all.
class ActivationSwallower : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return event->type() == QEvent::ActivationChange && qobject_cast<CCDocumentWindow *>(watched);
    }
};

TEST_F(InspectorFrontWindow, TheFirstDocumentWindowShowsItsElementAtOnce)
{
    // The program as it starts: no window yet, the inspector to be shown by the first window.
    resetProgram(true);
    ASSERT_FALSE(InspectorController::shared() && InspectorController::shared()->isVisible());
    ActivationSwallower noActivation;
    qApp->installEventFilter(&noActivation);
    CCMainWindowController *controller = openThroughFileOpen(fixturePath, false);
    qApp->removeEventFilter(&noActivation);
    ASSERT_TRUE(controller);
    ASSERT_TRUE(InspectorController::shared() && InspectorController::shared()->isVisible());
    expectShowsElementOf(controller, "the first window, nothing clicked");
}

// A sheet of the front window takes the keyboard (the window system makes it the active
// window): the inspector keeps showing that window's element, and the window's commands wait for
// the sheet. Save As… is the save panel over the window, Insert > Date & Time… a sheet of the
// window, Window > Import > Files and Data first asks for a text file in a panel over it.
TEST_F(InspectorFrontWindow, ASheetOfTheFrontWindowKeepsItsElementShown)
{
    ASSERT_TRUE(window);
    expectShowsElementOf(window, "before the sheets");
    struct Case
    {
        QStringList path;
        const char *what;
        const char *importSource; // the pane's source to choose when the pane was only just made
    };
    const QList<Case> cases{
        {{QStringLiteral("File"), QStringLiteral("Save As\u2026")}, "the save panel", nullptr},
        {{QStringLiteral("Insert"), QStringLiteral("Date & Time\u2026")}, "the date and time sheet", nullptr},
        {{QStringLiteral("Window"), QStringLiteral("Import"), QStringLiteral("Files and Data")}, "the import's file panel", "data file"},
    };
    QSettings().setValue(QStringLiteral("FTImportDataLastItemID"), QStringLiteral("data file"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int sheets = 0;
        CCMainWindowController *front = window;
        QAction *zoomIn = item("View", "Zoom In");
        ASSERT_TRUE(zoomIn);
        ModalCloser closer([&](QWidget *dialog) {
            ++sheets;
            // The sheet becomes the active window, as the window system makes it.
            QApplication::setActiveWindow(dialog->window());
            lumora::test::drainEvents();
            expectShowsElementOf(front, c.what);
            CCMainMenuBar::shared()->validateForDisplay();
            EXPECT_FALSE(zoomIn->isEnabled()) << "the window's commands wait for the sheet";
        });
        ASSERT_TRUE(trigger(itemAt(c.path)));
        if (c.importSource && !QTest::qWaitFor([&] { return sheets > 0; }, 1000)) {
            CCatalogTabView *sources = CCatalogTabView::of(window);
            CCDCatalogMediaView *pane = sources && sources->importMediaController() ? sources->importMediaController()->view() : nullptr;
            ASSERT_TRUE(pane);
            QComboBox *popup = pane->importSourcePopup();
            for (int i = 0; i < popup->count(); ++i)
                if (popup->itemData(i, Qt::UserRole + 1).toString() == QLatin1String(c.importSource))
                    Q_EMIT popup->activated(i);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheets > 0 && !QApplication::activeModalWidget(); }, 10000));
        lumora::test::drainEvents();
        QApplication::setActiveWindow(window->window());
        lumora::test::drainEvents();
        expectShowsElementOf(window, "after the sheet");
        CCMainMenuBar::shared()->validateForDisplay();
        EXPECT_TRUE(zoomIn->isEnabled());
    }
}

} // namespace
