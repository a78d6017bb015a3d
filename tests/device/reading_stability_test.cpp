#include "device/reading_stability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/device/loop_points.h"

namespace {

constexpr double kPeriod = 0.5;  // s
constexpr double kRange = 100;   // a sensor of 0..100 units: one unit is 1 % of range
constexpr size_t kWindowPoints = 61;

// n points at the period, starting at start and rising by perMinute units a minute, with a
// saw of the given height laid over them.
std::vector<double> Series(size_t n, double start, double perMinute, double saw = 0) {
    std::vector<double> values;
    for (size_t i = 0; i < n; ++i) {
        const double minutes = static_cast<double>(i) * kPeriod / 60;
        values.push_back(start + perMinute * minutes + (i % 2 == 0 ? 0 : saw));
    }
    return values;
}

TEST(ReadingStability, DriftAndSpreadAgainstTheLimits) {
    struct Case {
        const char* name;
        std::vector<double> values;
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
         [] {
             auto values = Series(40, 0, 100);
             const auto flat = Series(kWindowPoints, 70, 0);
             values.insert(values.end(), flat.begin(), flat.end());
             return values;
         }(),
         StabilityVerdict::Stable, 0, 0},
        {"too few points", Series(kWindowPoints - 1, 50, 0), StabilityVerdict::TooFew, 0, 0},
    };
    for (const Case& c : cases) {
        const Stability s = AssessStability(c.values, kPeriod, kRange, {});
        EXPECT_EQ(s.verdict, c.verdict) << c.name;
        EXPECT_NEAR(s.driftPercentPerMinute, c.drift, 0.02) << c.name;
        EXPECT_NEAR(s.spreadPercent, c.spread, 1e-6) << c.name;
    }
}

TEST(ReadingStability, TheMeanIsOfTheWindowAndTheRangeScalesThePercentages) {
    auto values = Series(10, 1000, 0);  // older points outside the window
    const auto window = Series(kWindowPoints, 20, 0, 0.08);
    values.insert(values.end(), window.begin(), window.end());
    const Stability s = AssessStability(values, kPeriod, 20, {});
    EXPECT_EQ(s.verdict, StabilityVerdict::Stable);
    EXPECT_EQ(s.points, kWindowPoints);
    EXPECT_NEAR(s.mean, 20 + 0.08 * 30 / 61, 1e-9);
    EXPECT_NEAR(s.spreadPercent, 0.4, 1e-9);  // 0.08 of a range of 20
}

TEST(ReadingStability, NoVerdictWithoutARangeOrAPeriod) {
    const auto values = Series(kWindowPoints, 50, 0);
    for (const auto& [period, range] : {std::pair{kPeriod, 0.0}, std::pair{kPeriod, -5.0},
                                        std::pair{kPeriod, std::nan("")}, std::pair{0.0, kRange}}) {
        EXPECT_EQ(AssessStability(values, period, range, {}).verdict, StabilityVerdict::TooFew)
            << period << " " << range;
    }
}

TEST(ReadingStability, SlotValuesAreTheNewestUnbrokenRun) {
    const auto points = PointsOf(0, {1.f, 2.f, std::nullopt, 3.f, NAN, 4.f, 5.f});
    EXPECT_EQ(SlotValues(points, 0), (std::vector<double>{4, 5}));
    EXPECT_TRUE(SlotValues(PointsOf(0, {6.f, std::nullopt}), 0).empty());
}

}  // namespace
