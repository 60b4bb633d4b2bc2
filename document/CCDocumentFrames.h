#pragma once

#include "foundation/FTObjectsGeometry.h"

#include <QList>
#include <QPointer>

#include <vector>

class CCDocument;
class CComponent;

// Puts the wrapped components at their frames and registers the way back (the frames they had)
// as one undo step; the window hears of it once, not once per object.
void CCSetFramesWithUndo(QPointer<CCDocument> document, const QList<QPointer<CComponent>> &objects,
                         const std::vector<FTOldObjectsGeometry> &frames);
