#pragma once

#include <QPainterPath>

// How text passes an obstacle; the text engine interprets the values.
using textWrap = int;

// The obstacle that text flows around: a component's outline placed where the component is,
// grown by the wrap inset, with the wrap type that says where text may pass.
class CDDWrappingPath
{
public:
    // Places `path` (mirrored as asked, grown by the inset about its centre, rotated by angle).
    CDDWrappingPath(const QPainterPath &path, textWrap type, double inset, double angle, bool flipX, bool flipY);

    const QPainterPath &getPath() const { return m_path; }
    textWrap getWrapType() const { return m_wrapType; }
    void setWrapType(textWrap type) { m_wrapType = type; }
    double getInset() const { return m_inset; }
    // The stored inset only; the owner builds a new wrapping path to grow the outline again.
    void setInset(double inset) { m_inset = inset; }
    double getAngle() const { return m_angle; }

    void transformPath(bool flipX, bool flipY);

private:
    QPainterPath m_path;
    textWrap m_wrapType;
    double m_inset;
    double m_angle;
};
