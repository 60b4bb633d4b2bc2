#pragma once

#include "foundation/CDDColor.h"

#include <QImage>

class CDDDrawable;
class CDDDrawer;

// The drop shadow of a component: an offset (kept also in polar form, which the inspector
// edits), a blur radius and a colour. It draws from a cached image of the component's blurred
// silhouette; the blur is computed here and follows the device scale, so print and export
// show the shadow the screen shows.
class CDDShadow
{
public:
    CDDShadow();
    CDDShadow(double offsetX, double offsetY, double blurRadius, const CDDColor *colour);
    CDDShadow(const CDDShadow &other);
    CDDShadow &operator=(const CDDShadow &other);
    virtual ~CDDShadow();

    void copy(const CDDShadow *other);

    double getShadowOffsetX() const { return m_offsetX; }
    double getShadowOffsetY() const { return m_offsetY; } // positive: up the page
    double getShadowBlurRadius() const { return m_blur; }
    const CDDColor *getShadowColor() const { return &m_color; }
    double getAngle() const { return m_angle; }
    double getDistance() const { return m_distance; }

    void setShadowOffset(double dx, double dy);
    void setAngle(const double &angle);
    void setDistance(const double &distance);
    void setShadowBlurRadius(double radius);
    void setShadowColor(const CDDColor *colour);

    // Draws the shadow of `component` through the drawer's painter.
    void draw(CDDDrawable *component, const CDDDrawer *drawer);

    // The owner changed the component in a way the cache does not see (its outline, picture).
    void invalidateCache() { m_cacheValid = false; }
    bool isCacheValid() const { return m_cacheValid; }
    const QImage &cachedImage() const { return m_cache; }
    // The render scale for a device scale and blur radius.
    static double renderScale(double deviceScale, double blurRadius);
    // How many silhouettes have been rendered in this run (all shadows).
    static int renderCount();

    // Blurs the alpha of `image` (premultiplied ARGB) in place with a Gaussian-like kernel of
    // standard deviation `sigma` pixels.
    static void blurAlpha(QImage &image, double sigma);

private:
    double m_offsetX = 10, m_offsetY = -10;
    float m_blur = 10;
    CDDColor m_color;
    double m_angle;
    double m_distance;

    QImage m_cache;
    bool m_cacheValid = false;
    struct CacheParams
    {
        double res = 0, sizeX = 0, sizeY = 0, angle = 0;
        QRgb fill = 0, outline = 0;
        bool hasFill = false, hasOutline = false;
        double outlineWidth = 0;
        double opacity = 1;
    } m_params;
};
