#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_records.h"

// The record of a calibration handed to the site, built from the service history: the
// instrument, the sensor, each point's reference, as found, as left and deviation judged
// against a tolerance, the gas and cylinder, the technician and the next due date. The same
// record becomes a CSV file and the HTML laid out on the printed page.

inline constexpr double kDefaultTolerancePercent = 5;

struct CalibrationRecordPoint {
    std::string time;
    std::string point;
    std::string reference;
    std::string asFound;
    std::string asLeft;
    std::string deviation;  // % of range, signed; empty where it cannot be told
    std::string verdict;
};

struct CalibrationRecord {
    std::string serial;
    std::string versionText;
    int32_t channel = 0;
    std::string sensor;  // type and serial
    std::string analyte;
    std::string range;  // "low … high units"
    std::string date;   // of the newest point
    std::string tolerance;
    std::vector<CalibrationRecordPoint> points;  // oldest first
    std::string gas;
    std::string cylinder;
    std::string cylinderExpires;  // with a note when it had expired at the calibration
    std::string technician;
    std::string nextDue;
};

// Which calibrations the record holds: one channel's (the newest calibration's when none is
// given) from a time on (the start of the newest one's day when none is given).
struct RecordChoice {
    std::optional<int32_t> channel;  // 1..8
    std::optional<int64_t> since;
    double tolerancePercent = kDefaultTolerancePercent;
};

// From an instrument's calibrations, newest first; none when none of them is chosen.
std::optional<CalibrationRecord> BuildCalibrationRecord(const InstrumentSeen& instrument,
                                                        std::span<const CalibrationEntry> rows,
                                                        const RecordChoice& choice);

// The deviation of the reading as left from the reference in % of the range, none when a
// number is missing or the range is empty.
std::optional<double> DeviationPercent(const CalibrationRow& row);

// A cylinder's expiry typed as "DD.MM.YYYY": the start of that day in the workstation's local
// time, as the record tells it; nothing for another text.
std::optional<int64_t> ExpiryDay(std::string_view text);

// UTF-8 CSV by the journals' rules: the record's fields as name;value lines, then the points.
std::string CalibrationRecordCsv(const CalibrationRecord& record);
// An HTML page of the record for a text layout on A4.
std::string CalibrationRecordHtml(const CalibrationRecord& record);
