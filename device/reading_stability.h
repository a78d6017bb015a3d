#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "device/loop_measurements.h"

// Whether a sensor's reading has settled, free of any window: over a window of the newest
// points of the calibration loop, the drift (least-squares slope against the points' own
// times) and the spread (highest less lowest), both in % of the sensor's range.

struct StabilityLimits {
    double windowSeconds = 30;
    double driftPercentPerMinute = 1;  // at most, either way
    double spreadPercent = 0.5;        // at most
};

enum class StabilityVerdict {
    TooFew,  // the window is not covered yet, or the range is unknown
    Stable,
    Unstable,
};

struct Stability {
    StabilityVerdict verdict = StabilityVerdict::TooFew;
    double driftPercentPerMinute = 0;
    double spreadPercent = 0;
    double mean = 0;  // in the reading's own units
    size_t points = 0;
};

// A reading and when it was taken.
struct TimedValue {
    double seconds = 0;
    double value = 0;
};

// The values oldest first; the window is the newest windowSeconds, and it counts once an
// older value shows that the readings span it. range is the sensor's span (upper less lower
// limit).
Stability AssessStability(std::span<const TimedValue> values, double range,
                          const StabilityLimits& limits);

// The values of one slot of the points with their times, oldest first, from the newest run of
// points that all carry it: a point without it breaks the run.
std::vector<TimedValue> SlotValues(const SensorCalibrationLoopMeasurements& points, size_t slot);
