#pragma once

#include <QMimeData>

#include <vector>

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
};
