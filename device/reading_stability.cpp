/*
 * Judges whether a reading has settled. SlotValues takes the newest unbroken run of one slot from
 * the loop points, and AssessStability computes mean, spread and drift over the newest window of
 * such a list. The values must be in order of time, oldest first, because the window is found from
 * the two ends of the list.
 */
#include "device/reading_stability.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPercent = 100;
constexpr double kSecondsPerMinute = 60;
constexpr double kMsPerSecond = 1000;
constexpr size_t kFewestPoints = 3;  // a slope and a spread need a few points at least
// Times are whole milliseconds: a value this close to the window's edge is on it.
constexpr double kEdgeSeconds = 1e-6;

// The least-squares slope of the values against their times, per second.
double Slope(std::span<const TimedValue> values) {
    const auto n = static_cast<double>(values.size());
    double meanTime = 0;
    double mean = 0;
    for (const TimedValue& v : values) {
        meanTime += v.seconds;
        mean += v.value;
    }
    meanTime /= n;
    mean /= n;
    double covariance = 0;
    double variance = 0;
    for (const TimedValue& v : values) {
        const double offset = v.seconds - meanTime;
        covariance += offset * (v.value - mean);
        variance += offset * offset;
    }
    // The variance is zero when all times coincide; the slope is then 0 instead of a division by
    // zero. Values 10, 11, 12 at 0, 1, 2 s give 2 / 2, a slope of 1 per second.
    return variance > 0 ? covariance / variance : 0;
}

}  // namespace

Stability AssessStability(std::span<const TimedValue> values, double range,
                          const StabilityLimits& limits) {
    Stability result;
    result.points = values.size();
    // Written as a negated comparison so that a NaN range is refused too.
    if (!(range > 0) || !std::isfinite(range) || values.empty()) {
        return result;
    }
    // With the newest value at 95 s and a window of 30 s, the start is 65 s: a list beginning at
    // 66 s stays TooFew.
    const double start = values.back().seconds - limits.windowSeconds;
    // Covered once a value at or before the window's start shows that the readings span it.
    if (values.front().seconds > start + kEdgeSeconds) {
        return result;
    }
    const auto first = std::ranges::find_if(
        values, [&](const TimedValue& v) { return v.seconds >= start - kEdgeSeconds; });
    const std::span<const TimedValue> window(first, values.end());
    result.points = window.size();
    if (window.size() < kFewestPoints) {
        return result;
    }
    const auto [low, high] = std::ranges::minmax(window, {}, &TimedValue::value);
    double sum = 0;
    for (const TimedValue& v : window) {
        sum += v.value;
    }
    result.mean = sum / static_cast<double>(window.size());
    result.spreadPercent = (high.value - low.value) / range * kPercent;
    // A slope of 0.01 per second over a range of 60 is 0.6 per minute, which is a drift of 1 %.
    result.driftPercentPerMinute = Slope(window) * kSecondsPerMinute / range * kPercent;
    const bool settled = std::abs(result.driftPercentPerMinute) <= limits.driftPercentPerMinute &&
                         result.spreadPercent <= limits.spreadPercent;
    result.verdict = settled ? StabilityVerdict::Stable : StabilityVerdict::Unstable;
    return result;
}

std::vector<TimedValue> SlotValues(const SensorCalibrationLoopMeasurements& points, size_t slot) {
    std::vector<TimedValue> values;
    for (auto point = points.rbegin(); point != points.rend(); ++point) {
        const float value = point->values[slot];
        if (point->valid[slot] == 0 || !std::isfinite(value)) {
            break;
        }
        values.push_back({static_cast<double>(point->timeMs) / kMsPerSecond, value});
    }
    // The walk went from the newest point back, so the list is turned round into the order
    // AssessStability needs.
    std::ranges::reverse(values);
    return values;
}
