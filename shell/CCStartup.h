#pragma once

#include <QString>

class QSettings;

// What the entry point does before the application object runs: the command line's
// "--no-assistant" switch and the values seeded into the preferences at every launch.
namespace CCStartup {

// Whether an argument is exactly "--no-assistant" (byte for byte); the program path counts.
bool hasNoAssistantArgument(int argc, const char *const *argv);

// Seeds "AppleAntiAliasingThreshold" (always) and the default window frames (only where none
// is stored): four for a main screen at least 1200 points wide, two for a narrower one.
void seedPreferences(QSettings &settings, int mainScreenWidth);

} // namespace CCStartup
