/*
 * Defaults for drag data that cannot pour its text: refuse, and write nothing.
 */
#include "document/CCComponentsDragData.h"

CCComponentsDragData::~CCComponentsDragData() = default;

bool CCComponentsDragData::canPourInto(const CCTextLook &) const
{
    return false;
}

void CCComponentsDragData::pourInto(CCTextStorage *, const CCTextLook &, bool, double) const {}
