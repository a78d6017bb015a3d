// Internal settings by index and kind, the heater, extra values, the heater log, the
// terminal command and the factory-settings commands.
#include <algorithm>
#include <optional>
#include <utility>

#include "device/sensor_services.h"
#include "modbus/text_fields.h"
#include "text/number_text.h"
#include "text/plain_text.h"

namespace {

// "@MRDF" answers its header, then names and values in pairs; these mark a missing one.
constexpr std::string_view kNoName = "NS";
// Both markers are compared without regard to case in ReadExtraValues, and a marked name or value
// is left as an empty text.
constexpr std::string_view kNoValue = "ND";
// Two results per heater: 2 fields for one heater, 4 for two.
constexpr size_t kResistanceFieldsOneHeater = 2;
constexpr size_t kResistanceFieldsTwoHeaters = 4;

// One row for each parameter that a single-text request reads into a one-field entry. The indexes
// left out, 16, 29 and 32 to 35, have other shapes and are handled by the switch in ReadInternal.
struct PlainRead {
    int32_t index;
    SensorCmd cmd;
    PlainEntry SensorData::*entry;
};

// clang-format off
constexpr PlainRead kPlainReads[] = {
    {0, SensorCmd::RRV1, &SensorData::V1},  {1, SensorCmd::RRV2, &SensorData::V2},
    {2, SensorCmd::RRC1, &SensorData::C1},  {3, SensorCmd::RRC2, &SensorData::C2},
    {4, SensorCmd::RRAV, &SensorData::AV},  {5, SensorCmd::RRRG, &SensorData::RG},
    {6, SensorCmd::RRRL, &SensorData::RL},  {7, SensorCmd::RRBS, &SensorData::BS},
    {8, SensorCmd::RRSB, &SensorData::SB},  {9, SensorCmd::RRIZ, &SensorData::IZ},
    {10, SensorCmd::RRRS, &SensorData::RS}, {11, SensorCmd::RRMD, &SensorData::MD},
    {12, SensorCmd::RRFS, &SensorData::FS}, {13, SensorCmd::RRU0, &SensorData::U0},
    {14, SensorCmd::RRKK, &SensorData::KK}, {15, SensorCmd::RRUL, &SensorData::UL},
    {17, SensorCmd::RRWH, &SensorData::WH}, {18, SensorCmd::RRBB, &SensorData::BB},
    {19, SensorCmd::RRBR, &SensorData::BR}, {20, SensorCmd::RRDZ, &SensorData::DZ},
    {21, SensorCmd::RRDC, &SensorData::DC}, {22, SensorCmd::RRTG, &SensorData::TG},
    {23, SensorCmd::RRA1, &SensorData::A1}, {24, SensorCmd::RRKT, &SensorData::KT},
    {25, SensorCmd::RRT0, &SensorData::T0}, {26, SensorCmd::RRH0, &SensorData::H0},
    {27, SensorCmd::RRMG, &SensorData::MG}, {28, SensorCmd::RRMP, &SensorData::MP},
    {30, SensorCmd::RRS1, &SensorData::S1}, {31, SensorCmd::RRS2, &SensorData::S2},
    {36, SensorCmd::RRLE, &SensorData::LE},
};
// clang-format on

enum InternalIndex : int32_t {
    // The indexes missing from kPlainReads. ReadInternal searches the table first, so an index
    // listed in both places would never reach its case in the switch.
    kCoefficientsIndex = 16,
    kPidIndex = 29,
    kR0WholeIndex = 32,
    kLoopPointsIndex = 33,
    kR0SplitIndex = 34,
    kCalibrationPowersIndex = 35,
};

// The write counterpart of PlainRead, keyed by request kind. Kinds and read indexes are separate
// numberings: TG is read with index 22 and written with kind 23, while read index 23 is A1.
// Passing one where the other is expected addresses a different parameter.
struct PlainWrite {
    int32_t index;  // the request kind
    SensorCmd cmd;
    PlainEntry SensorData::*entry;
};

// clang-format off
constexpr PlainWrite kPlainWrites[] = {
    {1, SensorCmd::WCV1, &SensorData::V1},  {2, SensorCmd::WCV2, &SensorData::V2},
    {kFirstCalibrationPointKind, SensorCmd::CSC1, &SensorData::C1},
    {kSecondCalibrationPointKind, SensorCmd::CSC2, &SensorData::C2},
    {5, SensorCmd::WCAV, &SensorData::AV},  {6, SensorCmd::WCRG, &SensorData::RG},
    {7, SensorCmd::WCRL, &SensorData::RL},  {8, SensorCmd::WCBS, &SensorData::BS},
    {9, SensorCmd::WCSB, &SensorData::SB},  {10, SensorCmd::WCIZ, &SensorData::IZ},
    {11, SensorCmd::WCRS, &SensorData::RS}, {12, SensorCmd::WCMD, &SensorData::MD},
    {13, SensorCmd::WCFS, &SensorData::FS}, {14, SensorCmd::WCU0, &SensorData::U0},
    {15, SensorCmd::WCKK, &SensorData::KK}, {16, SensorCmd::WCUL, &SensorData::UL},
    {19, SensorCmd::CSBB, &SensorData::BB}, {20, SensorCmd::WCBR, &SensorData::BR},
    {21, SensorCmd::WCDZ, &SensorData::DZ}, {22, SensorCmd::WCDC, &SensorData::DC},
    {23, SensorCmd::WCTG, &SensorData::TG}, {24, SensorCmd::WCA1, &SensorData::A1},
    {25, SensorCmd::WCKT, &SensorData::KT}, {26, SensorCmd::WCT0, &SensorData::T0},
    {27, SensorCmd::WCH0, &SensorData::H0}, {28, SensorCmd::WCMG, &SensorData::MG},
    {29, SensorCmd::WCMP, &SensorData::MP}, {31, SensorCmd::WCS1, &SensorData::S1},
    {32, SensorCmd::WCS2, &SensorData::S2},
};
// clang-format on

enum InternalKind : int32_t {
    // Kinds that need more than a plain one-text write. kHeaterTemperatureKind is also a row of
    // kPlainWrites; it has a name here because WriteInternal adds a step after that write.
    kCoefficientsKind = 17,
    kHeaterKind = 18,
    kHeaterTemperatureKind = 23,
    kPidKind = 30,
    kR0TwoFieldsKind = 33,
    kR0FourFieldsKind = 35,
    kCalibrationPowersKind = 36,
    kLogSettingsKind = 37,
};

// The points that calibrate the sensor: their record tells the chamber climate.
bool IsCalibrationPoint(int32_t kind) {
    // Both forms of the R0 calibration count as well as the two concentration entries C1 and C2.
    // WriteInternalSettings reads the climate after these kinds alone.
    return kind == kFirstCalibrationPointKind || kind == kSecondCalibrationPointKind ||
           kind == kR0TwoFieldsKind || kind == kR0FourFieldsKind;
}

// Returns the first row with the key, or null when there is none, which sends the caller on to its
// switch. Both row types call their key index, so one template serves them.
template <typename Row>
const Row* Find(std::span<const Row> rows, int32_t key) {
    for (const Row& row : rows) {
        if (row.index == key) {
            return &row;
        }
    }
    return nullptr;
}

// Copies the first K of the request's five texts: K = 3 gives text1 to text3. K must not exceed 5,
// the size of the pointer array.
template <size_t K>
std::array<std::string, K> Texts(const InternalWriteRequest& r) {
    const std::array<const std::string*, 5> all = {&r.text1, &r.text2, &r.text3, &r.text4,
                                                   &r.text5};
    std::array<std::string, K> texts;
    for (size_t k = 0; k < K; ++k) {
        texts[k] = *all[k];
    }
    return texts;
}

// Tells a heater switched on from one switched off. An empty text counts as zero and is not
// parsed.
bool NonZeroNumber(const std::string& text) {
    return !text.empty() && ParseDoubleText(text) != 0;
}

}  // namespace

// An internal write: its entry is cleared before the exchange and takes what the sensor
// accepted after it.
bool SensorServices::InternalWrite(SensorCmd cmd, const std::function<void()>& clear,
                                   const std::function<bool(const std::string& code)>& exchange,
                                   const std::function<void()>& store) {
    // False means stopped, not refused. A refused write returns true and shows only in
    // internalWriteAccepted, so a series of writes goes on after it.
    if (core_.Aborted()) {
        return false;
    }
    InternalExchange(cmd, clear, exchange, store);
    return true;
}

// The exchange of an internal write without the stop test; true when the sensor accepted.
bool SensorServices::InternalExchange(SensorCmd cmd, const std::function<void()>& clear,
                                      const std::function<bool(const std::string& code)>& exchange,
                                      const std::function<void()>& store) {
    // Works in three phases: clear the entry and fetch the code under dataLock, talk to the sensor
    // without it, then store under it again. Views can therefore copy data during the exchange,
    // and they see the entry empty until the sensor has accepted.
    std::string code;
    {
        TCsLock lock(core_.dataLock);
        clear();
        code = sensor_.AccessCode(cmd);
    }
    const bool accepted = exchange(code);
    {
        TCsLock lock(core_.dataLock);
        if (accepted) {
            store();
        }
        // The flag gathers the outcome of several exchanges and can only fall: accepted, refused,
        // accepted ends as false. It must be set to true before the first one, as
        // WriteInternalSettings does.
        core_.data.internalWriteAccepted = core_.data.internalWriteAccepted && accepted;
    }
    // Notified after a refusal too, since the entry has been emptied either way and views must
    // show that.
    core_.Notify(&EngineSlots::OnSensorData);
    return accepted;
}

// Takes the values by copy, because the store step moves them into the entry once the sensor has
// accepted. The entry then holds what was sent, with no read back. One value goes out as a single
// text, several as fields of one command.
template <size_t K>
bool SensorServices::WriteEntry(SensorCmd cmd, FieldsEntry<K> SensorData::*entry,
                                std::array<std::string, K> values) {
    return InternalWrite(
        cmd, [&] { core_.data.sensorData.*entry = {}; },
        [&](const std::string& code) {
            if constexpr (K == 1) {
                return core_.channel.WriteValue(cmd, code, values[0], false);
            } else {
                return core_.channel.WriteFields(cmd, code, values, false);
            }
        },
        [&] {
            core_.data.sensorData.*entry = {std::move(values), 1};
        });
}

// Clears and fills one index only, so the other coefficients keep their texts and flags. The
// reference is merely bound here; the entry is touched in the clear and store steps, which run
// under dataLock.
bool SensorServices::WriteCoefficient(unsigned index, std::string value) {
    CoefficientsEntry& k = core_.data.sensorData.K;
    return InternalWrite(
        SensorCmd::WCK,
        [&] {
            k.texts[index].clear();
            k.valid[index] = 0;
        },
        [&](const std::string& code) {
            return core_.channel.WriteIndexed(SensorCmd::WCK, index, code, value, false);
        },
        [&] {
            k.texts[index] = value;
            k.valid[index] = 1;
        });
}

bool SensorServices::WriteLowerExplosiveLimit(const std::string& text) {
    // Only a whole number is sent: a text that is none must not go out as 0.0.
    const std::optional<double> number = WholeDecimalText(TrimBlanks(text));
    // The 0.0 for a text that is no number is a filler that is never sent: the exchange below
    // tests number first and reports a refusal without reaching the channel. LE is still cleared
    // and internalWriteAccepted falls, as with a refusal by the sensor.
    float value = number ? static_cast<float>(*number) : 0.0F;
    return InternalWrite(
        SensorCmd::WCLE, [&] { core_.data.sensorData.LE = {}; },
        [&](const std::string& code) {
            return number && core_.channel.WriteNumber(SensorCmd::WCLE, code, value, false);
        },
        [&] {
            core_.data.sensorData.LE = {{FormatTenths(value)}, 1};
        });
}

// Writes whose answer fills no entry: only commandAccepted tells how they went.
bool SensorServices::SendWithoutEntry(const std::function<bool()>& send) {
    // As in InternalWrite, false means stopped and a refusal still returns true. A caller that
    // must know whether the sensor accepted has to note it inside send.
    if (core_.Aborted()) {
        return false;
    }
    // send runs without dataLock and must fetch any access code itself.
    const bool accepted = send();
    TCsLock lock(core_.dataLock);
    core_.data.internalWriteAccepted = core_.data.internalWriteAccepted && accepted;
    core_.data.commandAccepted = accepted;
    return true;
}

// The heater resistance calibrated at a temperature: R0 and the measured resistance per
// heater, into the first two fields (one heater) or all four.
bool SensorServices::CalibrateResistance(const std::string& temperature, size_t fields) {
    // The temperature goes out with the command and the results come back in the answer. The
    // channel fills only the first fields places: with 2, the last two stay empty and are stored
    // as such. R0 is cleared beforehand, so a refused calibration leaves no older result standing.
    std::array<std::string, 4> results;
    return InternalWrite(
        SensorCmd::CSR0, [&] { core_.data.sensorData.R0 = {}; },
        [&](const std::string& code) {
            return core_.channel.ActionResults(SensorCmd::CSR0, code, temperature,
                                               std::span(results).first(fields), false);
        },
        [&] {
            core_.data.sensorData.R0 = {results, 1};
        });
}

// Adds the stop test to SendHeater. SendHeater itself sends even after a stop was requested, and
// it reports acceptance, whereas this result only says whether to go on.
bool SensorServices::SetHeater(std::string value) {
    if (core_.Aborted()) {
        return false;
    }
    SendHeater(std::move(value));
    return true;
}

// A heater switched on starts a new heater log. True when the sensor accepted.
bool SensorServices::SendHeater(std::string value) {
    const bool accepted = InternalExchange(
        SensorCmd::WCWH, [&] { core_.data.sensorData.WH = {}; },
        [&](const std::string& code) {
            return core_.channel.WriteValue(SensorCmd::WCWH, code, value, false);
        },
        [&] {
            core_.data.sensorData.WH = {{value}, 1};
        });
    // The log is emptied only after acceptance, so a refused switch-on keeps the records.
    // Switching off, with a zero or empty value, keeps them as well. value is still needed here,
    // which is why the store step copies it.
    if (accepted && NonZeroNumber(value)) {
        sensor_.EmptyIntlog();
    }
    return accepted;
}

// WriteEntry returns true for a refusal as well, so the outcome is taken from the entry: the write
// cleared TG first and set valid again only if the sensor accepted.
bool SensorServices::HeaterTemperatureTaken() {
    TCsLock lock(core_.dataLock);
    return core_.data.sensorData.TG.valid != 0;
}

bool SensorServices::ReadExtraValues() {
    if (core_.Aborted()) {
        return false;
    }
    {
        // Names and values are emptied first, so a failed read leaves none from before. Such a
        // failure still returns true; only a stop gives false.
        TCsLock lock(core_.dataLock);
        core_.data.extraNames = {};
        core_.data.extraValues = {};
    }
    std::vector<std::string> items;
    if (!core_.channel.ReadList(items, false)) {
        return true;
    }
    TCsLock lock(core_.dataLock);
    // Item 0 is the header, so pair k has its name at 1 + 2k and its value at 2 + 2k: pair 1 is
    // items 3 and 4. With four items in the answer, pair 1 gets a name and an empty value, and the
    // loop ends at pair 2. Pairs beyond kExtraValueCount are ignored.
    for (size_t k = 0; k < kExtraValueCount && 1 + 2 * k < items.size(); ++k) {
        const std::string& name = items[1 + 2 * k];
        if (!EqualIgnoringCase(name, kNoName)) {
            core_.data.extraNames[k] = name;
        }
        if (2 + 2 * k < items.size() && !EqualIgnoringCase(items[2 + 2 * k], kNoValue)) {
            core_.data.extraValues[k] = items[2 + 2 * k];
        }
    }
    return true;
}

// Looks in the table first, then among the special shapes. An unknown index returns true without
// an exchange, so the operation still finishes normally.
bool SensorServices::ReadInternal(int32_t index) {
    using C = SensorCmd;
    using D = SensorData;
    if (const PlainRead* row = Find<PlainRead>(kPlainReads, index)) {
        return sensor_.ReadEntry(row->cmd, row->entry);
    }
    switch (index) {
        case kCoefficientsIndex:
            return sensor_.ReadCoefficients();
        case kPidIndex:
            return sensor_.ReadEntry(C::RRPI, &D::PI);
        case kR0WholeIndex:
            return sensor_.ReadR0(false);
        case kLoopPointsIndex:
            return sensor_.ReadEntry(C::RRLP, &D::LP);
        case kR0SplitIndex:
            return sensor_.ReadR0(true);
        case kCalibrationPowersIndex:
            return sensor_.ReadEntry(C::RRCP, &D::CP);
        default:
            return true;
    }
}

bool SensorServices::WriteInternal(const InternalWriteRequest& r) {
    using C = SensorCmd;
    using D = SensorData;
    if (const PlainWrite* row = Find<PlainWrite>(kPlainWrites, r.kind)) {
        // True here only says that no stop was requested, which is why the heater set point needs
        // the further test below before its log is emptied.
        const bool done = WriteEntry(row->cmd, row->entry, Texts<1>(r));
        // A set point the sensor took starts a new heater log; nothing written empties nothing.
        if (done && r.kind == kHeaterTemperatureKind && HeaterTemperatureTaken()) {
            sensor_.EmptyIntlog();
        }
        return done;
    }
    switch (r.kind) {
        // Each coefficient is a command of its own. The loop breaks off only on a stop; a refused
        // coefficient does not keep the later ones from being sent.
        case kCoefficientsKind: {
            const auto texts = Texts<kCoefficientCount>(r);
            for (unsigned i = 0; i < kCoefficientCount; ++i) {
                if (!WriteCoefficient(i, texts[i])) {
                    return false;
                }
            }
            return true;
        }
        case kHeaterKind:
            return SetHeater(r.text1);
        case kPidKind:
            return WriteEntry(C::WCPI, &D::PI, Texts<3>(r));
        case kR0TwoFieldsKind:
            return CalibrateResistance(r.text1, kResistanceFieldsOneHeater);
        case kLogParametersKind:
            return WriteEntry(C::WCLP, &D::LP, Texts<4>(r));
        case kR0FourFieldsKind:
            return CalibrateResistance(r.text1, kResistanceFieldsTwoHeaters);
        case kCalibrationPowersKind:
            return WriteEntry(C::WCCP, &D::CP, Texts<4>(r));
        case kLogSettingsKind: {
            // A start the sensor took begins a new heater log.
            bool started = false;
            // done and started differ: SendWithoutEntry also returns true for a refusal, so the
            // lambda notes the acceptance in started. Without it, a refused start would wipe the
            // existing log.
            const bool done = SendWithoutEntry([&] {
                std::array<std::string, 2> values = Texts<2>(r);
                started =
                    core_.channel.WriteFields(C::WCLS, sensor_.AccessCode(C::WCLS), values, false);
                return started;
            });
            if (started) {
                sensor_.EmptyIntlog();
            }
            return done;
        }
        case kLowerExplosiveLimitKind:
            return WriteLowerExplosiveLimit(r.text1);
        case kChannelKind:
            // The text goes to the channel as it stands, without the plus one that
            // SensorOperations::SelectChannel adds, so the request must hold the number as the
            // instrument counts it.
            return SendWithoutEntry([&] {
                std::string number = r.text1;
                return core_.channel.SelectChannel(number, false);
            });
        // An unknown kind sends nothing and counts as done, leaving internalWriteAccepted as it
        // was.
        default:
            return true;
    }
}

// The index is copied under dataLock, so a change made while the worker runs does not affect this
// read. Finish follows only when both steps returned true.
void SensorServices::ReadInternalSettings() {
    int32_t index = 0;
    {
        TCsLock lock(core_.dataLock);
        index = core_.data.internalParamIndex;
    }
    if (sensor_.SelectChannel() && ReadInternal(index)) {
        core_.Finish();
    }
}

void SensorServices::WriteInternalSettings() {
    InternalWriteRequest request;
    {
        // Request and flag are handled under one lock. The flag starts as true because the
        // exchanges can only lower it; a refusal left from the previous request would otherwise
        // stick to this one.
        TCsLock lock(core_.dataLock);
        request = core_.data.internalRequest;
        core_.data.internalWriteAccepted = true;
    }
    // The climate is read right after the point was sent, so it describes the chamber at that
    // moment. Finish is reached even when the sensor refused the write; internalWriteAccepted
    // tells the difference.
    if (sensor_.SelectChannel() && WriteInternal(request) &&
        (!IsCalibrationPoint(request.kind) || sensor_.ReadChamberClimate())) {
        core_.Finish();
    }
}

// One line per request, at once after the last; the first answer only starts the log. A
// sensor answer beginning with "@" is an error and ends the log.
void SensorServices::ReadIntlog() {
    // The old log goes before the channel is selected, so it is lost even if the selection then
    // fails.
    sensor_.EmptyIntlog();
    if (!sensor_.SelectChannel()) {
        return;
    }
    // The loop has no count of its own: it ends when a read fails, which is the normal end and
    // finishes the operation, or when a stop is requested. Four good answers followed by an error
    // give three records, as the first answer is not kept.
    for (bool first = true;; first = false) {
        std::array<std::string, kIntlogFields> texts;
        std::string code;
        {
            // The code is fetched anew for each request, so dataLock is not held during the
            // exchange.
            TCsLock lock(core_.dataLock);
            code = core_.calibrationPassword;
        }
        if (!core_.channel.ReadSemicolonFields(code, texts, false)) {
            core_.Finish();
            return;
        }
        if (!first) {
            SensorIntlogRecord record;
            for (size_t k = 0; k < kIntlogFields; ++k) {
                // Each record keeps both the numbers and the texts they came from. The parsing
                // must come before the move below, which takes the texts away.
                record.values[k] = ParseFloatText(texts[k]);
            }
            record.texts = std::move(texts);
            size_t count = 0;
            {
                TCsLock lock(core_.dataLock);
                core_.data.intlog.push_back(std::move(record));
                // The count is taken under the lock and passed on after its release, so it matches
                // the log as it was right after this record was added.
                count = core_.data.intlog.size();
            }
            core_.Notify(&EngineSlots::OnIntlog, static_cast<int>(count));
        }
        // Tested after the record is stored, so a line that has already arrived is kept when a
        // stop comes in.
        if (core_.Aborted()) {
            return;
        }
    }
}

// Whatever came back, even nothing, is logged with the text sent.
void SensorServices::TerminalCommand() {
    if (core_.stopEvent.IsSet()) {
        core_.Finish();
        return;
    }
    if (!sensor_.SelectChannel()) {
        return;
    }
    std::string text;
    {
        TCsLock lock(core_.dataLock);
        // Taking the text also empties the queued one, so a later run cannot send the same command
        // again.
        text = std::exchange(core_.data.terminalText, std::string());
    }
    std::string answer;
    // The result of the call is not used: a failed exchange is logged too, with whatever answer
    // holds.
    core_.channel.CommandRaw(text, answer);
    size_t count = 0;
    {
        TCsLock lock(core_.dataLock);
        // The log takes the text after MaskAccessCode, while the sensor received it unchanged,
        // since terminal text may contain an access code.
        core_.data.terminalLog.push_back({MaskAccessCode(text), answer});
        count = core_.data.terminalLog.size();
    }
    // The operation is finished before OnTerminal goes out, so its receiver finds the link ready
    // for the next command.
    core_.Finish();
    core_.Notify(&EngineSlots::OnTerminal, static_cast<int>(count));
}

// Factory load carries the manufacturer code, factory save the calibration code.
void SensorServices::FactoryCommand(SensorCmd cmd) {
    {
        // The flag falls before anything else, so a stop or a failed selection cannot leave the
        // success of an earlier command on show.
        TCsLock lock(core_.dataLock);
        core_.data.commandAccepted = false;
    }
    if (core_.stopEvent.IsSet()) {
        core_.linkState = Ready;
        return;
    }
    if (!sensor_.SelectChannel()) {
        return;
    }
    std::string code;
    {
        TCsLock lock(core_.dataLock);
        // cmd decides both the command sent and the code that goes with it, so load and save share
        // this body.
        code = sensor_.AccessCode(cmd);
    }
    const bool accepted = core_.channel.WriteFlag(cmd, code);
    {
        TCsLock lock(core_.dataLock);
        core_.data.commandAccepted = accepted;
    }
    // A refused command finishes like an accepted one; commandAccepted, stored just before, tells
    // them apart once the end is announced.
    core_.Finish();
}

// Replaces the destination with the whole log, unlike CopyIntlog, which appends.
void SensorServices::CopyTerminalLog(SensorTerminalLog& destination) {
    TCsLock lock(core_.dataLock);
    destination = core_.data.terminalLog;
}

size_t SensorServices::CopyIntlog(size_t skip, SensorIntlog& destination) {
    TCsLock lock(core_.dataLock);
    // skip may exceed the size when the log was emptied since the caller's last copy. Returning
    // here keeps the subtraction below from wrapping around and the iterator within range.
    if (skip >= core_.data.intlog.size()) {
        return 0;
    }
    // Appends to what the caller already holds, so a view can pass its own record count as skip:
    // with 5 records in the log and skip 3, the last 2 are added and 2 is returned.
    destination.insert(destination.end(),
                       core_.data.intlog.begin() + static_cast<std::ptrdiff_t>(skip),
                       core_.data.intlog.end());
    return core_.data.intlog.size() - skip;
}

// The shape the calibration loop writes.
template bool SensorServices::WriteEntry<1>(SensorCmd, PlainEntry SensorData::*,
                                            std::array<std::string, 1>);
