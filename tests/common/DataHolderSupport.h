#pragma once

// Picture data holders as the data-holder tests lay them out on a design element.

#include "foundation/CDDImage.h"
#include "model/CFTCoreDoc.h"
#include "model/CFTPicture.h"

#include <QColor>
#include <QImage>
#include <QList>

namespace lumora::test {

// A small picture of one colour.
inline QImage filledPicture(const QColor &colour)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Four grey pictures in a row at the top of the element: the third is no data holder and the
// fourth lies on the background. Answers the three replaceable ones in order.
inline QList<CFTPicture *> addHolderPictures(CFTCoreDoc *element)
{
    QList<CFTPicture *> holders;
    for (int i = 0; i < 4; ++i) {
        auto *picture = new CFTPicture();
        picture->setObjectImage(CDDImage::fromImage(filledPicture(Qt::gray)));
        picture->SetOrigin(10 + 50 * i, 10);
        picture->SetSize(40, 30);
        picture->setReplaceable(i != 2);
        element->AddObject(picture, 0, i == 3, false);
        if (i != 2)
            holders << picture;
    }
    return holders;
}

} // namespace lumora::test
