#include "inspector/AInspectorController.h"
#include "inspector/DesignSheetView.h"
#include "inspector/TextSheetView.h"

// The product's sections register here: the design element, text, barcode and field sections,
// the presets, and the product's rows on the shared sheets.
void InspectorRegisterProductSections()
{
    InspectorController::registerSection(QStringLiteral("documentView"), [](InspectorController *inspector) -> QWidget * {
        auto *view = new CCDesignElementSheetView(inspector);
        QObject::connect(view, &CCDesignElementSheetView::layoutChanged, inspector, &InspectorController::setNeedsLayout);
        return view;
    });
    // The Text sheet holds the barcode and field sections; showing or hiding one of them
    // sizes the window again.
    InspectorController::registerSection(QStringLiteral("textView"), [](InspectorController *inspector) -> QWidget * {
        auto *view = new CCTextSheetView(inspector);
        QObject::connect(view, &CCTextSheetView::layoutChanged, inspector, &InspectorController::setNeedsLayout);
        return view;
    });
}
