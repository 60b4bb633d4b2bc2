#include "model/CFTCoreDocObstacles.h"

#include "model/CFTCoreDoc.h"

QList<CCWrapObstacle> CFTCoreDocObstacles::GetIntersectPathForRect(const QRectF &rect, double offsetX, double offsetY,
                                                                   double centreX, double centreY, double angle,
                                                                   const CCTextExtContainer *container,
                                                                   textWrap filter) const
{
    QList<CCWrapObstacle> result;
    for (const CFTCoreDoc::WrapObstacle &o :
         m_document->wrapObstaclesForRect(rect, offsetX, offsetY, centreX, centreY, angle, container, filter))
        result.append(CCWrapObstacle{o.path, o.wrapType, o.key});
    return result;
}

const CCTextObstacleSource *CFTCoreDoc::textObstacleSource() const
{
    if (!mObstacles)
        mObstacles = std::make_shared<CFTCoreDocObstacles>(this);
    return mObstacles.get();
}
