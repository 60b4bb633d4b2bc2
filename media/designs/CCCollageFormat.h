#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include <vector>

// One picture frame of a collage layout: a rectangle (shape kind 16), a circle (17) or a circle
// sector (45), turned about its centre by an angle kept within -pi..pi.
class CCCollageElementFormat
{
public:
    int elementType() const { return m_elementType; }
    void setElementType(int type) { m_elementType = type; }
    float x() const { return m_x; }
    void setX(float x) { m_x = x; }
    float y() const { return m_y; }
    void setY(float y) { m_y = y; }
    float width() const { return m_width; }
    void setWidth(float width) { m_width = width; }
    float height() const { return m_height; }
    void setHeight(float height) { m_height = height; }
    QRectF rect() const { return QRectF(m_x, m_y, m_width, m_height); }
    void setRect(const QRectF &rect);
    float angle() const { return m_angle; }
    // Wrapped by whole turns into -pi..pi; an angle above pi that lands on the boundary is pi.
    void setAngle(double angle);
    // Polygon: its side count; circle sector: how many equal sectors make the full circle.
    float sideCount() const { return m_sideCount; }
    void setSideCount(float count) { m_sideCount = count; }
    // Polygon: its corner radius; circle sector: the inner radius as a fraction of the outer.
    float curveRadius() const { return m_curveRadius; }
    void setCurveRadius(float radius) { m_curveRadius = radius; }

    // The frame's closed outline laid into `rect`: the inscribed oval (17), the circle sector of
    // the drawing layer (45), else the rectangle. The factor does not change it.
    QPainterPath elementSurfacePathForRect(const QRectF &rect, double koeff) const;

private:
    int m_elementType = 16;
    float m_x = 0, m_y = 0, m_width = 100, m_height = 100;
    float m_angle = 0;
    float m_sideCount = 4;
    float m_curveRadius = 0;
};

// A collage layout: the frames one of seven layout types makes for a count, a spacing and a
// size. Frames are rebuilt from scratch by every rearrangeElements(). A count of 0 makes no frame.
class CCCollageFormat
{
public:
    enum Type {
        PicturePile = 0,
        Mosaic = 1,
        FrameMosaic = 2,
        Grid = 3,
        CircleStar = 4,
        CircleSectorDonut = 5,
        CircleSectorLemon = 6,
    };
    static constexpr int kTypeCount = 7;
    // The layout type's title ("Picture Pile" ... "Circle Sector Lemon"); "" for another type.
    static QString typeTitle(int type);

    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF &size) { m_size = size; }
    unsigned elementCount() const { return m_elementCount; }
    void setElementCount(unsigned count) { m_elementCount = count; }
    float gridSpacing() const { return m_gridSpacing; }
    void setGridSpacing(float spacing) { m_gridSpacing = spacing; }

    const std::vector<CCCollageElementFormat> &elementArray() const { return m_elements; }
    int count() const { return int(m_elements.size()); }
    // Null (and "Invalid element index =<i>" logged) for an index outside the frames.
    const CCCollageElementFormat *elementAtIndex(int index) const;
    void addElement(const CCCollageElementFormat &element) { m_elements.push_back(element); }
    // An index outside the frames does nothing.
    void removeElementAtIndex(int index);
    void removeAll() { m_elements.clear(); }

    // Removes every frame and lays out the current type (another type leaves no frame).
    void rearrangeElements();
    void rearrangeElementsByPicturePileType();
    void rearrangeElementsByMosaicType();
    void rearrangeElementsByFrameMosaicType();
    void rearrangeElementsByGridType();
    void rearrangeElementsByCircleStarType();
    void rearrangeElementsByCircleSectorDonutType();
    void rearrangeElementsByCircleSectorLemonType();
    // The recursive split of `rect` into `count` rectangles.
    void rearrangeElementsByElementCount(int count, const QRectF &rect);
    // A grid of about `count` rectangles in `rect` (rows x columns, which may differ from count).
    void rearrangeElementsByGridWithElementCount(int count, const QRectF &rect);

    // Grid columns and rows for a count (the closest factor pair, the count raised until the
    // pair is close enough); {0, 0} for 0.
    static QPair<int, int> gridColumnsAndRows(unsigned count);

private:
    void addRect(double x, double y, double w, double h);
    void rearrangeElementsBySectors(float curveRadius);

    int m_type = Grid;
    QSizeF m_size{400, 400};
    unsigned m_elementCount = 4;
    float m_gridSpacing = 0;
    std::vector<CCCollageElementFormat> m_elements;
};
