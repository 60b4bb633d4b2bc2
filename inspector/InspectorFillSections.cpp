#include "inspector/InspectorSections.h"

void InspectorRegisterFillSections()
{
}
