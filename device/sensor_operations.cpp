// Sensor requests through the command channel, and the operations ReadSensor,
// ReadSensorSettings and the sensor half of WriteSensor.
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "device/sensor_operations.h"
#include "domain/sensor_type.h"

namespace {

// Moves the answer's fields into the entry, or blanks them when the read failed, so valid 0 goes
// with empty texts and no value of an earlier read stays behind.
template <size_t K>
void StoreFields(FieldsEntry<K>& entry, std::array<std::string, K>&& texts, bool ok) {
    entry.texts = ok ? std::move(texts) : std::array<std::string, K>{};
    entry.valid = ok;
}

}  // namespace

// The index counts from 0 and the sign is tested before the cast, since size_t cannot hold a
// negative number.
bool ValidChannel(int32_t channelNumber) {
    return channelNumber >= 0 && static_cast<size_t>(channelNumber) < kMaxChannels;
}

// Returns a copy made under dataLock, so the exchange that uses it needs no lock. Callers may hold
// dataLock already, because the lock is recursive. A command whose access is not Manufacturer gets
// the calibration code.
std::string SensorOperations::AccessCode(SensorCmd cmd) {
    TCsLock lock(core_.dataLock);
    return SensorCommandOf(cmd).access == SensorAccess::Manufacturer ? core_.manufacturerPassword
                                                                     : core_.calibrationPassword;
}

// Ties the sensor reads below to one notification slot, OnSensorData. exchange talks to the
// sensor, and store receives whether that worked and fills the entry.
bool SensorOperations::SensorRequest(bool strict, const Exchange& exchange, const Store& store) {
    return core_.Request(strict, exchange, store, &EngineSlots::OnSensorData);
}

// Comes before an operation's sensor requests, since they carry no channel number of their own. A
// false result, after a stop or a failed selection, means that the operation is over and the
// caller just returns.
bool SensorOperations::SelectChannel() {
    if (core_.Aborted()) {
        return false;
    }
    // Channels count from 0 here and from 1 on the instrument, so channelIndex 2 is sent as "3".
    std::string number = std::to_string(static_cast<unsigned>(core_.data.channelIndex) + 1);
    if (!core_.channel.SelectChannel(number, true)) {
        return core_.FailLink();
    }
    core_.Notify(&EngineSlots::OnSensorData);
    return true;
}

// Brings the environment block up to date for the record of a calibration point. An unknown unit
// address still gives true, with the environment left flagged unread.
bool SensorOperations::ReadChamberClimate() {
    {
        // The flag falls before the first request, so an environment read earlier cannot pass for
        // the climate of this point when the new read does not come about.
        TCsLock lock(core_.dataLock);
        core_.data.deviceData.environmentValid = false;
    }
    return device_.ReadUnitAddress(false) &&
           (!core_.unitAddressKnown || device_.ReadEnvironment(false));
}

// One request whose answer goes into the entry that the member pointer selects. The texts live on
// this stack frame and both lambdas capture them by reference, so they must run before
// SensorRequest returns. strict goes to the exchange as well as to the request handling.
template <size_t K>
bool SensorOperations::ReadEntry(SensorCmd cmd, FieldsEntry<K> SensorData::*entry, bool strict) {
    std::array<std::string, K> texts;
    return SensorRequest(
        strict,
        [&] {
            // A one-field entry takes the answer whole; with more fields the channel splits it
            // into K texts. The choice falls at compile time, from the shape of the entry.
            if constexpr (K == 1) {
                return core_.channel.ReadText(cmd, texts[0], strict);
            } else {
                return core_.channel.ReadFields(cmd, texts, strict);
            }
        },
        [&](bool ok) { StoreFields(core_.data.sensorData.*entry, std::move(texts), ok); });
}

// The normal answer whole (split false) or split into its fields, or the error answer.
template <size_t K>
bool SensorOperations::ReadEitherEntry(SensorCmd cmd, FieldsErrorEntry<K> SensorData::*entry,
                                       bool split) {
    // Both kinds of answer arrive in this one array, and which tells them apart: 0 for the normal
    // answer, 1 for the error answer.
    std::array<std::string, K> texts;
    int32_t which = 0;
    return SensorRequest(
        false,
        [&] {
            // Unsplit, the channel gets room for one text only: with K = 3 the answer goes into
            // texts[0] while texts[1] and texts[2] stay empty.
            return core_.channel.ReadEither(cmd, std::span(texts).first(split ? K : 1), which,
                                            false);
        },
        [&](bool ok) {
            FieldsErrorEntry<K>& e = core_.data.sensorData.*entry;
            // At most one of the two flags is set: a normal answer gives valid 1 and errorValid 0,
            // an error answer the reverse, and a failed exchange leaves both 0. The side that does
            // not apply is blanked, so a value and an error never stand in the entry together.
            const bool normal = ok && which == 0;
            const bool error = ok && which == 1;
            e.errorText = error ? texts[0] : std::string();
            e.errorValid = error;
            e.texts = normal ? std::move(texts) : std::array<std::string, K>{};
            e.valid = normal;
        });
}

// Reads an entry that has an error side through a plain text request. DT is read this way for some
// sensor types and through ReadEitherEntry for others.
bool SensorOperations::ReadWhole(SensorCmd cmd, ErrorEntry SensorData::*entry) {
    std::string text;
    return SensorRequest(
        false, [&] { return core_.channel.ReadText(cmd, text, false); },
        [&](bool ok) {
            ErrorEntry& e = core_.data.sensorData.*entry;
            // Resetting the whole entry also drops an error text that an earlier ReadEitherEntry
            // may have left, which setting only texts and valid would keep.
            e = {};
            e.texts[0] = ok ? text : std::string();
            e.valid = ok;
        });
}

// Whole: the answer into the first field. Split: two fields into the first and third.
bool SensorOperations::ReadR0(bool split) {
    // Room for both forms of the answer: the whole one uses texts[0] alone, the split one both.
    std::array<std::string, 2> texts;
    return SensorRequest(
        false,
        [&] {
            return split ? core_.channel.ReadFields(SensorCmd::RRR0, texts, false)
                         : core_.channel.ReadText(SensorCmd::RRR0, texts[0], false);
        },
        [&](bool ok) {
            // The entry has four places, and CalibrateResistance fills them with R0 and the
            // measured resistance per heater. A read supplies no measured resistance, so the reset
            // leaves places 1 and 3 empty and a split answer goes to 0 and 2.
            core_.data.sensorData.R0 = {};
            if (ok) {
                core_.data.sensorData.R0.texts[0] = texts[0];
                core_.data.sensorData.R0.texts[2] = split ? texts[1] : std::string();
            }
            core_.data.sensorData.R0.valid = ok;
        });
}

// Coefficients carry a valid flag each, so a failed read blanks its own index and leaves its
// neighbours as they are.
bool SensorOperations::ReadCoefficient(unsigned index) {
    // An index out of range would write past the entry's arrays. It ends the operation with Ready
    // and no exchange; ReadCoefficients stays below the limit and never gets here.
    if (index >= kCoefficientCount) {
        core_.linkState = Ready;
        return false;
    }
    std::string text;
    return SensorRequest(
        false, [&] { return core_.channel.ReadIndexed(SensorCmd::RRK, index, text, false); },
        [&](bool ok) {
            core_.data.sensorData.K.texts[index] = ok ? text : std::string();
            core_.data.sensorData.K.valid[index] = ok;
        });
}

// Reads in ascending index order and stops at the first false, which is passed on so that the
// caller's chain of reads stops too.
bool SensorOperations::ReadCoefficients() {
    for (unsigned index = 0; index < kCoefficientCount; ++index) {
        if (!ReadCoefficient(index)) {
            return false;
        }
    }
    return true;
}

// Reads the passport values of the selected channel, then what the device keeps about that
// channel.
void SensorOperations::ReadSensor() {
    using C = SensorCmd;
    using D = SensorData;
    if (!SelectChannel()) {
        return;
    }
    // The && chain fixes the order on the wire, and the first false skips the rest. The channel
    // block comes last because it needs the unit address; when that stays unknown, the block is
    // left out and the operation still finishes.
    const bool done =
        ReadEntry(C::RRIS, &D::IS) && ReadEntry(C::RRDS, &D::DS) && ReadEntry(C::RRCD, &D::CD) &&
        ReadEntry(C::RRCA, &D::CA) && ReadEntry(C::RRUT, &D::UT) && ReadEntry(C::RRCH, &D::CH) &&
        ReadEntry(C::RRCL, &D::CL) && ReadEntry(C::RRIM, &D::IM) && ReadEntry(C::RRKS, &D::KS) &&
        ReadEntry(C::RRSS, &D::SS) && ReadEntry(C::RRV1, &D::V1) && ReadEntry(C::RRC1, &D::C1) &&
        ReadEntry(C::RRV2, &D::V2) && ReadEntry(C::RRC2, &D::C2) && ReadEntry(C::RRS1, &D::S1) &&
        ReadEntry(C::RRS2, &D::S2) && device_.ReadUnitAddress(false) &&
        (!core_.unitAddressKnown ||
         device_.ReadChannelBlock(static_cast<size_t>(core_.data.channelIndex)));
    if (done) {
        core_.Finish();
    }
}

// The reads of each sensor type, in the order the type's panels expect them.
bool SensorOperations::ReadBySensorType(int typeCode) {
    using C = SensorCmd;
    using D = SensorData;
    // The common tail of the kSensorElchem and kSensorOksik reads. DT is taken whole here, without
    // telling an error answer apart, while ST keeps normal and error answers separate.
    const auto calibrationPoints = [&] {
        return ReadCoefficients() && ReadEntry(C::RRC1, &D::C1) && ReadEntry(C::RRC2, &D::C2) &&
               ReadEntry(C::RRV1, &D::V1) && ReadEntry(C::RRV2, &D::V2) &&
               ReadWhole(C::RRDT, &D::DT) && ReadEntry(C::RRDV, &D::DV) &&
               ReadEitherEntry(C::RRST, &D::ST, false);
    };
    switch (typeCode) {
        case kSensorElchem:
            return ReadEntry(C::RRAV, &D::AV) && ReadEntry(C::RRRG, &D::RG) &&
                   ReadEntry(C::RRRL, &D::RL) && ReadEntry(C::RRBS, &D::BS) &&
                   ReadEntry(C::RRSB, &D::SB) && ReadEntry(C::RRIZ, &D::IZ) &&
                   ReadEntry(C::RRRS, &D::RS) && ReadEntry(C::RRMD, &D::MD) &&
                   ReadEntry(C::RRFS, &D::FS) && ReadEntry(C::RRU0, &D::U0) &&
                   ReadEntry(C::RRKK, &D::KK) && ReadEntry(C::RRUL, &D::UL) && calibrationPoints();
        case kSensorOksik:
            return ReadEntry(C::RRAV, &D::AV) && ReadEntry(C::RRRG, &D::RG) && calibrationPoints();
        // R0 and the answers that may be errors are taken whole for this type; kSensorTcatPwr
        // below splits R0, TH and RH into fields. The entries are shared, so code that shows them
        // must know the type to read the places rightly.
        case kSensorSemi:
            return ReadEntry(C::RRWH, &D::WH) && ReadEntry(C::RRTG, &D::TG) &&
                   ReadEntry(C::RRA1, &D::A1) && ReadEntry(C::RRKT, &D::KT) &&
                   ReadEntry(C::RRT0, &D::T0) && ReadEntry(C::RRH0, &D::H0) &&
                   ReadEntry(C::RRMG, &D::MG) && ReadEntry(C::RRMP, &D::MP) &&
                   ReadEntry(C::RRPI, &D::PI) && ReadEntry(C::RRC1, &D::C1) &&
                   ReadEntry(C::RRC2, &D::C2) && ReadEntry(C::RRS1, &D::S1) &&
                   ReadEntry(C::RRS2, &D::S2) && ReadR0(false) && ReadEntry(C::RRLP, &D::LP) &&
                   ReadEitherEntry(C::RRDT, &D::DT, false) &&
                   ReadEitherEntry(C::RRST, &D::ST, false) &&
                   ReadEitherEntry(C::RRTH, &D::TH, false) &&
                   ReadEitherEntry(C::RRRP, &D::RP, false) && ReadEntry(C::RRPV, &D::PV) &&
                   ReadEitherEntry(C::RRRH, &D::RH, false) && ReadEntry(C::RRPW, &D::PW) &&
                   ReadEitherEntry(C::RRSH, &D::SH, false);
        case kSensorTcatBrdg:
            return ReadEntry(C::RRWH, &D::WH) && ReadEntry(C::RRBB, &D::BB) &&
                   ReadEntry(C::RRRG, &D::RG) && ReadEntry(C::RRBR, &D::BR) &&
                   ReadEntry(C::RRDZ, &D::DZ) && ReadEntry(C::RRDC, &D::DC) &&
                   ReadEntry(C::RRC1, &D::C1) && ReadEntry(C::RRC2, &D::C2) &&
                   ReadEntry(C::RRV1, &D::V1) && ReadEntry(C::RRV2, &D::V2) &&
                   ReadWhole(C::RRDT, &D::DT) && ReadEntry(C::RRDV, &D::DV);
        case kSensorTcatPwr:
            return ReadEntry(C::RRWH, &D::WH) && ReadEntry(C::RRTG, &D::TG) &&
                   ReadEntry(C::RRKT, &D::KT) && ReadEntry(C::RRMG, &D::MG) &&
                   ReadEntry(C::RRMP, &D::MP) && ReadEntry(C::RRCP, &D::CP) &&
                   ReadEntry(C::RRPI, &D::PI) && ReadEntry(C::RRC1, &D::C1) &&
                   ReadEntry(C::RRC2, &D::C2) && ReadEntry(C::RRS1, &D::S1) &&
                   ReadEntry(C::RRS2, &D::S2) && ReadR0(true) && ReadEntry(C::RRLP, &D::LP) &&
                   ReadEitherEntry(C::RRDT, &D::DT, false) &&
                   ReadEitherEntry(C::RRTH, &D::TH, true) &&
                   ReadEitherEntry(C::RRRH, &D::RH, true) && ReadEitherEntry(C::RRDW, &D::DW, true);
        // A type without reads of its own counts as done, so ReadSensorSettings goes on to its
        // remaining steps and finishes.
        default:
            return true;
    }
}

// Another channel's sensor: the heater log read from the previous one is none of its own.
void SensorOperations::ReadSensorSettings() {
    // The loop points go before the channel is selected, so they are gone even when the selection
    // fails.
    core_.ClearLoopMeasurements();
    // The decision is taken under dataLock but acted on after it is released, because EmptyIntlog
    // notifies and the slots are called without the lock. A log of channel 0 is dropped when
    // channelIndex is 2 and kept when it is 0; an empty log causes no notification.
    bool foreignLog = false;
    {
        TCsLock lock(core_.dataLock);
        foreignLog =
            !core_.data.intlog.empty() && core_.data.intlogChannel != core_.data.channelIndex;
    }
    if (foreignLog) {
        EmptyIntlog();
    }
    // KS comes first and is the one strict read here, since its first text names the sensor type
    // that decides which further requests are made.
    if (!SelectChannel() || !ReadEntry(SensorCmd::RRKS, &SensorData::KS, true) ||
        !ReadEntry(SensorCmd::RRSS, &SensorData::SS) ||
        !ReadEntry(SensorCmd::RRIS, &SensorData::IS)) {
        return;
    }
    std::string typeName;
    bool typeKnown = false;
    {
        // Flag and name are copied under one lock, so they belong to the same read.
        TCsLock lock(core_.dataLock);
        typeKnown = core_.data.sensorData.KS.valid != 0;
        typeName = core_.data.sensorData.KS.texts[0];
    }
    // Without a valid KS the type counts as kSensorOther and the reads by type are skipped.
    const int typeCode = typeKnown ? SensorTypeFromName(typeName) : kSensorOther;
    if (typeKnown && !ReadBySensorType(typeCode)) {
        return;
    }
    // LE is requested for optical types only, the same condition under which WriteSensorItems
    // writes it.
    if (IsOpticalType(typeCode) && !ReadEntry(SensorCmd::RRLE, &SensorData::LE)) {
        return;
    }
    core_.Finish();
}

// Emptying also hands the log to the current channel, so ReadSensorSettings does not take later
// records for another sensor's. The notification carries the count 0 and goes out after the lock
// is released.
void SensorOperations::EmptyIntlog() {
    {
        TCsLock lock(core_.dataLock);
        core_.data.intlog.clear();
        core_.data.intlogChannel = core_.data.channelIndex;
    }
    core_.Notify(&EngineSlots::OnIntlog, 0);
}

// The outcome of one passport write: the entry takes what the sensor accepted; the data
// notification comes before the status one on success, after it on failure.
bool SensorOperations::StoreSensorWrite(size_t status, PlainEntry SensorData::*entry, bool ok,
                                        const std::string& text) {
    {
        // Entry and status change under one lock, so a view never sees a new value beside an old
        // status. On failure the entry stays as it is: WriteSensor has already cleared its valid
        // flag, so the old text no longer counts as read.
        TCsLock lock(core_.dataLock);
        if (ok) {
            (core_.data.sensorData.*entry).texts[0] = text;
            (core_.data.sensorData.*entry).valid = 1;
        }
        core_.data.writeStatus[status] = ok ? WriteStatus::Written : WriteStatus::Failed;
    }
    if (ok) {
        core_.Notify(&EngineSlots::OnSensorData);
        core_.Notify(&EngineSlots::OnWriteStatus);
    } else {
        core_.Notify(&EngineSlots::OnWriteStatus);
        core_.Notify(&EngineSlots::OnSensorData);
    }
    // True even for a refused item: the failure stands in writeStatus and the following items are
    // still tried.
    return true;
}

// An empty access code or value fails without an exchange (the channel refuses it).
// Numbers travel and are stored with one decimal.
template <typename Item>
bool SensorOperations::WriteSensorItem(size_t status, Item SensorWriteSet::*item, SensorCmd cmd,
                                       PlainEntry SensorData::*entry) {
    // A stop request returns false and breaks the chain of items. Winding down returns true
    // instead, so the chain runs on without sending further items and the operation can reach its
    // closing steps.
    if (core_.Aborted()) {
        return false;
    }
    if (core_.windDown) {
        return true;  // left unwritten
    }
    Item copy;
    std::string code;
    {
        // Value and access code are copied together, so the exchange below runs without dataLock
        // and a later change of the write set does not touch an item under way.
        TCsLock lock(core_.dataLock);
        copy = core_.data.sensorWriteValues.*item;
        code = AccessCode(cmd);
    }
    if (!copy.enabled) {
        return true;
    }
    // Text items go out as they are. Numbers are stored as the text formatted here, not as
    // something read back from the sensor.
    if constexpr (std::is_same_v<Item, TextWriteItem>) {
        const bool ok = core_.channel.WriteValue(cmd, code, copy.value, false);
        return StoreSensorWrite(status, entry, ok, copy.value);
    } else {
        const bool ok = core_.channel.WriteNumber(cmd, code, copy.value, false);
        return StoreSensorWrite(status, entry, ok, FormatTenths(copy.value));
    }
}

// Status items follow the write order, so CH is item 5 and CL item 6. LE is written only
// to optical sensors, whose type must be read first.
bool SensorOperations::WriteSensorItems() {
    using C = SensorCmd;
    using D = SensorData;
    using W = SensorWriteSet;
    // The first argument is the item's index in writeStatus and must match the order the views
    // expect. KS is read again after the first seven items, so the decision on LE rests on the
    // sensor now connected.
    if (!(WriteSensorItem(0, &W::IS, C::WMIS, &D::IS) &&
          WriteSensorItem(1, &W::DS, C::WMDS, &D::DS) &&
          WriteSensorItem(2, &W::CD, C::WCCD, &D::CD) &&
          WriteSensorItem(3, &W::CA, C::WCCA, &D::CA) &&
          WriteSensorItem(4, &W::UT, C::WCUT, &D::UT) &&
          WriteSensorItem(5, &W::CH, C::WCCH, &D::CH) &&
          WriteSensorItem(6, &W::CL, C::WCCL, &D::CL) && ReadEntry(C::RRKS, &D::KS))) {
        return false;
    }
    // LE goes out only if it is enabled, KS was read and its type is optical. Otherwise item 7 is
    // passed over and its status stays unchanged, while IM keeps index 8.
    bool writeLe = false;
    {
        TCsLock lock(core_.dataLock);
        writeLe = core_.data.sensorWriteValues.LE.enabled && core_.data.sensorData.KS.valid &&
                  IsOpticalType(SensorTypeFromName(core_.data.sensorData.KS.texts[0]));
    }
    return (!writeLe || WriteSensorItem(7, &W::LE, C::WCLE, &D::LE)) &&
           WriteSensorItem(8, &W::IM, C::WMIM, &D::IM);
}

// The steps run in a fixed order: select the channel, invalidate what will be written, read the
// unit address, write the sensor items, then the device half. A false result at one step skips
// those after it.
void SensorOperations::WriteSensor() {
    if (!SelectChannel()) {
        return;
    }
    DeviceWriteSet values;
    {
        TCsLock lock(core_.dataLock);
        const SensorWriteSet& set = core_.data.sensorWriteValues;
        SensorData& data = core_.data.sensorData;
        // Entries about to be written lose their valid flag before anything is sent, so a refused
        // or skipped write cannot leave the old value looking current. Disabled items are masked
        // with 1 and keep their flag: 1 & 1 stays 1, 1 & 0 becomes 0.
        for (const auto& [enabled, entry] :
             {std::pair{set.IS.enabled, &data.IS}, std::pair{set.DS.enabled, &data.DS},
              std::pair{set.CD.enabled, &data.CD}, std::pair{set.CA.enabled, &data.CA},
              std::pair{set.UT.enabled, &data.UT}, std::pair{set.CH.enabled, &data.CH},
              std::pair{set.CL.enabled, &data.CL}, std::pair{set.LE.enabled, &data.LE},
              std::pair{set.IM.enabled, &data.IM}}) {
            entry->valid &= enabled ? 0 : 1;
        }
        // The device half works on this copy, taken under the same lock as the invalidation, so
        // the values invalidated are those later written.
        values = core_.data.deviceWriteValues;
        device_.InvalidateWrittenDeviceValues(values);
    }
    // The sensor items' outcome is already shown; a device half that could not even be
    // unlocked must not leave its items looking untouched beside them.
    const bool done = device_.ReadUnitAddress(true) && WriteSensorItems() &&
                      device_.WriteDeviceHalf(values, true) &&
                      (!values.clearJournals || device_.ReadJournalDescriptors(false));
    if (done) {
        core_.Finish();
    }
}

// The shapes the other request families read.
template bool SensorOperations::ReadEntry<1>(SensorCmd, PlainEntry SensorData::*, bool);
// The template bodies stand in this source file, so other files can link only to the shapes
// instantiated here. A new field count used elsewhere needs its own line, or the link fails.
template bool SensorOperations::ReadEntry<3>(SensorCmd, FieldsEntry<3> SensorData::*, bool);
template bool SensorOperations::ReadEntry<4>(SensorCmd, FieldsEntry<4> SensorData::*, bool);
template bool SensorOperations::ReadEitherEntry<1>(SensorCmd, ErrorEntry SensorData::*, bool);
template bool SensorOperations::ReadEitherEntry<2>(SensorCmd, FieldsErrorEntry<2> SensorData::*,
                                                   bool);
template bool SensorOperations::ReadEitherEntry<3>(SensorCmd, FieldsErrorEntry<3> SensorData::*,
                                                   bool);
