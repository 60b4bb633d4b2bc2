#include "document/CCComponentsDragData.h"

CCComponentsDragData::~CCComponentsDragData() = default;
