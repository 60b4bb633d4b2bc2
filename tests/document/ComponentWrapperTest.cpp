/*
 * Checks the wrappers that stand for model components: how they are looked up, which document they
 * find, how edits pass between wrapper and component, and when they go away. Most tests build a
 * document, put boxes or groups on its page and then work through the wrapper. The number of
 * registered wrappers is shared by the whole process, so the tests compare it with a value taken
 * beforehand and not with a fixed number.
 */
#include "DocumentTestSupport.h"

#include "common/TestSupport.h"
#include "foundation/CCEnvironment.h"
#include "platform/KeyValueArrayController.h"

using namespace documenttest;

namespace {

// Keeps keys in the order they arrive, duplicates included, so a test asks whether a key is
// present and does not compare the whole list.
class KeyRecorder : public KeyValueObserver
{
public:
    void observedValueChanged(KeyValueObject *, const QString &key) override { keys << key; }
    QStringList keys;
};

class FakeLink : public CCActiveLink
{
public:
    // Counting shows a link closed twice as well as one never closed; the test expects exactly 1.
    void closeLink() override { ++closed; }
    int closed = 0;
};

using WrapperTest = DocumentTest;

} // namespace

TEST_F(WrapperTest, OneWrapperPerComponentFollowingTheModel)
{
    CADocument document;
    auto *box = addBox(document.ftDocument(), 0, 0, 10, 10);
    CComponent *wrapper = CComponent::componentWithFTComponent(box);
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(CCEnvironment::componentWithFTComponent(box), wrapper);
    EXPECT_EQ(CComponent::componentWithFTComponent(box), wrapper);
    EXPECT_EQ(wrapper->document(), &document);
    // The null gives no entry and the repeated box gives its wrapper twice: three inputs, two
    // results.
    EXPECT_EQ(cComponentsFromFTComps({box, nullptr, box}), (QList<CComponent *>{wrapper, wrapper}));
    EXPECT_EQ(ftCompsFromCComponents({wrapper}), FTComponentList{box});

    KeyRecorder recorder;
    // This one registration has to bring in all the keys checked below, although the changes are
    // made on the box itself and not through the wrapper.
    wrapper->addObserver(&recorder, QString());
    box->SetOrigin(5, 5); // a drag on the canvas
    box->setEditing(true);
    EXPECT_TRUE(recorder.keys.contains(QStringLiteral("originX")));
    EXPECT_TRUE(recorder.keys.contains(QStringLiteral("editing")));
    EXPECT_TRUE(recorder.keys.contains(QStringLiteral("canChnageGeometry")));
    EXPECT_EQ(wrapper->valueForKey(QStringLiteral("canChnageGeometry")), QVariant(false));
    // The recorder is destroyed before the document, so it is taken off here; otherwise the
    // wrapper could still notify it during teardown.
    wrapper->removeObserver(&recorder);

    // A wrapper ends with its component (a component read for a rendering, say).
    const int before = CComponent::registeredCount();
    auto *loose = new CFTBoxField(0, 0, 1, 1, nullptr);
    ASSERT_TRUE(CComponent::componentWithFTComponent(loose));
    EXPECT_EQ(CComponent::registeredCount(), before + 1);
    delete loose;
    // The box is already freed and its address serves only as a lookup key. existingWrapper
    // answers null without making a wrapper, so asking does not disturb the count checked next.
    EXPECT_EQ(CComponent::existingWrapper(loose), nullptr);
    EXPECT_EQ(CComponent::registeredCount(), before);
}

TEST_F(WrapperTest, ClosingADocumentDropsItsWrappersAndClosesItsLinks)
{
    // Declared outside the block because the document calls closeLink while it is being destroyed.
    FakeLink link;
    const int before = CComponent::registeredCount();
    {
        CADocument document;
        for (int i = 0; i < 3; ++i)
            CComponent::componentWithFTComponent(addBox(document.ftDocument(), i, 0, 5, 5));
        document.addActiveLink(&link);
        EXPECT_EQ(CComponent::registeredCount(), before + 3);
    }
    EXPECT_EQ(CComponent::registeredCount(), before);
    EXPECT_EQ(link.closed, 1);
}

TEST_F(WrapperTest, WrappersFindTheirDocumentAtEveryDepth)
{
    // Two documents are open, so a wrapper that simply took the first one instead of searching for
    // its component's holder would fail.
    CADocument first, second;
    FakeWindowController window;
    second.addWindowController(&window);
    // A member of a group inside a group, on the second document's page.
    auto *member = new CFTBoxField(10, 10, 20, 20, nullptr);
    auto *inner = new CFTGroup({member});
    auto *outer = new CFTGroup({inner});
    second.ftDocument()->AddObject(outer, 0, false, false);
    auto *later = addBox(second.ftDocument(), 50, 50, 5, 5);

    CComponent *wrapper = CComponent::componentWithFTComponent(member);
    EXPECT_EQ(wrapper->document(), &second);
    EXPECT_EQ(CComponent::componentWithFTComponent(later)->document(), &second);

    // An edit of the nested member through its wrapper is undone and redrawn.
    wrapper->setValueForKey(40.0, QStringLiteral("originX"));
    // Pending events are run first, so that work the edit has put off is done before the window's
    // list is read.
    lumora::test::drainEvents();
    EXPECT_DOUBLE_EQ(member->GetOriginX(), 40);
    EXPECT_NE(std::find(window.invalidated.begin(), window.invalidated.end(), member), window.invalidated.end());
    ASSERT_TRUE(second.undoManager()->canUndo());
    EXPECT_FALSE(first.undoManager()->canUndo());
    second.undoManager()->undo();
    EXPECT_DOUBLE_EQ(member->GetOriginX(), 10);

    // A component no open document holds gets a wrapper without a document, which searches
    // again when asked next.
    auto *loose = new CFTBoxField(0, 0, 1, 1, nullptr);
    EXPECT_EQ(CComponent::componentWithFTComponent(loose)->document(), nullptr);
    first.ftDocument()->AddObject(loose, 0, false, false);
    EXPECT_EQ(CComponent::componentWithFTComponent(loose)->document(), &first);
}

TEST_F(WrapperTest, TypeListsAreBuiltOnce)
{
    KeyValueArrayController *list = CComponent::sharedTypeList("testKinds", {{0, "Left"}, {2, "Right"}});
    // The name alone decides: the empty list is ignored and the first controller comes back with
    // its two entries. Other entries need another name.
    EXPECT_EQ(CComponent::sharedTypeList("testKinds", {}), list);
    ASSERT_EQ(list->content().size(), 2);
    EXPECT_EQ(list->content().at(1).toMap().value(QStringLiteral("id")), QVariant(2));
    EXPECT_EQ(list->content().at(1).toMap().value(QStringLiteral("lname")), QVariant(QStringLiteral("Right")));
}

TEST_F(WrapperTest, GroupBracketRegistersBothHalves)
{
    CADocument document;
    auto *member = new CFTBoxField(0, 0, 10, 10, nullptr);
    auto *group = new CFTGroup({member});
    document.ftDocument()->AddObject(group, 0, false, false);
    CComponent *groupWrapper = CComponent::componentWithFTComponent(group);
    CComponent *memberWrapper = CComponent::componentWithFTComponent(member);
    document.undoManager()->beginUndoGrouping();
    // The two calls must enclose the member's edit, inside one undo group. The group's width
    // follows its member from 10 to 30, and a single undo has to bring both back to 10.
    groupWrapper->willSetForSubcomponents();
    memberWrapper->setValueForKey(30.0, QStringLiteral("sizeX"));
    groupWrapper->didSetForSubcomponents();
    document.undoManager()->endUndoGrouping();
    EXPECT_DOUBLE_EQ(group->GetSizeX(), 30);
    document.undoManager()->undo();
    EXPECT_DOUBLE_EQ(member->GetSizeX(), 10);
    EXPECT_DOUBLE_EQ(group->GetSizeX(), 10);
    document.undoManager()->redo();
    EXPECT_DOUBLE_EQ(group->GetSizeX(), 30);
}
