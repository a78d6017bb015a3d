/*
 * Holds a conversation with a sensor in lines of text and offers typed reads and writes on top of
 * it. A typed method picks its SensorCommand, builds the request line and hands it to Command or
 * CommandEither, which hold channelLock_ while Converse runs and then match the answer's prefix.
 * Converse checks the line, sends it through ExchangeText and writes the trace. The answer arrives
 * in a shared response buffer, so it is copied into a string before the lock is let go.
 */
#include "modbus/modbus_ascii_master.h"

#include <algorithm>
#include <ctime>
#include <initializer_list>

#include "modbus/locked_file.h"
#include "modbus/sensor_line.h"
#include "modbus/text_fields.h"
#include "text/number_text.h"

namespace {

constexpr size_t kAnswerCapacity = kSensorLineMax;
constexpr std::string_view kTraceTimeFormat = "%Y.%m.%d %H:%M:%S ";
constexpr std::string_view kTraceArrow = " -> ";
constexpr int kNumberDecimals = 1;

// Why a lost link was lost, as the trace says it.
std::string_view LinkLossReason(LinkLoss loss) {
    switch (loss) {
        case LinkLoss::PeerClosed:
            return "прибор закрыл соединение";
        case LinkLoss::TimedOut:
            return "нет ответа за время ожидания";
        default:
            return "соединение разорвано";
    }
}

// The format gives 20 characters for a four-digit year, the last a blank that parts the stamp from
// the request, so 32 bytes hold it.
std::string TraceStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    const size_t n = std::strftime(text, sizeof text, kTraceTimeFormat.data(), &local);
    return std::string(text, n);
}

// Gives the command only if its shape is among those listed. A method called with a command of
// another shape gets null and returns false before anything is sent.
const SensorCommand* Fitting(SensorCmd cmd, std::initializer_list<SensorShape> shapes) {
    const SensorCommand& command = SensorCommandOf(cmd);
    return std::find(shapes.begin(), shapes.end(), command.shape) != shapes.end() ? &command
                                                                                  : nullptr;
}

// Every request of the "@RR" family that answers one line of text.
const SensorCommand* Readable(SensorCmd cmd) {
    return Fitting(cmd, {SensorShape::ReadText, SensorShape::ReadNumber, SensorShape::ReadFields,
                         SensorShape::ReadEither});
}

// True for no texts at all, which is why WriteFields tests for an empty span separately.
bool AllFilled(std::span<const std::string> texts) {
    return std::none_of(texts.begin(), texts.end(), [](const std::string& t) { return t.empty(); });
}

// Numbers go out with one decimal; finer digits do not reach the sensor.
std::string FormatNumber(float value) {
    return FormatFixed(static_cast<double>(value), kNumberDecimals);
}

}  // namespace

ModbusAsciiMaster::~ModbusAsciiMaster() {
    CloseTrace();
}

ModbusStatus ModbusAsciiMaster::ExchangeText(uint8_t unit, const uint8_t* text, int32_t length,
                                             const uint8_t*& answer, int32_t& answerLength,
                                             bool retry) {
    // The length is zeroed first, but answer is set only on success, so a caller must look at the
    // status before using the pointer.
    answerLength = 0;
    if (Connector() == nullptr) {
        return ModbusStatus::NotOpen;
    }
    std::vector<uint8_t>& request = RequestBuffer();
    // A negative length counts as 0. The line end is added below, so callers pass the text without
    // it.
    request.assign(text, text + std::max(length, int32_t{0}));
    request.insert(request.end(), kSensorLineEnd.begin(), kSensorLineEnd.end());
    std::vector<uint8_t>& response = ResponseBuffer();
    AnswerRule rule;
    rule.wanted = kAnswerCapacity;
    // This and the judge below refer to the response buffer itself, so they see whatever has
    // arrived by the time they are called.
    rule.wholeLength = [&] { return SensorLineWholeLength(response); };
    // The sensor answers through the instrument, which may take as long as the read passes
    // of standard pacing allow; fast pacing takes the line as soon as it ends.
    rule.limitMs = ReadPasses() * Timing().readPauseMs + LineMs(request.size() + kAnswerCapacity) +
                   Timing().answerAllowanceMs;
    rule.judge = [&]() -> PassResult {
        if (SensorLineEnded(response)) {
            return {PassVerdict::Done, ModbusStatus::Success};
        }
        // An unfinished line is no error here, just a reason to read on.
        return {PassVerdict::KeepReading};
    };
    const ModbusStatus status = Exchange(unit, retry, rule);
    if (status == ModbusStatus::Success) {
        // The pointer leads into the shared response buffer and holds only until that buffer is
        // next changed. The line end is left out of the length.
        answer = response.data();
        answerLength = static_cast<int32_t>(response.size() - kSensorLineEnd.size());
    }
    return status;
}

bool ModbusAsciiMaster::Converse(std::string_view request, bool retry, std::string& answer) {
    // What the sensor cannot take as one request line never goes out, whoever built it.
    if (CheckSensorLine(request) != SensorLineFault::None) {
        return false;
    }
    // Stamped before the exchange, so the trace shows when the request was sent and not when its
    // answer came.
    std::string line = traceOn_ ? TraceStamp() + MaskAccessCode(request) : std::string();
    const uint8_t* data = nullptr;
    int32_t length = 0;
    const ModbusStatus status =
        ExchangeText(unit_, reinterpret_cast<const uint8_t*>(request.data()),
                     static_cast<int32_t>(request.size()), data, length, retry);
    const bool ok = status == ModbusStatus::Success;
    if (ok) {
        answer = SensorLineText({data, static_cast<size_t>(length)});
        // An empty answer still counts as a successful exchange, and callers decide what it means
        // to them. In the trace such a request stands without an arrow, as a failed one does.
        if (!answer.empty()) {
            line.append(kTraceArrow).append(answer);
        }
    }
    Trace(line);
    return ok;
}

// A lost link ends the attempt; the trace tells it from a silent instrument.
void ModbusAsciiMaster::OnLinkLost(LinkLoss loss) {
    if (!traceOn_) {
        return;
    }
    // The section is recursive, so this also works on a thread that already holds it in Command. A
    // loss reported during an exchange is written ahead of that request's own line, which Converse
    // writes last.
    TCsLock lock(channelLock_);
    Trace(TraceStamp() + "-- связь потеряна (" + std::string(LinkLossReason(loss)) +
          "), соединение будет открыто заново");
}

void ModbusAsciiMaster::Trace(const std::string& line) {
    if (traceOn_) {
        std::fputs(line.c_str(), traceFile_);
        std::fputc('\n', traceFile_);
        // Flushed line by line, so that what was traced is in the file even if the process ends
        // abruptly.
        std::fflush(traceFile_);
    }
}

bool ModbusAsciiMaster::Command(std::string_view request, std::string_view prefix,
                                std::string& rest, bool retry) {
    TCsLock lock(channelLock_);
    std::string answer;
    // An answer with another prefix is a failure, though the exchange itself went well.
    return Converse(request, retry, answer) && RestAfterPrefix(answer, prefix, rest);
}

bool ModbusAsciiMaster::CommandEither(std::string_view request, std::string_view prefixA,
                                      std::string_view prefixB, std::string& rest, int32_t& which,
                                      bool retry) {
    TCsLock lock(channelLock_);
    std::string answer;
    if (!Converse(request, retry, answer)) {
        return false;
    }
    // prefixA is tried first, so it wins if both fit. which is set only on a match and keeps its
    // old value when false is returned.
    if (RestAfterPrefix(answer, prefixA, rest)) {
        which = 0;
        return true;
    }
    if (RestAfterPrefix(answer, prefixB, rest)) {
        which = 1;
        return true;
    }
    return false;
}

// Hands back the whole answer with no prefix check, for any request line that Converse accepts. It
// is sent without retry, and an empty answer counts as failure.
bool ModbusAsciiMaster::CommandRaw(std::string_view request, std::string& answer) {
    TCsLock lock(channelLock_);
    answer.clear();
    std::string text;
    if (!Converse(request, false, text) || text.empty()) {
        return false;
    }
    answer = std::move(text);
    return true;
}

// The file is locked against other writers before it is emptied, so a trace held by
// another process is neither truncated nor shared.
bool ModbusAsciiMaster::OpenTrace(const std::string& path) {
    TCsLock lock(channelLock_);
    // While a trace is open, a further call succeeds and keeps the first file, whatever path it
    // names.
    if (traceOn_) {
        return true;
    }
    int error = 0;
    traceFile_ = OpenLockedFile(path, LockedFileStart::Empty, error);
    if (traceFile_ == nullptr) {
        return false;
    }
    traceOn_ = true;
    return true;
}

void ModbusAsciiMaster::CloseTrace() {
    TCsLock lock(channelLock_);
    // A second close does nothing, so the destructor may follow an explicit one. Closing the
    // stream also gives up the file's lock.
    if (traceOn_) {
        traceOn_ = false;
        std::fclose(traceFile_);
        traceFile_ = nullptr;
    }
}

bool ModbusAsciiMaster::ReadText(SensorCmd cmd, std::string& value, bool retry) {
    const SensorCommand* command = Readable(cmd);
    // The text after the prefix may be empty and the read still succeeds; ReadNumber adds its own
    // test for that.
    return command != nullptr && Command(command->request, command->answer, value, retry);
}

bool ModbusAsciiMaster::ReadNumber(SensorCmd cmd, uint8_t& value, bool retry) {
    std::string rest;
    if (!ReadText(cmd, rest, retry) || rest.empty()) {
        return false;
    }
    // Only the low byte is kept: 258 becomes 2.
    value = static_cast<uint8_t>(ParseIntText(rest) & 0xFF);
    return true;
}

bool ModbusAsciiMaster::ReadIndexed(SensorCmd cmd, unsigned index, std::string& value, bool retry) {
    const SensorCommand* command = Fitting(cmd, {SensorShape::ReadIndexed});
    // The index goes into the expected prefix as well as the request, so an answer for another
    // index is refused.
    return command != nullptr && index <= kSensorIndexMax &&
           Command(WithIndex(command->request, index), WithIndex(command->answer, index), value,
                   retry);
}

bool ModbusAsciiMaster::ReadFields(SensorCmd cmd, std::span<std::string> fields, bool retry) {
    std::string rest;
    return ReadText(cmd, rest, retry) && SplitFields(rest, fields);
}

bool ModbusAsciiMaster::ReadEither(SensorCmd cmd, std::span<std::string> fields, int32_t& which,
                                   bool retry) {
    const SensorCommand* command = Fitting(cmd, {SensorShape::ReadEither});
    std::string rest;
    if (command == nullptr || fields.empty() ||
        !CommandEither(command->request, command->answer, command->error, rest, which, retry)) {
        return false;
    }
    // The command's error answer also returns true, with which set to 1 and its text unsplit in
    // fields[0], so callers must look at which before using the fields. A single field likewise
    // takes the whole text.
    if (which == 1 || fields.size() == 1) {
        std::fill(fields.begin(), fields.end(), std::string());
        fields[0] = std::move(rest);
        return true;
    }
    return SplitFields(rest, fields);
}

bool ModbusAsciiMaster::WriteValue(SensorCmd cmd, std::string_view code, std::string& value,
                                   bool retry) {
    const SensorCommand* command = Fitting(cmd, {SensorShape::WriteValue});
    if (command == nullptr || code.empty() || value.empty()) {
        return false;
    }
    // value is both the input and the place for the answer. It is moved out and cleared before
    // sending, so a failed exchange leaves it empty, while a call refused above leaves it as it
    // was.
    const std::string values[] = {std::move(value)};
    value.clear();
    return Command(WriteRequest(command->request, code, values), command->answer, value, retry);
}

bool ModbusAsciiMaster::WriteNumber(SensorCmd cmd, std::string_view code, float& value,
                                    bool retry) {
    const SensorCommand* command = Fitting(cmd, {SensorShape::WriteNumber});
    if (command == nullptr || code.empty()) {
        return false;
    }
    const std::string values[] = {FormatNumber(value)};
    std::string rest;
    // The caller's number stays until the sensor answers with some text; then value becomes the
    // number in that answer, which may differ from the one sent.
    if (!Command(WriteRequest(command->request, code, values), command->answer, rest, retry) ||
        rest.empty()) {
        return false;
    }
    value = ParseFloatText(rest);
    return true;
}

bool ModbusAsciiMaster::WriteFields(SensorCmd cmd, std::string_view code,
                                    std::span<std::string> values, bool retry) {
    const SensorCommand* command = Fitting(cmd, {SensorShape::WriteFields});
    if (command == nullptr || code.empty() || values.empty() || !AllFilled(values)) {
        return false;
    }
    // The request must be built before the next line clears values, since the same strings receive
    // the answer's fields.
    const std::string request = WriteRequest(command->request, code, values);
    std::fill(values.begin(), values.end(), std::string());
    std::string rest;
    return Command(request, command->answer, rest, retry) && SplitFields(rest, values);
}

bool ModbusAsciiMaster::ActionResults(SensorCmd cmd, std::string_view code,
                                      std::string_view argument, std::span<std::string> results,
                                      bool retry) {
    const SensorCommand* command = Fitting(cmd, {SensorShape::ActionResults});
    if (command == nullptr || code.empty() || argument.empty()) {
        return false;
    }
    const std::string values[] = {std::string(argument)};
    std::string rest;
    // results is touched only once an answer with the right prefix has come.
    return Command(WriteRequest(command->request, code, values), command->answer, rest, retry) &&
           SplitFields(rest, results);
}

bool ModbusAsciiMaster::WriteIndexed(SensorCmd cmd, unsigned index, std::string_view code,
                                     std::string& value, bool retry) {
    const SensorCommand* command = Fitting(cmd, {SensorShape::WriteIndexed});
    // Checked before value is moved from, so a refused call costs the caller nothing.
    if (command == nullptr || index > kSensorIndexMax || code.empty() || value.empty()) {
        return false;
    }
    const std::string values[] = {std::move(value)};
    value.clear();
    return Command(WriteRequest(WithIndex(command->request, index), code, values),
                   WithIndex(command->answer, index), value, retry);
}

bool ModbusAsciiMaster::WriteFlag(SensorCmd cmd, std::string_view code) {
    const SensorCommand* command = Fitting(cmd, {SensorShape::WriteFlag});
    if (command == nullptr || code.empty()) {
        return false;
    }
    const std::string values[] = {std::string(kSensorFlagOn)};
    std::string rest;
    // Success rests on the answer's prefix alone; any text after it is dropped. Retry is fixed on
    // here, unlike in the other writes.
    return Command(WriteRequest(command->request, code, values), command->answer, rest, true);
}

bool ModbusAsciiMaster::SelectChannel(std::string& channel, bool retry) {
    const SensorCommand& command = SensorCommandOf(SensorCmd::MWCH);
    if (channel.empty()) {
        return false;
    }
    // This request carries no code, just the channel after a blank. It copies the channel, which
    // the answer's text then replaces.
    std::string request(command.request);
    request.append(1, kSensorArgBlank).append(channel);
    return Command(request, command.answer, channel, retry);
}

bool ModbusAsciiMaster::ReadList(std::vector<std::string>& items, bool retry) {
    const SensorCommand& command = SensorCommandOf(SensorCmd::MRDF);
    std::string rest;
    if (!Command(command.request, command.answer, rest, retry)) {
        return false;
    }
    // Replaced only after a good answer, so a failed read keeps the earlier list.
    items = SplitList(rest);
    return true;
}

bool ModbusAsciiMaster::ReadSemicolonFields(std::string_view code, std::span<std::string, 3> fields,
                                            bool retry) {
    // Cleared ahead of every check, so a refused call or a failed exchange leaves no old values
    // behind.
    std::fill(fields.begin(), fields.end(), std::string());
    const SensorCommand& command = SensorCommandOf(SensorCmd::WCL1);
    if (code.empty()) {
        return false;
    }
    const std::string values[] = {std::string(kSensorFlagOn)};
    std::string rest;
    // Though it reads, this request is built like a write, with the code and the flag as its
    // value. An answer whose text after the prefix begins with kSensorMark is refused rather than
    // split.
    if (!Command(WriteRequest(command.request, code, values), command.answer, rest, retry) ||
        rest.starts_with(kSensorMark)) {
        return false;
    }
    return SplitSemicolons(rest, fields);
}
