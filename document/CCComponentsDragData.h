#pragma once

#include <QMimeData>

#include <vector>

class CCTextLook;
class CCTextStorage;
class CFTComponent;
using FTComponentList = std::vector<CFTComponent *>;

// Drag data whose components are made for the drag in this process (a text box of imported
// records): nothing is written when the drag starts. A canvas of this process takes the
// components as made; whoever reads the data by type (another program, a drop reading the
// components' document data) gets it written at that moment.
class CCComponentsDragData : public QMimeData
{
    Q_OBJECT
public:
    ~CCComponentsDragData() override;
    // The dragged components, made anew at each call (the caller owns them); none when they
    // cannot be made.
    virtual FTComponentList makeComponents() const = 0;
    // Whether the dragged text can be poured into a holder of that look (below); where it
    // cannot, the drop lays the look over the whole text itself.
    virtual bool canPourInto(const CCTextLook &look) const;
    // Pours the dragged text into a text holder's own text `into`, emptied, as the holder's
    // `look` laid over the text and the holder's columns (set from the text's cells with
    // `columns`, its default stops otherwise) would leave it: what a box `height` points high
    // shows at once, the rest as the window waits for input.
    virtual void pourInto(CCTextStorage *into, const CCTextLook &look, bool columns, double height) const;
};
