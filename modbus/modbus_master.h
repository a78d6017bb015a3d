#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modbus/modbus_frame.h"
#include "modbus/modbus_status.h"
#include "modbus/modbus_timing.h"
#include "transport/i_connector.h"

// The Modbus client of the instrument: owns the link, frames requests in RTU (serial) or
// TCP, collects the answer in pieces, checks it, repeats the exchange on failure and
// returns a one-byte status. Not locked: one thread at a time uses a master.
class ModbusMaster {
public:
    ModbusMaster();
    virtual ~ModbusMaster();
    ModbusMaster(const ModbusMaster&) = delete;
    ModbusMaster& operator=(const ModbusMaster&) = delete;

    // An open serial link is kept as it is (true); an open TCP link refuses (false).
    bool OpenSerial(int32_t port, int32_t baud);
    // Adds an endpoint for unit (address in host byte order); refuses while a serial link
    // is open.
    bool OpenTcp(uint8_t unit, uint32_t address, uint16_t port);
    // A device that answered to known now answers to unit on the same link: over TCP its
    // route follows it; a serial bus needs nothing.
    void FollowUnit(uint8_t known, uint8_t unit);
    void Close();

    // Function 4: count registers are read; on success data points at them inside the
    // response buffer (valid until the next exchange) and dataLength is 2 * count.
    // Function 6: data points at the value as a native 16-bit number.
    // Function 16: data points at 2 * count bytes in wire order.
    // retry allows 3 attempts instead of 1.
    ModbusStatus Transact(uint8_t unit, uint8_t function, uint16_t start, uint16_t count,
                          const uint8_t*& data, int32_t& dataLength, bool retry);

    void SetTiming(const ModbusTiming& timing) { timing_ = timing; }
    // The pacing chosen for the links opened from now on. Each link starts with it; after
    // two failed attempts in a row in fast pacing the link keeps to standard pacing until
    // it is closed.
    void SetPacing(ModbusPacing chosen) { chosen_ = chosen; }
    ModbusPacing ChosenPacing() const { return chosen_; }
    // Serial line: silence kept before each request beyond the frame gap, after the last byte
    // heard and after our own request has left the port, for RS-485 adapters that give the
    // line back slowly. 0, the default, keeps the frame gap alone.
    void SetTurnaround(int ms) { turnaroundMs_ = std::max(ms, 0); }
    int Turnaround() const { return turnaroundMs_; }
    // The pacing in force on the open link; may be asked from another thread.
    ModbusPacing Pacing() const { return pacing_; }
    // Whether the open link has dropped from fast to standard pacing.
    bool FellBack() const { return fellBack_; }
    // Asked between repetitions of writes that the device answers as busy, between attempts,
    // during pauses and while a TCP answer is awaited: once it holds, the exchange ends.
    // Set before the link opens.
    void SetStopPredicate(std::function<bool()> stop) { stop_ = std::move(stop); }
    // Maps a serial port number to a device path for the next OpenSerial.
    void SetPortResolver(std::function<std::string(int)> resolver) {
        resolver_ = std::move(resolver);
    }

    // Fixed-register operations: true only on success with the expected data length.
    // The writes send again while the device answers busy.
    bool ReadDateTime(uint8_t unit, uint32_t& value, bool retry);
    bool WriteDateTime(uint8_t unit, uint32_t value, bool retry);
    bool ReadLong3118(uint8_t unit, uint32_t& value, bool retry);
    bool WriteLong3118(uint8_t unit, uint32_t value, bool retry);
    bool ReadText3116(uint8_t unit, std::string& text, bool retry);
    bool WriteBlock311C(uint8_t unit, std::span<const uint8_t, 8> data, bool retry);
    bool ReadBlock1400(uint8_t unit, std::span<uint8_t, 64> block, bool retry);
    // Byte 44 of the block is the unit address it gives the instrument; when the device
    // stays silent at the old address, the block is sent once more at the new one.
    bool WriteBlock1400(uint8_t unit, std::span<const uint8_t, 64> block, bool retry);
    bool Unlock(uint8_t unit, std::string_view password, bool retry);
    bool Lock(uint8_t unit, std::string_view password, bool retry);
    bool WriteUnitAddress(uint8_t unit, uint16_t address, bool retry);
    bool ReadBlock4000Short(uint8_t unit, std::span<uint8_t, 12> block, bool retry);
    bool ReadBlock4000Long(uint8_t unit, std::span<uint8_t, 36> block, bool retry);

protected:
    enum class PassVerdict { Done, KeepReading, EndAttempt };
    struct PassResult {
        PassVerdict verdict = PassVerdict::KeepReading;
        ModbusStatus status = ModbusStatus::NoAnswer;
    };
    using AnswerJudge = std::function<PassResult()>;

    // What an exchange waits for.
    struct AnswerRule {
        size_t wanted = 0;  // bytes asked of each read
        // Fast pacing: the length the answer begun in the response buffer has when whole.
        std::function<size_t()> wholeLength;
        int limitMs = 0;  // fast pacing: time limit for the whole answer
        AnswerJudge judge;
    };

    // The attempt rules shared by every exchange on the link: sends the request buffer,
    // collects the answer into the response buffer, in standard pacing over the read passes
    // and in fast pacing until it is whole or its time is up, asking judge, and pauses and
    // purges between attempts.
    ModbusStatus Exchange(uint8_t unit, bool retry, const AnswerRule& rule);
    // The time the bytes take on the line, in whole milliseconds (none on TCP).
    int LineMs(size_t bytes) const;
    int ReadPasses() const { return readPasses_; }
    const ModbusTiming& Timing() const { return timing_; }

    IConnector* Connector() const { return connector_.get(); }
    // The link was lost and its next use connects again; the text channel's trace says so.
    virtual void OnLinkLost(LinkLoss loss) { (void)loss; }
    void Pause(int ms) const;
    bool Stopped() const;
    std::vector<uint8_t>& RequestBuffer() { return request_; }
    std::vector<uint8_t>& ResponseBuffer() { return response_; }

private:
    PassResult CollectAnswer(uint8_t unit, size_t wanted, const AnswerJudge& judge);
    PassResult CollectWhole(uint8_t unit, const AnswerRule& rule);
    bool ReadMore(uint8_t unit, size_t wanted, std::optional<int> waitMs = std::nullopt);
    PassResult SetAsideStale(size_t wholeLength);
    // Fast pacing on TCP: discards what still arrives until the link is quiet.
    void DrainLine(uint8_t unit);
    // Serial line, before each request: reads away what the line still carries until it has
    // been silent for the frame gap and the turnaround since the last byte heard and since
    // our own request left, then empties the input.
    void AwaitQuietLine(uint8_t unit);
    // Serial line, after a failed attempt: reads away what comes for the attempt pause and
    // until the latest answer to the request sent at sentAt could have come.
    void WaitOutLateAnswer(uint8_t unit, std::chrono::steady_clock::time_point sentAt,
                           size_t wanted);
    // Reads and throws away what arrives within waitMs: the byte count, -1 on a link failure.
    int Discard(uint8_t unit, int waitMs);
    std::chrono::microseconds FrameGap() const;
    // How late an answer of wanted bytes can come: when standard pacing stops waiting for it.
    int LateAnswerMs(size_t wanted) const;
    void CountAttempt(bool answered);
    void ReportLoss();
    void StartLink();
    ModbusStatus Write(uint8_t unit, uint8_t function, const modbus::RegisterRange& registers,
                       const uint8_t* data, bool retry);
    ModbusStatus WriteWhileBusy(uint8_t unit, uint8_t function,
                                const modbus::RegisterRange& registers, const uint8_t* data,
                                bool retry);
    bool ReadExact(uint8_t unit, const modbus::RegisterRange& registers, std::span<uint8_t> out,
                   bool retry);
    bool ReadLong(uint8_t unit, const modbus::RegisterRange& registers, uint32_t& value,
                  bool retry);
    bool WriteLong(uint8_t unit, const modbus::RegisterRange& registers, uint32_t value,
                   bool retry);
    bool WriteLock(uint8_t unit, std::string_view password, bool unlock, bool retry);

    std::unique_ptr<IConnector> connector_;
    bool tcp_ = false;
    int32_t readPasses_ = 10;
    int32_t baud_ = 0;
    ModbusPacing chosen_ = ModbusPacing::Standard;
    std::atomic<ModbusPacing> pacing_{ModbusPacing::Standard};
    std::atomic<bool> fellBack_{false};
    int failedInRow_ = 0;
    int turnaroundMs_ = 0;
    // Serial line: when a byte was last heard or our last request left the port.
    std::chrono::steady_clock::time_point lineHeardAt_{};
    uint16_t transaction_ = 0;
    std::vector<uint8_t> request_;
    std::vector<uint8_t> response_;
    ModbusTiming timing_;
    std::function<bool()> stop_;
    std::function<std::string(int)> resolver_;
};
