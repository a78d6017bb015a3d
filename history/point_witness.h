#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/reading_stability.h"
#include "history/history_records.h"

// How long the reading is watched.
struct WitnessLimits {
    StabilityLimits stability;
    int64_t settleLimitMs = 120000;  // after a point, at most this long for the reading to settle
};

class ISettingsStore;

// A positive number of the calibration settings (section "Calibration", typed like a field:
// "0,5" or "0.5"), else the fallback.
double CalibrationSetting(const ISettingsStore& store, std::string_view key, double fallback);
// The limits of the calibration settings: a window and a wait in ms (StabilityWindowMs,
// SettleLimitMs), the drift and spread limits in % of the range (DriftLimit, SpreadLimit);
// each the default where not set.
WitnessLimits WitnessLimitsOf(const ISettingsStore& store);

// The reading around calibration points, free of any window: what the sensor read before a
// point (as found) and where it settled after it (as left). The page feeds it each new
// assessment of the reading; a point's row waits here until its reading as left is known.
class PointWitness {
public:
    explicit PointWitness(const WitnessLimits& limits) : limits_(limits) {}

    const WitnessLimits& Limits() const { return limits_; }
    const Stability& Current() const { return current_; }
    bool Waiting() const { return waiting_.has_value(); }
    // The point's row while it waits for its reading as left.
    const std::optional<CalibrationRow>& WaitingRow() const { return waiting_; }

    // The newest assessment, at nowMs; the waiting row once it has its reading as left: the
    // mean of a stable window wholly after the point, or the newest mean marked not settled
    // when the wait ran out.
    std::optional<CalibrationRow> Assess(const Stability& stability, int64_t nowMs);
    // A point is about to be sent: the reading now is its reading as found, stable or not,
    // where the reading is watched for it (a concentration point); else it has none.
    void TakeAsFound(bool watched);
    // The point has ended. A point the sensor took waits for its reading as left; a refused
    // one, or one with nothing found before it, comes back at once.
    std::optional<CalibrationRow> PointEnded(CalibrationRow row, int64_t nowMs);
    // The wait ends without a reading as left (the link was lost, the loop stopped): the
    // waiting row, marked so.
    std::optional<CalibrationRow> Interrupt();

private:
    WitnessLimits limits_;
    Stability current_;
    std::optional<std::string> asFound_;
    std::string asFoundState_;
    std::optional<CalibrationRow> waiting_;
    int64_t endedMs_ = 0;
};

// The reading's mean as history text.
std::string ReadingValueText(double value);
