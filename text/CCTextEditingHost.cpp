#include "text/CCTextEditingHost.h"

namespace {
CCTextEditingHost *gFront = nullptr;
}

CCTextEditingHost *CCTextEditingHost::front()
{
    return gFront;
}

void CCTextEditingHost::setFront(CCTextEditingHost *host)
{
    gFront = host;
}
