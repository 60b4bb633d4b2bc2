#include "inspector/AInspectorController.h"

// The product's sections register here: the design element, text, barcode and field sections,
// the presets, and the product's rows on the shared sheets.
void InspectorRegisterProductSections()
{
}
