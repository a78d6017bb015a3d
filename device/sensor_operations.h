#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "device/device_operations.h"
#include "device/engine_core.h"
#include "device/sensor_data.h"

// Sensor operations address channels 0..kMaxChannels - 1.
bool ValidChannel(int32_t channelNumber);

// The sensor behind one channel, reached through the command channel: its requests, the
// operations ReadSensor, ReadSensorSettings and WriteSensor (whose device half goes through
// the device family). The sensor services reach the sensor through it.
class SensorOperations {
public:
    SensorOperations(EngineCore& core, DeviceOperations& device) : core_(core), device_(device) {}
    SensorOperations(const SensorOperations&) = delete;
    SensorOperations& operator=(const SensorOperations&) = delete;

    // Operation bodies.
    void ReadSensor();
    void WriteSensor();
    void ReadSensorSettings();

    // The access code the command needs; takes dataLock.
    std::string AccessCode(SensorCmd cmd);
    bool SelectChannel();
    template <size_t K>
    bool ReadEntry(SensorCmd cmd, FieldsEntry<K> SensorData::*entry, bool strict = false);
    template <size_t K>
    bool ReadEitherEntry(SensorCmd cmd, FieldsErrorEntry<K> SensorData::*entry, bool split);
    bool ReadR0(bool split);
    bool ReadCoefficients();
    // The heater log belongs to the sensor addressed now from here on.
    void EmptyIntlog();
    // The instrument's chamber climate as it is now, for the record of a calibration point;
    // the environment stays flagged unread when it cannot be read. False only on an abort.
    bool ReadChamberClimate();

private:
    using Exchange = EngineCore::Exchange;
    using Store = EngineCore::Store;

    bool SensorRequest(bool strict, const Exchange& exchange, const Store& store);
    bool ReadWhole(SensorCmd cmd, ErrorEntry SensorData::*entry);
    bool ReadCoefficient(unsigned index);
    bool ReadBySensorType(int typeCode);
    bool StoreSensorWrite(size_t status, PlainEntry SensorData::*entry, bool ok,
                          const std::string& text);
    template <typename Item>
    bool WriteSensorItem(size_t status, Item SensorWriteSet::*item, SensorCmd cmd,
                         PlainEntry SensorData::*entry);
    bool WriteSensorItems();

    EngineCore& core_;
    DeviceOperations& device_;
};
