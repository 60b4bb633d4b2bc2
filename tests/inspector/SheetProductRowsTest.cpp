/*
 * Works the geometry, align and image sheets through their widgets and reads the outcome from the
 * objects and the undo stack. The single test is a chain: the two boxes made for the geometry
 * sheet are used again on the align sheet, and the first of them is the selection without a
 * picture at the end. The undo stack is emptied before each edit, so what it holds afterwards
 * comes from that edit.
 */
#include "SheetTestSupport.h"

#include "model/CFTBoxField.h"
#include "model/CFTPicture.h"
#include "foundation/CCEnvironment.h"

#include <QCheckBox>
#include <QDial>
#include <QPushButton>
#include <QTest>

#include <cmath>

using namespace sheettest;

namespace {

class ProductRowsTest : public SheetTest
{
};

} // namespace

// The product's rows on the shared sheets: the offset from the element's centre moves every
// selected object as one step; the picture's replace flag is one named step; commands the
// window controller answers are enabled and act as one undo step.
TEST_F(ProductRowsTest, OffsetReplaceFlagAndCircularCommands)
{
    showSheet("geometry");
    // The boxes stand at different distances from the centre, which the empty offset field below
    // depends on.
    auto *a = add(new CFTBoxField(10, 10, 20, 20, nullptr));
    auto *b = add(new CFTBoxField(40, 200, 20, 20, nullptr));
    select({a, b});
    auto *offset = outlet<QLineEdit>("_geomCircularOffsetTextField");
    ASSERT_TRUE(offset);
    EXPECT_TRUE(offset->isEnabled());
    EXPECT_TRUE(offset->text().isEmpty()) << "two objects at different distances";
    const QPointF beforeA(a->GetOriginX(), a->GetOriginY()), beforeB(b->GetOriginX(), b->GetOriginY());
    undo()->removeAllActions();
    CCEnvironment::setMeasurementUnits(2);
    typeInto(offset, QStringLiteral("50"));
    EXPECT_NEAR(key(a, "distanceBetweenDocumentsCenterAndCenterOfComponent").toDouble(), 50, 1);
    EXPECT_NEAR(key(b, "distanceBetweenDocumentsCenterAndCenterOfComponent").toDouble(), 50, 1);
    // Two objects moved but one step was recorded, so the single undo below has to bring both
    // back.
    EXPECT_EQ(undo()->undoCount(), 1);
    undo()->undo();
    EXPECT_NEAR(a->GetOriginX(), beforeA.x(), 1e-3);
    EXPECT_NEAR(b->GetOriginY(), beforeB.y(), 1e-3);
    // The window answers the circular angle and the circular distributions.
    EXPECT_TRUE(outlet<QDial>("_geomCircularAngleSlider")->isEnabled());

    showSheet("align");
    // The selection from the geometry sheet still holds, and the undo put the boxes back at
    // unequal distances, so the command has something to even out.
    auto *spacing = outlet<QPushButton>("_alignCircularSpacing");
    EXPECT_TRUE(outlet<QPushButton>("_alignCircularAlignMiddle")->isEnabled());
    ASSERT_TRUE(spacing->isEnabled());
    const auto distance = [this](CFTComponent *x) {
        return key(x, "distanceBetweenDocumentsCenterAndCenterOfComponent").toDouble();
    };
    undo()->removeAllActions();
    QTest::mouseClick(spacing, Qt::LeftButton);
    lumora::test::drainEvents();
    EXPECT_NEAR(distance(a), distance(b), 1e-3) << "Average Distance";
    EXPECT_EQ(undo()->undoCount(), 1);

    showSheet("image");
    auto *picture = add(new CFTPicture(CDDPicture(CDDImage::fromImage(QImage(4, 4, QImage::Format_ARGB32)))));
    select({picture});
    auto *replaceable = outlet<QCheckBox>("_imageReplacable");
    ASSERT_TRUE(replaceable->isEnabled());
    // The flag is read first, so the check holds whichever state a new picture starts in.
    const bool was = key(picture, "imageReplaceable").toBool();
    undo()->removeAllActions();
    replaceable->click();
    lumora::test::drainEvents();
    EXPECT_NE(key(picture, "imageReplaceable").toBool(), was);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Set Replace Image"));
    select({a});
    EXPECT_FALSE(replaceable->isEnabled()) << "a shape has no picture";
}
