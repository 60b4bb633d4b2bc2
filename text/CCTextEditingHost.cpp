/*
 * Keeps two process-wide pointers, the front window's host and the shared field editor, and
 * deletes neither; the registered maker supplies the field editor on first demand.
 */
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
std::function<CCFieldEditorSession *()> &maker()
{
    static std::function<CCFieldEditorSession *()> m;
    return m;
}
} // namespace

CCFieldEditorSession *CCFieldEditorSession::shared()
{
    // A maker that returns null is asked again on the next call, and setShared(nullptr) also makes
    // the next call ask it.
    if (!gSharedFieldEditor && maker())
        gSharedFieldEditor = maker()();
    return gSharedFieldEditor;
}

void CCFieldEditorSession::setMaker(std::function<CCFieldEditorSession *()> m)
{
    maker() = std::move(m);
}

void CCFieldEditorSession::setShared(CCFieldEditorSession *editor)
{
    gSharedFieldEditor = editor;
}
