// Command modules attach to the window controllers made after they were registered; the
// controller hands each key, action and context menu on to the module that declared it, and a
// key no attached module answers is not applicable.

#include "WindowTestSupport.h"

#include "mainwindow/CCDataFileCommands.h"
#include "mainwindow/CCWindowCommands.h"
#include "platform/KeyValueObject.h"

#include <QAction>
#include <QMenu>

namespace {

const QString kProbeKey = QStringLiteral("probeLevel");
const QString kProbeAction = QStringLiteral("probeAction:");
// Declared by the data-file commands, which attach first.
const QString kTakenKey = QStringLiteral("openDataFileForFileField");

class ProbeCommands : public CCWindowCommands
{
    Q_OBJECT
public:
    using CCWindowCommands::CCWindowCommands;

    QStringList keys() const override { return {kProbeKey, kTakenKey}; }
    QVariant valueForKey(const QString &key) const override
    {
        return key == kProbeKey ? QVariant(level) : QVariant(QStringLiteral("probe"));
    }
    void setValueForKey(const QVariant &value, const QString &key) override
    {
        if (key == kProbeKey)
            level = value.toInt();
    }
    QStringList answeredActions() const override { return {kProbeAction}; }
    bool performAction(const QString &action, const QVariant &) override
    {
        performed << action;
        return true;
    }
    void addContextMenuItems(QMenu *menu) override { menu->addAction(QStringLiteral("Probe"))->setObjectName(QStringLiteral("probe")); }
    void windowDidLoad() override { windowLoaded = windowController() && windowController()->docView(); }

    int level = 7;
    QStringList performed;
    bool windowLoaded = false;
};

void attachProbe()
{
    CCMainWindowController::attachCommands(&ProbeCommands::staticMetaObject,
                                           [](CCMainWindowController *c) { return new ProbeCommands(c); });
}

bool menuHasProbe(CCMainWindowController *c)
{
    QMenu *menu = c->docView()->menuForEvent(QPointF(5, 5), 0);
    if (!menu)
        return false;
    for (QAction *action : menu->actions())
        if (action->objectName() == QLatin1String("probe"))
            return true;
    return false;
}

class WindowCommands : public windowtest::WindowTest
{
protected:
    void TearDown() override
    {
        CCMainWindowController::detachCommands(&ProbeCommands::staticMetaObject);
        WindowTest::TearDown();
    }
};

} // namespace

TEST_F(WindowCommands, AnAttachedModuleAnswersItsKeysActionsAndContextMenu)
{
    attachProbe();
    CCMainWindowController *c = openWindow();
    auto *probe = c->findCommands<ProbeCommands>();
    ASSERT_TRUE(probe);
    EXPECT_TRUE(probe->windowLoaded);
    EXPECT_TRUE(c->attachedCommands().contains(probe));

    EXPECT_EQ(c->valueForKey(kProbeKey), QVariant(7));
    c->setValueForKey(12, kProbeKey);
    EXPECT_EQ(probe->level, 12);
    EXPECT_EQ(c->valueForKeyPath(kProbeKey), QVariant(12));
    // A key an earlier module declared stays with that module.
    EXPECT_NE(c->valueForKey(kTakenKey), QVariant(QStringLiteral("probe")));
    ASSERT_TRUE(CCDataFileCommands::of(c));

    EXPECT_TRUE(c->validateAction(kProbeAction));
    c->sendAction(kProbeAction);
    EXPECT_EQ(probe->performed, QStringList{kProbeAction});
    EXPECT_TRUE(menuHasProbe(c));
}

TEST_F(WindowCommands, AWindowWithoutTheModuleFindsItsKeysNotApplicable)
{
    CCMainWindowController *without = openWindow();
    EXPECT_FALSE(without->findCommands<ProbeCommands>());
    EXPECT_TRUE(kv::isMarker(without->valueForKey(kProbeKey), KeyValueMarker::NotApplicable));
    // Writing the key or sending the action reaches nothing and changes nothing.
    without->setValueForKey(3, kProbeKey);
    EXPECT_TRUE(kv::isMarker(without->valueForKey(kProbeKey), KeyValueMarker::NotApplicable));
    EXPECT_FALSE(without->validateAction(kProbeAction));
    without->sendAction(kProbeAction);
    EXPECT_FALSE(menuHasProbe(without));

    // Attaching serves the windows made from then on; detaching takes it from the next ones.
    attachProbe();
    CCMainWindowController *with = openWindow();
    EXPECT_EQ(with->valueForKey(kProbeKey), QVariant(7));
    EXPECT_TRUE(kv::isMarker(without->valueForKey(kProbeKey), KeyValueMarker::NotApplicable));
    CCMainWindowController::detachCommands(&ProbeCommands::staticMetaObject);
    CCMainWindowController *after = openWindow();
    EXPECT_TRUE(kv::isMarker(after->valueForKey(kProbeKey), KeyValueMarker::NotApplicable));
    EXPECT_EQ(with->valueForKey(kProbeKey), QVariant(7));
}


namespace {

const QString kTaggedAction = QStringLiteral("taggedAction:");

// A module answering its action through the table: the sender's tag reaches the action and the
// check whether it may run.
class TaggedCommands : public CCWindowCommands
{
    Q_OBJECT
public:
    explicit TaggedCommands(CCMainWindowController *controller) : CCWindowCommands(controller)
    {
        answerAction(kTaggedAction, [this](const QVariant &tag) { tags << tag.toInt(); },
                     [](const QVariant &tag) { return tag.toInt() > 0; });
    }
    QList<int> tags;
};

} // namespace

TEST_F(WindowCommands, AnActionCarriesTheSendersTag)
{
    CCMainWindowController::attachCommands(&TaggedCommands::staticMetaObject,
                                           [](CCMainWindowController *c) { return new TaggedCommands(c); });
    CCMainWindowController *c = openWindow();
    CCMainWindowController::detachCommands(&TaggedCommands::staticMetaObject);
    auto *tagged = c->findCommands<TaggedCommands>();
    ASSERT_TRUE(tagged);
    EXPECT_TRUE(c->answersAction(kTaggedAction));
    EXPECT_TRUE(c->validateAction(kTaggedAction, 2));
    EXPECT_FALSE(c->validateAction(kTaggedAction, 0)) << "the module's check sees the tag";
    EXPECT_TRUE(c->performAction(kTaggedAction, 2));
    c->sendAction(kTaggedAction);
    EXPECT_EQ(tagged->tags, (QList<int>{2, 0})) << "an action sent without an argument gets a null one";
    // An action nobody answers runs nothing and says so.
    EXPECT_FALSE(c->answersAction(QStringLiteral("nobody:")));
    EXPECT_FALSE(c->performAction(QStringLiteral("nobody:"), 1));
    EXPECT_TRUE(c->actionTitle(kTaggedAction).isEmpty());
}

#include "WindowCommandsTest.moc"
