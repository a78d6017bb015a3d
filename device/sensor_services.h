#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "device/engine_core.h"
#include "device/loop_settings.h"
#include "device/sensor_data.h"
#include "device/sensor_operations.h"

// The sensor's services: internal settings read and written by index and kind, the heater,
// the extra values, the heater log, the terminal command and the factory-settings commands.
// The calibration loop writes its points and drives the heater through it.
class SensorServices {
public:
    SensorServices(EngineCore& core, SensorOperations& sensor) : core_(core), sensor_(sensor) {}
    SensorServices(const SensorServices&) = delete;
    SensorServices& operator=(const SensorServices&) = delete;

    // Operation bodies.
    void ReadInternalSettings();
    void WriteInternalSettings();
    void ReadIntlog();
    void TerminalCommand();
    void FactoryCommand(SensorCmd cmd);

    template <size_t K>
    bool WriteEntry(SensorCmd cmd, FieldsEntry<K> SensorData::*entry,
                    std::array<std::string, K> values);
    // "2" switches the heater on, "0" off; false on an abort.
    bool SetHeater(std::string value);
    // Without the stop test; true when the sensor accepted.
    bool SendHeater(std::string value);
    bool ReadExtraValues();

    // Snapshots, taken under dataLock.
    void CopyTerminalLog(SensorTerminalLog& destination);
    // Copies the records from position skip on; returns how many.
    size_t CopyIntlog(size_t skip, SensorIntlog& destination);

private:
    bool InternalWrite(SensorCmd cmd, const std::function<void()>& clear,
                       const std::function<bool(const std::string& code)>& exchange,
                       const std::function<void()>& store);
    bool InternalExchange(SensorCmd cmd, const std::function<void()>& clear,
                          const std::function<bool(const std::string& code)>& exchange,
                          const std::function<void()>& store);
    bool CalibrateResistance(const std::string& temperature, size_t fields);
    bool WriteCoefficient(unsigned index, std::string value);
    bool WriteLowerExplosiveLimit(const std::string& text);
    bool SendWithoutEntry(const std::function<bool()>& send);
    bool WriteInternal(const InternalWriteRequest& request);
    bool ReadInternal(int32_t index);
    bool HeaterTemperatureTaken();

    EngineCore& core_;
    SensorOperations& sensor_;
};
