#include "tools/device_session.h"

#include "config/build_defaults.h"
#include "resources/window_messages.h"

namespace {

// Every exchange ends within its link time limits and each step of an operation posts a
// message, so a silence this long means the operation is stuck; it is then stopped.
constexpr std::chrono::minutes kSilenceLimit{1};

// Besides the end of a request, the steps of the long ones: a full journal takes minutes,
// each chunk announced by its state message.
constexpr uint32_t kPumpedMessages[] = {
    MSG_ENGINE_STATE,     MSG_LINK_STATE,       MSG_MEASUREMENTS, MSG_EVENT_JOURNAL_STATE,
    MSG_ME_JOURNAL_STATE, MSG_AV_JOURNAL_STATE, MSG_INTLOG};

// Serial port number the command line's device path stands for.
constexpr int32_t kCommandLinePort = 1;

}  // namespace

DeviceSession::DeviceSession(const CliOptions& options)
    : engine_(poster_), silenceLimit_(kSilenceLimit + std::chrono::milliseconds(options.cycleMs)) {
    for (const uint32_t message : kPumpedMessages) {
        engine_.Register(QueuedPoster::kHandle, message);
    }
    if (options.serialPath) {
        engine_.Channel().SetPortResolver([path = *options.serialPath](int) { return path; });
        engine_.linkType = LinkType::Serial;
        engine_.comPort = kCommandLinePort;
        engine_.baudRate = options.baud;
    } else {
        engine_.linkType = LinkType::Network;
        engine_.ipAddress = options.tcpAddress.value_or(0);
        engine_.tcpPort = options.tcpPort;
        engine_.unitId = options.unit;
    }
    engine_.SetAccessCodes(options.deviceCode.value_or(std::string(build_defaults::kDeviceCode)),
                           std::string(build_defaults::kManufacturerCode),
                           std::string(build_defaults::kCalibrationCode));
    ModbusTiming timing;
    timing.readPauseMs = options.readPauseMs;
    timing.busyPauseMs = options.readPauseMs;
    timing.attemptPauseMs = options.attemptPauseMs;
    engine_.Channel().SetTiming(timing);
    engine_.Channel().SetPacing(options.fastPacing ? ModbusPacing::Fast : ModbusPacing::Standard);
    engine_.Channel().SetTurnaround(options.turnaroundMs);
    engine_.SetTiming({.pollWait = std::chrono::milliseconds(options.cycleMs),
                       .busyRepeat = std::chrono::milliseconds(options.readPauseMs)});
    engine_.engineState = EngineState::Idle;
}

bool DeviceSession::OpenTrace(const std::string& path) {
    return engine_.Channel().OpenTrace(path);
}

bool DeviceSession::Pump(const OnMessage& onMessage) {
    for (;;) {
        const auto next = poster_.Next(silenceLimit_);
        if (!next) {
            engine_.StopCurrent();
            return false;
        }
        if (next->message == MSG_LINK_STATE) {
            engine_.CheckCompletion();
        } else if (next->message == MSG_ENGINE_STATE &&
                   EngineStateOf(next->lParam) == EngineState::Idle) {
            // A failing worker announces the link error before its last stores (a journal's
            // final status); once it has ended, everything it read is in place.
            engine_.StopWorker();
            return engine_.LinkStateNow() == Ready;
        } else if (!onMessage(*next)) {
            engine_.StopCurrent();
            return true;
        }
    }
}

bool DeviceSession::Run(const std::function<bool()>& start, const OnMessage& onMessage) {
    return start() && Pump([&](const QueuedPoster::Message& message) {
               return !onMessage || onMessage(message);
           });
}

bool DeviceSession::ReadDevice() {
    return engine_.ReadDevice() && Pump([](const auto&) { return true; });
}

bool DeviceSession::WriteDevice(const DeviceWriteSet& values) {
    return engine_.WriteDevice(values) && Pump([](const auto&) { return true; });
}

bool DeviceSession::Poll(int cycles, const std::function<void(const DeviceData&)>& onCycle) {
    if (!engine_.StartMeasurements()) {
        return false;
    }
    // Polling starts by emptying the measurement history, which is announced like a cycle.
    int announced = 0;
    return Pump([&](const QueuedPoster::Message& message) {
        if (message.message == MSG_STOP_SIGNAL) {
            interrupted_ = true;
            return false;
        }
        if (message.message != MSG_MEASUREMENTS || announced++ == 0) {
            return true;
        }
        onCycle(Data());
        return cycles == 0 || announced <= cycles;
    });
}

void DeviceSession::Interrupt() {
    poster_.Post(QueuedPoster::kHandle, MSG_STOP_SIGNAL, 0, 0);
}

bool DeviceSession::WaitUnlessInterrupted(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (auto now = std::chrono::steady_clock::now(); now < end;
         now = std::chrono::steady_clock::now()) {
        const auto next =
            poster_.Next(std::chrono::duration_cast<std::chrono::milliseconds>(end - now));
        if (next && next->message == MSG_STOP_SIGNAL) {
            interrupted_ = true;
            return true;
        }
    }
    return false;
}

DeviceData DeviceSession::Data() {
    auto engineData = engine_.Data();
    return engineData->deviceData;
}

WriteStatusTable DeviceSession::WriteStatuses() {
    auto engineData = engine_.Data();
    return engineData->writeStatus;
}
