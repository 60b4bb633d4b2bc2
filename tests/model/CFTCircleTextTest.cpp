#include "ComponentsTestSupport.h"

#include "common/TestSupport.h"
#include "model/CFTCircleText.h"

using namespace componentstest;

TEST(CFTCircleText, DirectionAndSample)
{
    CFTCircleText text(100, 100, nullptr);
    EXPECT_EQ(text.plainText(), QStringLiteral("Sample Circular Text"));
    EXPECT_TRUE(text.GetRightTextDirection());
    EXPECT_FLOAT_EQ(text.startAngle(), float(M_PI / 2));
    EXPECT_FALSE(text.isInverted());
    text.SetAlignment(kTextAlignmentCenter);
    text.SetRightTextDirection(false);
    EXPECT_EQ(int(text.GetAlignment()), kTextAlignmentCenter | CFTCircleText::kAlongBottom);
    EXPECT_FLOAT_EQ(text.startAngle(), float(-M_PI / 2));
    EXPECT_TRUE(text.isInverted());
    EXPECT_FALSE(text.canStrok());

    // The box keeps its size: no fitting.
    CFTCircleText sized(0, 0, 200, 100, nullptr);
    sized.SetString(CDDString("x"));
    EXPECT_DOUBLE_EQ(sized.GetSizeX(), 200);
    EXPECT_DOUBLE_EQ(sized.GetSizeY(), 100);
}

TEST(CFTCircleText, CornerDragAndFlipOfDirection)
{
    // A corner dragged 10 outwards: 120 x 120 around the same centre.
    CFTCircleText circle(0, 0, 100, 100, nullptr);
    int dot = 15;
    circle.MoveDot(dot, 10, 10, nullptr);
    EXPECT_DOUBLE_EQ(circle.GetSizeX(), 120);
    EXPECT_DOUBLE_EQ(circle.GetSizeY(), 120);
    EXPECT_DOUBLE_EQ(circle.GetOriginX(), -10);
    EXPECT_DOUBLE_EQ(circle.GetOriginY(), -10);
    // A corner of a wide box keeps its proportions.
    CFTCircleText wide(0, 0, 200, 100, nullptr);
    dot = 15;
    wide.MoveDot(dot, 20, 0, nullptr);
    EXPECT_DOUBLE_EQ(wide.GetSizeX(), 240);
    EXPECT_DOUBLE_EQ(wide.GetSizeY(), 120);
    // An edge middle does not.
    dot = 14;
    wide.MoveDot(dot, 10, 0, nullptr);
    EXPECT_DOUBLE_EQ(wide.GetSizeX(), 260);
    EXPECT_DOUBLE_EQ(wide.GetSizeY(), 120);

    // The top middle dragged below the bottom edge turns the text to the bottom of the ellipse.
    CFTCircleText turned(0, 0, 100, 100, nullptr);
    EXPECT_TRUE(turned.GetRightTextDirection());
    dot = 9;
    turned.MoveDot(dot, 0, 130, nullptr);
    EXPECT_EQ(dot, 11);
    EXPECT_FALSE(turned.GetRightTextDirection());
    EXPECT_TRUE(turned.isInverted());
}

TEST(CFTCircleText, PicksItsGlyphs)
{
    CFTCircleText text(0, 0, 100, 100, nullptr);
    bool selected = false;
    actionType action = kActionNone;
    // Never drawn: anywhere inside the box.
    EXPECT_EQ(text.PickMe(50, 50, selected, 1, action, 0), &text);
    EXPECT_EQ(text.PickMe(150, 50, selected, 1, action, 0), nullptr);
    // One glyph box 10 x 10 at (45, 5), and one turned by 90 degrees about (80, 40).
    text.setGlyphLocations({FTAGlyphLocation{45, 5, 10, 10, 0}, FTAGlyphLocation{80, 40, 10, 10, M_PI / 2}});
    EXPECT_EQ(text.PickMe(50, 10, selected, 1, action, 0), &text);
    EXPECT_EQ(text.PickMe(75, 45, selected, 1, action, 0), &text); // inside the turned glyph
    EXPECT_EQ(text.PickMe(50, 50, selected, 1, action, 0), nullptr); // between glyphs, not selected
    selected = true;
    action = kActionNone;
    EXPECT_EQ(text.PickMe(50, 50, selected, 1, action, 0), &text);
    EXPECT_EQ(action, kActionOnFrame);
    EXPECT_TRUE(text.isIntersectRect(40, 0, 60, 8));
    EXPECT_FALSE(text.isIntersectRect(20, 60, 40, 80));

    // Drawing fills the glyph locations.
    CFTCircleText drawn(0, 0, 200, 200, nullptr);
    drawn.SetString(CDDString("Around"));
    CFTCircleText below(0, 0, 200, 200, nullptr);
    below.SetString(CDDString("Beneath"));
    below.SetRightTextDirection(false);
    const QImage image = render(220, 220, [&](CDDDrawer &d) {
        drawn.Draw(&d, false, false, true);
        below.Draw(&d, false, false, true);
    });
    lumora::test::saveArtifact(image, QStringLiteral("circle-text.png"));
    EXPECT_EQ(drawn.glyphLocations().size(), 6u);
    // Along the top and along the bottom of the ellipse.
    for (const FTAGlyphLocation &g : drawn.glyphLocations())
        EXPECT_LT(g.y, 60) << g.x;
    for (const FTAGlyphLocation &g : below.glyphLocations())
        EXPECT_GT(g.y, 140) << g.x;
}

TEST(CFTCircleText, Archive)
{
    CFTCircleText text(0, 0, 120, 80, nullptr);
    text.SetString(CDDString("Round"));
    text.SetRightTextDirection(false);
    text.SetFormatString(CDDString("%1"));
    text.SetDelimeterString(CDDString(";"));
    auto back = roundTrip(text);
    ASSERT_TRUE(back);
    auto *read = dynamic_cast<CFTCircleText *>(back.get());
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->GetRightTextDirection());
    EXPECT_TRUE(read->isInverted());
    EXPECT_NEAR(read->startAngle(), -M_PI / 2, 1e-3);
    EXPECT_EQ(read->GetFormatString().getData(), QStringLiteral("%1"));
    EXPECT_EQ(read->GetDelimiterString().getData(), QStringLiteral(";"));
    EXPECT_EQ(read->plainText(), QStringLiteral("Round"));
    EXPECT_DOUBLE_EQ(read->GetSizeX(), 120);

    // Without "Text Rotation Angle" the constructor's start angle stays.
    QVariantMap record = recordOf(text);
    record.remove(QStringLiteral("Text Rotation Angle"));
    record.remove(QStringLiteral("Circle Text Is Inverted"));
    EXPECT_FLOAT_EQ(static_cast<CFTCircleText *>(readRecord(record).get())->startAngle(), float(M_PI / 2));
}
