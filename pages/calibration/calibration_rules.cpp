/*
 * Turns a sensor's decoded data and the user's loop choices into what a calibration page shows,
 * permits and sends. The functions keep no state, so a result depends on the arguments and the
 * constant tables alone. SensorKindOf comes first in the flow: its result feeds LoopSettingsOf,
 * which builds the loop's settings, and ControlStatesOf, which decides the enabled controls. The
 * type number it finds also picks the panels and the kind of additional parameters. The remaining
 * functions format texts and fill the graph's series slots.
 */
#include "pages/calibration/calibration_rules.h"

#include <algorithm>
#include <iterator>

#include "device/engine_state.h"
#include "device/sensor_data.h"
#include "domain/sensor_type.h"
#include "pages/page_states.h"
#include "resources/string_table.h"

namespace {

// The states in which the loop and its options may be changed: the start states but the
// heater log.
constexpr EngineState kLoopStates[] = {EngineState::Idle,
                                       EngineState::ReadEventJournal,
                                       EngineState::ReadMeasurementJournal,
                                       EngineState::ReadAverageJournal,
                                       EngineState::Measurements,
                                       EngineState::CalibrationLoop};

// A state missing from the table counts as one in which the loop may not be changed, so a new
// engine state stays locked until it is listed.
bool InLoopStates(EngineState state) {
    return std::ranges::find(kLoopStates, state) != std::end(kLoopStates);
}

// Types whose cyclic mode reads no raw value.
bool CyclicRawReadingOf(int type) {
    // This is a list of exceptions: a type not named here gets the raw reading in cyclic mode, so
    // a new type that lacks it must be added.
    constexpr int kWithout[] = {kSensorOptoDyn, kSensorOptoMip, kSensorSemiCycl, kSensorSemi,
                                kSensorMipex,   kSensorCubic,   kSensorOptoCub};
    return std::ranges::find(kWithout, type) == std::end(kWithout);
}

}  // namespace

std::string PeriodText(uint32_t ms) {
    constexpr uint32_t kSecond = 1000;
    // Whole seconds only, as the division drops the remainder: 999 stays in milliseconds, while
    // 1000 and 1500 both give 1 second.
    return ms < kSecond ? FillText(StringId::kMilliseconds, {ms})
                        : FillText(StringId::kSeconds, {ms / kSecond});
}

std::string HeatingOffsetText(int offsetMs) {
    const std::string text = FillText(StringId::kMilliseconds, {int64_t{offsetMs}});
    // Zero also gets the plus sign; a negative number brings its own minus.
    return offsetMs >= 0 ? "+" + text : text;
}

// Moves the offset by one step, or returns it unchanged at the limit. A direction of zero counts
// as down.
int StepHeatingOffset(int offsetMs, int direction) {
    if (direction > 0) {
        return offsetMs < kHeatingOffsetLimitMs ? offsetMs + kHeatingOffsetStepMs : offsetMs;
    }
    // The test is made on the current offset but bounds the result: a step is taken only if it
    // ends at or above the negative limit.
    return offsetMs >= -kHeatingOffsetLimitMs + kHeatingOffsetStepMs
               ? offsetMs - kHeatingOffsetStepMs
               : offsetMs;
}

SensorKind SensorKindOf(const SensorData& data) {
    SensorKind kind;
    if (data.KS.valid == 0) {
        // Until the KS record is valid the kind keeps its defaults, and its text is not looked up
        // as a type name.
        return kind;
    }
    kind.typeKnown = true;
    kind.type = SensorTypeFromName(data.KS.texts[0]);
    kind.heated = IsHeatedType(kind.type);
    // Derived from MoreloopOf, so a type added there also gets its additional-parameters control
    // enabled through ControlStatesOf.
    kind.extras = MoreloopOf(kind.type).has_value();
    return kind;
}

SettingsPanelKind SettingsPanelOf(int type) {
    switch (type) {
        case kSensorElchem:
            return SettingsPanelKind::Elchem;
        case kSensorOksik:
            return SettingsPanelKind::Oksik;
        case kSensorSemi:
            return SettingsPanelKind::Semi;
        case kSensorTcatBrdg:
            return SettingsPanelKind::TCatBrdg;
        case kSensorTcatPwr:
            return SettingsPanelKind::TCatpwr;
        default:
            // Unlike the calibration panel, a settings panel is always chosen: a type neither
            // listed nor optical gets the Empty one.
            return IsOpticalType(type) ? SettingsPanelKind::Opto : SettingsPanelKind::Empty;
    }
}

std::optional<CalibrationPanelKind> CalibrationPanelOf(int type) {
    switch (type) {
        case kSensorElchem:
        case kSensorOksik:
        case kSensorTcatBrdg:
            return CalibrationPanelKind::Cv;
        case kSensorSemi:
            return CalibrationPanelKind::Semi;
        case kSensorTcatPwr:
            return CalibrationPanelKind::TCatpwr;
        default:
            // The explicit optional gives both branches of the conditional a common type; a bare
            // enumerator and nullopt would not compile.
            return IsOpticalType(type) ? std::optional(CalibrationPanelKind::Cv) : std::nullopt;
    }
}

std::optional<MoreloopKind> MoreloopOf(int type) {
    switch (type) {
        case kSensorElchem:
        case kSensorOksik:
            return MoreloopKind::Elchem;
        case kSensorTcatBrdg:
            return MoreloopKind::TCatBrdg;
        case kSensorSemi:
            return MoreloopKind::Semi;
        case kSensorTcatPwr:
            return MoreloopKind::TCatpwr;
        default:
            return std::nullopt;
    }
}

LoopSettings LoopSettingsOf(const LoopChoice& choice, const SensorKind& sensor) {
    LoopSettings settings;
    // A cyclic choice left over from a heated sensor has no effect on an unheated one.
    settings.cyclicMode = choice.cyclic && sensor.heated ? 1 : 0;
    settings.cyclePeriod = static_cast<int32_t>(choice.cyclePeriodMs);
    // The offset may be negative and cancel the whole base time. If it equals minus
    // kHeatingTimeMs, the sum is 0 and the shortest heating time is used instead.
    const int heating = kHeatingTimeMs + choice.heatingOffsetMs;
    settings.heatingTime = heating > 0 ? heating : kShortestHeatingMs;
    settings.pollPeriod = static_cast<int32_t>(choice.pollPeriodMs);
    settings.pollConcentration = choice.concentration ? 1 : 0;
    // Reads the cyclicMode set above, not the raw choice, so it must come after it; an unheated
    // sensor thus never asks for the cyclic raw reading.
    settings.cyclicRawReading = settings.cyclicMode != 0 && CyclicRawReadingOf(sensor.type) ? 1 : 0;
    // Writing needs both the switch and a path; with either absent, the file fields keep their
    // defaults.
    if (choice.toFile && !choice.filePath.empty()) {
        settings.writeFile = 1;
        settings.filePath = choice.filePath;
    }
    return settings;
}

// Concentration takes the first slot when plotted, the extras follow in their given order, and -1
// marks a free slot. With four slots, concentration and extras 5, 6, 7, 8 give 0, 5, 6, 7, and the
// 8 is dropped.
std::array<int, kSeriesSlots> GraphSeries(bool plotConcentration, const std::vector<int>& extras) {
    constexpr int kConcentration = 0;
    std::array<int, kSeriesSlots> series{-1, -1, -1, -1};
    size_t taken = 0;
    if (plotConcentration) {
        series[taken++] = kConcentration;
    }
    for (const int value : extras) {
        if (taken == series.size()) {
            break;
        }
        series[taken++] = value;
    }
    return series;
}

CalibrationControlStates ControlStatesOf(EngineState engineState, const SensorKind& sensor,
                                         bool cyclic, bool loopPointPending) {
    const bool loop = InLoopStates(engineState);
    CalibrationControlStates states;
    states.channel = Accepts(EngineRequest::ReadSensorSettings, engineState);
    states.concentration = loop;
    states.cyclic = loop && sensor.heated;
    states.cyclePeriod = states.cyclic && cyclic;
    // The two periods exclude each other: a heated sensor in cyclic mode offers the cycle period,
    // any other case the poll period. The sensor is tested again here so that a leftover cyclic
    // tick does not lock the poll period of an unheated one.
    states.pollPeriod = loop && !(sensor.heated && cyclic);
    states.more = loop && sensor.extras;
    // A factory operation would overwrite a calibration point the loop has yet to send.
    states.factory = engineState == EngineState::CalibrationLoop ? !loopPointPending : loop;
    return states;
}

// Joins the texts of the records that are valid and skips the others, so the header can grow as
// records arrive; with none valid it is empty.
std::string HeaderText(const SensorData& data) {
    std::string text;
    if (data.KS.valid != 0) {
        text = data.KS.texts[0];
    }
    if (data.SS.valid != 0) {
        text += "  " + data.SS.texts[0];
    }
    if (data.IS.valid != 0) {
        text += "  №" + data.IS.texts[0];
    }
    return text;
}

std::string ReadingText(const SensorData& data) {
    return data.DT.valid != 0 ? data.DT.texts[0] : std::string();
}
