#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What the calibration loop polls and how often; the calibration page fills it.
struct LoopSettings {
    int32_t cyclicMode = 0;   // heater on, wait, measure, heater off, every cycle
    int32_t cyclePeriod = 0;  // ms, in cyclic mode
    int32_t heatingTime = 0;  // ms after switching the heater on
    int32_t pollPeriod = 0;   // ms, without cyclic mode
    int32_t pollConcentration = 0;
    int32_t pollAdc = 0;
    int32_t cyclicRawReading = 0;  // read DV even without pollAdc, then drop it
    int32_t pollAmbientTemperature = 0;
    int32_t pollHeaterTemperature = 0;
    int32_t pollSensorResistance = 0;
    int32_t pollVoltages = 0;
    int32_t pollHeaterResistance = 0;
    int32_t pollPwm = 0;
    int32_t pollHumidity = 0;
    int32_t pollCatalyticTemperatures = 0;
    int32_t pollCatalyticResistances = 0;
    int32_t pollCatalyticPowers = 0;
    int32_t pollExtraValues = 0;
    int32_t writeFile = 0;
    std::string filePath;
};

// Whether the settings ask the loop to run at all (cyclicRawReading alone does not).
bool RequestsPolling(const LoopSettings& settings);

// One internal setting to write: kind selects the command, the texts are its values.
struct InternalWriteRequest {
    int32_t kind = 0;  // in a pending loop point, 0 means none
    std::string text1, text2, text3, text4, text5;
};

// The kinds of the two calibration points, which a loop in cyclic mode carries to the sensor.
inline constexpr int32_t kFirstCalibrationPointKind = 3;
inline constexpr int32_t kSecondCalibrationPointKind = 4;
// The heater log's parameters: the codes of its three quantities and its period code.
inline constexpr int32_t kLogParametersKind = 34;
// The two kinds whose text is a number to the tool itself: the lower explosive limit factor,
// sent in the sensor's own number form, and the instrument channel to select.
inline constexpr int32_t kLowerExplosiveLimitKind = 38;
inline constexpr int32_t kChannelKind = 39;

inline constexpr size_t kExtraValueCount = 12;
inline constexpr size_t kIntlogFields = 3;

// One heater-log line: the texts as received and, for the non-empty ones, their values.
struct SensorIntlogRecord {
    std::array<std::string, kIntlogFields> texts{};
    std::array<float, kIntlogFields> values{};
};
using SensorIntlog = std::vector<SensorIntlogRecord>;

// One terminal exchange as it is shown and saved: an access code in the command is masked
// as in the exchange trace.
struct SensorTerminalLogRecord {
    std::string sent;
    std::string answer;
};
using SensorTerminalLog = std::vector<SensorTerminalLogRecord>;
