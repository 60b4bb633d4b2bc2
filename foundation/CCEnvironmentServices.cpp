/*
 * Makes the program's mouse cursors by type number, opens its web and feedback addresses, and
 * finds, checks and loads the image-effects plug-in. Addresses come from the preferences, with the
 * bundle information as fallback, and go to one replaceable opener function. A plug-in path passes
 * the usability check before its code is loaded, and the reason for a failure stays in a shared
 * string until the next load attempt. Cursors, opener, error text and plug-in instance live in
 * function-local statics, so each is created on first use.
 */
#include "foundation/CCEnvironmentServices.h"

#include "foundation/CCEnvironment_p.h"
#include "foundation/FTBundle.h"
#include "foundation/ICoreImageFilter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QJsonObject>
#include <QPainter>
#include <QPixmap>
#include <QPluginLoader>

#include <cmath>
#include <memory>
#include <unordered_map>

namespace {

// The picture is a base name, completed to a resource path by cursorPixmap; the hot spot counts
// pixels of the 16 by 16 picture, so both coordinates must stay within 0 to 15.
struct CursorEntry
{
    const char *image;
    int hotX, hotY;
};

// Types 6, 7 and 265 are absent from the table because cursorFromType answers them before it asks
// here. When the type is unknown, the entry is left untouched.
bool cursorEntry(int type, CursorEntry *entry)
{
    static const QHash<int, CursorEntry> table = {
        {0, {"resizeHCursor", 7, 7}},       {1, {"resizeVCursor", 7, 7}},
        {2, {"resizeD1Cursor", 7, 7}},      {3, {"resizeD2Cursor", 7, 7}},
        {4, {"boxCursor", 5, 6}},           {5, {"sepCursor", 6, 6}},
        {8, {"openhandCursor", 5, 6}},      {9, {"closedhandCursor", 5, 6}},
        {10, {"textContinueCursor", 0, 0}}, {11, {"circleTextContinueCursor", 0, 0}},
        {12, {"cloudCursor", 11, 4}},       {13, {"banCursor", 4, 4}},
        {14, {"circleCursor", 6, 6}},       {15, {"resizeHCursor", 7, 7}},
        {16, {"resizeVCursor", 7, 7}},      {257, {"RotateN", 7, 7}},
        {258, {"RotateNE", 7, 7}},          {259, {"RotateE", 7, 7}},
        {260, {"RotateSE", 7, 7}},          {261, {"RotateS", 7, 7}},
        {262, {"RotateSW", 7, 7}},          {263, {"RotateW", 7, 7}},
        {264, {"RotateNW", 7, 7}},          {266, {"cropToolCursor", 1, 1}},
    };
    const auto it = table.constFind(type);
    if (it == table.constEnd())
        return false;
    *entry = *it;
    return true;
}

// Drawn by Qt's SVG image plug-in, which loads Qt Svg only when the first cursor is made.
QPixmap cursorPixmap(const char *name)
{
    QImageReader reader(QStringLiteral(":/resources/foundation/cursors/%1.svg").arg(QLatin1String(name)), "svg");
    // The size must be set before reading, so that the SVG is rendered at the scale the hot spots
    // are measured in.
    reader.setScaledSize(QSize(16, 16));
    QImage image = reader.read();
    // An unreadable picture becomes a fully transparent one, so the caller still gets a pixmap of
    // the expected size; cursorFromType then keeps that invisible cursor for the run.
    if (image.isNull()) {
        image = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    return QPixmap::fromImage(image);
}

// Returned by reference, so that setURLOpener can replace the function that later calls use.
std::function<bool(const QUrl &)> &urlOpener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

void openInfoURL(const char *key, bool requirePresent)
{
    const QString value = CCEnvironmentServices::infoAddress(QString::fromLatin1(key));
    if (value.isEmpty()) {
        // An absent key opens nothing, whether or not the caller tests for it.
        Q_UNUSED(requirePresent);
        return;
    }
    const QUrl url(value);
    if (url.isValid())
        urlOpener()(url);
}

// Brings a finite angle in radians into the range from 0 to 2π. fmod keeps the sign of its
// argument, hence the correction: -π/8 becomes 15π/8.
double normalized(double a)
{
    a = std::fmod(a, 2 * M_PI);
    if (a < 0)
        a += 2 * M_PI;
    return a;
}

} // namespace

const QCursor *CCEnvironmentServices::cursorFromType(int type)
{
    // Made once per type and kept for the run; callers keep the pointers.
    static std::unordered_map<int, std::unique_ptr<QCursor>> cursors;
    if (type == 6) {
        static QCursor ibeam(Qt::IBeamCursor);
        return &ibeam;
    }
    if (type == 7) {
        static QCursor arrow(Qt::ArrowCursor);
        return &arrow;
    }
    // This type follows the application's override cursor, or the arrow when none is set. Each
    // call overwrites the same object, so what an earlier pointer shows changes with the next
    // call.
    if (type == 265) {
        static QCursor current;
        const QCursor *set = QGuiApplication::overrideCursor();
        current = set ? *set : QCursor(Qt::ArrowCursor);
        return &current;
    }
    CursorEntry entry{};
    // Unknown types leave here with null, before the map access below would add an empty slot for
    // them.
    if (!cursorEntry(type, &entry))
        return nullptr;
    // The map holds pointers to the cursors, so the addresses handed out stay valid when it grows.
    std::unique_ptr<QCursor> &cursor = cursors[type];
    if (!cursor)
        cursor = std::make_unique<QCursor>(cursorPixmap(entry.image), entry.hotX, entry.hotY);
    return cursor.get();
}

// Maps an angle in radians to one of eight rotate cursors, each covering π/4 around its direction.
// Angle 0 lies π/8 past the first sector's start at 15π/8 and gives 259; π/2 falls in the third
// sector and gives 261. A boundary such as π/8 matches no sector and ends at the default, 259, as
// do infinite and NaN angles.
int CCEnvironmentServices::lookRotateCursorByAngle(double angle)
{
    static const int types[8] = {259, 260, 261, 262, 263, 264, 257, 258};
    if (!std::isfinite(angle))
        return 259;
    const double a = normalized(angle);
    for (int i = 0; i < 8; ++i) {
        const double lo = normalized(i * M_PI / 4 - M_PI / 8);
        // Strictly inside the open arc from lo counter-clockwise to lo + π/4; an angle on a
        // boundary (within rounding) belongs to no sector.
        const double d = normalized(a - lo);
        const double eps = 1e-12;
        if (d > eps && d < M_PI / 4 - eps)
            return types[i];
    }
    return 259;
}

QVariant CCEnvironmentServices::preference(const QString &key)
{
    return lumora::prefs::store().value(key);
}

// A preference overrides the bundle's value for the same key; one that is empty or only white
// space counts as absent.
QString CCEnvironmentServices::infoAddress(const QString &key)
{
    const QString own = preference(key).toString().trimmed();
    return own.isEmpty() ? FTBundleInfo(key).toString().trimmed() : own;
}

bool CCEnvironmentServices::hasRealAddress(const QString &key)
{
    const QString address = infoAddress(key);
    if (address.isEmpty())
        return false;
    // A mail address or a mailto URL names its domain after the "@"; a web address its host.
    QString host = address.contains(QLatin1Char('@')) ? address.section(QLatin1Char('@'), -1).section(QLatin1Char('?'), 0, 0)
                                                      : QUrl(address).host();
    host = host.toLower();
    if (host.isEmpty())
        return false;
    for (const char *reserved : {"example.org", "example.com", "example.net", "example", "invalid"}) {
        const QString name = QString::fromLatin1(reserved);
        if (host == name || host.endsWith(QLatin1Char('.') + name))
            return false;
    }
    return true;
}

// An empty function restores the desktop's own opener, so the stored one can always be called.
void CCEnvironmentServices::setURLOpener(std::function<bool(const QUrl &)> opener)
{
    urlOpener() = opener ? std::move(opener) : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

void CCEnvironmentServices::gotoHomePage()
{
    openInfoURL("FTHomePageURL", true);
}

void CCEnvironmentServices::gotoGlyphora()
{
    openInfoURL("FTGlyphoraLinkURL", true);
}

void CCEnvironmentServices::gotoUsefulResources()
{
    openInfoURL("FTUsefulRecourcesURL", false);
}

void CCEnvironmentServices::gotoShimmerlab()
{
    openInfoURL("FTMirvaleLinkURL", false);
}

QUrl CCEnvironmentServices::feedbackURL()
{
    const QString subject = QStringLiteral("%1 (version %2 build %3)")
                                .arg(FTBundleInfo(QStringLiteral("CFBundleName")).toString(),
                                     FTBundleInfo(QStringLiteral("CFBundleShortVersionString")).toString(),
                                     FTBundleInfo(QStringLiteral("CFBundleVersion")).toString());
    const QString address = infoAddress(QStringLiteral("FTSupportEmail"));
    // The subject is encoded by itself, so that spaces, "&" or "#" in the product name or version
    // cannot break up the mailto URL.
    const QByteArray escaped = QUrl::toPercentEncoding(subject);
    return QUrl(QStringLiteral("mailto:%1?subject=%2").arg(address, QString::fromLatin1(escaped)), QUrl::TolerantMode);
}

void CCEnvironmentServices::sendFeedBack()
{
    urlOpener()(feedbackURL());
}

namespace {

QString &cifError()
{
    static QString error;
    return error;
}

// The built-in plug-in: beside an installed program (the way the installation put it from its
// bin folder); for a program that runs inside the build tree it was built in, there. The build
// tree is never searched from anywhere else.
QString builtInCIFPath()
{
    // The resolved link names the real program file even when it was started through a symbolic
    // link.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty())
        return QString();
    const QString installed = QDir::cleanPath(QFileInfo(program).absolutePath() + QLatin1Char('/')
                                              + QStringLiteral(LUMORA_CIF_PLUGIN_INSTALLED));
    if (QFileInfo(installed).isFile())
        return installed;
    const QString buildTree = QFileInfo(QStringLiteral(LUMORA_BUILD_TREE)).canonicalFilePath();
    // The added slash keeps a sibling folder out: a program in "/src/build2" is not inside
    // "/src/build".
    if (!buildTree.isEmpty() && program.startsWith(buildTree + QLatin1Char('/'))
        && QFileInfo(QStringLiteral(LUMORA_CIF_PLUGIN_BUILT)).isFile())
        return QStringLiteral(LUMORA_CIF_PLUGIN_BUILT);
    return QString();
}

} // namespace

// A stored path wins without being checked here; if it turns out unusable, loading fails with an
// error instead of falling back to the built-in plug-in.
QString CCEnvironmentServices::plugInCIFPath()
{
    const QString stored = lumora::prefs::store().value(QStringLiteral("CIFPlugInPath")).toString();
    if (!stored.isEmpty())
        return stored;
    return builtInCIFPath();
}

QString CCEnvironmentServices::plugInCIFError()
{
    return cifError();
}

// The reason, when asked for, is written on success too, as an empty string, so an older text does
// not survive.
bool CCEnvironmentServices::isUsableCIFPlugIn(const QString &path, QString *why)
{
    const QFileInfo file(path);
    QString reason;
    if (!file.isFile()) {
        reason = QStringLiteral("“%1” is no plug-in file.").arg(path);
    } else if (file.permission(QFileDevice::WriteOther)) {
        // A file that anybody may change is never loaded into the program.
        reason = QStringLiteral("“%1” may be changed by every user of this computer.").arg(path);
    } else {
        // The plug-in's description is read from the file without running any of its code; only
        // a plug-in that says it is an image-effects plug-in is loaded.
        const QJsonObject meta = QPluginLoader(file.absoluteFilePath()).metaData();
        if (meta.value(QStringLiteral("IID")).toString() != QLatin1String(ICoreImageFilter_iid))
            reason = QStringLiteral("“%1” is no image-effects plug-in.").arg(path);
    }
    if (why)
        *why = reason;
    return reason.isEmpty();
}

// Returns null on failure and leaves the reason for plugInCIFError. The loader going out of scope
// does not unload the library, so the returned object stays valid; it belongs to Qt's plug-in
// system and must not be deleted by the caller.
ICoreImageFilter *CCEnvironmentServices::createCIFPlugInInstance()
{
    QString &error = cifError();
    error.clear();
    const QString path = plugInCIFPath();
    if (path.isEmpty()) {
        error = QStringLiteral("No image-effects plug-in is installed.");
        return nullptr;
    }
    if (!isUsableCIFPlugIn(path, &error))
        return nullptr;
    const QFileInfo file(path);
    QPluginLoader loader(file.absoluteFilePath());
    QObject *root = loader.instance();
    if (!root) {
        error = QStringLiteral("“%1” does not load: %2").arg(path, loader.errorString());
        return nullptr;
    }
    auto *instance = qobject_cast<ICoreImageFilter *>(root);
    if (!instance) {
        error = QStringLiteral("“%1” is no image-effects plug-in.").arg(path);
        // Nothing from this library is kept, so it can be released; the error text was composed
        // beforehand and does not depend on it.
        loader.unload();
    }
    return instance;
}

ICoreImageFilter *CCEnvironmentServices::sharedCIFInstance()
{
    static ICoreImageFilter *shared = nullptr;
    // Only a success is remembered. After a failure the next call tries again, so a plug-in path
    // corrected in the preferences takes effect without a restart.
    if (!shared)
        shared = createCIFPlugInInstance();
    return shared;
}
