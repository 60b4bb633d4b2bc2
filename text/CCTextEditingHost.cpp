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

#include "text/CCFieldEditorSession.h"

namespace {
CCFieldEditorSession *gSharedFieldEditor = nullptr;
}

CCFieldEditorSession *CCFieldEditorSession::shared()
{
    return gSharedFieldEditor;
}

void CCFieldEditorSession::setShared(CCFieldEditorSession *editor)
{
    gSharedFieldEditor = editor;
}
