/*
 * Checks an event that stays set until it is reset: first on one thread, where zero-length waits
 * merely poll it, then with a second thread setting it.
 */
#include "device/manual_reset_event.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(ManualResetEventTest, StaysSetUntilReset) {
    ManualResetEvent event;
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(0ms));
    event.Set();
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.WaitFor(0ms));
    EXPECT_TRUE(event.WaitFor(0ms));  // waiting does not consume it
    event.Reset();
    EXPECT_FALSE(event.IsSet());
}

TEST(ManualResetEventTest, WaiterWakesWhenAnotherThreadSetsIt) {
    ManualResetEvent event;
    std::thread setter([&] { event.Set(); });
    // Passes whether Set runs before or during the wait.
    EXPECT_TRUE(event.WaitFor(1h));
    setter.join();
}

}  // namespace
