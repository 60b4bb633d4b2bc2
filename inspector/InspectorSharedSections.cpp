/*
 * Registers the shared sections by running the geometry, fill and image registrars in turn.
 */
#include "inspector/AInspectorController.h"
#include "inspector/InspectorSections.h"

void InspectorRegisterSharedSections()
{
    InspectorRegisterGeometrySections();
    InspectorRegisterFillSections();
    InspectorRegisterImageSections();
}
