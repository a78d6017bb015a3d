#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the service history keeps, row by row. Times are workstation seconds since the epoch,
// except a journal record's, which is the instrument's own time of the record.

// An instrument as it was seen on a link.
struct InstrumentSeen {
    std::string serial;
    std::string versionText;
    int64_t firmware = 0;
    std::string link;  // port or address and unit
};

// One run of the tool or the client against an instrument.
struct SessionInfo {
    int64_t started = 0;
    std::string link;
    std::string toolVersion;
    std::string userName;
};

// One item of a write, recorded once its result is known.
struct ChangeRow {
    std::optional<int32_t> channel;  // 1..8; none for an item of the instrument
    std::string item;
    std::optional<std::string> oldValue;  // none when it was not read before the write
    std::string newValue;
    std::string result;  // "written", "failed" or "not-attempted"
};

// One calibration step sent to a sensor.
struct CalibrationRow {
    int32_t channel = 0;  // 1..8
    std::string sensorType;
    std::string sensorSerial;
    std::string point;  // C1, C2, V1, V2, S1, S2, temperature, factory-save, factory-load
    std::string value;
    std::string result;
    // The reading before the point was sent (as found) and once the sensor had settled after
    // it (as left), in the sensor's units, each with its state: "stable", "unstable" (taken
    // on the engineer's word) or "not-settled" (the wait ran out); none when not watched.
    std::optional<std::string> asFound;
    std::string asFoundState;
    std::optional<std::string> asLeft;
    std::string asLeftState;
    // The sensor's analyte, units and range as read before the point.
    std::string analyte;
    std::string units;
    std::string rangeLow;
    std::string rangeHigh;
    // The point's own reference gas and its cylinder, and who calibrated. Rows of earlier
    // versions hold the analyte, concentration and unit together in gas.
    std::string gas;  // formula or CAS number, or the text as written
    std::string gasConcentration;
    std::string gasUnits;
    std::string cylinder;
    std::string certificate;
    std::optional<int64_t> cylinderExpires;  // the day, workstation seconds
    std::string technician;
    // The reference's warnings the engineer confirmed before the point, one per line.
    std::string referenceWarnings;
    // The instrument's chamber climate read at the point, °C and % relative humidity.
    std::optional<std::string> chamberTemperature;
    std::optional<std::string> chamberHumidity;
    // The instrument's maintenance period in days, from which the next calibration is due.
    std::optional<int64_t> maintenanceDays;
};

// The three journals of the instrument.
enum class HistoryJournal : int32_t { Events = 0, Measurements = 1, Averages = 2 };

// A journal record with its raw bytes as the instrument keeps them.
struct ArchivedRecord {
    int64_t time = 0;
    std::vector<uint8_t> bytes;
};

// The rows of the lists.
struct InstrumentEntry {
    InstrumentSeen seen;
    int64_t firstSeen = 0;
    int64_t lastSeen = 0;
    int64_t changes = 0;
    int64_t calibrations = 0;
};

struct ChangeEntry {
    int64_t id = 0;
    int64_t time = 0;
    std::string serial;
    ChangeRow change;
    std::string source;
};

struct CalibrationEntry {
    int64_t id = 0;
    int64_t time = 0;
    std::string serial;
    CalibrationRow calibration;
    std::string source;
};

struct JournalCounts {
    int64_t events = 0;
    int64_t measurements = 0;
    int64_t averages = 0;
};

// Which rows a list query returns: of one instrument or all, from a time on, and a page of
// them below a row id (newest first), so that long lists load as they are scrolled.
struct HistoryFilter {
    std::optional<std::string> serial;
    std::optional<int64_t> since;
    std::optional<int64_t> beforeId;
    std::optional<int64_t> limit;
};
