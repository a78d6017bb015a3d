#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commissioning/sensor_range.h"
#include "device/device_data.h"
#include "device/engine_state.h"
#include "device/loop_settings.h"
#include "graph/graph_scale.h"
#include "pages/calibration_panels/calibration_panels.h"
#include "pages/loop_extras/moreloop_set.h"
#include "pages/sensor_settings/settings_panels.h"

struct SensorData;

// What the calibration page decides without a window: the period lists, the loop it asks
// for, the graph's series, which controls may be used and which panels a sensor gets.

inline constexpr std::array<uint32_t, 7> kPollPeriodsMs = {100, 200, 500, 1000, 2000, 5000, 10000};
inline constexpr size_t kDefaultPollPeriod = 2;  // 500 ms
inline constexpr std::array<uint32_t, 5> kCyclePeriodsMs = {10000, 20000, 30000, 45000, 60000};

// The heating time of cyclic mode, and how far and in which steps the page moves it.
inline constexpr int kHeatingTimeMs = 2000;
inline constexpr int kHeatingOffsetLimitMs = 500;
inline constexpr int kHeatingOffsetStepMs = 10;
// The heating time sent when the offset leaves none.
inline constexpr int kShortestHeatingMs = 10;

// "500 мс" below a second, "2 сек" from a second on.
std::string PeriodText(uint32_t ms);
// "+0 мс", "-500 мс".
std::string HeatingOffsetText(int offsetMs);
// The offset one step up (direction > 0) or down, kept within the limits.
int StepHeatingOffset(int offsetMs, int direction);

// What the page needs to know of the sensor on the selected channel. The type is
// kSensorOther when the sensor has not told it; heated and extras are then false.
struct SensorKind {
    bool typeKnown = false;
    int type = 14;
    bool heated = false;
    bool extras = false;  // an additional-parameters dialog exists for the type
};
SensorKind SensorKindOf(const SensorData& data);

SettingsPanelKind SettingsPanelOf(int type);
// Types without a calibration panel give nothing.
std::optional<CalibrationPanelKind> CalibrationPanelOf(int type);
// Types without an additional-parameters dialog give nothing.
std::optional<MoreloopKind> MoreloopOf(int type);

// The page's choices that go into the loop.
struct LoopChoice {
    bool concentration = true;
    bool cyclic = false;
    bool toFile = false;
    std::string filePath;
    uint32_t pollPeriodMs = kPollPeriodsMs[kDefaultPollPeriod];
    uint32_t cyclePeriodMs = kCyclePeriodsMs[0];
    int heatingOffsetMs = 0;
};

// The loop of the page's choices for a sensor; the options of the additional-parameters
// dialog are the page's to add.
LoopSettings LoopSettingsOf(const LoopChoice& choice, const SensorKind& sensor);

// The graph's four series: the concentration first when it is plotted, then the dialog's
// values in their order, as many as fit; -1 fills the free slots.
std::array<int, kSeriesSlots> GraphSeries(bool plotConcentration, const std::vector<int>& extras);

// Which of the page's controls may be used in an engine state.
struct CalibrationControlStates {
    bool channel = false;        // the channel list and "Перечитать все (F2)"
    bool concentration = false;  // "Концентрация" and "на график"
    bool cyclic = false;         // "Цикл. режим" and the heating offset
    bool cyclePeriod = false;
    bool pollPeriod = false;
    bool more = false;  // "Еще..."
    bool factory = false;
};
CalibrationControlStates ControlStatesOf(EngineState engineState, const SensorKind& sensor,
                                         bool cyclic, bool loopPointPending);

// The sensor's type, version and "№" serial, each only when answered.
std::string HeaderText(const SensorData& data);
// The sensor's current reading, empty when not answered.
std::string ReadingText(const SensorData& data);
