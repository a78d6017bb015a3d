#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modbus/critical_section.h"
#include "modbus/modbus_master.h"
#include "modbus/sensor_vocabulary.h"

// The sensor command channel: text lines ending in CR LF over the Modbus link, answered by
// one line from the sensor on the instrument's selected channel. Shares the link, buffers,
// read passes and attempt rules of the Modbus master; each command holds the channel lock,
// so text commands from two threads never interleave, and an optional trace file records
// every exchange with access codes masked.
class ModbusAsciiMaster : public ModbusMaster {
public:
    ModbusAsciiMaster() = default;
    ~ModbusAsciiMaster() override;

    // The raw exchange: sends text + CR LF and collects until the answer ends in CR LF. On
    // success answer points at the line (without CR LF) inside the response buffer, valid
    // until the next exchange.
    ModbusStatus ExchangeText(uint8_t unit, const uint8_t* text, int32_t length,
                              const uint8_t*& answer, int32_t& answerLength, bool retry);

    // Sends request and accepts an answer that begins with prefix; rest receives the
    // trimmed remainder.
    bool Command(std::string_view request, std::string_view prefix, std::string& rest, bool retry);
    // As Command with two prefixes; which is 0 for prefixA, 1 for prefixB.
    bool CommandEither(std::string_view request, std::string_view prefixA, std::string_view prefixB,
                       std::string& rest, int32_t& which, bool retry);
    // Any non-empty answer, whole and untrimmed; never retries.
    bool CommandRaw(std::string_view request, std::string& answer);

    // A trace already open is kept (true).
    bool OpenTrace(const std::string& path);
    void CloseTrace();
    // Asked by the user interface while an exchange may hold the channel: never waits.
    bool TraceOpen() const { return traceOn_; }

    // The unit address handed to the link for text exchanges.
    void SetUnit(uint8_t unit) { unit_ = unit; }
    uint8_t Unit() const { return unit_; }

    // Typed operations, one shape each. The entry names the request and answer texts; an
    // entry of another shape, or an empty access code or value, gives false without
    // sending anything.
    bool ReadText(SensorCmd cmd, std::string& value, bool retry);
    bool ReadNumber(SensorCmd cmd, uint8_t& value, bool retry);
    bool ReadIndexed(SensorCmd cmd, unsigned index, std::string& value, bool retry);
    bool ReadFields(SensorCmd cmd, std::span<std::string> fields, bool retry);
    // One field takes a normal answer whole; two or three split it. An error answer puts
    // its whole text into the first field and sets which to 1.
    bool ReadEither(SensorCmd cmd, std::span<std::string> fields, int32_t& which, bool retry);
    // value goes out and is replaced by what the sensor accepted.
    bool WriteValue(SensorCmd cmd, std::string_view code, std::string& value, bool retry);
    bool WriteNumber(SensorCmd cmd, std::string_view code, float& value, bool retry);
    bool WriteFields(SensorCmd cmd, std::string_view code, std::span<std::string> values,
                     bool retry);
    bool ActionResults(SensorCmd cmd, std::string_view code, std::string_view argument,
                       std::span<std::string> results, bool retry);
    bool WriteIndexed(SensorCmd cmd, unsigned index, std::string_view code, std::string& value,
                      bool retry);
    // Always with retry.
    bool WriteFlag(SensorCmd cmd, std::string_view code);
    // channel goes out ("1" to "8") and receives the instrument's answer.
    bool SelectChannel(std::string& channel, bool retry);
    bool ReadList(std::vector<std::string>& items, bool retry);
    // One heater-log line split at ";" into up to three fields.
    bool ReadSemicolonFields(std::string_view code, std::span<std::string, 3> fields, bool retry);

protected:
    void OnLinkLost(LinkLoss loss) override;

private:
    // One exchange with its trace line; the caller holds the channel lock.
    bool Converse(std::string_view request, bool retry, std::string& answer);
    void Trace(const std::string& line);

    std::atomic<bool> traceOn_{false};
    std::FILE* traceFile_ = nullptr;
    TCriticalSection channelLock_;
    uint8_t unit_ = 1;
};
