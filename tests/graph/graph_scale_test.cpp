#include "graph/graph_scale.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "tests/device/loop_points.h"

namespace {

constexpr PlotArea kPlot{3, 3, 600, 200};
constexpr int kChannel1 = 20;

TEST(GraphScale, SeriesFitsTenRowsWithTheFirstStepThatHoldsIt) {
    struct Case {
        int index;
        std::vector<std::optional<float>> values;
        double step;
        double lower;
        const char* top;     // label of the top line
        const char* middle;  // label of line 5
        int height = kPlot.height;
    };
    const Case cases[] = {
        // Magnitude-scaled from 0.01: 0.02 ... 0.3 do not reach 3.7, 0.4 does; the middle
        // 1.95 is not low enough to move the axis.
        {kChannel1, {0.2f, 1.0f, 3.7f}, 0.4, 0, "4.0", "2.0"},
        // A fixed step of 2000; the axis moves down until the middle sits mid-plot.
        {4, {10000.f, 12000.f}, 2000, 2000, "22'000", "12'000"},
        // A single value: one step of its magnitude, the value on the middle line.
        {kChannel1, {7.3f}, 0.01, 7.25, "7.35", "7.30"},
        // Below zero the lower bound is one step further down: -0.5 / 0.09 truncates to -5,
        // so the axis starts at -6 steps; labels take two decimals for a step of 0.09.
        {kChannel1, {-0.5f, 0.25f}, 0.09, -0.54, "0.36", "-0.09"},
        // -2 / 1 truncates to -2, one step further down is -3 and 7 does not reach 8; with 2
        // the axis starts at -4, then moves down a step to centre the middle 3.
        {kChannel1, {-2.f, 8.f}, 2, -6, "14", "4"},
        // 0.9 holds 0..9 exactly: lowering the axis would push 9 out of the top, and a step
        // below 1 keeps one decimal (4.5, never 4 beside 4).
        {kChannel1, {0.f, 9.f}, 0.9, 0, "9.0", "4.5", 201},
    };
    for (const Case& c : cases) {
        const PlotArea plot{kPlot.left, kPlot.top, kPlot.width, c.height};
        const SeriesScale scale =
            ComputeSeriesScale(c.index, PointsOf(c.index, c.values), plot, {});
        ASSERT_TRUE(scale.hasData) << c.top;
        EXPECT_NEAR(scale.step, c.step, 1e-9) << c.top;
        EXPECT_NEAR(scale.lower, c.lower, 1e-6) << c.top;
        EXPECT_EQ(scale.labels[0], c.top);
        EXPECT_EQ(scale.labels[5], c.middle);
        EXPECT_NEAR(scale.values[10], scale.lower, 1e-9);
        EXPECT_DOUBLE_EQ(scale.pixelsPerUnit, plot.height / (10 * scale.step));
        // Every value lies inside the plot.
        EXPECT_LE(ValueY(scale.min, scale, plot), plot.Bottom()) << c.top;
        EXPECT_GE(ValueY(scale.max, scale, plot), plot.top) << c.top;
    }
}

// The number a label shows, its group marks left out.
double LabelNumber(std::string label) {
    std::erase(label, '\'');
    double number = 0;
    const auto [end, error] = std::from_chars(label.data(), label.data() + label.size(), number);
    EXPECT_TRUE(error == std::errc() && end == label.data() + label.size()) << label;
    return number;
}

// The labels rise strictly from the bottom line to the top one, and the values lie inside.
void ExpectUsableAxis(const SeriesScale& scale, const PlotArea& plot, const std::string& name) {
    ASSERT_TRUE(scale.hasData) << name;
    for (size_t line = 0; line + 1 < kAxisLines; ++line) {
        EXPECT_NEAR(scale.values[line] - scale.values[line + 1], scale.step, scale.step / 1000)
            << name << " line " << line;  // evenly apart, so rising
        EXPECT_GT(LabelNumber(scale.labels[line]), LabelNumber(scale.labels[line + 1]))
            << name << ": " << scale.labels[line] << " over " << scale.labels[line + 1];
    }
    EXPECT_LE(ValueY(scale.min, scale, plot), plot.Bottom()) << name;
    EXPECT_GE(ValueY(scale.max, scale, plot), plot.top) << name;
}

// Readings far beyond any sensor's range (an over-range answer is clamped to the largest
// float) still get an axis, in a bounded number of tries.
TEST(GraphScale, ExtremeMagnitudesGetAnAxisWhoseLabelsRise) {
    constexpr float kLargest = std::numeric_limits<float>::max();
    const std::vector<std::optional<float>> cases[] = {
        {std::bit_cast<float>(0x61126112u)},  // 1.6876e20
        {1.5e20f, 1.2e21f},
        {-1.8e13f},
        {-2.8e14f},
        {1e16f, 9e17f},  // a multiplier of the base step beyond 64-bit integers
        {kLargest},
        {-kLargest},
        {-kLargest, kLargest},
        {0.f, kLargest},
        {1e-30f, 2e-30f},
    };
    for (const auto& values : cases) {
        for (const int index : {kChannel1, 4}) {  // scaled by magnitude, and from a step of 2000
            const std::string name =
                std::to_string(*values.front()) + " index " + std::to_string(index);
            ExpectUsableAxis(ComputeSeriesScale(index, PointsOf(index, values), kPlot, {}), kPlot,
                             name);
        }
    }
}

// Steps of 0.6..0.9 and 0.06..0.09 once printed two neighbours alike ("5.9, 5.9").
TEST(GraphScale, NeighbouringLabelsAlwaysDiffer) {
    for (int lowHundredths = -1000; lowHundredths <= 1000; lowHundredths += 37) {
        for (const double spread : {0.05, 0.5, 0.6, 0.75, 5.3, 7.7, 8.9, 55.0, 61.0, 850.0}) {
            const double low = lowHundredths / 100.0;
            const auto values =
                PointsOf(kChannel1, {static_cast<float>(low), static_cast<float>(low + spread)});
            const std::string name = std::to_string(low) + " + " + std::to_string(spread);
            ExpectUsableAxis(ComputeSeriesScale(kChannel1, values, kPlot, {}), kPlot, name);
        }
    }
}

// Values no axis of doubles can hold end the search instead of looping on.
TEST(GraphScale, ValuesBeyondEveryAxisHaveNoFit) {
    constexpr double kLargest = std::numeric_limits<double>::max();
    const std::pair<double, double> cases[] = {
        {-kLargest, kLargest},
        {0, kLargest},
        {std::nan(""), 1},
        {2, 1},
    };
    for (const auto& [min, max] : cases) {
        EXPECT_FALSE(FitAxis(min, max, 0.01, kPlot)) << min << " " << max;
    }
    EXPECT_TRUE(FitAxis(-1e300, 1e300, 0.01, kPlot));
}

TEST(GraphScale, SingleValueLandsOnTheMiddleGridLine) {
    const SeriesScale scale = ComputeSeriesScale(kChannel1, PointsOf(kChannel1, {7.3f}), kPlot, {});
    EXPECT_EQ(ValueY(7.3f, scale, kPlot), kPlot.top + kPlot.height / 2);
}

TEST(GraphScale, AxisLabelsTakeTheStepsDecimalsAndGroupDigits) {
    const struct {
        double value;
        double step;
        const char* label;
    } cases[] = {
        {12345.6, 100, "12'346"},
        {-123, 1, "-123"},
        {-123456, 1, "-123'456"},
        {1234567, 10, "1'234'567"},
        {-1234.56, 0.1, "-1'234.6"},
        {0.1234, 0.001, "0.123"},
        {2.5, 0.01, "2.50"},
        {999.5, 0.5, "999.5"},
        {0, 0.006, "0.000"},
        {5.94, 0.06, "5.94"},
        {8.4, 0.6, "8.4"},
        {49.8, 0.6, "49.8"},
        {7, 1, "7"},
        {0.7, 0.1, "0.7"},
        {0.07, 0.01, "0.07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AxisLabel(c.value, c.step), c.label) << c.value;
    }
}

TEST(GraphScale, MagnitudeStepsFollowTheLargestValue) {
    const std::pair<double, double> cases[] = {
        {2000000, 10000}, {100001, 1000}, {100000, 100}, {1500, 10},  {150, 1},
        {50, 0.1},        {3.7, 0.01},    {1, 0.001},    {-5, 0.001},
    };
    for (const auto& [max, step] : cases) {
        EXPECT_DOUBLE_EQ(MagnitudeStep(max), step) << max;
    }
    EXPECT_DOUBLE_EQ(DefaultStep(3), 0.2);
    EXPECT_DOUBLE_EQ(DefaultStep(kChannel1), 0);
}

TEST(GraphScale, SeriesWithoutValuesHasNoData) {
    const float garbage = std::bit_cast<float>(0xFFFFFFFFu);
    const std::pair<int, SensorCalibrationLoopMeasurements> cases[] = {
        {-1, PointsOf(kChannel1, {1.f, 2.f})},
        {32, PointsOf(kChannel1, {1.f, 2.f})},
        {kChannel1 + 1, PointsOf(kChannel1, {1.f, 2.f})},
        {kChannel1, PointsOf(kChannel1, {std::nullopt, std::nullopt})},
        {kChannel1, PointsOf(kChannel1, {garbage})},
        {kChannel1, {}},
    };
    for (const auto& [selector, points] : cases) {
        const SeriesScale scale = ComputeSeriesScale(selector, points, kPlot, {});
        EXPECT_FALSE(scale.hasData) << selector;
        EXPECT_TRUE(scale.legend.empty()) << selector;
    }
}

TEST(GraphScale, LegendNamesTheQuantityOrTheChannel) {
    EXPECT_EQ(LegendText(3, {"ignored", "1"}), "Tнагр");
    EXPECT_EQ(LegendText(kChannel1 + 2, {}), "Канал 3");
    EXPECT_EQ(LegendText(kChannel1, {"CO, мг/м3", ""}), "Канал 1: CO, мг/м3");
    EXPECT_EQ(LegendText(31, {"CO, мг/м3", "00012345"}), "Канал 12: CO, мг/м3 (SN:00012345)");
    EXPECT_EQ(LegendText(kChannel1, {"", "7"}), "Канал 1 (SN:7)");
}

TEST(GraphScale, TimeLabelsKeepAHundredPixelsApartWithinTheWidth) {
    const struct {
        size_t points;
        int stepMs;
        int width;
        int spacing;
        std::vector<std::string> labels;
    } cases[] = {
        {64, 500, 600, 20, {"10с", "20с", "30с"}},
        {64, 130, 600, 20, {"2600мс", "5200мс", "7800мс"}},
        {200, 1000, 600, 40, {"40с", "80с", "120с", "160с", "200с"}},
        {10, 500, 600, 0, {}},  // closer than 100 pixels up to 10, none at 20
        {64, 0, 600, 0, {}},
        {64, -1, 600, 0, {}},
        {1, 500, 600, 0, {}},
        {64, 500, 150, 0, {}},  // no room for a label
    };
    for (const auto& c : cases) {
        const PlotArea plot{3, 3, c.width, 200};
        const TimeAxis axis = ComputeTimeAxis(c.points, c.stepMs, plot);
        EXPECT_EQ(axis.labels, c.labels) << c.points << " " << c.stepMs;
        if (!c.labels.empty()) {
            EXPECT_EQ(axis.spacing, c.spacing);
        }
    }
}

TEST(GraphScale, TimeLabelsSitOnTheirPoints) {
    const PlotArea plot{3, 3, 600, 200};
    const TimeAxis axis = ComputeTimeAxis(64, 500, plot);
    ASSERT_EQ(axis.labels.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(TimeLabelX(k, axis, 64, plot), PointX(20 * (k + 1), 64, plot)) << k;
    }
    // Fewer than 64 points start at the left and take the width of 64.
    EXPECT_EQ(PointX(0, 10, plot), plot.left);
    EXPECT_EQ(PointX(9, 10, plot), PointX(9, 64, plot));
    EXPECT_EQ(PointX(63, 64, plot), plot.Right());
    EXPECT_EQ(PointX(99, 100, plot), plot.Right());
}

}  // namespace
