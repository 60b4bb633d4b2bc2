#pragma once

// The script of the test's own LightScribe host library: what its drives are called, what each
// entry point answers and which callbacks PrintDisc makes. Tests reach it through the library's
// fakeLightScribeScript() and reset it before each use.

#include "discprint/LSHostApi.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct FakeLightScribeDrive
{
    std::string displayName;
    std::string vendor;
    std::string product;
    int validate = 1;
};

struct FakeLightScribeScript
{
    std::mutex mutex;
    std::vector<FakeLightScribeDrive> drives;
    int createResult = 1;
    int countResult = 1;
    // Answers of GetCurrentMedia, then 1; the media record's version at byte 8.
    std::deque<int> mediaResults;
    int16_t mediaVersion = 3;
    // Answers of the tray calls, then 1.
    std::deque<int> openTrayResults;
    // Callbacks of PrintDisc, in order, then its answer (from printResults, then 1).
    int64_t estimate = 0;
    std::vector<std::pair<int64_t, int64_t>> prepareSteps;
    std::vector<std::pair<int64_t, int64_t>> labelSteps;
    std::function<void(size_t step)> beforeLabelStep;
    std::deque<int> printResults;
    // PrintDisc polls the abort callback until it answers yes (then 537), at most this long.
    int waitForAbortMs = 0;

    // What happened.
    std::atomic<int> trayOpened{0};
    std::atomic<int> trayClosed{0};
    std::atomic<int> trayUnlocked{0};
    std::atomic<int> printersMade{0};
    std::atomic<int> printersDestroyed{0};
    std::atomic<int> sessionsDestroyed{0};
    std::atomic<int> prints{0};
    std::atomic<int> printsDone{0};
    std::vector<unsigned char> lastHeader;
    uint32_t lastPixelsSize = 0;
    int lastLabelMode = -1;
    int lastQuality = -1;
    int lastDrawOptions = -1;

    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        drives.clear();
        createResult = countResult = 1;
        mediaResults.clear();
        mediaVersion = 3;
        openTrayResults.clear();
        estimate = 0;
        prepareSteps.clear();
        labelSteps.clear();
        beforeLabelStep = nullptr;
        printResults.clear();
        waitForAbortMs = 0;
        trayOpened = trayClosed = trayUnlocked = printersMade = printersDestroyed = sessionsDestroyed = 0;
        prints = printsDone = 0;
        lastHeader.clear();
        lastPixelsSize = 0;
        lastLabelMode = lastQuality = lastDrawOptions = -1;
    }
};

extern "C" FakeLightScribeScript *fakeLightScribeScript();
