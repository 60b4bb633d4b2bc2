#pragma once

#include "text/CCTextWrap.h"

class CFTCoreDoc;

// The core document's obstacle query as the text containers of linked text boxes call it.
class CFTCoreDocObstacles : public CCTextObstacleSource
{
public:
    explicit CFTCoreDocObstacles(const CFTCoreDoc *document)
        : m_document(document)
    {
    }

    QList<CCWrapObstacle> GetIntersectPathForRect(const QRectF &rect, double offsetX, double offsetY, double centreX,
                                                  double centreY, double angle, const CCTextExtContainer *container,
                                                  textWrap filter) const override;

private:
    const CFTCoreDoc *m_document;
};
