#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_records.h"

// The record of a calibration handed to the site, built from the service history: the
// instrument, and for each point its channel and sensor, its own reference gas, cylinder and
// technician, the chamber climate, the confirmed warnings about the reference, the readings as
// found and as left each judged against a tolerance, and the conclusion. The same record
// becomes a CSV file and the HTML laid out on the printed page. Numbers are written with the
// comma of the users' locale.

inline constexpr double kDefaultTolerancePercent = 5;

// The state of a point's reading as left while the page still waits for it; such a row is in
// no history file yet.
inline constexpr const char* kWaitingState = "waiting";

struct CalibrationRecordPoint {
    // Where and with what.
    std::string row;  // 1, 2, … in the record
    std::string time;
    std::string channel;
    std::string sensor;   // type and serial
    std::string analyte;  // analyte, units and range
    std::string point;
    std::string gas;  // analyte, concentration and units of the cylinder
    std::string cylinder;
    std::string certificate;
    std::string expires;  // with a note when it had expired at the point
    std::string technician;
    std::string chamber;   // temperature and humidity at the point
    std::string warnings;  // confirmed before the point, one per line
    // What it gave.
    std::string reference;
    std::string asFound;
    std::string foundDeviation;  // % of range, signed; empty where it cannot be told
    std::string foundVerdict;
    std::string asLeft;
    std::string deviation;
    std::string verdict;
};

struct CalibrationRecord {
    std::string number;  // serial, day and the newest row's number in the history file
    std::string model;
    std::string serial;
    std::string versionText;
    int32_t channel = 0;
    std::string date;  // of the newest point
    std::string tolerance;
    std::string maintenance;  // the period in days, or "не задан"
    std::string nextDue;
    std::string conclusion;                      // "годен", or "не годен" and why
    std::vector<CalibrationRecordPoint> points;  // oldest first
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

// The deviation of a reading (as left by default) from the reference in % of the range, none
// when a number is missing or the range is empty.
std::optional<double> DeviationPercent(const CalibrationRow& row);
std::optional<double> DeviationPercent(const CalibrationRow& row,
                                       const std::optional<std::string>& reading);

// A cylinder's expiry typed as "DD.MM.YYYY": the start of that day in the workstation's local
// time, as the record tells it; nothing for another text.
std::optional<int64_t> ExpiryDay(std::string_view text);

// UTF-8 CSV by the journals' rules: the record's fields as name;value lines, then the points
// with every column of both tables, then the signature lines.
std::string CalibrationRecordCsv(const CalibrationRecord& record);
// An HTML page of the record for a text layout on A4 in landscape.
std::string CalibrationRecordHtml(const CalibrationRecord& record);
