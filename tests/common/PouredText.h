#pragma once
// What a text holder takes when dragged records are dropped on it and the whole text is made at
// once: the tests of the drop that pours them in a part at a time compare against it.

#include "document/CCComponentsDragData.h"
#include "model/CFTTextExt.h"
#include "text/CCTextAttributes.h"
#include "text/CCTextTabStops.h"

#include <QTextDocument>

#include <memory>

namespace lumora::test {

// The dragged box's text, `holder`'s look laid over it, then its columns: set from the cells
// with `columns`, its default stops otherwise. Null when the drag makes no single text box.
inline std::unique_ptr<QTextDocument> wholeTextInHoldersLook(const CCComponentsDragData &dragged, CFTTextExt &holder,
                                                             bool columns)
{
    const FTComponentList made = dragged.makeComponents();
    auto *box = made.size() == 1 ? dynamic_cast<CFTTextExt *>(made.front()) : nullptr;
    std::unique_ptr<QTextDocument> text = box ? box->GetAttributedString() : nullptr;
    for (CFTComponent *component : made)
        delete component;
    if (!text)
        return nullptr;
    CCText::prepareStorage(text.get());
    holder.block().copyAttributesToString(text.get());
    if (columns)
        adjustTabstopsForString(text.get());
    else
        defaultTabstopsForString(text.get());
    return text;
}

} // namespace lumora::test
