#include "inspector/InspectorSections.h"

void InspectorRegisterGeometrySections()
{
}
