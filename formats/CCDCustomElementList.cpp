/*
 * Keeps the user's design elements as property maps, reads and writes them through accessors that
 * depend on the shape, and turns an element into a painter path. The presence of the rectangular
 * key selects the outer and hole diameter keys, so the shape has to be set before those values.
 * The representation copies the resolved numbers and computes the outline from them alone. The
 * list is loaded at first use, and edits stay in memory until store() is called.
 */
#include "formats/CCDCustomElementList.h"

#include "formats/FTFormatsXml.h"
#include "formats/FTPathArcs.h"
#include "platform/Preferences.h"

#include <QSettings>
#include <QtMath>

#include <memory>

namespace {

const QString kName = QStringLiteral("Name");
const QString kRectangular = QStringLiteral("Rectangular");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kRectOuter = QStringLiteral("RectOuterDiameter");
const QString kCircOuter = QStringLiteral("CircOuterDiameter");
const QString kInner = QStringLiteral("InnerDiameter");
const QString kRectHole = QStringLiteral("RectHoleDiameter");
const QString kCircHole = QStringLiteral("CircHoleDiameter");
const QString kCorner = QStringLiteral("CornerRadius");
const QString kUnits = QStringLiteral("Units");
const QString kEllipse = QStringLiteral("Is Ellipse");
const QString kListKey = QStringLiteral("CustomDesignElementList");

// A smart pointer rather than a plain static object, so that resetForTesting can drop the list and
// the next getShared loads it afresh.
std::unique_ptr<CCDCustomElementList> &shared()
{
    static std::unique_ptr<CCDCustomElementList> list;
    return list;
}

} // namespace

namespace CCDCustomElement {

// A missing key or a value that is no number gives 0, which callers cannot tell from a stored 0.
double doubleValueForKey(const QVariantMap &e, const QString &key)
{
    return e.value(key).toDouble();
}
QString name(const QVariantMap &e)
{
    return e.value(kName).toString();
}
// Only the key's presence counts: a stored "0" would still mean rectangular, which is why
// setRectangular removes the key for a round element.
bool isRectangular(const QVariantMap &e)
{
    return e.contains(kRectangular);
}
// A round element answers its circle's diameter for both sides, so what setWidth or setHeight
// wrote stays unread until the element is rectangular.
double width(const QVariantMap &e)
{
    return doubleValueForKey(e, isRectangular(e) ? kWidth : kCircOuter);
}
double height(const QVariantMap &e)
{
    return doubleValueForKey(e, isRectangular(e) ? kHeight : kCircOuter);
}
double outerDiameter(const QVariantMap &e)
{
    return doubleValueForKey(e, isRectangular(e) ? kRectOuter : kCircOuter);
}
double innerDiameter(const QVariantMap &e)
{
    return doubleValueForKey(e, kInner);
}
double holeDiameter(const QVariantMap &e)
{
    return doubleValueForKey(e, isRectangular(e) ? kRectHole : kCircHole);
}
double cornerRadius(const QVariantMap &e)
{
    return isRectangular(e) ? doubleValueForKey(e, kCorner) : 0;
}
int units(const QVariantMap &e)
{
    return e.value(kUnits).toInt();
}
// The value is cut to an integer first: 1 or true is an ellipse, 0.5 is not.
bool isEllipse(const QVariantMap &e)
{
    return int(doubleValueForKey(e, kEllipse)) != 0;
}
// A round element needs a diameter larger than its hole. For a rectangle the circle must lie
// strictly between the two sides: 100 by 60 accepts 80, but neither 60 nor 100.
bool hasValidOuterDiameter(const QVariantMap &e)
{
    const double d = outerDiameter(e);
    if (!isRectangular(e))
        return d > holeDiameter(e);
    const double w = width(e), h = height(e);
    return d > qMin(w, h) && d < qMax(w, h);
}

// The new element has no shape key and no diameter, so it counts as round and its outline is empty
// until a diameter is set.
QVariantMap elementWithName(const QString &name)
{
    return QVariantMap{{kName, name}};
}
void setName(QVariantMap &e, const QString &name)
{
    e.insert(kName, name);
}
void setRectangular(QVariantMap &e, bool rectangular)
{
    if (rectangular)
        e.insert(kRectangular, QStringLiteral("1"));
    else
        e.remove(kRectangular);
}
void setWidth(QVariantMap &e, double v)
{
    e.insert(kWidth, v);
}
void setHeight(QVariantMap &e, double v)
{
    e.insert(kHeight, v);
}
// Writing 300 while round and then switching to rectangular leaves 300 under CircOuterDiameter,
// while outerDiameter() now reads RectOuterDiameter.
void setOuterDiameter(QVariantMap &e, double v)
{
    e.insert(isRectangular(e) ? kRectOuter : kCircOuter, v);
}
void setInnerDiameter(QVariantMap &e, double v)
{
    e.insert(kInner, v);
}
void setHoleDiameter(QVariantMap &e, double v)
{
    e.insert(isRectangular(e) ? kRectHole : kCircHole, v);
}
void setCornerRadius(QVariantMap &e, double v)
{
    e.insert(kCorner, v);
}
void setUnits(QVariantMap &e, int units)
{
    e.insert(kUnits, units);
}
void setEllipse(QVariantMap &e, bool ellipse)
{
    e.insert(kEllipse, ellipse);
}

} // namespace CCDCustomElement

void _CCDCustomElementRepresentation::setElement(const QVariantMap &e)
{
    _isRectangular = CCDCustomElement::isRectangular(e);
    _width = CCDCustomElement::width(e);
    _height = CCDCustomElement::height(e);
    _outerDiameter = CCDCustomElement::outerDiameter(e);
    _innerDiameter = CCDCustomElement::innerDiameter(e);
    _holeDiameter = CCDCustomElement::holeDiameter(e);
    _cornerRadius = CCDCustomElement::cornerRadius(e);
}

QPainterPath _CCDCustomElementRepresentation::getElementPath(double *width, double *height) const
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const double d = _outerDiameter, r = d / 2, h = _holeDiameter;
    if (!_isRectangular) {
        if (width)
            *width = d;
        if (height)
            *height = d;
        if (r <= 0)
            return path;
        FTAppendArc(path, QPointF(r, r), r, 0, 360, false);
        path.closeSubpath();
        // A hole as wide as the disc is left out. The move goes to the hole's point at angle 0, so
        // no line joins it to the outer circle: diameter 340 with hole 40 starts at (190, 170).
        // Running against the outer circle brings the winding count inside the hole to 0, which
        // keeps it unfilled.
        if (h > 0 && h < d) {
            path.moveTo(r + h / 2, r);
            FTAppendArc(path, QPointF(r, r), h / 2, 0, -360, true);
            path.closeSubpath();
        }
        return path;
    }
    const double w = _width, ht = _height, c = _cornerRadius;
    const double m = qMin(w, ht), big = qMax(w, ht);
    if (width)
        *width = w;
    if (height)
        *height = ht;
    const QPointF centre(w / 2, ht / 2);
    // The circle cuts the ends off the rectangle, and the corner radius is not used. Angle a is
    // half the arc that fits between the long sides: width 60, height 100 and diameter 80 give
    // asin(30/40), about 48.6 degrees, so the upper arc runs from 41.4 to 138.6 and ends on x = 60
    // and x = 0. As the shorter side is below the diameter, the argument of asin stays below 1.
    // The reported size remains 60 by 100.
    if (m < d && d < big) {
        if (ht > w) {
            const double a = qRadiansToDegrees(std::asin((w / 2) / r));
            FTAppendArc(path, centre, r, 90 - a, 90 + a, false);
            FTAppendArc(path, centre, r, 270 - a, 270 + a, false);
        } else {
            const double a = qRadiansToDegrees(std::asin((ht / 2) / r));
            FTAppendArc(path, centre, r, -a, a, false);
            FTAppendArc(path, centre, r, 180 - a, 180 + a, false);
        }
        path.closeSubpath();
    } else if (c == 0 || c > m) {
        // Anticlockwise with y up.
        path.moveTo(0, 0);
        path.lineTo(w, 0);
        path.lineTo(w, ht);
        path.lineTo(0, ht);
        path.closeSubpath();
    } else {
        // Starts on the lower edge just past the first corner, so that the last of the four arcs
        // comes back to this point.
        path.moveTo(c, 0);
        FTAppendArcFromPoint(path, QPointF(w, 0), QPointF(w, ht - c), c);
        FTAppendArcFromPoint(path, QPointF(w, ht), QPointF(c, ht), c);
        FTAppendArcFromPoint(path, QPointF(0, ht), QPointF(0, c), c);
        FTAppendArcFromPoint(path, QPointF(0, 0), QPointF(c, 0), c);
        path.closeSubpath();
    }
    // Measured against the shorter side, which also fits the cut outline, since its circle is
    // wider than that side.
    if (h > 0 && h < m) {
        path.moveTo(w / 2 + h / 2, ht / 2);
        FTAppendArc(path, centre, h / 2, 0, -360, true);
        path.closeSubpath();
    }
    return path;
}

CCDCustomElementList &CCDCustomElementList::getShared()
{
    if (!shared()) {
        shared() = std::make_unique<CCDCustomElementList>();
        shared()->load();
    }
    return *shared();
}

// The pointer leads into the list itself, so it must not be kept across an insertion, a removal or
// a load.
const QVariantMap *CCDCustomElementList::elementAtIndex(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return &m_elements[index];
}

const QVariantMap *CCDCustomElementList::elementWithName(const QString &name) const
{
    // An element without a name reads as an empty name; the contains test keeps it from matching a
    // search for one. Among duplicates the first wins.
    for (const QVariantMap &e : m_elements)
        if (e.value(kName).toString() == name && e.contains(kName))
            return &e;
    return nullptr;
}

void CCDCustomElementList::insertElement(const QVariantMap &element, int index)
{
    if (index < 0 || index > count()) {
        FTFormatsXml::log(QStringLiteral("CCDCustomElementList(insertElement:atIndex:): Invalid index=%1; (count=%2)")
                              .arg(index)
                              .arg(count()));
        return;
    }
    m_elements.insert(index, element);
}

void CCDCustomElementList::replaceElement(const QVariantMap &element, int index)
{
    if (index >= 0 && index < count())
        m_elements[index] = element;
}

void CCDCustomElementList::removeElementAtIndex(int index)
{
    if (index < 0 || index >= count()) {
        FTFormatsXml::log(QStringLiteral("CCDCustomElementList(removeElementAtIndex:): Invalid index=%1; (count=%2)")
                              .arg(index)
                              .arg(count()));
        return;
    }
    m_elements.removeAt(index);
}

void CCDCustomElementList::load()
{
    // The stored list is read whether or not the user settings file holds size presets: the
    // dialog keeps storing custom elements here, and they must come back at the next start.
    m_elements.clear();
    const QVariantList stored = lumora::prefs::store().value(kListKey).toList();
    // Only entries that are exactly maps are taken over. Others are dropped here, and so the next
    // store() writes the list without them.
    for (const QVariant &entry : stored)
        if (entry.canConvert<QVariantMap>() && entry.typeId() == QMetaType::QVariantMap)
            m_elements.append(entry.toMap());
}

void CCDCustomElementList::store()
{
    QVariantList list;
    list.reserve(m_elements.size());
    for (const QVariantMap &e : m_elements)
        list.append(e);
    QSettings settings;
    settings.setValue(kListKey, list);
    settings.sync();
}

// The list in memory is emptied too, or a later store() would bring the removed elements back.
void CCDCustomElementList::remove()
{
    QSettings settings;
    settings.remove(kListKey);
    settings.sync();
    m_elements.clear();
}

// References and element pointers taken from the shared list before this call are invalid
// afterwards.
void CCDCustomElementList::resetForTesting()
{
    shared().reset();
}
