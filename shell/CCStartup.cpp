/*
 * Two independent steps that keep no state: one scans the raw argument list for a switch, the
 * other writes one fixed preference and fills in window frames that have no stored value yet.
 */
#include "shell/CCStartup.h"

#include "mainwindow/CCDocumentWindowPlacement.h"
#include "platform/SettingsWriting.h"

#include <QSettings>

#include <cstring>

namespace CCStartup {

bool hasNoAssistantArgument(int argc, const char *const *argv)
{
    // Null entries are skipped, and an `argc` of 0 gives false.
    for (int i = 0; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "--no-assistant") == 0)
            return true;
    return false;
}

void seedPreferences(QSettings &settings, int mainScreenWidth)
{
    setSettingIfChanged(settings, QStringLiteral("AppleAntiAliasingThreshold"), QStringLiteral("5"));
    // A width of 1200 is wide, 1199 narrow; a narrow screen gets no value for the colour and font
    // panels.
    const bool wide = mainScreenWidth >= 1200;
    const std::pair<const char *, QString> wideFrames[] = {
        {"NSWindow Frame NSColorPanel", QStringLiteral("924 80 201 309 0 0 1280 1002 ")},
        {"NSWindow Frame NSFontPanel", QStringLiteral("324 23 445 270 0 0 1280 1002 ")},
        {"NSWindow Frame Document", CCDocumentWindowPlacement::seededFrame(true)},
        {"NSWindow Frame PropertiesPanel", QStringLiteral("923 440 214 546 0 0 1280 1002 ")},
    };
    const std::pair<const char *, QString> narrowFrames[] = {
        {"NSWindow Frame Document", CCDocumentWindowPlacement::seededFrame(false)},
        {"NSWindow Frame PropertiesPanel", QStringLiteral("766 196 214 546 0 0 1024 746 ")},
    };
    // A key that exists keeps its value, so a frame stored in an earlier run survives the launch.
    auto seed = [&settings](const char *key, const QString &value) {
        if (!settings.contains(QString::fromLatin1(key)))
            settings.setValue(QString::fromLatin1(key), value);
    };
    if (wide)
        for (const auto &[key, value] : wideFrames)
            seed(key, value);
    else
        for (const auto &[key, value] : narrowFrames)
            seed(key, value);
    // Writes the changes out now instead of leaving it to a later turn of the event loop.
    settings.sync();
}

} // namespace CCStartup
