// Custom design elements: the record, its outline, and the list kept in the preferences.

#include "FormatsTestSupport.h"

#include "formats/CCDCustomElementList.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>

using namespace formatstest;
namespace ce = CCDCustomElement;

// A record keeps separate diameters for its circular and its rectangular form, and the readers and
// writers pick the set that matches the current form. Changing the form therefore hides values
// without losing them. The corner radius is stored once and reads as 0 while the element is
// circular.
TEST(CustomElement, RecordReadersAndWriters)
{
    QVariantMap e = ce::elementWithName(QStringLiteral("Only a name"));
    EXPECT_FALSE(ce::isRectangular(e));
    EXPECT_EQ(ce::width(e), 0);
    EXPECT_EQ(ce::units(e), 0);
    EXPECT_FALSE(ce::isEllipse(e));
    ce::setOuterDiameter(e, 300);
    ce::setHoleDiameter(e, 40);
    ce::setCornerRadius(e, 5);
    // A circular element has no width or height of its own; both are read from the outer diameter.
    EXPECT_EQ(ce::width(e), 300);
    EXPECT_EQ(ce::height(e), 300);
    EXPECT_EQ(ce::cornerRadius(e), 0) << "a circular element has no corners";
    EXPECT_TRUE(ce::hasValidOuterDiameter(e));
    ce::setRectangular(e, true);
    EXPECT_EQ(ce::outerDiameter(e), 0) << "the rectangular key, never set";
    EXPECT_EQ(ce::holeDiameter(e), 0);
    EXPECT_EQ(ce::cornerRadius(e), 5);
    // Both rectangular diameters are still 0 here, and the outer one has to be larger than the
    // hole to be valid.
    EXPECT_FALSE(ce::hasValidOuterDiameter(e));
    ce::setRectangular(e, false);
    EXPECT_EQ(ce::outerDiameter(e), 300) << "switching back finds the circular values";
    ce::setHoleDiameter(e, 300);
    EXPECT_FALSE(ce::hasValidOuterDiameter(e)) << "outer equal to the hole";
    ce::setEllipse(e, true);
    ce::setUnits(e, 1);
    EXPECT_TRUE(ce::isEllipse(e));
    EXPECT_EQ(ce::units(e), 1);
}

// Builds an element from each row, asks for its outline and tests single points against it, so the
// shape is checked without depending on how the path is put together.
TEST(CustomElement, Outlines)
{
    struct Case
    {
        const char *name;
        bool rectangular;
        double w, h, outer, hole, corner;
        QSizeF box;
        // Points in the outline's own coordinates, with the origin at the top left of the box, and
        // whether each lies inside.
        std::vector<std::pair<QPointF, bool>> probes;
    };
    // In the first case a circle of diameter 80 around (50, 25) cuts the 100 by 50 rectangle. At
    // mid height it reaches from x = 10 to x = 90, so (1, 25) is outside and (12, 25) inside,
    // while (50, 1) is only 24 from the centre and stays in.
    const Case cases[] = {
        {"clipped by its outer diameter: flat top and bottom", true, 100, 50, 80, 0, 0, {100, 50},
         {{{50, 1}, true}, {{1, 25}, false}, {{12, 25}, true}, {{2, 2}, false}, {{98, 48}, false}}},
        {"taller than wide: flat sides", true, 50, 100, 80, 0, 0, {50, 100}, {{{1, 50}, true}, {{25, 1}, false}}},
        {"outer diameter equal to a side: the rectangle", true, 100, 50, 50, 0, 0, {100, 50}, {{{1, 1}, true}}},
        {"square never clipped", true, 100, 100, 120, 0, 0, {100, 100}, {{{1, 1}, true}}},
        {"rounded corners", true, 100, 50, 0, 0, 10, {100, 50}, {{{1, 1}, false}, {{50, 1}, true}, {{99, 49}, false}}},
        {"corner above the smaller side: plain", true, 100, 50, 0, 0, 60, {100, 50}, {{{1, 1}, true}}},
        {"hole", true, 100, 50, 0, 20, 0, {100, 50}, {{{50, 25}, false}, {{50, 10}, true}}},
        {"hole as large as the smaller side is left out", true, 100, 50, 0, 50, 0, {100, 50}, {{{50, 25}, true}}},
        {"disc with a hole", false, 0, 0, 120, 40, 0, {120, 120}, {{{60, 60}, false}, {{60, 10}, true}, {{3, 3}, false}}},
        {"disc with a hole as large as itself", false, 0, 0, 120, 120, 0, {120, 120}, {{{60, 60}, true}}},
    };
    for (const Case &c : cases) {
        QVariantMap e = ce::elementWithName(QStringLiteral("e"));
        // Has to come before the diameters, because their setters store under the keys of the
        // current form.
        ce::setRectangular(e, c.rectangular);
        ce::setWidth(e, c.w);
        ce::setHeight(e, c.h);
        ce::setOuterDiameter(e, c.outer);
        ce::setHoleDiameter(e, c.hole);
        ce::setCornerRadius(e, c.corner);
        _CCDCustomElementRepresentation r;
        r.setElement(e);
        // Negative starting values show that getElementPath fills in both sizes.
        double w = -1, h = -1;
        const QPainterPath path = r.getElementPath(&w, &h);
        // Under this rule a hole drawn in the same direction as the outline would be filled, so
        // the probes at the centre also check how the hole is made.
        EXPECT_EQ(path.fillRule(), Qt::WindingFill) << c.name;
        EXPECT_EQ(QSizeF(w, h), c.box) << c.name;
        for (const auto &[point, inside] : c.probes)
            EXPECT_EQ(path.contains(point), inside) << c.name << " at " << point.x() << ", " << point.y();
        const QRectF bounds = path.boundingRect();
        EXPECT_LE(bounds.right(), c.box.width() + 0.01) << c.name;
        EXPECT_LE(bounds.bottom(), c.box.height() + 0.01) << c.name;
    }
}

TEST(CustomElement, ListKeptInThePreferences)
{
    SettingsScope settings;
    CCDCustomElementList &list = CCDCustomElementList::getShared();
    EXPECT_EQ(list.count(), 0);
    list.insertElement(ce::elementWithName(QStringLiteral("B")), 0);
    list.insertElement(ce::elementWithName(QStringLiteral("A")), 0);
    // Index 2 equals the count, which is allowed when inserting and appends. The list is now A, B,
    // A.
    list.insertElement(ce::elementWithName(QStringLiteral("A")), 2);
    {
        LogCapture log;
        // Refused calls log a message and leave the list as it is. Removal is stricter than
        // insertion: with three elements the last removable index is 2.
        list.insertElement(ce::elementWithName(QStringLiteral("X")), 9);
        list.removeElementAtIndex(3);
        EXPECT_EQ(log.messages(),
                  (QStringList{"CCDCustomElementList(insertElement:atIndex:): Invalid index=9; (count=3)",
                               "CCDCustomElementList(removeElementAtIndex:): Invalid index=3; (count=3)"}));
    }
    ASSERT_EQ(list.count(), 3);
    // Compares pointers, so the lookup must return the stored element itself and not an equal copy
    // of the other A.
    EXPECT_EQ(list.elementWithName(QStringLiteral("A")), list.elementAtIndex(0)) << "the first of two";
    EXPECT_EQ(list.elementAtIndex(-1), nullptr);
    EXPECT_EQ(list.elementWithName(QStringLiteral("Z")), nullptr);
    QVariantMap c = ce::elementWithName(QStringLiteral("C"));
    list.replaceElement(c, 2);
    list.store();
    list.load();
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(ce::name(*list.elementAtIndex(2)), QStringLiteral("C"));
    list.removeElementAtIndex(0);
    list.load();
    EXPECT_EQ(list.count(), 3) << "load drops unsaved edits";
    // Clears the list in memory and the stored key together, without a call to store.
    list.remove();
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(QSettings().contains("CustomDesignElementList"));
}
