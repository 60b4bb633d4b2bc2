#include "ComponentsTestSupport.h"

#include "common/TestSupport.h"
#include "foundation/CCEnvironment.h"
#include "model/CFTBoxField.h"
#include "model/CFTCoreView.h"
#include "model/CFTFilledBasicShape.h"
#include "model/CFTPicture.h"
#include "model/FTReadReport.h"

using namespace componentstest;

namespace {

CDDColor red()
{
    return CDDColor(QColor(Qt::red));
}

std::unique_ptr<CFTFilledBasicShape> filledShape(compType kind, double x, double y, double w, double h)
{
    auto shape = std::make_unique<CFTFilledBasicShape>(x, y, w, h, nullptr);
    shape->setType(kind);
    shape->SetStroked(false);
    shape->SetFilled(true);
    const CDDColor fill = red();
    shape->SetFillColor(&fill);
    return shape;
}

} // namespace

TEST(CFTBoxField, KindPresetsAndCapabilities)
{
    struct Row
    {
        compType kind;
        double radius, sides; // sides -1: unchanged
        bool curved, sided;
    };
    const Row rows[] = {
        {1, 0.5, 5, false, false},  {16, 0, 6, false, true},   {17, 0, -1, true, false}, {18, 0, 4, false, true},
        {23, 1.0, -1, true, false}, {27, 0.5, -1, true, false}, {31, 0.5, 8, true, true}, {32, 0.5, 32, true, true},
        {45, 0.5, 4, true, true},   {42, 0.5, 5, false, false},
    };
    for (const Row &row : rows) {
        CFTBoxField shape(0, 0, 10, 10, nullptr);
        shape.SetSideCount(11);
        shape.SetCurveRadius(0.9);
        shape.setType(row.kind);
        SCOPED_TRACE(row.kind);
        EXPECT_DOUBLE_EQ(shape.GetCurveRadius(), row.radius);
        EXPECT_DOUBLE_EQ(shape.GetSideCount(), row.sides < 0 ? 11 : row.sides);
        EXPECT_EQ(shape.canCurved(), row.curved);
        EXPECT_EQ(shape.canChangeSideCount(), row.sided);
    }
    // Choosing the kind again resets its presets.
    CFTBoxField star(nullptr);
    star.setType(30);
    star.SetCurveRadius(0.2);
    star.setType(30);
    EXPECT_DOUBLE_EQ(star.GetCurveRadius(), 0.5);

    EXPECT_EQ(CFTBoxField::componentTypeByFileName("/clipart/shapes/5-Point Star.png"), 30);
    EXPECT_EQ(CFTBoxField::componentTypeByFileName("Two-way Arrow.hpi"), 26);
    EXPECT_EQ(CFTBoxField::componentTypeByFileName("Sunflower.png"), 1);

    CFTBoxField line(nullptr);
    line.setType(38);
    line.SetStroked(false);
    EXPECT_TRUE(line.IsStroked());
    EXPECT_FALSE(line.canFill());
    EXPECT_TRUE(line.supportedFillingType().empty());
}

TEST(CFTBoxField, EveryKindDrawsItsOutline)
{
    // Filled kinds in red on a grid of 60-point cells, checked at their centres and at a point
    // each outline leaves out.
    struct Probe
    {
        compType kind;
        QPointF inside;  // relative to the cell's frame (10, 10, 40, 40)
        QPointF outside; // white
    };
    const Probe probes[] = {
        {1, {20, 20}, {-5, 20}},   {8, {5, 35}, {35, 5}},     {14, {20, 30}, {2, 2}},    {17, {20, 20}, {1, 1}},
        {16, {20, 20}, {0.5, 0.5}}, {20, {20, 20}, {0.5, 0.5}}, {22, {20, 20}, {0.5, 0.5}}, {24, {20, 20}, {2, 2}},
        {25, {20, 20}, {38, 2}},    {27, {3, 20}, {20, 20}},   {30, {20, 20}, {2, 2}},    {34, {20, 15}, {38, 38}},
        {45, {20, 20}, {39, 39}},
    };
    const int columns = 5;
    const int n = int(std::size(probes));
    const QImage image = render(columns * 60, ((n + columns - 1) / columns) * 60, [&](CDDDrawer &drawer) {
        for (int i = 0; i < n; ++i) {
            auto shape = filledShape(probes[i].kind, (i % columns) * 60 + 10, (i / columns) * 60 + 10, 40, 40);
            shape->Draw(&drawer, false, false, true);
        }
    });
    lumora::test::saveArtifact(image, QStringLiteral("shape-kinds.png"));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(probes[i].kind);
        const QPointF origin((i % columns) * 60 + 10, (i / columns) * 60 + 10);
        const QPoint in = (origin + probes[i].inside).toPoint(), out = (origin + probes[i].outside).toPoint();
        EXPECT_EQ(image.pixelColor(in), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(out), QColor(Qt::white));
    }
}

TEST(CFTBoxField, GradientImageAndLineKindsDraw)
{
    QImage green(8, 8, QImage::Format_ARGB32);
    green.fill(Qt::green);
    const QImage image = render(360, 80, [&](CDDDrawer &drawer) {
        // Linear gradient, black to white.
        auto gradient = filledShape(1, 10, 10, 60, 60);
        gradient->SetFillingType(kFillLinearGradient);
        gradient->Draw(&drawer, false, false, true);
        // Image fill clipped to a circle.
        auto imageFill = filledShape(17, 90, 10, 60, 60);
        imageFill->SetFillingType(kFillImage);
        imageFill->SetFillingPicture(&green, CDDString(QString()));
        imageFill->SetFillingStyle(0);
        imageFill->Draw(&drawer, false, false, true);
        // The four line kinds, 4 points wide, black.
        for (int k = 0; k < 4; ++k) {
            CFTBoxField line(170 + k * 45, 10, 40, 60, nullptr);
            line.setType(36 + k);
            line.SetLineWidth(4);
            line.Draw(&drawer, false, false, true);
        }
    });
    lumora::test::saveArtifact(image, QStringLiteral("shape-fills-and-lines.png"));
    // Red (the first gradient colour follows the fill colour) into white.
    const QColor top = image.pixelColor(40, 13), bottom = image.pixelColor(40, 67);
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.green(), 60);
    EXPECT_GT(bottom.green(), 200);
    EXPECT_EQ(image.pixelColor(120, 40), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(91, 11), QColor(Qt::white)); // outside the circle
    // Horizontal line across the middle, vertical line down the middle.
    EXPECT_TRUE(isDark(image.pixelColor(190, 40)));
    EXPECT_FALSE(isDark(image.pixelColor(190, 20)));
    EXPECT_TRUE(isDark(image.pixelColor(235, 20)));
    EXPECT_FALSE(isDark(image.pixelColor(225, 20)));
    // Kind 38 falls from top left, kind 39 rises from bottom left.
    EXPECT_TRUE(isDark(image.pixelColor(260 + 10, 10 + 15)));
    EXPECT_FALSE(isDark(image.pixelColor(260 + 30, 10 + 15)));
    EXPECT_TRUE(isDark(image.pixelColor(305 + 30, 10 + 15)));
    EXPECT_FALSE(isDark(image.pixelColor(305 + 10, 10 + 15)));
}

TEST(CFTBoxField, LineHandlesFlipsAndPicking)
{
    CFTBoxField line(100, 100, 40, 20, nullptr);
    line.setType(38);
    line.SetLineWidth(10);
    EXPECT_EQ(line.PickMyDot(100, 100, 3), 5);
    EXPECT_EQ(line.PickMyDot(140, 120, 3), 15);
    EXPECT_EQ(line.PickMyDot(140, 100, 3), 0);
    // Both flips give the same diagonal.
    line.setFlipX(true);
    line.setFlipY(true);
    EXPECT_EQ(line.PickMyDot(100, 100, 3), 5);
    line.setFlipX(false);
    line.setFlipY(false);

    // Pen width 10: picked 4.9 points off the axis with a tolerance of 1; not 7 points off.
    bool flag = false;
    actionType action = kActionNone;
    EXPECT_EQ(line.PickMe(120 + 2, 110 - 4, flag, 1, action, 0), &line);
    EXPECT_EQ(line.PickMe(120, 110 - 7 * std::sqrt(5.0) / 2, flag, 1, action, 0), nullptr);
    // A selected line is not picked on its frame's border either.
    bool selected = true;
    EXPECT_EQ(line.PickMe(100, 115, selected, 1, action, 0), nullptr);

    // Dragging the end across the other end flips the line; the kind stays.
    line.StartOperation(3, nullptr, 0, 15);
    int dot = 15;
    line.MoveDot(dot, -60, 0, nullptr);
    EXPECT_EQ(dot, 7);
    EXPECT_TRUE(line.IsFlipX());
    EXPECT_EQ(line.getType(), 38);
    EXPECT_DOUBLE_EQ(line.GetOriginX(), 80);
    EXPECT_DOUBLE_EQ(line.GetSizeX(), 20);
    // The handle under the mouse is the end point that was dragged.
    EXPECT_EQ(line.PickMyDot(80, 120, 3), 7);

    // Unfilled rectangle: border only; filled: anywhere inside. Moon with a deep curve: inside
    // its frame even in the hollow.
    CFTFilledBasicShape box(0, 0, 100, 50, nullptr);
    EXPECT_EQ(box.PickMe(50, 25, flag, 2, action, 0), nullptr);
    action = kActionNone;
    EXPECT_EQ(box.PickMe(1, 25, flag, 2, action, 0), &box);
    EXPECT_EQ(action, kActionInside);
    box.SetFilled(true);
    EXPECT_EQ(box.PickMe(50, 25, flag, 2, action, 0), &box);
    CFTFilledBasicShape moon(0, 0, 100, 100, nullptr);
    moon.setType(29);
    moon.SetCurveRadius(0.8);
    EXPECT_EQ(moon.PickMe(99, 50, flag, 0.1, action, 0), &moon);
}

TEST(CFTBoxField, ShiftDragSnapsLines)
{
    struct Case
    {
        double dx, dy;      // drag of the bottom-right end of a 10 x 10 line at (0, 0)
        double wantDx, wantDy;
    };
    // 30 x 10 is more than twice as wide as high: horizontal. 30 x 20: 45 degrees, 30 high.
    // 10 x 30: vertical.
    const Case cases[] = {{20, 0, 20, -10}, {20, 10, 20, 20}, {0, 20, -10, 20}};
    for (const Case &c : cases) {
        CFTBoxField line(0, 0, 10, 10, nullptr);
        line.setType(38);
        line.StartOperation(3, nullptr, 0, 15);
        double dx = c.dx, dy = c.dy;
        line.ModifyVectorForConstrain(15, &dx, &dy, kShiftKeyMask);
        EXPECT_DOUBLE_EQ(dx, c.wantDx) << c.dx << "," << c.dy;
        EXPECT_DOUBLE_EQ(dy, c.wantDy) << c.dx << "," << c.dy;
    }
    // Without Shift a kind-38 line keeps its vector; a star keeps its starting proportions at a
    // corner, not with Shift.
    CFTBoxField line(0, 0, 10, 10, nullptr);
    line.setType(38);
    line.StartOperation(3, nullptr, 0, 15);
    double dx = 20, dy = 3;
    line.ModifyVectorForConstrain(15, &dx, &dy, 0);
    EXPECT_DOUBLE_EQ(dy, 3);
    CFTBoxField star(0, 0, 40, 20, nullptr);
    star.setType(30);
    star.StartOperation(3, nullptr, 0, 15);
    dx = 10, dy = 1;
    star.ModifyVectorForConstrain(15, &dx, &dy, 0);
    EXPECT_DOUBLE_EQ(dy, 5);
    dx = 10, dy = 1;
    star.ModifyVectorForConstrain(13, &dx, &dy, 0);
    EXPECT_DOUBLE_EQ(dy, -5);
    dx = 10, dy = 1;
    star.ModifyVectorForConstrain(15, &dx, &dy, kShiftKeyMask);
    EXPECT_DOUBLE_EQ(dy, 1);
}

TEST(CFTBoxField, LineSnapValuesAndRubberBand)
{
    CFTBoxField rising(10, 20, 40, 30, nullptr);
    rising.setType(39);
    float out[3] = {};
    EXPECT_EQ(rising.getYSnapArrayFrom(nullptr), 2);
    const int n = rising.getYSnapArrayFrom(out);
    ASSERT_GE(n, 1);
    if (CCEnvironment::edgeComponentsSnapping()) {
        EXPECT_FLOAT_EQ(out[0], 50); // y + h first for the rising diagonal
        EXPECT_FLOAT_EQ(out[1], 20);
    }
    // The rubber band meets the line's stroke, not its empty frame corner.
    EXPECT_TRUE(rising.isIntersectRect(25, 30, 35, 40));
    EXPECT_FALSE(rising.isIntersectRect(11, 21, 15, 25));
}

TEST(CFTBoxField, ArchiveKeepsKindParametersAndALinesOwnOutline)
{
    ComponentClassesScope classes;
    CFTBoxField line(5, 6, 70, 0, nullptr);
    line.setType(36);
    line.SetStroked(false);
    const CDDColor blue{QColor(Qt::blue)};
    line.SetStrokeColor(&blue);
    line.SetLineWidth(6);
    auto back = roundTrip(line);
    ASSERT_TRUE(back);
    // Read as a filled basic shape (class 1), with the line's own colour and pen.
    EXPECT_EQ(back->getClassID(), CFTFilledBasicShape::kClassID);
    EXPECT_EQ(back->getType(), 36);
    EXPECT_EQ(*back->GetStrokeColor(), blue);
    EXPECT_FLOAT_EQ(back->GetStrokeWidth(), 6);

    CFTFilledBasicShape star(0, 0, 50, 50, nullptr);
    star.setType(31);
    star.SetSideCount(12);
    star.SetCurveRadius(0.25);
    back = roundTrip(star);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getType(), 31);
    EXPECT_DOUBLE_EQ(back->GetSideCount(), 12);
    EXPECT_DOUBLE_EQ(back->GetCurveRadius(), 0.25);

    // An earlier document's line (class 2) reads as a kind-38 box field with its colour.
    QVariantMap record = recordOf(line);
    record.insert(QStringLiteral("Class ID"), QStringLiteral("Separator"));
    record.insert(QStringLiteral("Color"), QStringLiteral("0, 1, 0, 1"));
    record.remove(QStringLiteral("Component Type"));
    back = readRecord(record);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getType(), 38);
    EXPECT_EQ(back->GetStrokeColor()->getData(), QColor(Qt::green));
}

// A damaged side count would have the outline built from billions of points (the drawing never
// ends): the shape keeps the count it was made with, and the reading says so. Other counts stay
// as stored.
TEST(CFTBoxField, ImpossibleStoredSideCountsAreNotTaken)
{
    CFTFilledBasicShape star(0, 0, 50, 50, nullptr);
    star.setType(16);
    const struct
    {
        const char *stored;
        double read;
        bool noted;
    } cases[] = {{"2000000000", 5, true}, {"-2147483648", 5, true}, {"1e20", 5, true}, {"-3", -3, false},
                 {"40", 40, false}, {"0", 0, false}};
    for (const auto &c : cases) {
        QVariantMap record = recordOf(star);
        record.insert(QStringLiteral("Side Count"), QString::fromLatin1(c.stored));
        FTReadReport report;
        std::unique_ptr<CFTComponent> back;
        {
            FTReadReportScope scope(&report);
            back = readRecord(record);
        }
        ASSERT_TRUE(back) << c.stored;
        EXPECT_EQ(back->GetSideCount(), c.read) << c.stored;
        EXPECT_EQ(report.isClean(), !c.noted) << c.stored;
    }
}

TEST(CFTBoxField, CreatingToolsMakeTheirClasses)
{
    ComponentClassesScope classes;
    struct Case
    {
        toolMode tool;
        int classID;
        compType kind;
    };
    for (const Case &c : {Case{kToolRectangle, 19, 1}, Case{kToolCircle, 19, 17}, Case{kToolLine, 1, 38},
                          Case{kToolCircleText, 4, 0}}) {
        std::unique_ptr<CFTComponent> made(FTViewCreation::makeForTool(c.tool, nullptr));
        ASSERT_TRUE(made) << c.tool;
        EXPECT_EQ(made->getClassID(), c.classID) << c.tool;
        EXPECT_EQ(made->getType(), c.kind) << c.tool;
    }
}
