#include "device/reading_stability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/device/loop_points.h"

namespace {

constexpr double kPeriod = 0.5;  // s
constexpr double kRange = 100;   // a sensor of 0..100 units: one unit is 1 % of range
constexpr size_t kWindowPoints = 61;

// n points a period apart from the time from on, starting at start and rising by perMinute
// units a minute, with a saw of the given height laid over them.
std::vector<TimedValue> Series(size_t n, double start, double perMinute, double saw = 0,
                               double period = kPeriod, double from = 0) {
    std::vector<TimedValue> values;
    for (size_t i = 0; i < n; ++i) {
        const double seconds = from + static_cast<double>(i) * period;
        values.push_back(
            {seconds, start + perMinute * (seconds - from) / 60 + (i % 2 == 0 ? 0 : saw)});
    }
    return values;
}

std::vector<TimedValue> Joined(std::vector<TimedValue> first, const std::vector<TimedValue>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

TEST(ReadingStability, DriftAndSpreadAgainstTheLimits) {
    struct Case {
        const char* name;
        std::vector<TimedValue> values;
        StabilityVerdict verdict;
        double drift;   // % of range a minute
        double spread;  // % of range
    };
    const Case cases[] = {
        {"flat", Series(kWindowPoints, 50, 0), StabilityVerdict::Stable, 0, 0},
        // 0.8 units a minute over 30 s rises 0.4: within both limits.
        {"slow drift", Series(kWindowPoints, 50, 0.8), StabilityVerdict::Stable, 0.8, 0.4},
        // 3 units a minute: the drift is over, and so is the spread of 1.5.
        {"fast drift", Series(kWindowPoints, 50, -3), StabilityVerdict::Unstable, -3, 1.5},
        // No drift, but it jumps 0.8 up and down.
        {"noisy", Series(kWindowPoints, 50, 0, 0.8), StabilityVerdict::Unstable, 0, 0.8},
        // Only the newest window counts: a fast start long settled.
        {"settled after a drift",
         Joined(Series(40, 0, 100), Series(kWindowPoints, 70, 0, 0, kPeriod, 20)),
         StabilityVerdict::Stable, 0, 0},
        {"too few points", Series(kWindowPoints - 1, 50, 0), StabilityVerdict::TooFew, 0, 0},
        // Points asked for every 0.1 s that came 0.29 s apart: the drift is per real minute,
        // and 30 s of them are 104 points, not 301.
        {"slower than asked", Series(105, 50, 0.8, 0, 0.29), StabilityVerdict::Stable, 0.8,
         0.8 * 0.29 * 103 / 60},
        {"slower than asked, not yet 30 s", Series(104, 50, 0, 0, 0.29), StabilityVerdict::TooFew,
         0, 0},
    };
    for (const Case& c : cases) {
        const Stability s = AssessStability(c.values, kRange, {});
        EXPECT_EQ(s.verdict, c.verdict) << c.name;
        EXPECT_NEAR(s.driftPercentPerMinute, c.drift, 0.02) << c.name;
        EXPECT_NEAR(s.spreadPercent, c.spread, 1e-6) << c.name;
    }
}

TEST(ReadingStability, TheMeanIsOfTheWindowAndTheRangeScalesThePercentages) {
    // Older points outside the window.
    const auto values =
        Joined(Series(10, 1000, 0, 0, kPeriod, -10), Series(kWindowPoints, 20, 0, 0.08));
    const Stability s = AssessStability(values, 20, {});
    EXPECT_EQ(s.verdict, StabilityVerdict::Stable);
    EXPECT_EQ(s.points, kWindowPoints);
    EXPECT_NEAR(s.mean, 20 + 0.08 * 30 / 61, 1e-9);
    EXPECT_NEAR(s.spreadPercent, 0.4, 1e-9);  // 0.08 of a range of 20
}

TEST(ReadingStability, NoVerdictWithoutARange) {
    const auto values = Series(kWindowPoints, 50, 0);
    for (const double range : {0.0, -5.0, std::nan("")}) {
        EXPECT_EQ(AssessStability(values, range, {}).verdict, StabilityVerdict::TooFew) << range;
    }
    EXPECT_EQ(AssessStability({}, kRange, {}).verdict, StabilityVerdict::TooFew);
}

TEST(ReadingStability, SlotValuesAreTheNewestUnbrokenRunWithTheirTimes) {
    auto points = PointsOf(0, {1.f, 2.f, std::nullopt, 3.f, NAN, 4.f, 5.f});
    points[5].timeMs = 2500;
    points[6].timeMs = 2790;
    const auto values = SlotValues(points, 0);
    ASSERT_EQ(values.size(), 2U);
    EXPECT_EQ(values[0].value, 4);
    EXPECT_EQ(values[0].seconds, 2.5);
    EXPECT_EQ(values[1].value, 5);
    EXPECT_EQ(values[1].seconds, 2.79);
    EXPECT_TRUE(SlotValues(PointsOf(0, {6.f, std::nullopt}), 0).empty());
}

}  // namespace
