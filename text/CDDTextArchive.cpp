// How a text writes itself into the document archive and reads itself back.
//
// The content is stored in the text-storage coding (every paragraph style and character
// attribute, data-field tags, list marks and anchors included). An empty content stores only
// the default text under "<key>::DefValue"; reading that form restores the default style alone.
#include "foundation/CDDArchive.h"

#include "text/CCTextStorageCoding.h"
#include "text/CDDText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void CDDArchive::SetData(const char *key, const CDDText &text) const
{
    const bool empty = text.isEmpty();
    SetTextData(key, empty, empty ? QByteArray() : CCTextStorageCoding::encode(*text.contents()),
                empty ? CCTextStorageCoding::encode(*text.defaultText()) : QByteArray());
}

bool CDDArchive::GetData(const char *key, CDDText &text) const
{
    QByteArray encoded;
    bool isDefault = false;
    if (!GetTextData(key, &encoded, &isDefault))
        return false;
    QTextDocument decoded;
    QString why;
    if (!CCTextStorageCoding::decode(encoded, &decoded, &why)) {
        noteLeftOut(QStringLiteral("A text of the document was left out: %1.").arg(why));
        return false;
    }
    if (!isDefault) {
        text.setAttributedString(decoded);
        return true;
    }
    // The attributes of the default text's first character become the text's default style.
    QTextCursor cursor(&decoded);
    cursor.setPosition(decoded.isEmpty() ? 0 : 1);
    CCTextAttributes attributes;
    attributes.character = cursor.charFormat();
    attributes.paragraph = cursor.blockFormat();
    text.SetFontAttr(attributes, false);
    return true;
}
