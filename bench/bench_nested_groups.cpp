// A chain of 100 nested groups (each group holding the one before and one leaf of its own: a
// shape, a text box or a picture) against the same 100 leaves ungrouped: Lumorapeek's preview of the saved document (read,
// drawn into a 400 × 400 image, let go) and the canvas's full redraw. Nesting must cost what
// the leaves cost: each nested figure within 2 times its flat one.

#include "BenchShapesWindow.h"

#include "QuickLookGenerator/CCDDocumentGenerator.h"
#include "foundation/CDDArchive.h"
#include "foundation/FTDocumentPackage.h"
#include "model/CFTADocument.h"
#include "model/CFTDocumentController.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTGroup.h"
#include "model/CFTPicture.h"
#include "model/CFTTextExt.h"
#include "foundation/CDDImage.h"
#include "model/FTComponentClasses.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kLeaves = 100;

// `kLeaves` leaves on a 340-point page: nested, the last group holds the group before and the
// last leaf, down to the first group holding the first leaf alone.
// Shapes, text boxes and pictures in turn.
CFTComponent *leaf(int i)
{
    const double x = 20 + (i % 10) * 30, y = 20 + (i / 10) * 30;
    if (i % 3 == 1) {
        auto *text = new CFTTextExt(x, y, 24, 24);
        text->SetString(CDDString(QStringLiteral("Track %1").arg(i)));
        return text;
    }
    if (i % 3 == 2) {
        auto *picture = new CFTPicture;
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 3, 200, 200));
        picture->setObjectImage(CDDImage::fromImage(image));
        picture->SetOrigin(x, y);
        picture->SetSize(24, 24);
        return picture;
    }
    auto *shape = new CFTFilledBasicShape(x, y, 24, 24, nullptr);
    shape->SetFilled(true);
    return shape;
}

void addLeaves(CFTCoreDoc *element, bool nested)
{
    CFTComponent *chain = nullptr;
    for (int i = 0; i < kLeaves; ++i) {
        CFTComponent *shape = leaf(i);
        if (!nested) {
            element->AddObject(shape, 0, false, false);
            continue;
        }
        chain = new CFTGroup(chain ? FTComponentList{chain, shape} : FTComponentList{shape});
    }
    if (chain)
        element->AddObject(chain, 0, false, false);
}

bool writeDocument(const QString &package, bool nested)
{
    FTRegisterComponentClasses();
    CFTDocumentController project;
    auto *disc = new CFTADocument;
    disc->SetLabelSizeX(340);
    disc->SetLabelSizeY(340);
    disc->layout().outerDiameter = 340;
    disc->layout().innerDiameter = 42;
    addLeaves(disc, nested);
    project.AddDocument(disc);
    CDDArchive archive(true, kPackageDocument);
    return project.Serialize(archive) && FTDocumentPackage::write(package, archive.Dettach(), archive.packageContent());
}

// The preview of one request: the package read, element 0 drawn, the model let go.
void BM_PreviewOf100Shapes(benchmark::State &state)
{
    const bool nested = state.range(0) != 0;
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Shapes.voskdoc"));
    if (!writeDocument(package, nested)) {
        state.SkipWithError("the document cannot be written");
        return;
    }
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        CCDDocumentGenerator generator(package);
        if (!generator.hasModel()) {
            state.SkipWithError("the document does not read");
            return;
        }
        QPainter painter(&image);
        generator.drawInContext(&painter, 0, QRectF(0, 0, 400, 400));
    }
    state.SetLabel(nested ? "100 nested groups" : "ungrouped");
}
BENCHMARK(BM_PreviewOf100Shapes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The canvas's whole paint event over the same page.
void BM_CanvasRedrawOf100Shapes(benchmark::State &state)
{
    const bool nested = state.range(0) != 0;
    BenchShapesWindow window(1, 0);
    addLeaves(window.controller->ftDocument(), nested);
    window.controller->setupGeometryForDisplayCurrentPage();
    CCDocView *canvas = window.controller->docView();
    QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        canvas->render(&image);
    state.SetLabel(nested ? "100 nested groups" : "ungrouped");
}
BENCHMARK(BM_CanvasRedrawOf100Shapes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
