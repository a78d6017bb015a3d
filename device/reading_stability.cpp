#include "device/reading_stability.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPercent = 100;
constexpr double kSecondsPerMinute = 60;
constexpr size_t kFewestPoints = 3;  // a slope and a spread need a few points at least

// The least-squares slope of the values against their index.
double Slope(std::span<const double> values) {
    const auto n = static_cast<double>(values.size());
    const double meanIndex = (n - 1) / 2;
    double mean = 0;
    for (const double value : values) {
        mean += value;
    }
    mean /= n;
    double covariance = 0;
    double variance = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double offset = static_cast<double>(i) - meanIndex;
        covariance += offset * (values[i] - mean);
        variance += offset * offset;
    }
    return variance > 0 ? covariance / variance : 0;
}

}  // namespace

Stability AssessStability(std::span<const double> values, double periodSeconds, double range,
                          const StabilityLimits& limits) {
    Stability result;
    if (periodSeconds <= 0 || !(range > 0) || !std::isfinite(range)) {
        return result;
    }
    // The window holds the points whose spacing spans it: 30 s at 0.5 s are 61 points.
    const auto needed = std::max(
        kFewestPoints, static_cast<size_t>(std::ceil(limits.windowSeconds / periodSeconds)) + 1);
    if (values.size() < needed) {
        result.points = values.size();
        return result;
    }
    const std::span<const double> window = values.last(needed);
    result.points = window.size();
    const auto [low, high] = std::ranges::minmax(window);
    double sum = 0;
    for (const double value : window) {
        sum += value;
    }
    result.mean = sum / static_cast<double>(window.size());
    result.spreadPercent = (high - low) / range * kPercent;
    result.driftPercentPerMinute =
        Slope(window) / periodSeconds * kSecondsPerMinute / range * kPercent;
    const bool settled = std::abs(result.driftPercentPerMinute) <= limits.driftPercentPerMinute &&
                         result.spreadPercent <= limits.spreadPercent;
    result.verdict = settled ? StabilityVerdict::Stable : StabilityVerdict::Unstable;
    return result;
}

std::vector<double> SlotValues(const SensorCalibrationLoopMeasurements& points, size_t slot) {
    std::vector<double> values;
    for (auto point = points.rbegin(); point != points.rend(); ++point) {
        const float value = point->values[slot];
        if (point->valid[slot] == 0 || !std::isfinite(value)) {
            break;
        }
        values.push_back(value);
    }
    std::ranges::reverse(values);
    return values;
}
