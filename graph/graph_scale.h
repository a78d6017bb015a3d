#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/loop_measurements.h"

// The arithmetic of a trend graph, free of any window: how a series is scaled onto its own
// vertical axis of ten grid rows, how the time axis is labelled, and where points land.

// The plot rectangle in pixels; right and bottom lie one past the last pixel.
struct PlotArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    double RowHeight() const { return height / 10.0; }
};

inline constexpr int kSeriesSlots = 4;
inline constexpr int kValueIndices = 32;
inline constexpr int kAxisLines = 11;

// The texts a graph's channel series are named by.
struct SeriesNames {
    std::string name;    // the analyte and units, say
    std::string serial;  // the sensor's serial number
};

// One series scaled onto its axis. Axis line 0 is the top of the plot, line 10 its bottom.
struct SeriesScale {
    bool hasData = false;
    double min = 0;
    double max = 0;
    double step = 0;
    double lower = 0;  // the axis value at the bottom of the plot
    double pixelsPerUnit = 0;
    std::array<double, kAxisLines> values{};  // line k shows (10 - k) * step + lower
    std::array<std::string, kAxisLines> labels;
    std::string legend;
};

// A present value: its flag is set and it is a number (a garbage bit pattern is no value).
bool HasValue(const SensorCalibrationLoopMeasurementsPoint& point, int index);

// The series of value index selector over the points; no data for a selector outside 0..31,
// without a present value, or with values no axis can hold.
SeriesScale ComputeSeriesScale(int selector, const SensorCalibrationLoopMeasurements& points,
                               const PlotArea& plot, const SeriesNames& names);

// An axis of ten steps: its step, the value at the bottom of the plot and pixels per unit.
struct AxisFit {
    double step = 0;
    double lower = 0;
    double pixelsPerUnit = 0;
};

// The first step of baseStep's series (baseStep times 1, 2, ..., 10, 20, ...) whose ten rows
// hold min..max on eleven axis values that rise strictly, the axis then lowered to centre the
// values; nothing when no such step exists, so that every input ends in a few hundred tries.
std::optional<AxisFit> FitAxis(double min, double max, double baseStep, const PlotArea& plot);

// The default axis step of a value index; 0 where it follows the magnitude of the values.
double DefaultStep(int index);
// The step chosen by the largest value for the indices scaled by magnitude.
double MagnitudeStep(double max);
// The axis value formatted by the step's decimals, digits grouped in threes by "'".
std::string AxisLabel(double value, double step);
// The legend text of a value index.
std::string LegendText(int index, const SeriesNames& names);

// The time axis: a label every spacing points, each step milliseconds on from the last.
struct TimeAxis {
    int spacing = 0;
    int64_t stepMs = 0;
    std::vector<std::string> labels;  // label k shows (k + 1) * stepMs
};

// Labels at least 100 pixels apart and no more than fit the width; none without a time step
// (timeStepMs <= 0) or with fewer than two points.
TimeAxis ComputeTimeAxis(size_t pointCount, int timeStepMs, const PlotArea& plot);

// Points are spread over the width as if there were at least 64 of them.
double PixelsPerPoint(size_t pointCount, const PlotArea& plot);
int PointX(size_t index, size_t pointCount, const PlotArea& plot);
int ValueY(double value, const SeriesScale& scale, const PlotArea& plot);
int TimeLabelX(size_t label, const TimeAxis& axis, size_t pointCount, const PlotArea& plot);
