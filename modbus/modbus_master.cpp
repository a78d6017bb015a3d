#include "modbus/modbus_master.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "modbus/register_layout.h"
#include "modbus/register_map.h"
#include "transport/modbus_com_connector.h"
#include "transport/modbus_tcp_connector.h"

namespace {

using modbus::RegisterRange;

constexpr int kAttemptsWithRetry = 3;
constexpr int32_t kSlowSerialPasses = 10;  // 9600 bit/s and below
constexpr int32_t kFastSerialPasses = 6;
constexpr int32_t kTcpPasses = 10;
constexpr int32_t kSlowBaud = 9600;

// The instrument's fixed registers.
constexpr RegisterRange kClockRange{reg::kClock, reg::kClockCount};
constexpr RegisterRange kVerificationDateRange{reg::kVerificationDate, reg::kVerificationDateCount};
constexpr RegisterRange kVersionTextRange{reg::kVersionText, reg::kVersionTextCount};
constexpr RegisterRange kSerialNumberRange{reg::kSerialNumber, reg::kSerialNumberCount};
constexpr RegisterRange kDeviceBlockRange{reg::kDeviceBlock, reg::kDeviceBlockCount};
constexpr RegisterRange kWriteLockRange{reg::kWriteLock, reg::kWriteLockCount};
constexpr RegisterRange kUnitAddressRange{reg::kUnitAddress, reg::kUnitAddressCount};
constexpr RegisterRange kShortDescriptors{reg::kJournalDescriptors,
                                          reg::kJournalDescriptorsShortCount};
constexpr RegisterRange kLongDescriptors{reg::kJournalDescriptors,
                                         reg::kJournalDescriptorsLongCount};

// Fast pacing: a link drops to standard pacing after this many failed attempts in a row.
constexpr int kFastFailuresBeforeFallback = 2;
// Fast pacing waits for bytes in steps this long at most, so that a stop is seen soon.
constexpr int kWaitStepMs = 10;
constexpr int kBitsPerByte = 10;  // 8N1: start bit, eight data bits, stop bit
constexpr int kScrapBytes = 64;
// The frame gap is 3.5 characters of 11 bits (a character with parity or a second stop bit),
// and a fixed 1.75 ms above 19 200 bit/s, where timing it closer costs more than it gains.
constexpr int64_t kGapTenthsOfCharacter = 35;
constexpr int64_t kBitsPerGapCharacter = 11;
constexpr int32_t kFixedGapAbove = 19200;
constexpr std::chrono::microseconds kFixedGap{1750};
// A serial read gives up after a millisecond per byte asked when nothing comes.
constexpr int kReadMsPerByte = 1;

int MsUntil(std::chrono::steady_clock::time_point deadline) {
    return static_cast<int>(
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count());
}

bool IsException(ModbusStatus status) {
    const auto code = static_cast<uint8_t>(status);
    return code >= 0x01 && code <= 0x7F;
}

}  // namespace

ModbusMaster::ModbusMaster() {
    request_.reserve(modbus::kMaxFrame);
    response_.reserve(modbus::kMaxFrame);
}

ModbusMaster::~ModbusMaster() {
    Close();
}

bool ModbusMaster::OpenSerial(int32_t port, int32_t baud) {
    if (connector_) {
        return !tcp_;
    }
    auto serial = std::make_unique<ModbusComConnector>(resolver_);
    if (!serial->Open(port, baud)) {
        return false;
    }
    connector_ = std::move(serial);
    tcp_ = false;
    baud_ = baud;
    readPasses_ = baud <= kSlowBaud ? kSlowSerialPasses : kFastSerialPasses;
    StartLink();
    return true;
}

bool ModbusMaster::OpenTcp(uint8_t unit, uint32_t address, uint16_t port) {
    if (connector_ && !tcp_) {
        return false;
    }
    tcp_ = true;
    if (!connector_) {
        connector_ = std::make_unique<ModbusTcpConnector>(timing_.tcpLimits, stop_);
        baud_ = 0;
        StartLink();
    }
    if (!static_cast<ModbusTcpConnector*>(connector_.get())->AddEndpoint(unit, address, port)) {
        return false;
    }
    readPasses_ = kTcpPasses;
    return true;
}

void ModbusMaster::FollowUnit(uint8_t known, uint8_t unit) {
    if (tcp_ && connector_ && known != unit) {
        static_cast<ModbusTcpConnector*>(connector_.get())->RouteLike(unit, known);
    }
}

void ModbusMaster::StartLink() {
    pacing_ = chosen_;
    fellBack_ = false;
    failedInRow_ = 0;
}

int ModbusMaster::LineMs(size_t bytes) const {
    if (tcp_ || baud_ <= 0) {
        return 0;
    }
    const int64_t bits = static_cast<int64_t>(bytes) * kBitsPerByte;
    return static_cast<int>((bits * 1000 + baud_ - 1) / baud_);
}

void ModbusMaster::Close() {
    if (connector_) {
        connector_->Close();
        connector_.reset();
    }
}

ModbusStatus ModbusMaster::Transact(uint8_t unit, uint8_t function, uint16_t start, uint16_t count,
                                    const uint8_t*& data, int32_t& dataLength, bool retry) {
    dataLength = 0;
    if (!connector_) {
        return ModbusStatus::NotOpen;
    }
    if (tcp_) {
        ++transaction_;
    }
    const modbus::Request request{unit, function, start, count, data, transaction_};
    const modbus::Framing& framing = tcp_ ? modbus::TcpFraming() : modbus::RtuFraming();
    if (!modbus::CountWithinLimits(request)) {
        return ModbusStatus::IllegalDataValue;
    }
    const size_t expected = framing.build(request, request_);
    if (expected == 0) {
        return ModbusStatus::IllegalFunction;
    }
    size_t dataOffset = 0;
    AnswerRule rule;
    rule.wanted = expected;
    rule.wholeLength = [&] {
        return framing.wholeLength(request, response_.data(), response_.size());
    };
    rule.limitMs = LineMs(request_.size() + expected) + timing_.answerAllowanceMs;
    rule.judge = [&]() -> PassResult {
        const modbus::AnswerCheck check =
            framing.check(request, response_.data(), response_.size());
        dataOffset = check.dataOffset;
        switch (check.status) {
            case ModbusStatus::Success:
                return {PassVerdict::Done, ModbusStatus::Success};
            case ModbusStatus::TooShort:
            case ModbusStatus::WrongLength:
                return {PassVerdict::KeepReading};
            case ModbusStatus::WrongTransaction:
                return SetAsideStale(rule.wholeLength());
            case ModbusStatus::GatewayTargetFailed:
                return {PassVerdict::EndAttempt};
            default:
                return IsException(check.status) ? PassResult{PassVerdict::Done, check.status}
                                                 : PassResult{PassVerdict::EndAttempt};
        }
    };
    const ModbusStatus status = Exchange(unit, retry, rule);
    if (status == ModbusStatus::Success && function == modbus::kReadInputRegisters) {
        data = response_.data() + dataOffset;
        dataLength = 2 * int32_t{count};
    }
    return status;
}

// In fast pacing an answer to an earlier request (its time limit passed before it came)
// is taken off the front and the answer to this one awaited further; in standard pacing
// the attempt ends, as the checks say.
ModbusMaster::PassResult ModbusMaster::SetAsideStale(size_t wholeLength) {
    if (pacing_ != ModbusPacing::Fast || response_.size() < wholeLength) {
        return {PassVerdict::EndAttempt};
    }
    response_.erase(response_.begin(),
                    response_.begin() + static_cast<std::ptrdiff_t>(wholeLength));
    return {PassVerdict::KeepReading};
}

ModbusStatus ModbusMaster::Exchange(uint8_t unit, bool retry, const AnswerRule& rule) {
    const int attempts = retry ? kAttemptsWithRetry : 1;
    for (int attempt = 0; attempt < attempts && (attempt == 0 || !Stopped()); ++attempt) {
        const bool fast = pacing_ == ModbusPacing::Fast;
        if (!tcp_) {
            AwaitQuietLine(unit);  // RTU has no transaction id: nothing old may meet the answer
        }
        // A serial write returns once the request has left the port, so the answer's time
        // starts after it.
        const bool sent =
            connector_->Write(unit, request_.data(), static_cast<int32_t>(request_.size()));
        const auto sentAt = std::chrono::steady_clock::now();
        lineHeardAt_ = sentAt;
        ReportLoss();
        if (!sent) {
            if (!tcp_) {
                return ModbusStatus::LinkFailure;
            }
            CountAttempt(false);
            continue;  // the TCP link reconnects on the next send
        }
        const PassResult result =
            fast ? CollectWhole(unit, rule) : CollectAnswer(unit, rule.wanted, rule.judge);
        ReportLoss();
        CountAttempt(result.verdict == PassVerdict::Done);
        if (result.verdict == PassVerdict::Done) {
            return result.status;
        }
        if (!tcp_) {
            WaitOutLateAnswer(unit, sentAt, rule.wanted);
            continue;
        }
        Pause(timing_.attemptPauseMs);
        if (fast) {
            DrainLine(unit);
        }
    }
    return ModbusStatus::NoAnswer;
}

std::chrono::microseconds ModbusMaster::FrameGap() const {
    if (tcp_ || baud_ <= 0) {
        return std::chrono::microseconds{0};
    }
    if (baud_ > kFixedGapAbove) {
        return kFixedGap;
    }
    const int64_t bits = kGapTenthsOfCharacter * kBitsPerGapCharacter;
    return std::chrono::microseconds((bits * 100'000 + baud_ - 1) / baud_);
}

int ModbusMaster::LateAnswerMs(size_t wanted) const {
    const auto perPass = timing_.readPauseMs + kReadMsPerByte * static_cast<int>(wanted);
    return readPasses_ * perPass + LineMs(wanted) + turnaroundMs_;
}

int ModbusMaster::Discard(uint8_t unit, int waitMs) {
    uint8_t scrap[kScrapBytes];
    int32_t received = 0;
    if (!connector_->ReadWaiting(unit, scrap, kScrapBytes, received, waitMs)) {
        return -1;
    }
    if (received > 0) {
        lineHeardAt_ = std::chrono::steady_clock::now();
    }
    return received;
}

// A line that never falls silent (another master, a babbling device) must not hold the
// request for ever: after the longest answer's time it goes out all the same.
void ModbusMaster::AwaitQuietLine(uint8_t unit) {
    const auto silence = FrameGap() + std::chrono::milliseconds(turnaroundMs_);
    const auto giveUp = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(LateAnswerMs(modbus::kMaxFrame));
    for (;;) {
        const int heard = Discard(unit, std::max(0, MsUntil(lineHeardAt_ + silence)));
        const auto now = std::chrono::steady_clock::now();
        if (heard < 0 || (heard == 0 && now >= lineHeardAt_ + silence) || now >= giveUp ||
            Stopped()) {
            break;
        }
    }
    connector_->PurgeInput();
}

// An answer that missed its time may still come, and without a transaction id it would be
// taken for the next request's: the line is read empty until it can no longer come.
void ModbusMaster::WaitOutLateAnswer(uint8_t unit, std::chrono::steady_clock::time_point sentAt,
                                     size_t wanted) {
    const auto until = std::max(
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timing_.attemptPauseMs),
        sentAt + std::chrono::milliseconds(LateAnswerMs(wanted)));
    for (int left = MsUntil(until); left > 0 && !Stopped(); left = MsUntil(until)) {
        if (Discard(unit, std::min(left, kWaitStepMs)) < 0) {
            return;  // the next write tells the link failure
        }
    }
}

void ModbusMaster::ReportLoss() {
    if (const LinkLoss loss = connector_->TakeLoss(); loss != LinkLoss::None) {
        OnLinkLost(loss);
    }
}

void ModbusMaster::CountAttempt(bool answered) {
    failedInRow_ = answered ? 0 : failedInRow_ + 1;
    if (pacing_ == ModbusPacing::Fast && failedInRow_ >= kFastFailuresBeforeFallback) {
        pacing_ = ModbusPacing::Standard;
        fellBack_ = true;
    }
}

// Reads until the answer is whole by its length rule, then asks the judge; an answer that
// is whole yet not accepted ends the attempt at once, and so does the time limit. Bytes
// that arrive extend the limit to the line time of what is still missing plus the
// allowance, so that an answer in pieces with gaps is read whole while a silent device
// costs no more than the limit.
ModbusMaster::PassResult ModbusMaster::CollectWhole(uint8_t unit, const AnswerRule& rule) {
    response_.clear();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(rule.limitMs);
    for (;;) {
        if (response_.size() >= std::min(rule.wholeLength(), response_.capacity())) {
            const PassResult result = rule.judge();
            if (result.verdict != PassVerdict::KeepReading) {
                return result;
            }
            if (response_.size() >= std::min(rule.wholeLength(), response_.capacity())) {
                return {PassVerdict::EndAttempt};
            }
            continue;  // a stale answer was set aside
        }
        const int left = MsUntil(deadline);
        if (left <= 0 || Stopped()) {
            return {PassVerdict::EndAttempt};
        }
        const size_t wanted = std::max(rule.wholeLength(), rule.wanted);
        const size_t had = response_.size();
        if (!ReadMore(unit, wanted, std::min(left, kWaitStepMs))) {
            return tcp_ ? PassResult{PassVerdict::EndAttempt}
                        : PassResult{PassVerdict::Done, ModbusStatus::LinkFailure};
        }
        if (response_.size() > had) {
            const size_t missing =
                rule.wholeLength() - std::min(rule.wholeLength(), response_.size());
            deadline = std::max(deadline, std::chrono::steady_clock::now() +
                                              std::chrono::milliseconds(LineMs(missing) +
                                                                        timing_.answerAllowanceMs));
        }
    }
}

// The rest of an answer cut off by the time limit carries no transaction id of its own to set
// it aside by: the link is read empty until it stays quiet for the allowance, within a
// bound, so that a link that never falls silent does not hold the exchange.
void ModbusMaster::DrainLine(uint8_t unit) {
    uint8_t scrap[kScrapBytes];
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::milliseconds(timing_.attemptPauseMs + timing_.answerAllowanceMs);
    int32_t received = 0;
    while (!Stopped() && MsUntil(deadline) > 0 &&
           connector_->ReadWaiting(unit, scrap, kScrapBytes, received, timing_.answerAllowanceMs) &&
           received > 0) {
    }
}

ModbusMaster::PassResult ModbusMaster::CollectAnswer(uint8_t unit, size_t wanted,
                                                     const AnswerJudge& judge) {
    response_.clear();
    for (int32_t pass = 0; pass < readPasses_ && (pass == 0 || !Stopped()); ++pass) {
        if (response_.size() < wanted) {
            Pause(timing_.readPauseMs);
            if (!ReadMore(unit, wanted)) {
                return tcp_ ? PassResult{PassVerdict::EndAttempt}
                            : PassResult{PassVerdict::Done, ModbusStatus::LinkFailure};
            }
        }
        const PassResult result = judge();
        if (result.verdict != PassVerdict::KeepReading) {
            return result;
        }
    }
    return {PassVerdict::EndAttempt};
}

// Appends up to the missing bytes; never beyond the buffer's reserved size, so the buffer
// is not moved and an over-long answer is cut. With waitMs, returns as soon as some bytes
// are there, or with none once the wait ran out.
bool ModbusMaster::ReadMore(uint8_t unit, size_t wanted, std::optional<int> waitMs) {
    const size_t have = response_.size();
    const size_t until = std::min(wanted, response_.capacity());
    if (have >= until) {
        return true;
    }
    response_.resize(until);
    int32_t received = 0;
    uint8_t* into = response_.data() + have;
    const auto capacity = static_cast<int32_t>(until - have);
    const bool ok = waitMs ? connector_->ReadWaiting(unit, into, capacity, received, *waitMs)
                           : connector_->Read(unit, into, capacity, received);
    if (received > 0) {
        lineHeardAt_ = std::chrono::steady_clock::now();
    }
    response_.resize(have + static_cast<size_t>(std::clamp<int32_t>(received, 0, until - have)));
    return ok;
}

bool ModbusMaster::Stopped() const {
    return stop_ && stop_();
}

// A stop ends the pause within one step, so that a stopped operation ends soon even while
// the device stays silent. The steps run to one deadline, so the pause keeps its length.
void ModbusMaster::Pause(int ms) const {
    constexpr auto kStep = std::chrono::milliseconds(10);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < deadline && !Stopped();
         now = std::chrono::steady_clock::now()) {
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(deadline - now, kStep));
    }
}

ModbusStatus ModbusMaster::Write(uint8_t unit, uint8_t function, const RegisterRange& registers,
                                 const uint8_t* data, bool retry) {
    int32_t unused = 0;
    return Transact(unit, function, registers.start, registers.count, data, unused, retry);
}

// Sends again while the device answers busy, up to the timing's bound, unless stopped.
ModbusStatus ModbusMaster::WriteWhileBusy(uint8_t unit, uint8_t function,
                                          const RegisterRange& registers, const uint8_t* data,
                                          bool retry) {
    ModbusStatus status = Write(unit, function, registers, data, retry);
    for (int repeat = 0; status == ModbusStatus::Busy && repeat < timing_.busyRepeats; ++repeat) {
        if (stop_ && stop_()) {
            break;
        }
        Pause(timing_.busyPauseMs);
        status = Write(unit, function, registers, data, retry);
    }
    return status;
}

bool ModbusMaster::ReadExact(uint8_t unit, const RegisterRange& registers, std::span<uint8_t> out,
                             bool retry) {
    const uint8_t* data = nullptr;
    int32_t length = 0;
    const ModbusStatus status = Transact(unit, modbus::kReadInputRegisters, registers.start,
                                         registers.count, data, length, retry);
    if (status != ModbusStatus::Success || static_cast<size_t>(length) != out.size()) {
        return false;
    }
    std::copy_n(data, out.size(), out.begin());
    return true;
}

bool ModbusMaster::ReadLong(uint8_t unit, const RegisterRange& registers, uint32_t& value,
                            bool retry) {
    uint8_t bytes[4];
    if (!ReadExact(unit, registers, bytes, retry)) {
        return false;
    }
    value = register_layout::LongFromRegisters(bytes);
    return true;
}

bool ModbusMaster::WriteLong(uint8_t unit, const RegisterRange& registers, uint32_t value,
                             bool retry) {
    const auto bytes = register_layout::LongToRegisters(value);
    return WriteWhileBusy(unit, modbus::kWriteMultipleRegisters, registers, bytes.data(), retry) ==
           ModbusStatus::Success;
}

bool ModbusMaster::WriteLock(uint8_t unit, std::string_view password, bool unlock, bool retry) {
    const auto bytes = register_layout::LockRegisters(password, unlock);
    return Write(unit, modbus::kWriteMultipleRegisters, kWriteLockRange, bytes.data(), retry) ==
           ModbusStatus::Success;
}

bool ModbusMaster::ReadDateTime(uint8_t unit, uint32_t& value, bool retry) {
    return ReadLong(unit, kClockRange, value, retry);
}

bool ModbusMaster::WriteDateTime(uint8_t unit, uint32_t value, bool retry) {
    return WriteLong(unit, kClockRange, value, retry);
}

bool ModbusMaster::ReadLong3118(uint8_t unit, uint32_t& value, bool retry) {
    return ReadLong(unit, kVerificationDateRange, value, retry);
}

bool ModbusMaster::WriteLong3118(uint8_t unit, uint32_t value, bool retry) {
    return WriteLong(unit, kVerificationDateRange, value, retry);
}

bool ModbusMaster::ReadText3116(uint8_t unit, std::string& text, bool retry) {
    uint8_t bytes[2 * kVersionTextRange.count];
    if (!ReadExact(unit, kVersionTextRange, bytes, retry)) {
        return false;
    }
    text = register_layout::TextFromRegisters(bytes, sizeof bytes);
    return true;
}

bool ModbusMaster::WriteBlock311C(uint8_t unit, std::span<const uint8_t, 8> data, bool retry) {
    return WriteWhileBusy(unit, modbus::kWriteMultipleRegisters, kSerialNumberRange, data.data(),
                          retry) == ModbusStatus::Success;
}

bool ModbusMaster::ReadBlock1400(uint8_t unit, std::span<uint8_t, 64> block, bool retry) {
    return ReadExact(unit, kDeviceBlockRange, block, retry);
}

bool ModbusMaster::WriteBlock1400(uint8_t unit, std::span<const uint8_t, 64> block, bool retry) {
    const ModbusStatus status = WriteWhileBusy(unit, modbus::kWriteMultipleRegisters,
                                               kDeviceBlockRange, block.data(), retry);
    if (status == ModbusStatus::Success) {
        return true;
    }
    // The instrument may already answer at the address the block gave it.
    const uint8_t newUnit = block[kUnitAddressByte];
    return status == ModbusStatus::NoAnswer && newUnit != unit &&
           Write(newUnit, modbus::kWriteMultipleRegisters, kDeviceBlockRange, block.data(),
                 retry) == ModbusStatus::Success;
}

bool ModbusMaster::Unlock(uint8_t unit, std::string_view password, bool retry) {
    return WriteLock(unit, password, true, retry);
}

bool ModbusMaster::Lock(uint8_t unit, std::string_view password, bool retry) {
    return WriteLock(unit, password, false, retry);
}

bool ModbusMaster::WriteUnitAddress(uint8_t unit, uint16_t address, bool retry) {
    const auto* value = reinterpret_cast<const uint8_t*>(&address);
    return WriteWhileBusy(unit, modbus::kWriteSingleRegister, kUnitAddressRange, value, retry) ==
           ModbusStatus::Success;
}

bool ModbusMaster::ReadBlock4000Short(uint8_t unit, std::span<uint8_t, 12> block, bool retry) {
    return ReadExact(unit, kShortDescriptors, block, retry);
}

bool ModbusMaster::ReadBlock4000Long(uint8_t unit, std::span<uint8_t, 36> block, bool retry) {
    return ReadExact(unit, kLongDescriptors, block, retry);
}
