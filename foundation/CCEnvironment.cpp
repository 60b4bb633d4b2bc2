/*
 * Keeps the settings and hooks that the layers above share. Cancel flag and import counters live
 * in the instance, the component factory, the export type and the autosave handler in process-wide
 * statics, and preferences are read from the settings on each call. Three preference setters also
 * tell others: the unit and the font post a notification after the write, and the autosave delay
 * calls the installed handler. Two functions throw unless the product's class supplies its own.
 */
#include "foundation/CCEnvironment.h"
#include "foundation/FTDefaultsColor.h"

#include "foundation/CCEnvironment_p.h"
#include "foundation/FTBundle.h"
#include "foundation/FTUnits.h"
#include "platform/NotificationCenter.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QPageSize>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

using namespace lumora;

namespace {

// Held as a bare pointer that is never deleted here, so an installed factory must outlive its use.
std::atomic<CCComponentFactory *> g_factory { nullptr };
std::atomic<int> g_recentExportSaveType { 0 };

// Function-local statics, here and in autosaveHandler(), are built on first call, so another
// file's static initializer may install a handler without depending on the order of
// initialization.
std::mutex &autosaveMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(double)> &autosaveHandler()
{
    static std::function<void(double)> handler;
    return handler;
}

// A double brought into the int range before it is truncated; NaN counts as 0.
int truncatedToInt(double value)
{
    // NaN must go first: clamp does not bring it into range, and casting it to int is undefined.
    if (std::isnan(value))
        return 0;
    // Both int limits are exact as doubles, so the clamped value always fits: 3e9 becomes
    // 2147483647, and 1.9 becomes 1.
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, lo, hi));
}

// A stored colour; when absent the default is stored and answered; a value that is not a
// colour answers the default and is left as it is.
QColor readColor(const char *key, const QColor &fallback)
{
    QSettings settings;
    const QString name = QLatin1String(key);
    const QColor color = my_colorForKey(settings, name);
    if (color.isValid())
        return color;
    if (!settings.contains(name))
        my_setColor(settings, name, fallback);
    return fallback;
}

} // namespace

CCNotCorrectSubclassing::CCNotCorrectSubclassing(const QString &reason)
    : std::logic_error(reason.toStdString())
{ }

const char *const CCEnvironment::kMeasurementUnitsChangedNotify = "MeasurementUnitsChangedNotify";

CCEnvironment::CCEnvironment() = default;
CCEnvironment::~CCEnvironment() = default;

// Being static, this cannot be overridden; CAEnvironment hides it with a function of the same
// name. A call spelled with CCEnvironment:: therefore still lands here and throws.
CCEnvironment *CCEnvironment::sharedEnvironment()
{
    throw CCNotCorrectSubclassing(QStringLiteral("method 'sharedEnvironment' must be owerwrite in category"));
}

// Only clearing resets the counters: a script stopped at record 12 of 40 still shows 12 and 40
// until the flag is lowered for the next run.
void CCEnvironment::setTerminateScriptExecutionFlag(bool value)
{
    m_terminateScriptExecutionFlag.store(value);
    if (!value) {
        m_importRecordCount.store(0);
        m_currImportRecordIndex.store(0);
    }
}

// ---- Factory hooks ---------------------------------------------------------------------------

void CCEnvironment::setComponentFactory(CCComponentFactory *factory)
{
    g_factory.store(factory);
}

CCComponentFactory *CCEnvironment::componentFactory()
{
    static CCNullComponentFactory none;
    // Loaded once into a local, so the pointer tested is the pointer returned even if another
    // thread installs a factory in between. Installing null brings the empty factory back.
    CCComponentFactory *factory = g_factory.load();
    return factory ? factory : &none;
}

const QMetaObject *CCEnvironment::compClass()
{
    return componentFactory()->compClass();
}

CComponent *CCEnvironment::componentWithFTComponent(CFTComponent *component)
{
    return componentFactory()->componentWithFTComponent(component);
}

// The base version compiles for a subclass that forgets to override it and throws only when
// called.
QString CCEnvironment::productDocumentType() const
{
    throw CCNotCorrectSubclassing(QStringLiteral("method 'productDocumentType' must be owerwrite in category"));
}

// ---- Measurement unit and font -----------------------------------------------------------------

// The system's unit as the settings hold it (read through the caller's settings: every length
// field of a window asks for the unit).
static QString systemMeasurementUnitsIn(const QSettings &settings)
{
    // A stored text is answered as it stands, whatever it says; the locale is asked only when the
    // key is absent.
    const QString key = QStringLiteral("AppleMeasurementUnits");
    if (settings.contains(key))
        return settings.value(key).toString();
    return QLocale().measurementSystem() == QLocale::MetricSystem ? QStringLiteral("Centimeters")
                                                                  : QStringLiteral("Inches");
}

int CCEnvironment::measurementUnits()
{
    // Read by every length field as it is made and drawn: through the thread's own settings.
    const QSettings &settings = prefs::store();
    const QString key = QStringLiteral("FTMeasurementUnits");
    if (settings.contains(key)) {
        bool ok = false;
        const double unit = settings.value(key).toDouble(&ok);
        // A stored value that is no finite number gives inches without asking the system's unit. A
        // stored 1.7 is cut to 1, and no check is made that the result is a known unit.
        return ok && std::isfinite(unit) ? truncatedToInt(unit) : kInches;
    }
    // Centimeters as the system's unit means millimetres here; any other text means inches.
    return systemMeasurementUnitsIn(settings).compare(QLatin1String("Centimeters"), Qt::CaseInsensitive) == 0
               ? kMillimeters
               : kInches;
}

void CCEnvironment::setMeasurementUnits(int unit)
{
    // Written before the post, so that an observer calling measurementUnits() in reply gets the
    // new unit.
    prefs::write(QStringLiteral("FTMeasurementUnits"), unit);
    Notification changed;
    changed.name = QLatin1String(kMeasurementUnitsChangedNotify);
    changed.object = unit;
    NotificationCenter::defaultCenter()->post(changed);
}

QString CCEnvironment::systemMeasurementUnits()
{
    return systemMeasurementUnitsIn(QSettings());
}

int CCEnvironment::defaultUnits()
{
    // The default paper follows the locale: US Letter where the locale measures in inches.
    const QPageSize paper(
        QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
    // Letter is 792 points high and gives inches; A4, at 842, gives millimetres. A UK imperial
    // locale gets A4 and so millimetres here, although systemMeasurementUnits() answers Inches for
    // it when nothing is stored.
    return paper.size(QPageSize::Point).height() <= 792.0 ? kInches : kMillimeters;
}

QFont CCEnvironment::defaultFont()
{
    if (const auto stored = my_fontForKey(prefs::store(), QStringLiteral("FTDefaultFont")))
        return *stored;
    // The application's font where there is one (Lumorapeek runs without a GUI application).
    QFont font = qGuiApp ? QGuiApplication::font() : QFont();
    // Only the size is fixed; family and style stay the application's. The fallback is not stored,
    // so it follows a later change of the application's font.
    font.setPointSizeF(10.0);
    return font;
}

void CCEnvironment::setDefaultFont(const QFont &font)
{
    {
        QSettings settings;
        my_setFont(settings, QStringLiteral("FTDefaultFont"), font);
    }
    // The open documents' default texts follow it (the application delegate observes this).
    Notification changed;
    // Carries no font: observers read it back with defaultFont(), which is why the settings block
    // above is closed first.
    changed.name = QStringLiteral("FTDefaultFontChangedNotify");
    NotificationCenter::defaultCenter()->post(changed);
}

// ---- Fixed answers -----------------------------------------------------------------------------

QString CCEnvironment::bundleVersion()
{
    return FTBundleInfo(QStringLiteral("CFBundleVersion")).toString();
}

// Lives in memory only, unlike the preferences below, and starts at 0 in each run.
int CCEnvironment::recentExportSaveType()
{
    return g_recentExportSaveType.load();
}

void CCEnvironment::setRecentExportSaveType(int type)
{
    g_recentExportSaveType.store(type);
}

// ---- Preferences -------------------------------------------------------------------------------

bool CCEnvironment::checkSpellingAsYouTypeOnDefault() const
{
    return prefs::readBool("FTCheckSpellingAsYouTypeOnDefault", true, false);
}

void CCEnvironment::setCheckSpellingAsYouTypeOnDefault(bool value)
{
    prefs::write(QStringLiteral("FTCheckSpellingAsYouTypeOnDefault"), value);
}

bool CCEnvironment::colorPanelVisible()
{
    return prefs::readBool("FTColorPanelVisible", false, true);
}
void CCEnvironment::setColorPanelVisible(bool value)
{
    prefs::write(QStringLiteral("FTColorPanelVisible"), value);
}
bool CCEnvironment::fontPanelVisible()
{
    return prefs::readBool("FTFontPanelVisible", false, true);
}
void CCEnvironment::setFontPanelVisible(bool value)
{
    prefs::write(QStringLiteral("FTFontPanelVisible"), value);
}

QColor CCEnvironment::lockedLayoutGuidelineColor()
{
    return readColor("FTLockedLayoutGuidelineColor", QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.6f));
}

void CCEnvironment::setLockedLayoutGuidelineColor(const QColor &color)
{
    QSettings settings;
    my_setColor(settings, QStringLiteral("FTLockedLayoutGuidelineColor"), color);
}

QColor CCEnvironment::unlockedLayoutGuidelineColor()
{
    return readColor("FTUnlockedLayoutGuidelineColor", QColor::fromRgbF(0.f, 0.f, 1.f, 0.8f));
}

void CCEnvironment::setUnlockedLayoutGuidelineColor(const QColor &color)
{
    QSettings settings;
    my_setColor(settings, QStringLiteral("FTUnlockedLayoutGuidelineColor"), color);
}

bool CCEnvironment::edgeComponentsSnapping()
{
    return prefs::readBool("FTEdgeComponentsSnapping", true, true);
}
void CCEnvironment::setEdgeComponentsSnapping(bool value)
{
    prefs::write(QStringLiteral("FTEdgeComponentsSnapping"), value);
}
bool CCEnvironment::centerComponentsSnapping()
{
    return prefs::readBool("FTCenterComponentsSnapping", false, true);
}
void CCEnvironment::setCenterComponentsSnapping(bool value)
{
    prefs::write(QStringLiteral("FTCenterComponentsSnapping"), value);
}

// The key's spelling is part of the saved data: changing it would make a user's stored choice read
// as the default. The same goes for the other keys.
bool CCEnvironment::isNeedShowWellcomeWindow()
{
    return prefs::readBool("FTNeedShowWellcomeWindow", true, true);
}
void CCEnvironment::setNeedShowWellcomeWindow(bool value)
{
    prefs::write(QStringLiteral("FTNeedShowWellcomeWindow"), value);
}

double CCEnvironment::autosavingDelay()
{
    return prefs::readInt("FTAutosavingDelay", 300, true);
}

// The settings keep whole seconds while the handler gets the value as given: 90.7 is stored as 90
// and passed on as 90.7.
void CCEnvironment::setAutosavingDelay(double seconds)
{
    prefs::write(QStringLiteral("FTAutosavingDelay"), truncatedToInt(seconds));
    std::function<void(double)> handler;
    {
        std::lock_guard<std::mutex> lock(autosaveMutex());
        // Copied under the lock and called after its release, because the mutex is not recursive:
        // a handler that installs another handler would otherwise deadlock.
        handler = autosaveHandler();
    }
    if (handler)
        handler(seconds);
}

// Replaces the previous handler; an empty function removes it, and setAutosavingDelay() then only
// writes. The handler is not called on installation, so the installer must fetch the current delay
// itself.
void CCEnvironment::setAutosavingDelayHandler(std::function<void(double)> handler)
{
    std::lock_guard<std::mutex> lock(autosaveMutex());
    autosaveHandler() = std::move(handler);
}

int CCEnvironment::preferredDefaultAddressSource()
{
    return prefs::readInt("FTPrefferedDefaultAddressSource", 1, true);
}
void CCEnvironment::setPreferredDefaultAddressSource(int source)
{
    prefs::write(QStringLiteral("FTPrefferedDefaultAddressSource"), source);
}

bool CCEnvironment::saveAsTemplate()
{
    return prefs::readBool("FTSaveAsTemplate", false, true);
}
void CCEnvironment::setSaveAsTemplate(bool value)
{
    prefs::write(QStringLiteral("FTSaveAsTemplate"), value);
}
bool CCEnvironment::renderCurrentPageOnly()
{
    return prefs::readBool("FTRenderCurrentPageOnly", true, true);
}
void CCEnvironment::setRenderCurrentPageOnly(bool value)
{
    prefs::write(QStringLiteral("FTRenderCurrentPageOnly"), value);
}

// No check against known views is made here, so callers must expect an identifier they do not
// recognise.
QString CCEnvironment::pictureViewItemId()
{
    return prefs::readText("PictureViewItemId", QStringLiteral("photos"), false);
}

void CCEnvironment::setPictureViewItemId(const QString &identifier)
{
    prefs::writeIdentifier("PictureViewItemId", identifier);
}
