/*
 * Checks that several selected objects can be read and written as if they were one. A read merges
 * their values into a map with "value" and "multipleValue", or answers with a NoSelection marker
 * when there is nothing to merge. A write reaches the selected objects between the will and did
 * calls of their super-components and lands in the undo manager as one step. The fixture supplies
 * the window, the objects and the log that these checks read.
 */
#include "widgets/IArrayController.h"
#include "SelectionFixture.h"

#include <QColor>

using namespace lumora::test;

namespace {

struct MergeCase
{
    const char *name;
    QVariantList values; // in selection order; invalid = the object has no value
    QVariant expectedValue;
    bool expectedMultiple;
    bool expectNoSelection;
};

class IArrayControllerMerge : public SelectionFixture
{
};

} // namespace

TEST_F(IArrayControllerMerge, MergedAnswerOfTheSelection)
{
    const QVariant null;
    // The merged value is the last one present in selection order: 1.0, 2.0, null gives 2.0. The
    // multiple flag compares present values, so 1.5, null, 1.5 does not count as differing.
    const std::vector<MergeCase> cases = {
        {"nothing selected", {}, {}, false, true},
        {"one null", {null}, {}, false, true},
        {"A null A", {1.5, null, 1.5}, 1.5, false, false},
        {"A B: last one, differing", {1.0, 2.0}, 2.0, true, false},
        {"A B null: null skipped", {1.0, 2.0, null}, 2.0, true, false},
        {"int and double of one number agree", {2, 2.0}, 2.0, false, false},
        {"colours compare by value", {QColor(Qt::red), QColor(Qt::red)}, QColor(Qt::red), false, false},
    };
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round creates new objects and replaces the selection. Those of earlier rounds stay
        // alive in the fixture but no longer take part.
        select(QStringLiteral("k"), c.values);
        const QVariant merged = app.valueForKeyPath(selCompKey(".k"));
        // The marker comes back in place of the map, so there are no map entries to compare.
        if (c.expectNoSelection) {
            EXPECT_TRUE(kv::isMarker(merged, KeyValueMarker::NoSelection));
            continue;
        }
        const QVariantMap map = merged.toMap();
        EXPECT_EQ(map.value(QStringLiteral("value")), c.expectedValue);
        EXPECT_EQ(map.value(QStringLiteral("multipleValue")).toBool(), c.expectedMultiple);
    }
}

TEST_F(IArrayControllerMerge, SelectedObjectsAloneIsTheListOfWrappers)
{
    select(QStringLiteral("k"), {1, 2});
    const QVariantList list = app.valueForKeyPath(selCompKey()).toList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(kv::toObject(list.at(0)), objects[0].get());
    // The result is the one key right after "selectedObjects"; whatever follows it is dropped. A
    // path without such a key, or with another root, gives a null string.
    EXPECT_EQ(IArrayController::parseKeyPath(QStringLiteral("selectedObjects.hasShadow.more")), QStringLiteral("hasShadow"));
    EXPECT_TRUE(IArrayController::parseKeyPath(QStringLiteral("selectedObjects")).isNull());
    EXPECT_TRUE(IArrayController::parseKeyPath(QStringLiteral("content.id")).isNull());
}

TEST_F(IArrayControllerMerge, NoFrontWindowAnswersNoSelection)
{
    select(QStringLiteral("k"), {1});
    // The object stays selected in the window's controllers, so the marker below is due to the
    // missing window and not to an empty selection.
    holder.setFrontWindowController(nullptr);
    EXPECT_TRUE(kv::isMarker(app.valueForKeyPath(selCompKey(".k")), KeyValueMarker::NoSelection));
    app.setValueForKeyPath(5, selCompKey(".k")); // nowhere to write: nothing happens
    EXPECT_EQ(valueOf(0, QStringLiteral("k")), QVariant(1));
}

TEST_F(IArrayControllerMerge, WriteOfAGroupsMembersIsBracketedByTheGroupAndIsOneUndoStep)
{
    // One group of two members selected: the first controller holds the members, the
    // super-components the group itself.
    FakeComponent group(QStringLiteral("group"), &undo, &log);
    FakeComponent m1(QStringLiteral("m1"), &undo, &log), m2(QStringLiteral("m2"), &undo, &log);
    m1.values[QStringLiteral("hasShadow")] = false;
    m2.values[QStringLiteral("hasShadow")] = true;
    window.selected.setContentAndSelection({&m1, &m2});
    window.selected.setSuperComps({&group});

    app.setValueForKeyPath(true, selCompKey(".hasShadow"));
    // The whole log is compared, so the order counts, and the group must get the bracket without a
    // "set" of its own.
    EXPECT_EQ(log, (QStringList{QStringLiteral("group.will"), QStringLiteral("m1.set hasShadow"),
                                QStringLiteral("m2.set hasShadow"), QStringLiteral("group.did")}));
    EXPECT_EQ(m1.values.value(QStringLiteral("hasShadow")), QVariant(true));
    // Both members registered an undo of their own, yet they count as one step, so a single undo()
    // restores the two different old values.
    EXPECT_EQ(undo.undoCount(), 1);

    undo.undo();
    EXPECT_EQ(m1.values.value(QStringLiteral("hasShadow")), QVariant(false));
    EXPECT_EQ(m2.values.value(QStringLiteral("hasShadow")), QVariant(true));
    undo.redo();
    EXPECT_EQ(m1.values.value(QStringLiteral("hasShadow")), QVariant(true));
}
