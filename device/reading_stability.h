#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "device/loop_measurements.h"

// Whether a sensor's reading has settled, free of any window: over a window of the newest
// points of the calibration loop, the drift (least-squares slope) and the spread (highest
// less lowest), both in % of the sensor's range.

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

// The values are evenly spaced periodSeconds apart, oldest first; only the newest that fit
// the window count. range is the sensor's span (upper less lower limit).
Stability AssessStability(std::span<const double> values, double periodSeconds, double range,
                          const StabilityLimits& limits);

// The values of one slot of the points, oldest first, from the newest run of points that all
// carry it: a point without it breaks the run.
std::vector<double> SlotValues(const SensorCalibrationLoopMeasurements& points, size_t slot);
