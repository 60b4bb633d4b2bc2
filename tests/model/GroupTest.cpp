/*
 * Checks that a group behaves as one component while its geometry, abilities and snap values come
 * from its children. Geometry tests change the group and then inspect the child boxes. Archive
 * tests turn a group into a map with recordOf, sometimes spoil that map, and read it back while a
 * test factory is in scope. The last test nests groups deeply and counts the calls that reach each
 * box, using application settings that outlive a single snapping pass.
 */
#include "ModelTestSupport.h"

#include "model/CFTGroup.h"
#include "model/FTReadReport.h"
#include "model/FTSnapTable.h"

#include <QSettings>

#include <cmath>
#include <memory>

using namespace modeltest;

namespace {

// Two unrotated boxes (0, 0, 10, 10) and (20, 5, 10, 10).
struct TwoBoxes
{
    TestBox *a = new TestBox(0, 0, 10, 10);
    TestBox *b = new TestBox(20, 5, 10, 10);
    CFTGroup group{FTComponentList{a, b}};
};

void expectRect(const QRectF &r, double x, double y, double w, double h, const char *where)
{
    EXPECT_NEAR(r.x(), x, 1e-9) << where;
    EXPECT_NEAR(r.y(), y, 1e-9) << where;
    EXPECT_NEAR(r.width(), w, 1e-9) << where;
    EXPECT_NEAR(r.height(), h, 1e-9) << where;
}

QVariantMap recordOf(CFTComponent &c)
{
    // The root is declared first so that it outlives the child archive that points to it.
    CDDArchive root(true, kPackageInMemory);
    CDDArchive child(&root, &c, static_cast<FTComponentList *>(nullptr));
    return child.dictionary();
}

} // namespace

TEST(Group, BoundsRotationAndResize)
{
    TwoBoxes g;
    expectRect(g.group.bounds(), 0, 0, 30, 15, "bounds");

    g.group.SetAngle(M_PI / 2);
    EXPECT_NEAR(g.a->GetAngle(), M_PI / 2, 1e-9);
    EXPECT_NEAR(g.b->GetAngle(), M_PI / 2, 1e-9);
    // Centre and size kept in the group's own orientation.
    expectRect(g.group.bounds(), 0, 0, 30, 15, "rotated bounds");
    // Box a's centre (5, 5) turned a quarter about (15, 7.5).
    EXPECT_NEAR(g.a->GetOriginX() + 5, 17.5, 1e-9);
    // Relative to the group's centre the box's centre is (-10, -2.5). The quarter turn makes that
    // (2.5, -10), and adding (15, 7.5) gives (17.5, -2.5).
    EXPECT_NEAR(g.a->GetOriginY() + 5, -2.5, 1e-9);

    TwoBoxes h;
    // The width doubles from 30 to 60 and the height stays, so only x values scale: the boxes grow
    // from 10 to 20, and the second moves from 20 to 40.
    h.group.SetSize(60, 15);
    EXPECT_NEAR(h.a->GetSizeX(), 20, 1e-9);
    EXPECT_NEAR(h.b->GetSizeX(), 20, 1e-9);
    EXPECT_NEAR(h.b->GetOriginX(), 40, 1e-9);
    expectRect(h.group.bounds(), 0, 0, 60, 15, "resized");
}

TEST(Group, CapabilitiesFollowTheChildren)
{
    TwoBoxes g;
    EXPECT_TRUE(g.group.canRotate());
    // The group has to ask its children at each call, since the box changes after the group was
    // built. One child that refuses is enough.
    g.b->rotatable = false;
    EXPECT_FALSE(g.group.canRotate());
    CFTGroup empty(FTComponentList{});
    EXPECT_TRUE(empty.canRotate());
}

TEST(Group, PickingAnswersTheGroupWithTheFirstChildsAction)
{
    TestBox *a = new TestBox(0, 0, 10, 10);
    TestBox *b = new TestBox(0, 0, 10, 10);
    CFTGroup group(FTComponentList{a, b});
    bool flag = false;
    actionType action = kActionNone;
    EXPECT_EQ(group.PickMe(0, 5, flag, 1, action, 0), &group);
    EXPECT_EQ(action, kActionOnFrame);
    // The point lies inside both boxes but on no frame, so no child is hit and the group is not
    // picked either.
    EXPECT_EQ(group.PickMe(5, 5, flag, 1, action, 0), nullptr);
}

TEST(Group, SnapValuesAreDistinct)
{
    TestBox *a = new TestBox(0, 0, 10, 10);
    TestBox *b = new TestBox(0, 20, 30, 10);
    CFTGroup group(FTComponentList{a, b});
    float out[16];
    const int n = group.getXSnapArrayFrom(out);
    // A null buffer asks for the count only, and that count must match the number of values
    // written.
    EXPECT_EQ(n, group.getXSnapArrayFrom(nullptr));
    std::vector<float> values(out, out + n);
    EXPECT_EQ(std::count(values.begin(), values.end(), 0.0f), 1) << "one shared left edge";
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

TEST(Group, CornerDragKeepsProportionsUnlessShift)
{
    TwoBoxes g;
    g.group.StartOperation(8, nullptr, 0, 15);
    double dx = 6, dy = 0;
    g.group.ModifyVectorForConstrain(15, &dx, &dy, 0);
    // The group is 30 by 15, so a horizontal drag of 6 gets a vertical part of 6 * 15 / 30 = 3.
    EXPECT_NEAR(dy, 3, 1e-9); // 30 by 15
    dx = 6, dy = 0;
    g.group.ModifyVectorForConstrain(15, &dx, &dy, kShiftKeyMask);
    EXPECT_EQ(dy, 0);
    dx = 6, dy = 0;
    g.group.ModifyVectorForConstrain(14, &dx, &dy, 0);
    EXPECT_EQ(dy, 0) << "edge handles are free";
}

TEST(Group, CollinearLinesHaveNoHeightToScale)
{
    TestBox *a = new TestBox(0, 10, 10, 0);
    TestBox *b = new TestBox(20, 10, 10, 0);
    CFTGroup group(FTComponentList{a, b});
    EXPECT_EQ(group.GetSizeY(), 0);
    EXPECT_TRUE(group.canHaveSize(60, 20));
    // The height is 0, so a vertical factor of 20 / 0 would not be finite and would spoil every
    // child's position. The width still scales by two, which moves the second line from 20 to 40.
    group.SetSize(60, 20);
    for (TestBox *c : {a, b}) {
        EXPECT_TRUE(std::isfinite(c->GetOriginX()) && std::isfinite(c->GetOriginY()));
        EXPECT_TRUE(std::isfinite(c->GetSizeX()) && std::isfinite(c->GetSizeY()));
    }
    EXPECT_NEAR(b->GetOriginX(), 40, 1e-9);
    group.StartOperation(8, nullptr, 0, 15);
    double dx = 0, dy = 0;
    group.ModifyVectorForConstrain(15, &dx, &dy, 0);
    EXPECT_TRUE(std::isfinite(dx) && std::isfinite(dy));
}

TEST(Group, RespondingComponentsExpandNestedGroups)
{
    TestBox *a = new TestBox, *b = new TestBox, *c = new TestBox;
    CFTGroup *inner = new CFTGroup(FTComponentList{b, c});
    CFTGroup outer(FTComponentList{a, inner});
    EXPECT_EQ(outer.GetRespondingComponents(kSituationGeometry), FTComponentList{&outer});
    // For content the nested group is replaced by its own children, in order, and neither group
    // appears in the answer.
    EXPECT_EQ(outer.GetRespondingComponents(kSituationContent), (FTComponentList{a, b, c}));
}

TEST(GroupArchive, NestedGroupsRoundTrip)
{
    TestFactoryScope factory;
    TestBox *b = new TestBox(5, 5, 10, 10);
    b->label = QStringLiteral("inner");
    CFTGroup *inner = new CFTGroup(FTComponentList{b, new TestBox(30, 5, 5, 5)});
    inner->SetAngle(0.25);
    CFTGroup outer(FTComponentList{new TestBox(0, 0, 10, 10), inner});
    outer.setFlipY(true);
    CDDArchive archive = readingArchive(throughPropertyList(recordOf(outer)));
    std::unique_ptr<CFTComponent> back(CFTComponent::SerializeFromArchive(archive, nullptr, nullptr));
    expectComponentsEqual(&outer, back.get(), "group");
}

TEST(GroupArchive, AnUnreadableChildIsLeftOutAndCounted)
{
    TestFactoryScope factory;
    CFTGroup group(FTComponentList{new TestBox(0, 0, 10, 10), new TestBox(20, 0, 10, 10), new TestBox(40, 0, 1, 1)});
    QVariantMap record = recordOf(group);
    // The key has to be spelled exactly as the writer spells it, or the list comes back empty.
    QVariantList children = record.value("Group's Compoments").toList();
    ASSERT_EQ(children.size(), 3);
    QVariantMap broken = children[1].toMap();
    broken.insert("Class ID", "Table");
    children[1] = broken;
    record.insert("Group's Compoments", children);

    FTReadReport report;
    // The report collects losses while this scope is alive, so it has to be set up before the
    // reading starts.
    FTReadReportScope scope(&report);
    CDDArchive archive = readingArchive(record);
    std::unique_ptr<CFTComponent> back(CFTComponent::SerializeFromArchive(archive, nullptr, nullptr));
    ASSERT_TRUE(back);
    EXPECT_EQ(static_cast<CFTGroup *>(back.get())->getComponents().size(), 2u);
    EXPECT_EQ(report.droppedComponents, 1);
}

TEST(GroupArchive, AGroupWithoutFlipYIsNotRead)
{
    TestFactoryScope factory;
    CFTGroup group(FTComponentList{new TestBox});
    QVariantMap record = recordOf(group);
    record.remove("FlipY");
    // Counted after the group was built, so its own box is included. An equal count afterwards
    // shows that the refused reading left no box behind.
    const size_t before = TestBox::alive().size();
    CDDArchive archive = readingArchive(record);
    EXPECT_EQ(CFTComponent::SerializeFromArchive(archive, nullptr, nullptr), nullptr);
    EXPECT_EQ(TestBox::alive().size(), before) << "no child record is kept";
}

namespace {
// A box that counts how often it is asked for its horizontal snap values.
struct CountingBox : TestBox
{
    using TestBox::TestBox;
    int getXSnapArrayFrom(float *out) const override
    {
        // Both the call with a null buffer and the one that fetches values pass through here, so a
        // full query counts as two.
        ++asked;
        return TestBox::getXSnapArrayFrom(out);
    }
    mutable int asked = 0;
};
} // namespace

TEST(Group, DeepNestingAsksEveryShapeOnceAPassWithTheSettingsReadOnce)
{
    constexpr int kDepth = 40;
    std::vector<CountingBox *> boxes;
    CFTComponent *chain = nullptr;
    // The chain is built from the inside out: the innermost group holds only the box at 390, and
    // each further group holds one box and the chain so far, up to the box at 0.
    for (int i = kDepth - 1; i >= 0; --i) {
        boxes.push_back(new CountingBox(10.0 * i, 0, 4, 4));
        FTComponentList children{boxes.back()};
        if (chain)
            children.push_back(chain);
        chain = new CFTGroup(children);
    }
    std::unique_ptr<CFTComponent> owner(chain);

    QSettings().setValue(QStringLiteral("FTEdgeComponentsSnapping"), true);
    QSettings().setValue(QStringLiteral("FTCenterComponentsSnapping"), false);
    FTSnapAxis axis;
    {
        const FTSnapSettingsScope pass;
        // A preference changed during the pass takes effect at the next one.
        QSettings().setValue(QStringLiteral("FTCenterComponentsSnapping"), true);
        // Edges alone give two values a box, 80 in all. None coincide, because the boxes are 4
        // wide and 10 apart.
        EXPECT_EQ(axis.add(chain, true, true), 2 * kDepth);
    }
    // If each group asked its children once for the count and once for the values, the calls would
    // double at every level and reach 2^40 for the innermost box.
    for (const CountingBox *box : boxes)
        EXPECT_EQ(box->asked, 2) << "its count, then its values";
    for (int i = 0; i < kDepth; ++i) {
        EXPECT_EQ(axis.values()[2 * i], 10.0f * i);
        EXPECT_EQ(axis.values()[2 * i + 1], 10.0f * i + 4);
    }

    // The next pass sees edges and centres.
    axis.clear();
    {
        const FTSnapSettingsScope next;
        // The new scope picks up the changed setting, and each box adds its centre at 10 * i + 2,
        // which makes 120 values.
        EXPECT_EQ(axis.add(chain, true, true), 3 * kDepth);
    }
    QSettings().remove(QStringLiteral("FTCenterComponentsSnapping"));
}
