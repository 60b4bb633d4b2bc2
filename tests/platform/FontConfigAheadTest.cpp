// fontconfig's configuration read ahead on a thread of its own: whoever waits for it goes on once
// it is read, and a machine without fontconfig starts all the same.

#include "platform/FontConfigAhead.h"
#include "platform/RuntimeLibrary.h"

#include <QFontDatabase>
#include <QStringList>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Waits on a thread of its own, as the font database's filler does: false when it did not return
// within a generous time (the thread is left to itself then).
bool waitReturns()
{
    auto returned = std::make_shared<std::promise<void>>();
    std::future<void> waited = returned->get_future();
    std::thread([returned] {
        FontConfigAhead::wait();
        returned->set_value();
    }).detach();
    return waited.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

} // namespace

TEST(FontConfigAhead, TheFontDatabaseFillsFromTheConfigurationReadAhead)
{
    EXPECT_TRUE(waitReturns()) << "before any start";
    FontConfigAhead::start();
    FontConfigAhead::start();
    ASSERT_TRUE(waitReturns());
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
}

TEST(FontConfigAhead, WithoutFontconfigTheWaitEndsAndTheFontsAreReadAsBefore)
{
    const RuntimeLibrary::ScopedUnavailable missing("libfontconfig.so.1");
    FontConfigAhead::start();
    ASSERT_TRUE(waitReturns());
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
}
