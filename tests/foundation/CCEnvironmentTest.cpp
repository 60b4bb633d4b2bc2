/*
 * Covers the preferences and run-time state of the environment classes. The preference tests read
 * a key on an empty store, put unusual values under it, or call a setter, and then look directly
 * into QSettings to see what was stored. The remaining tests cover flags and counters held by an
 * instance, notification on a unit change, the shared instance and the component factory. All of
 * them use the Environment fixture, which clears the settings on both sides of a test; hooks and
 * values held outside the settings need their own reset.
 */
#include "foundation/CAEnvironment.h"
#include "foundation/FTUnits.h"
#include "platform/NotificationCenter.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSettings>

#include <climits>
#include <cmath>
#include <functional>
#include <thread>

namespace {

// Every test starts from an empty settings store and the test's own locale.
class Environment : public ::testing::Test
{
protected:
    // The default locale is kept here because several tests replace it for the whole process.
    void SetUp() override
    {
        QSettings().clear();
        m_locale = QLocale();
    }
    void TearDown() override
    {
        // Besides settings and locale, the autosaving handler is dropped, since a test installs
        // one that refers to its own local variable.
        QSettings().clear();
        QLocale::setDefault(m_locale);
        CCEnvironment::setAutosavingDelayHandler({});
    }
    // Looks at the store itself, past the getters, which would hide a missing key behind a
    // default.
    static bool stored(const char *key) { return QSettings().contains(QLatin1String(key)); }
    static QVariant storedValue(const char *key) { return QSettings().value(QLatin1String(key)); }

private:
    QLocale m_locale;
};

// One preference: the key, a call that reads it, the default expected on an empty store, and
// whether that reading stores the default under the key.
struct PreferenceDefault
{
    const char *key;
    std::function<QVariant()> get;
    QVariant expected;
    bool writesBack;
};

// Walks through the table on an empty store. Each getter is called twice: the first call must
// return the default and leave the key stored or absent as the table says, the second must return
// the same value, now possibly read from the store.
TEST_F(Environment, PreferenceDefaultsAndWriteBackOnEmptyStore)
{
    // Most getters are static; checkSpellingAsYouTypeOnDefault is called on an instance, which the
    // lambda captures by reference.
    CAEnvironment env;
    const PreferenceDefault cases[] = {
        { "FTCheckSpellingAsYouTypeOnDefault", [&] { return QVariant(env.checkSpellingAsYouTypeOnDefault()); }, true,
            false },
        { "FTColorPanelVisible", [] { return QVariant(CCEnvironment::colorPanelVisible()); }, false, true },
        { "FTFontPanelVisible", [] { return QVariant(CCEnvironment::fontPanelVisible()); }, false, true },
        { "FTEdgeComponentsSnapping", [] { return QVariant(CCEnvironment::edgeComponentsSnapping()); }, true, true },
        { "FTCenterComponentsSnapping", [] { return QVariant(CCEnvironment::centerComponentsSnapping()); }, false,
            true },
        { "FTNeedShowWellcomeWindow", [] { return QVariant(CCEnvironment::isNeedShowWellcomeWindow()); }, true, true },
        { "FTAutosavingDelay", [] { return QVariant(CCEnvironment::autosavingDelay()); }, 300.0, true },
        { "FTPrefferedDefaultAddressSource", [] { return QVariant(CCEnvironment::preferredDefaultAddressSource()); }, 1,
            true },
        { "FTSaveAsTemplate", [] { return QVariant(CCEnvironment::saveAsTemplate()); }, false, true },
        { "FTRenderCurrentPageOnly", [] { return QVariant(CCEnvironment::renderCurrentPageOnly()); }, true, true },
        { "PictureViewItemId", [] { return QVariant(CCEnvironment::pictureViewItemId()); }, QStringLiteral("photos"),
            false },
        { "DefaultCountry", [] { return QVariant(CAEnvironment::defaultCountry()); }, QStringLiteral("us"), true },
        { "FTDesignTab", [] { return QVariant(CAEnvironment::openedDesignTab()); }, 1, false },
        { "FTDesignPane", [] { return QVariant(CAEnvironment::openedDesignPicturesPane()); }, 1, false },
        { "FTDesignWindowVisible", [] { return QVariant(CAEnvironment::designWindowVisible()); }, true, false },
        { "FTDesignPaneHeight", [] { return QVariant(CAEnvironment::openedDesignHeight()); }, 470.0, false },
        { "FTAutomaticallyRearrangeDataHolders",
            [] { return QVariant(CAEnvironment::isNeedAutomaticallyRearrangeDataHolders()); }, true, true },
        { "FTImportMediaItemId", [] { return QVariant(CAEnvironment::catalogDesignItemId()); },
            QStringLiteral("clipart"), false },
        { "FTMediaViewItemId", [] { return QVariant(CAEnvironment::mediaViewItemId()); }, QStringLiteral("music"),
            false },
        { "FTMediaSubViewItemId", [] { return QVariant(CAEnvironment::mediaSubViewItemId()); }, 1, false },
        { "FTDesignViewItemId", [] { return QVariant(CAEnvironment::designViewItemId()); },
            QStringLiteral("backgrounds"), false },
        { "FTClipartViewItemId", [] { return QVariant(CAEnvironment::clipartViewItemId()); }, QStringLiteral("clipart"),
            false },
        { "FTLockedLayoutGuidelineColor", [] { return QVariant(CCEnvironment::lockedLayoutGuidelineColor()); },
            QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.6f), true },
        { "FTUnlockedLayoutGuidelineColor", [] { return QVariant(CCEnvironment::unlockedLayoutGuidelineColor()); },
            QColor::fromRgbF(0, 0, 1, 0.8f), true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // Fails if reading an earlier entry had already written this key, which would make the
        // default check meaningless.
        ASSERT_FALSE(stored(c.key));
        EXPECT_EQ(c.get(), c.expected);
        EXPECT_EQ(stored(c.key), c.writesBack);
        // A written-back default reads the same once it is stored.
        EXPECT_EQ(c.get(), c.expected);
    }
    // Every key above was read on an empty store; nothing else got written.
    EXPECT_FALSE(stored("FTMeasurementUnits"));
    // These two keys are not in the table, so their absence shows that reading the others has no
    // side effect on them.
    EXPECT_FALSE(stored("FTDefaultFont"));
}

// The list is kept as decimal strings of signed 32-bit numbers, so an encoding with the high bit
// set appears negative: 0x80000203 reads as -2147483133. The first reading stores the built-in
// list of 13 entries.
TEST_F(Environment, EncodingListIsBuiltInAndWrittenBack)
{
    const QStringList list = CAEnvironment::getEncodingList();
    ASSERT_EQ(list.size(), 13);
    EXPECT_EQ(list.first(), QStringLiteral("10")); // UTF-16
    EXPECT_EQ(list.at(5), QStringLiteral("-2147483133")); // ISO Latin 3, high bit set
    EXPECT_EQ(list.last(), QStringLiteral("-2147481086")); // KOI8-R
    EXPECT_EQ(storedValue("FTEncodingsKey").toStringList(), list);

    // A stored list replaces the built-in one completely; the single entry is not merged with the
    // defaults.
    QSettings().setValue(QStringLiteral("FTEncodingsKey"), QStringList { QStringLiteral("4") });
    EXPECT_EQ(CAEnvironment::getEncodingList(), QStringList { QStringLiteral("4") });
}

// A value placed in the store and what the getter has to make of it, which may differ.
struct StoredRead
{
    const char *key;
    QVariant stored;
    std::function<QVariant()> get;
    QVariant expected;
};

// Getters repair unsuitable values in what they return and leave the store as it is. Pane 2 reads
// as 1, while 0 and 3 pass unchanged. The catalog item accepts design and import but turns music
// or a number into clipart, whereas the picture item converts the number 42 to text. Anything
// stored that is not a colour gives the default colour.
TEST_F(Environment, StoredValuesOfEveryKindReadSafely)
{
    const auto pane = [] { return QVariant(CAEnvironment::openedDesignPicturesPane()); };
    const auto catalog = [] { return QVariant(CAEnvironment::catalogDesignItemId()); };
    const auto picture = [] { return QVariant(CCEnvironment::pictureViewItemId()); };
    const auto locked = [] { return QVariant(CCEnvironment::lockedLayoutGuidelineColor()); };
    const StoredRead cases[] = {
        { "FTDesignPane", 2, pane, 1 },
        { "FTDesignPane", 0, pane, 0 },
        { "FTDesignPane", 3, pane, 3 },
        { "FTImportMediaItemId", QStringLiteral("design"), catalog, QStringLiteral("design") },
        { "FTImportMediaItemId", QStringLiteral("import"), catalog, QStringLiteral("import") },
        { "FTImportMediaItemId", QStringLiteral("music"), catalog, QStringLiteral("clipart") },
        { "FTImportMediaItemId", 7, catalog, QStringLiteral("clipart") },
        { "PictureViewItemId", 42, picture, QStringLiteral("42") },
        { "FTLockedLayoutGuidelineColor", QColor::fromRgbF(0.5f, 0.25f, 1, 1), locked,
            QColor::fromRgbF(0.5f, 0.25f, 1, 1) },
        { "FTLockedLayoutGuidelineColor", QStringLiteral("red"), locked, QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.6f) },
        { "FTLockedLayoutGuidelineColor", 7, locked, QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.6f) },
        { "FTDesignPaneHeight", 300.25, [] { return QVariant(CAEnvironment::openedDesignHeight()); }, 300.25 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toString().toStdString());
        QSettings().setValue(QLatin1String(c.key), c.stored);
        EXPECT_EQ(c.get(), c.expected);
        EXPECT_EQ(storedValue(c.key), c.stored); // reading never rewrites a stored value
    }
}

TEST_F(Environment, SettersStoreAndNullIdentifiersAreIgnored)
{
    CCEnvironment::setCenterComponentsSnapping(true);
    EXPECT_TRUE(CCEnvironment::centerComponentsSnapping());
    CAEnvironment::setOpenedDesignHeight(0.1);
    // The height passes through a float, so 0.1 comes back as the float nearest to it, widened to
    // double. Comparing with plain 0.1 would fail.
    EXPECT_EQ(CAEnvironment::openedDesignHeight(), static_cast<double>(0.1f)); // single precision
    CCEnvironment::setUnlockedLayoutGuidelineColor(QColor::fromRgbF(1, 0.5f, 0, 0.25f));
    EXPECT_EQ(CCEnvironment::unlockedLayoutGuidelineColor(), QColor::fromRgbF(1, 0.5f, 0, 0.25f));

    using Setter = void (*)(const QString &);
    using Getter = QString (*)();
    // Setter and getter pairs that share one rule: a null string leaves the stored identifier
    // alone.
    const struct
    {
        Setter set;
        Getter get;
    } identifiers[] = {
        { &CCEnvironment::setPictureViewItemId, &CCEnvironment::pictureViewItemId },
        { &CAEnvironment::setCatalogDesignItemId, &CAEnvironment::catalogDesignItemId },
        { &CAEnvironment::setMediaViewItemId, &CAEnvironment::mediaViewItemId },
        { &CAEnvironment::setDesignViewItemId, &CAEnvironment::designViewItemId },
        { &CAEnvironment::setClipartViewItemId, &CAEnvironment::clipartViewItemId },
    };
    for (const auto &id : identifiers) {
        // The word design is accepted by all five pairs, the catalog getter included, which
        // replaces words it does not know.
        id.set(QStringLiteral("design"));
        id.set(QString());
        EXPECT_EQ(id.get(), QStringLiteral("design"));
    }
}

struct SystemUnit
{
    const char *system; // null: no "AppleMeasurementUnits"
    const char *locale;
    int expected;
};

// Without a stored unit, the system setting decides, and the locale is asked only when that
// setting is absent. Centimeters in any letter case means millimetres; any other text in the
// table, the empty string included, means inches. So an empty value under de_DE gives inches, but
// no value at all gives millimetres.
TEST_F(Environment, MeasurementUnitsFollowTheSystemWhenUnset)
{
    const SystemUnit cases[] = {
        { "Centimeters", "en_US", kMillimeters },
        { "centimeters", "en_US", kMillimeters },
        { "CENTIMETERS", "en_US", kMillimeters },
        { "Inches", "de_DE", kInches },
        { "Points", "de_DE", kInches },
        { "", "de_DE", kInches },
        { nullptr, "de_DE", kMillimeters }, // metric locale
        { nullptr, "en_US", kInches },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.system ? c.system : "(none)") + " " + c.locale);
        // Removes the system setting of the previous case, without which the two cases with a null
        // entry would read a stale value.
        QSettings().clear();
        QLocale::setDefault(QLocale(QLatin1String(c.locale)));
        if (c.system)
            QSettings().setValue(QStringLiteral("AppleMeasurementUnits"), QLatin1String(c.system));
        EXPECT_EQ(CCEnvironment::measurementUnits(), c.expected);
        // The derived unit is not written back, so a later change of locale or system setting
        // still takes effect.
        EXPECT_FALSE(stored("FTMeasurementUnits"));
    }
}

// Numeric text is converted, so the string 4 gives centimetres. Text that is no number and a list
// both give inches; a plain conversion to 0 would have meant millimetres instead. Converting 1e300
// straight to int would be undefined in C++, hence the clamp to INT_MAX.
TEST_F(Environment, StoredMeasurementUnits)
{
    const struct
    {
        QVariant stored;
        int expected;
    } cases[] = {
        { 2, kPoints }, { 0, kMillimeters }, { QStringLiteral("4"), kCentimeters }, { QStringLiteral("abc"), kInches },
        { QStringList { QStringLiteral("1") }, kInches },
        { 1e300, INT_MAX }, // out of the int range: clamped, not undefined
    };
    for (const auto &c : cases) {
        QSettings().setValue(QStringLiteral("FTMeasurementUnits"), c.stored);
        EXPECT_EQ(CCEnvironment::measurementUnits(), c.expected) << c.stored.toString().toStdString();
    }
}

// Setting the unit must store it and notify observers before the call returns, as the count is
// checked straight afterwards. The unit travels as the notification's object, and its user info
// stays empty.
TEST_F(Environment, SettingTheUnitPostsOneNotification)
{
    QObject owner;
    QList<QVariant> units;
    NotificationCenter::defaultCenter()->addObserver(&owner, QStringLiteral("MeasurementUnitsChangedNotify"), nullptr,
        [&](const Notification &n) {
            units << n.object;
            EXPECT_TRUE(n.userInfo.isEmpty());
        });
    CCEnvironment::setMeasurementUnits(2);
    EXPECT_EQ(storedValue("FTMeasurementUnits").toInt(), 2);
    // An assertion rather than an expectation, because first() must not be called on an empty
    // list.
    ASSERT_EQ(units.size(), 1);
    EXPECT_EQ(units.first(), QVariant(2));
    EXPECT_EQ(CCEnvironment::measurementUnits(), 2);
}

// The unit follows the paper usual in the locale: Letter leads to inches, A4 to millimetres. The
// fixture restores the locale afterwards.
TEST_F(Environment, DefaultUnitsFollowTheLocalePaper)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(CCEnvironment::defaultUnits(), kInches); // Letter, 792 points high
    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    EXPECT_EQ(CCEnvironment::defaultUnits(), kMillimeters); // A4
}

// The store and the handler get different values. For 12.7 the handler receives 12.7 at once,
// while the store keeps 12, and the getter, which reads the store, returns 12.0.
TEST_F(Environment, AutosavingDelayStoresWholeSecondsAndPassesTheExactValue)
{
    double handed = -1;
    CCEnvironment::setAutosavingDelayHandler([&](double seconds) { handed = seconds; });
    CCEnvironment::setAutosavingDelay(12.7);
    EXPECT_EQ(storedValue("FTAutosavingDelay").toInt(), 12);
    EXPECT_DOUBLE_EQ(handed, 12.7);
    EXPECT_DOUBLE_EQ(CCEnvironment::autosavingDelay(), 12.0);

    // Values outside the int range are clamped before truncation.
    CCEnvironment::setAutosavingDelay(1e12);
    EXPECT_EQ(storedValue("FTAutosavingDelay").toInt(), INT_MAX);
    CCEnvironment::setAutosavingDelay(std::nan(""));
    EXPECT_EQ(storedValue("FTAutosavingDelay").toInt(), 0);
}

// With no stored font, or with bytes that cannot be read as one, the result has 10 points. A font
// that was set comes back with family, weight and the half point of its size intact.
TEST_F(Environment, DefaultFont)
{
    EXPECT_EQ(CCEnvironment::defaultFont().pointSizeF(), 10.0);
    QSettings().setValue(QStringLiteral("FTDefaultFont"), QByteArray("\x01\x02garbage"));
    EXPECT_EQ(CCEnvironment::defaultFont().pointSizeF(), 10.0);

    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSizeF(14.5);
    font.setBold(true);
    CCEnvironment::setDefaultFont(font);
    const QFont read = CCEnvironment::defaultFont();
    EXPECT_EQ(read.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(read.pointSizeF(), 14.5);
    EXPECT_TRUE(read.bold());
}

// Checks the starting flags of a new instance and then the cancel cycle. Raising either flag
// leaves the import counters at 40 and 7, so the place of interruption can still be read; lowering
// it sets both to zero for the next run.
TEST_F(Environment, InstanceFlagsAndCancelCycle)
{
    CAEnvironment env;
    EXPECT_TRUE(env.fixAspectRatio());
    EXPECT_TRUE(env.loadAutoSavedFiles());
    EXPECT_FALSE(env.isTerminateScriptExecutionFlag());
    EXPECT_FALSE(env.isAutoSavedDialogRunning());
    EXPECT_FALSE(env.noAssistantRunMode());
    EXPECT_FALSE(env.isTerminateLightScribePrintingFlag());
    EXPECT_EQ(env.importRecordCount(), 0u);

    using Flag = void (CAEnvironment::*)(bool);
    // The casts turn both setters into pointers to members of CAEnvironment. The first is named
    // through the base class, and the braced list needs one common type.
    for (Flag setFlag : { static_cast<Flag>(&CCEnvironment::setTerminateScriptExecutionFlag),
             static_cast<Flag>(&CAEnvironment::setTerminateLightScribePrintingFlag) }) {
        env.setImportRecordCount(40);
        env.setCurrentImportRecordIndex(7);
        (env.*setFlag)(true);
        EXPECT_EQ(env.importRecordCount(), 40u);
        EXPECT_EQ(env.currentImportRecordIndex(), 7u);
        (env.*setFlag)(false);
        EXPECT_EQ(env.importRecordCount(), 0u);
        EXPECT_EQ(env.currentImportRecordIndex(), 0u);
    }
}

// The flag is raised on one thread and polled on another. If the change never became visible to
// the worker, its loop would not end and join would block.
TEST_F(Environment, WorkerSeesTheCancelFlag)
{
    CAEnvironment env;
    std::atomic<int> steps { 0 };
    std::thread worker([&] {
        while (!env.isTerminateScriptExecutionFlag())
            steps.fetch_add(1);
    });
    // Waits for the first step; otherwise the flag could be raised before the worker's first
    // check, leaving the count at zero.
    while (steps.load() == 0)
        std::this_thread::yield();
    env.setTerminateScriptExecutionFlag(true);
    worker.join();
    EXPECT_GT(steps.load(), 0);
}

// CAEnvironment supplies its own shared instance and document type, while the same calls on the
// base class throw CCNotCorrectSubclassing. The failure after each call reports a missing
// exception, and the reason is compared letter by letter, so its spelling is part of the
// expectation.
TEST_F(Environment, SharedInstanceAndAbstractOperations)
{
    CAEnvironment *shared = CAEnvironment::sharedEnvironment();
    EXPECT_EQ(shared, CAEnvironment::sharedEnvironment());
    EXPECT_EQ(shared->productDocumentType(), QStringLiteral("LumoraDocumentType"));
    EXPECT_EQ(CCEnvironment::bundleVersion().toInt(), 480);

    try {
        CCEnvironment::sharedEnvironment();
        ADD_FAILURE() << "no exception";
    } catch (const CCNotCorrectSubclassing &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("method 'sharedEnvironment' must be owerwrite in category"));
    }
    CCEnvironment base;
    try {
        base.productDocumentType();
        ADD_FAILURE() << "no exception";
    } catch (const CCNotCorrectSubclassing &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("method 'productDocumentType' must be owerwrite in category"));
    }
}

// A factory that records the component it was asked about and answers with a recognisable pointer.
class FakeFactory : public CCComponentFactory
{
public:
    const QMetaObject *compClass() const override { return &QObject::staticMetaObject; }
    CComponent *componentWithFTComponent(CFTComponent *component) override
    {
        asked = component;
        // The address of an int serves purely as an identity to compare; it must not be
        // dereferenced as a CComponent.
        return reinterpret_cast<CComponent *>(&wrapper);
    }
    CFTComponent *asked = nullptr;
    int wrapper = 0;
};

// Without a factory both queries return null; with one they pass the call through and hand back
// its answer unchanged.
TEST_F(Environment, ComponentFactoryHook)
{
    // An invented address, fit for passing along and comparing, so nothing on this path may
    // dereference it.
    auto *component = reinterpret_cast<CFTComponent *>(0x1000);
    EXPECT_EQ(CCEnvironment::compClass(), nullptr);
    EXPECT_EQ(CCEnvironment::componentWithFTComponent(component), nullptr);

    FakeFactory factory;
    CCEnvironment::setComponentFactory(&factory);
    EXPECT_EQ(CCEnvironment::compClass(), &QObject::staticMetaObject);
    EXPECT_EQ(CCEnvironment::componentWithFTComponent(component), reinterpret_cast<CComponent *>(&factory.wrapper));
    EXPECT_EQ(factory.asked, component);

    // The factory is a local object and the hook holds its address, so it is taken out before the
    // object goes away.
    CCEnvironment::setComponentFactory(nullptr);
    EXPECT_EQ(CCEnvironment::componentWithFTComponent(component), nullptr);
}

// The value must survive from setter to getter without any key appearing in the settings.
TEST_F(Environment, RecentExportSaveTypeIsKeptForTheRunOnly)
{
    CCEnvironment::setRecentExportSaveType(3);
    EXPECT_EQ(CCEnvironment::recentExportSaveType(), 3);
    EXPECT_TRUE(QSettings().allKeys().isEmpty());
    // Clearing the settings in TearDown does not reach this value, so the test sets it back to 0
    // itself.
    CCEnvironment::setRecentExportSaveType(0);
}

} // namespace
