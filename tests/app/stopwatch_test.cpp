/*
 * Checks the stopwatch on tick counts passed in by hand, so no real time goes by. Start, Tick,
 * Stop and Reset each take the current count in milliseconds, and Text shows the time as of the
 * last such call. StopwatchText, which formats a plain duration, is checked by itself first.
 */
#include "app/stopwatch.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr uint32_t kMinute = 60000;

TEST(StopwatchTextTest, MinutesAndSecondsWithMinutesBeyondTwoDigits) {
    // Part seconds are dropped, not rounded. UINT32_MAX ms is 4294967 whole seconds, that is 71582
    // minutes and 47 seconds.
    const struct {
        uint32_t elapsed;
        const char* text;
    } cases[] = {
        {0, "00:00"},
        {999, "00:00"},
        {1000, "00:01"},
        {59999, "00:59"},
        {kMinute, "01:00"},
        {99 * kMinute + 59999, "99:59"},
        {100 * kMinute, "100:00"},
        {UINT32_MAX, "71582:47"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StopwatchText(c.elapsed), c.text) << c.elapsed;
    }
}

TEST(StopwatchTest, ResetWhileStoppedShowsZeroAndStartCountsFromZero) {
    Stopwatch watch(1000);
    watch.Start(1000);
    watch.Tick(5000);
    watch.Stop(7000);
    // 7000 - 1000: Stop counts up to its own time, not to the last Tick at 5000.
    EXPECT_EQ(watch.Text(), "00:06");
    watch.Tick(20000);
    EXPECT_EQ(watch.Text(), "00:06");  // a stopped watch does not move
    watch.Reset(30000);
    EXPECT_EQ(watch.Text(), "00:00");
    EXPECT_FALSE(watch.Running());
    watch.Start(40000);
    watch.Tick(42000);
    EXPECT_EQ(watch.Text(), "00:02");
}

TEST(StopwatchTest, ResetWhileRunningGoesOnFromZero) {
    Stopwatch watch(0);
    watch.Start(0);
    watch.Tick(3 * kMinute);
    watch.Reset(3 * kMinute);
    EXPECT_TRUE(watch.Running());
    EXPECT_EQ(watch.Text(), "00:00");
    watch.Tick(3 * kMinute + 1500);
    EXPECT_EQ(watch.Text(), "00:01");
}

TEST(StopwatchTest, TickCountWrapDoesNotDisturbTheTime) {
    Stopwatch watch(0);
    watch.Start(UINT32_MAX - 499);
    // The start lies 500 ms before the count wraps to zero, so the unsigned difference is exactly
    // 100 minutes although the later count is the smaller number.
    watch.Tick(100 * kMinute - 500);
    EXPECT_EQ(watch.Text(), "100:00");
}

}  // namespace
