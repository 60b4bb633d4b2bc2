// The page-thumbnail panel of a 40-page booklet: its refresh after one object edit (the content
// notice of that page, then the repaint of what it marked) against rendering one page preview,
// in the same run, each page holding 300 shapes. Only the edited page's thumbnail renders
// again, so the refresh must stay within 1.5 times the single preview (about 1.1 measured).

#include "BenchFixture.h"
#include "document/CADocument.h"
#include "mainwindow/CCMainWindowInstall.h"
#include "document/CCFormatsCatalogs.h"
#include "mainwindow/CCMainWindowController.h"
#include "mainwindow/CCPageCommands.h"
#include "mainwindow/CCPagesPreview.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreView.h"
#include "model/FTComponentClasses.h"
#include "platform/NotificationCenter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>

namespace {

struct Booklet
{
    Booklet()
    {
        FTRegisterComponentClasses();
        CCInstallFormatsCatalogs();
        // The document windows and their command modules, as the start-up installs them.
        CCMainWindowInstall::install();
        document = std::make_unique<CADocument>();
        controller = new CCMainWindowController(document.get(), document.get());
        controller->window()->resize(1000, 800);
        commands = CCPageCommands::of(controller);
        commands->changeDesignElement(41);
        CFTCoreDoc *element = controller->ftDocument();
        while (element->getSidesCount(false) < 40)
            element->addPage(2, 0, -1);
        for (int p = 0; p < 40; ++p)
            for (int i = 0; i < 300; ++i) {
                CFTComponent *shape = FTViewCreation::makeForTool(i % 2 ? kToolRectangle : kToolCircle, element);
                if (!shape)
                    break;
                shape->SetOrigin(5 + (i * 7) % 200, 5 + (i * 13) % 300);
                shape->SetSize(20, 20);
                element->AddObject(shape, p, false, false);
            }
        NotificationCenter::defaultCenter()->post(CCPageNotices::PagesChanges, controller);
        list = commands->pagesPreviewController()->documentPreviewView()->pagesPreview();
        image = QImage(list->size(), QImage::Format_ARGB32_Premultiplied);
        list->render(&image); // every thumbnail once
    }
    ~Booklet()
    {
        controller->window()->close();
        document.reset();
    }
    std::unique_ptr<CADocument> document;
    CCMainWindowController *controller = nullptr;
    CCPageCommands *commands = nullptr;
    CCDocPagesPreviewCatalog *list = nullptr;
    QImage image;
};

Booklet &booklet()
{
    return benchFixture<Booklet>();
}

void BM_PagePanelRefreshAfterOneEdit(benchmark::State &state)
{
    Booklet &b = booklet();
    CFTComponent *shape = b.controller->ftDocument()->GetComponents(7, false, false).front();
    for (auto _ : state) {
        shape->SetOrigin(shape->GetOriginX() + 1, shape->GetOriginY());
        Notification n;
        n.name = CCPageNotices::ContentOfPagesChanges;
        n.object = QVariant::fromValue(QVariantList{7});
        NotificationCenter::defaultCenter()->post(n);
        // What the panel repaints: the region the notice marked.
        b.list->render(&b.image, QPoint(), QRegion(b.list->cellRect(7)));
    }
    state.counters["pages"] = b.list->rowCount();
}
BENCHMARK(BM_PagePanelRefreshAfterOneEdit)->Unit(benchmark::kMillisecond);

void BM_OnePagePreview(benchmark::State &state)
{
    Booklet &b = booklet();
    for (auto _ : state)
        benchmark::DoNotOptimize(CCRenderPagePreview(b.controller->ftDocument(), 7, false, 68));
}
BENCHMARK(BM_OnePagePreview)->Unit(benchmark::kMillisecond);

} // namespace
