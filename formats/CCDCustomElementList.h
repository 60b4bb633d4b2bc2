#pragma once

#include <QList>
#include <QPainterPath>
#include <QString>
#include <QVariantMap>

// A custom design element: a property-list dictionary ("Name", "Rectangular", "Width",
// "Height", "RectOuterDiameter", "CircOuterDiameter", "InnerDiameter", "RectHoleDiameter",
// "CircHoleDiameter", "CornerRadius", "Units", "Is Ellipse"), lengths in points. The outer and
// hole diameters have one key per shape, so switching the shape back finds them again.
namespace CCDCustomElement {

double doubleValueForKey(const QVariantMap &e, const QString &key);
QString name(const QVariantMap &e);
bool isRectangular(const QVariantMap &e);
double width(const QVariantMap &e);
double height(const QVariantMap &e);
double outerDiameter(const QVariantMap &e);
double innerDiameter(const QVariantMap &e);
double holeDiameter(const QVariantMap &e);
double cornerRadius(const QVariantMap &e);
int units(const QVariantMap &e);
bool isEllipse(const QVariantMap &e);
bool hasValidOuterDiameter(const QVariantMap &e);

QVariantMap elementWithName(const QString &name);
void setName(QVariantMap &e, const QString &name);
void setRectangular(QVariantMap &e, bool rectangular);
void setWidth(QVariantMap &e, double v);
void setHeight(QVariantMap &e, double v);
// The shape-dependent writers pick their key from the shape at the time of the call.
void setOuterDiameter(QVariantMap &e, double v);
void setInnerDiameter(QVariantMap &e, double v);
void setHoleDiameter(QVariantMap &e, double v);
void setCornerRadius(QVariantMap &e, double v);
void setUnits(QVariantMap &e, int units);
void setEllipse(QVariantMap &e, bool ellipse);

} // namespace CCDCustomElement

// What the outline of a custom element is computed from.
struct _CCDCustomElementRepresentation
{
    bool _isRectangular = false;
    double _width = 0;
    double _height = 0;
    double _outerDiameter = 0;
    double _innerDiameter = 0;
    double _holeDiameter = 0;
    double _cornerRadius = 0;

    void setElement(const QVariantMap &element);
    // The outline in the element's own coordinates (origin at the lower left, y up): outer
    // outlines anticlockwise, holes clockwise, filled with the winding rule. `width` and
    // `height` receive the size of the box the outline lies in.
    QPainterPath getElementPath(double *width, double *height) const;
};

// The user's custom design elements, kept in the preferences under "CustomDesignElementList".
class CCDCustomElementList
{
public:
    // Made and loaded on first use.
    static CCDCustomElementList &getShared();

    QList<QVariantMap> &array() { return m_elements; }
    const QList<QVariantMap> &array() const { return m_elements; }
    int count() const { return int(m_elements.size()); }
    const QVariantMap *elementAtIndex(int index) const;
    const QVariantMap *elementWithName(const QString &name) const;
    // An index equal to the count appends; a larger one is logged and ignored.
    void insertElement(const QVariantMap &element, int index);
    // A bad index is ignored.
    void replaceElement(const QVariantMap &element, int index);
    // A bad index is logged and ignored.
    void removeElementAtIndex(int index);

    // Refills the list from the preferences (unsaved edits are dropped).
    void load();
    // Writes the whole list to the preferences at once.
    void store();
    // Takes the list out of the preferences and empties it.
    void remove();

    // Forgets the shared list (tests only).
    static void resetForTesting();

private:
    QList<QVariantMap> m_elements;
};
