/*
 * Follows a calibration point from the reading before it to the one it settles at. TakeAsFound
 * keeps the current mean, PointEnded moves it into the row and either returns the row or parks it
 * in waiting_, and a later Assess or Interrupt completes it. A completed row leaves the object, so
 * it is handed out once.
 */
#include "history/point_witness.h"

#include <utility>

#include "config/settings_store.h"
#include "text/number_text.h"
#include "text/typed_number.h"

namespace {

constexpr int kReadingDigits = 6;
constexpr double kMsPerSecond = 1000;
constexpr const char* kCalibrationSection = "Calibration";

}  // namespace

double CalibrationSetting(const ISettingsStore& store, std::string_view key, double fallback) {
    const auto value =
        TypedNumber(store.ReadString(kCalibrationSection, key, ""), NumberKind::kFraction);
    return value && *value > 0 ? *value : fallback;
}

WitnessLimits WitnessLimitsOf(const ISettingsStore& store) {
    WitnessLimits limits;
    StabilityLimits& stability = limits.stability;
    // The default goes to ms for ReadInt and the result back to seconds: a stored 30000 gives
    // 30.0.
    stability.windowSeconds =
        store.ReadInt(kCalibrationSection, "StabilityWindowMs",
                      static_cast<int>(stability.windowSeconds * kMsPerSecond)) /
        kMsPerSecond;
    stability.driftPercentPerMinute =
        CalibrationSetting(store, "DriftLimit", stability.driftPercentPerMinute);
    stability.spreadPercent = CalibrationSetting(store, "SpreadLimit", stability.spreadPercent);
    limits.settleLimitMs =
        store.ReadInt(kCalibrationSection, "SettleLimitMs", static_cast<int>(limits.settleLimitMs));
    return limits;
}

std::string ReadingValueText(double value) {
    return FormatSignificant(value, kReadingDigits);
}

std::optional<CalibrationRow> PointWitness::Assess(const Stability& stability, int64_t nowMs) {
    current_ = stability;
    if (!waiting_) {
        return std::nullopt;
    }
    const int64_t waited = nowMs - endedMs_;
    // The window must hold no reading from before the point.
    const bool settled =
        stability.verdict == StabilityVerdict::Stable &&
        static_cast<double>(waited) >= limits_.stability.windowSeconds * kMsPerSecond;
    // At the default limit a row still waits after 119999 ms and goes out at 120000, whatever the
    // verdict.
    if (!settled && waited < limits_.settleLimitMs) {
        return std::nullopt;
    }
    CalibrationRow row = *std::exchange(waiting_, std::nullopt);
    // Too few readings give no mean to report, so asLeft stays as the row brought it.
    if (stability.verdict != StabilityVerdict::TooFew) {
        row.asLeft = ReadingValueText(stability.mean);
    }
    row.asLeftState = settled ? "stable" : "not-settled";
    return row;
}

void PointWitness::TakeAsFound(bool watched) {
    // Cleared first, so an earlier point's reading cannot pass to this one.
    asFound_.reset();
    asFoundState_.clear();
    if (watched && current_.verdict != StabilityVerdict::TooFew) {
        asFound_ = ReadingValueText(current_.mean);
        asFoundState_ = current_.verdict == StabilityVerdict::Stable ? "stable" : "unstable";
    }
}

std::optional<CalibrationRow> PointWitness::PointEnded(CalibrationRow row, int64_t nowMs) {
    row.asFound = std::exchange(asFound_, std::nullopt);
    row.asFoundState = std::exchange(asFoundState_, {});
    if (row.result != "written" || !row.asFound) {
        return row;
    }
    waiting_ = std::move(row);
    endedMs_ = nowMs;
    return std::nullopt;
}

std::optional<CalibrationRow> PointWitness::Interrupt() {
    if (!waiting_) {
        return std::nullopt;
    }
    CalibrationRow row = *std::exchange(waiting_, std::nullopt);
    row.asLeftState = "interrupted";
    return row;
}
