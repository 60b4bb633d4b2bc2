#pragma once

#include "text/CCTextEditorSession.h"

#include <QSizeF>

#include <functional>

class CDDText;
class QEvent;

// The shared field editor as simple texts drive it: one editor for the whole application that
// edits one text at a time in place (CDDText::startEditing / endEditing). The editing library
// registers it; without it (Lumorapeek) texts are never edited in place.
class CCFieldEditorSession : public CCTextEditorSession
{
public:
    // Shows and edits `text`'s own content through its layout manager (null: none).
    virtual void attachToText(CDDText *text) = 0;
    virtual CDDText *editedText() const = 0;
    // Address mode: keypad Enter, Tab and Shift-Tab end editing.
    virtual void setAddressFieldEditor(bool on) = 0;
    virtual bool isAddressFieldEditor() const = 0;
    virtual void setMinSize(const QSizeF &) {}
    virtual void addToDocumentView() = 0;
    virtual void removeFromDocumentView() = 0;
    virtual void unmarkText() {}
    // Replays the event that started editing: a key is typed, a click places the caret.
    virtual void replayEvent(const QEvent *) {}

    // The shared editor, made by the registered maker when there is none (yet, or any more).
    static CCFieldEditorSession *shared();
    static void setShared(CCFieldEditorSession *editor);
    static void setMaker(std::function<CCFieldEditorSession *()> maker);
};
