#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/sensor_range.h"
#include "history/history_records.h"

// The reference a calibration point is made with: the gas of a cylinder, its certificate and
// expiry, and who calibrates; and the doubts about it that need the engineer's word before
// the point is sent.
struct ReferenceGas {
    std::string gas;            // formula or CAS number, or the text as written
    std::string concentration;  // a point for the separator
    std::string units;          // display text: "%об.", "мг/м3", "г/м3", "ppm", "%НКПР"
    std::string cylinder;
    std::string certificate;
    std::optional<int64_t> expires;  // the day, workstation seconds
    std::string technician;
};

// The row's reference fields from the reference.
void ApplyReference(const ReferenceGas& reference, CalibrationRow& row);

// A row without the sensor's range (a settings read leaves the passport's range unread) takes
// the channel's as last known.
void ApplyChannel(const SensorRange& channel, CalibrationRow& row);

enum class ReferenceWarning {
    Expired,       // the cylinder's expiry day is over
    OtherAnalyte,  // the gas names another analyte than the channel's
    OtherUnits,    // the concentration is in other units than the channel's
    OtherValue,    // the point's value differs from the cylinder's beyond the tolerance
};

// The analyte code a gas text names by formula or CAS number (letter case aside); nothing for
// a text that names none.
std::optional<int> NamedAnalyte(std::string_view gas);
// A unit's display text from its code name ("percentV", "mgm3", "gm3", "ppm", "LEL") or its
// display text; nothing for another text.
std::optional<std::string> UnitDisplayText(std::string_view text);

// What is doubtful about the reference for a point of value pointValue at the time now; a
// check that lacks what it needs (the channel's analyte or units, a number) is left out.
std::vector<ReferenceWarning> CheckReference(const ReferenceGas& reference,
                                             const SensorRange& channel,
                                             std::string_view pointValue, double tolerancePercent,
                                             int64_t now);

// The warnings in words, one per line.
std::string ReferenceWarningsText(std::span<const ReferenceWarning> warnings);
