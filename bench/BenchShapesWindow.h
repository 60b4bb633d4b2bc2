#pragma once

// The document window the canvas benchmarks draw and drag in: 1000 × 800 at a display factor
// of 1, over a page of `count` rectangles and circles (4 to 30 points) at random places.

#include "document/CADocument.h"
#include "mainwindow/CCMainWindowInstall.h"
#include "document/CCFormatsCatalogs.h"
#include "mainwindow/CCDocView.h"
#include "mainwindow/CCMainWindowController.h"
#include "model/CFTComponent.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTCoreView.h"
#include "model/FTComponentClasses.h"

#include <memory>
#include <random>

struct BenchShapesWindow
{
    BenchShapesWindow(unsigned seed, int count = 1000)
    {
        FTRegisterComponentClasses();
        CCInstallFormatsCatalogs();
        // The document windows and their command modules, as the start-up installs them.
        CCMainWindowInstall::install();
        document = std::make_unique<CADocument>();
        controller = new CCMainWindowController(document.get(), document.get());
        controller->window()->resize(1000, 800);
        controller->docView()->setDisplayModeFactor(1);
        controller->setupGeometryForDisplayCurrentPage();
        CFTCoreDoc *element = controller->ftDocument();
        const double W = controller->ftView()->getDocumentSizeX(), H = controller->ftView()->getDocumentSizeY();
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> x(0, W - 30), y(0, H - 30), size(4, 30);
        for (int i = 0; i < count; ++i) {
            CFTComponent *shape = FTViewCreation::makeForTool(i % 2 ? kToolRectangle : kToolCircle, element);
            if (!shape)
                break;
            shape->SetOrigin(x(random), y(random));
            shape->SetSize(size(random), size(random));
            element->AddObject(shape, 0, false, false);
        }
    }
    ~BenchShapesWindow()
    {
        controller->window()->close();
        document.reset();
    }
    BenchShapesWindow(const BenchShapesWindow &) = delete;
    BenchShapesWindow &operator=(const BenchShapesWindow &) = delete;

    std::unique_ptr<CADocument> document;
    CCMainWindowController *controller = nullptr;
};
