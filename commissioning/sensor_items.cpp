/*
 * Turns KEY=VALUE assignments into the write set for a sensor, and later compares such a set with
 * the statuses of a write. A key's position in kSensorWriteKeys picks the parser at the same
 * position, which checks the value, puts it in the sensor's form and marks the item enabled. Rules
 * that join two items, the limits and the analyte's unit, run after the last assignment is parsed,
 * so they do not depend on the order given. The keys, the parsers and the write statuses share one
 * order and have to change together.
 */
#include "commissioning/sensor_items.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "commissioning/assignment.h"
#include "commissioning/sensor_write_rules.h"
#include "commissioning/serial_number.h"
#include "domain/analyte_table.h"
#include "domain/date_time.h"
#include "domain/quantity.h"

namespace {

constexpr int kUnitCodes = kUnitCount - 1;  // without the fallback entry

using Checked = std::optional<std::string>;

// Eight decimal digits, kept as typed: the sensor keeps the leading zeros.
Checked Serial(const std::string& v) {
    return commissioning::IsSerialText(v) ? Checked(v) : std::nullopt;
}

// DD.MM.YYYY, as the sensor's DD:MM:YY.
Checked SensorDate(const std::string& v) {
    return ParseSensorDate(v);
}

// A CAS number of the analyte table, or the formula of one of its analytes.
Checked Analyte(const std::string& v) {
    for (int analyte = 0; analyte < kAnalyteCount; ++analyte) {
        // Either form typed comes back as the CAS number, which is what AnalyteCode looks up again
        // later.
        if (v == AnalyteCas(analyte) || v == AnalyteFormula(analyte)) {
            return std::string(AnalyteCas(analyte));
        }
    }
    return std::nullopt;
}

Checked Units(const std::string& v) {
    // The match is exact, and the loop ends before the fallback entry, so that entry is never
    // matched.
    for (int unit = 0; unit < kUnitCodes; ++unit) {
        if (v == UnitCodeName(unit)) {
            return v;
        }
    }
    return std::nullopt;
}

Checked Manufacturer(const std::string& v) {
    return commissioning::ManufacturerSendable(v) ? Checked(v) : std::nullopt;
}

using ItemParser =
    std::function<bool(const std::string& value, SensorWriteSet& set, std::string& error)>;

// The item is marked enabled even when the check fails, then with an empty text, so the set is
// meant for use only when the parse ends without an error.
ItemParser TextItem(TextWriteItem SensorWriteSet::*item, Checked (*check)(const std::string&)) {
    return [item, check](const std::string& v, SensorWriteSet& set, std::string&) {
        const Checked text = check(v);
        set.*item = {text.value_or(""), 1};
        return text.has_value();
    };
}

// "12,5" and "12.5" alike, as a person types them, within the item's quantity: the sensor
// keeps one decimal of these, so a value with more is refused rather than rounded.
ItemParser NumberItem(NumberWriteItem SensorWriteSet::*item, QuantityId quantity) {
    return [item, quantity](const std::string& v, SensorWriteSet& set, std::string& error) {
        const QuantityCheck check = CheckQuantityText(FixedQuantity(quantity), v);
        set.*item = {static_cast<float>(check.value.value_or(0)), 1};
        error = check.refusal;
        return check.value.has_value();
    };
}

// In the order of kSensorWriteKeys.
const std::array<ItemParser, kSensorWriteItems>& ItemParsers() {
    using W = SensorWriteSet;
    // The position is the only link between a key and its parser: upper-limit is key 5, so CH must
    // stand at index 5. With an entry left out this would still compile, and the last slot would
    // hold an empty function that throws when called.
    static const std::array<ItemParser, kSensorWriteItems> parsers = {
        TextItem(&W::IS, Serial),
        TextItem(&W::DS, SensorDate),
        TextItem(&W::CD, SensorDate),
        TextItem(&W::CA, Analyte),
        TextItem(&W::UT, Units),
        NumberItem(&W::CH, QuantityId::kUpperLimit),
        NumberItem(&W::CL, QuantityId::kLowerLimit),
        NumberItem(&W::LE, QuantityId::kLelFactor),
        TextItem(&W::IM, Manufacturer),
    };
    return parsers;
}

int AnalyteCode(std::string_view cas) {
    for (int analyte = 0; analyte < kAnalyteCount; ++analyte) {
        if (cas == AnalyteCas(analyte)) {
            return analyte;
        }
    }
    // Not reached from ParseSensorWrite, whose CAS text has already come out of the same table
    // through Analyte.
    return 0;
}

int UnitCodeOf(std::string_view name) {
    for (int unit = 0; unit < kUnitCodes; ++unit) {
        if (name == UnitCodeName(unit)) {
            return unit;
        }
    }
    return 0;
}

}  // namespace

SensorWriteParse ParseSensorWrite(const std::vector<std::string>& assignments) {
    SensorWriteParse result;
    for (const std::string& assignment : assignments) {
        const auto [key, value] = SplitAssignment(assignment);
        bool understood = false;
        std::string refusal;
        // An assignment without a value skips the loop and is refused below like an unknown key. A
        // key given twice is parsed twice, and the later value stays.
        for (size_t item = 0; item < kSensorWriteItems && value; ++item) {
            if (key == kSensorWriteKeys[item]) {
                understood = ItemParsers()[item](*value, result.set, refusal);
            }
        }
        if (!understood) {
            result.error = "bad write item " + assignment + (refusal.empty() ? "" : ": " + refusal);
            return result;
        }
    }
    // Written together, the lower limit stays below the upper one.
    const SensorWriteSet& limits = result.set;
    // The lower limit's bounds are built from the upper limit just parsed; a limit given alone is
    // not compared with the other here.
    if (limits.CH.enabled && limits.CL.enabled) {
        const QuantityCheck lower =
            CheckQuantityFloat(LowerLimitQuantity(limits.CH.value), limits.CL.value);
        if (!lower) {
            result.error = "bad write item lower-limit: " + lower.refusal;
            return result;
        }
    }
    // The same unit check as the sensor page's, when both are given.
    const SensorWriteSet& set = result.set;
    if (set.CA.enabled && set.UT.enabled &&
        !IsUnitAllowed(AnalyteCode(set.CA.value), UnitCodeOf(set.UT.value))) {
        result.error =
            "bad write item units=" + set.UT.value + ": not a unit of analyte " + set.CA.value;
    }
    return result;
}

bool AllWritten(const SensorWriteSet& set, const WriteStatusTable& status) {
    const std::array<int32_t, kSensorWriteItems> enabled = {
        set.IS.enabled, set.DS.enabled, set.CD.enabled, set.CA.enabled, set.UT.enabled,
        set.CH.enabled, set.CL.enabled, set.LE.enabled, set.IM.enabled};
    // The status of an item that was not enabled is ignored, so a set with nothing enabled counts
    // as written.
    for (size_t item = 0; item < kSensorWriteItems; ++item) {
        if (enabled[item] && status[item] != WriteStatus::Written) {
            return false;
        }
    }
    return true;
}
