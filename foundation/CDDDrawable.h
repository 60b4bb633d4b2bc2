#pragma once

#include "foundation/CDDColor.h"

class CDDDrawer;

// What the drawing layer needs of a page object: the component base class of the model
// implements it. The drawer's drag image and PDF data, and the drop shadow, see components
// only through this interface, so the drawing layer stands below the model.
class CDDDrawable
{
public:
    virtual ~CDDDrawable() = default;

    // The frame before rotation, in document points.
    virtual double GetOriginX() const = 0;
    virtual double GetOriginY() const = 0;
    virtual double GetSizeX() const = 0;
    virtual double GetSizeY() const = 0;
    // Rotation about the frame's centre in radians, and the mirror flags of the frame.
    virtual double GetAngle() const = 0;
    virtual void SetAngle(double angle) = 0;
    virtual bool IsFlipX() const = 0;
    virtual void setFlipX(bool flip) = 0;
    virtual bool IsFlipY() const = 0;
    virtual void setFlipY(bool flip) = 0;

    // The rectangle the drawing covers (document points).
    virtual void GetDrawRect(double *minX, double *minY, double *maxX, double *maxY, bool, bool) const = 0;
    // Draws through the drawer's painter; a component with a shadow draws it first unless the
    // drawer's shadowPass is set.
    virtual void Draw(const CDDDrawer *drawer, bool, bool, bool) = 0;

    // Values the shadow cache depends on. A null colour means none.
    virtual float GetStrokeWidth() const { return 0.0f; }
    virtual const CDDColor *GetStrokeColor() const { return nullptr; }
    virtual const CDDColor *GetFillColor() const { return nullptr; }
    virtual int GetFillingType() const { return 0; }
    virtual double GetImageOpacity() const { return 1.0; }
    virtual int getClassID() const { return -1; }
    // True for the picture component (its shadow takes the picture's opacity).
    virtual bool isPictureComponent() const { return false; }
    // Texts drop any text shadow before they are drawn as a silhouette.
    virtual void removeTextShadow() {}
};
