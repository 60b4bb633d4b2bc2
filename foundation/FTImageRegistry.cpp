#include "foundation/FTImageRegistry.h"

#include "foundation/CDDImageRegistry.h"

// The QImage face of the one registry of named images (CDDImageRegistry): images registered
// here are kept by the table until their name is removed or given to another image.

QImage FTImageNamed(const QString &name)
{
    const CDDImageRef image = CDDImageRegistry::imageNamed(name);
    return image ? image->image() : QImage();
}

void FTSetImageNamed(const QString &name, const QImage &image)
{
    if (name.isEmpty())
        return;
    if (const CDDImageRef old = CDDImageRegistry::imageNamed(name))
        CDDImageRegistry::clearName(old);
    if (!image.isNull())
        CDDImageRegistry::setName(CDDImage::fromImage(image), name, true);
}
