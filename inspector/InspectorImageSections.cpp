#include "inspector/InspectorSections.h"

void InspectorRegisterImageSections()
{
}
