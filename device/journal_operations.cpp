// Journal reads newest record first in chunks of one answer each, paging of large
// journals, and the clearing of journals through the command register.
#include "device/journal_operations.h"
#include "device/raw_bytes.h"

namespace {

// Each journal takes three consecutive descriptor words, so the starts lie 3 apart: words 0 to 2
// for events, 3 to 5 for measurements, 6 to 8 for averages.
constexpr size_t kEventsDescriptor = 0;
constexpr size_t kMeasurementsDescriptor = 3;
constexpr size_t kAveragesDescriptor = 6;
// Page sizes count records, not registers: ReadChunk adds the record's offset within the page
// straight to the window base, so one address step is one record.
constexpr uint32_t kEventPageRecords = 0x3000;
constexpr uint32_t kMeasurementPageRecords = 0x4000;
constexpr uint16_t kEventRecordRegisters = 8;
constexpr uint16_t kMeasurementRecordRegisters = 16;
// 15 event records = 120 registers, 7 measurement records = 112: one answer each.
constexpr uint32_t kEventChunk = 15;
// One record more would make 128 registers for either record size (16 x 8 or 8 x 16), above the
// 125 that one Modbus read allows.
constexpr uint32_t kMeasurementChunk = 7;
constexpr uint16_t kJournalPageCount = 2;
constexpr uint16_t kClearBusyArgument = 1;  // high byte of the argument while clearing

}  // namespace

// Callers pass one of the three read codes; any other number resolves to the event journal's
// entry. The table is static, so the returned reference stays valid for the whole program.
const JournalOperations::JournalKind& JournalOperations::JournalOf(int opCode) {
    using S = EngineSlots;
    static const JournalKind kKinds[] = {
        {kOpReadEventJournal, &EngineData::eventRing, kEventsDescriptor, reg::kEventRecords,
         kEventRecordRegisters, kEventPageRecords, kEventChunk, &S::OnEventJournalState,
         &S::OnEventJournalRecords},
        {kOpReadMeasurementJournal, &EngineData::measurementRing, kMeasurementsDescriptor,
         reg::kMeasurementRecords, kMeasurementRecordRegisters, kMeasurementPageRecords,
         kMeasurementChunk, &S::OnMeasurementJournalState, &S::OnMeasurementJournalRecords},
        {kOpReadAverageJournal, &EngineData::averageRing, kAveragesDescriptor, reg::kAverageRecords,
         kMeasurementRecordRegisters, kMeasurementPageRecords, kMeasurementChunk,
         &S::OnAverageJournalState, &S::OnAverageJournalRecords},
    };
    for (const JournalKind& kind : kKinds) {
        if (kind.opCode == opCode) {
            return kind;
        }
    }
    return kKinds[0];
}

// ResetJournalRing leaves the ring's state alone, so it is set here under the same lock; a
// snapshot never meets an emptied ring with the old state.
void JournalOperations::ResetJournal(int opCode, JournalReadState state) {
    TCsLock lock(core_.dataLock);
    JournalRing& ring = core_.data.*JournalOf(opCode).ring;
    ResetJournalRing(ring);
    ring.state = state;
}

void JournalOperations::AnnounceJournal(int opCode) {
    const JournalKind& kind = JournalOf(opCode);
    core_.Notify(kind.stateSlot);
    core_.Notify(kind.recordsSlot);
}

void JournalOperations::CopyEventJournal(SensorJournalContent& destination) {
    TCsLock lock(core_.dataLock);
    CopyJournal(core_.data.eventRing, destination);
}

void JournalOperations::CopyMeasurementJournal(SensorMeJournalContent& destination,
                                               bool onlyExceedances) {
    TCsLock lock(core_.dataLock);
    CopyJournal(core_.data.measurementRing, destination, onlyExceedances);
}

void JournalOperations::CopyAverageJournal(SensorMeJournalContent& destination) {
    TCsLock lock(core_.dataLock);
    CopyJournal(core_.data.averageRing, destination, false);
}

// Without a valid version number the journal counts as unpaged. ReadJournal calls this while it
// already holds dataLock, so the lock must let the same thread enter again.
bool JournalOperations::Paged() {
    TCsLock lock(core_.dataLock);
    return core_.data.deviceData.versionNumberValid &&
           core_.data.deviceData.versionNumber > kExtendedJournalVersion;
}

// The page base is written only when another page is selected.
bool JournalOperations::SelectJournalPage(uint32_t base) {
    if (core_.journalPage == base) {
        return true;
    }
    std::array<uint8_t, 4> bytes{};
    StoreLe32(bytes, 0, base);
    const uint8_t* data = bytes.data();
    int32_t length = 0;
    const ModbusStatus status =
        core_.channel.Transact(core_.unitAddress, modbus::kWriteMultipleRegisters,
                               reg::kJournalPage, kJournalPageCount, data, length, true);
    if (status != ModbusStatus::Success) {
        return core_.FailLink();
    }
    // Remembered only after the instrument accepted the write: after a failure the old value
    // stays, and the next request for this page writes it again.
    core_.journalPage = base;
    return true;
}

bool JournalOperations::ReadChunk(const JournalKind& kind, uint32_t start, uint32_t count) {
    // An abort leaves the link state as it is, which is how ReadJournal tells a stopped read from
    // a failed one.
    if (core_.Aborted()) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    uint32_t offset = start;
    if (Paged()) {
        // Rounds down to the page start: measurement record 0x4005 with pages of 0x4000 gives base
        // 0x4000 and offset 5. NextChunk has already kept the run inside one page, so a single
        // selection serves the whole chunk.
        const uint32_t base = start / kind.pageSize * kind.pageSize;
        if (!SelectJournalPage(base)) {
            return false;
        }
        offset = start - base;
    }
    const uint32_t address = kind.windowBase + offset;
    const auto quantity = static_cast<uint16_t>(count * kind.registersPerRecord);
    const uint8_t* data = nullptr;
    int32_t length = 0;
    const ModbusStatus status =
        core_.channel.Transact(core_.unitAddress, modbus::kReadInputRegisters,
                               static_cast<uint16_t>(address), quantity, data, length, true);
    JournalRing& ring = core_.data.*kind.ring;
    // A register is two bytes, so 15 event records must bring 120 registers and 240 bytes. A
    // shorter or longer answer is refused whole, since its records could not be placed.
    if (status != ModbusStatus::Success || length != 2 * quantity) {
        return core_.FailLink();
    }
    bool stored = false;
    {
        TCsLock lock(core_.dataLock);
        stored = StoreChunk(ring, start, count, {data, static_cast<size_t>(length)});
    }
    if (!stored) {  // the ring changed under the read: asking again would never end
        return core_.FailLink();
    }
    core_.Notify(kind.recordsSlot);
    return true;
}

// Progress and total are kept, so that JournalReadIncomplete can still recognise a partial read
// after the status has changed.
void JournalOperations::EndJournalRead(const JournalKind& kind, int32_t status) {
    {
        TCsLock lock(core_.dataLock);
        (core_.data.*kind.ring).state.status = status;
    }
    core_.Notify(kind.stateSlot);
}

void JournalOperations::ReadJournal(int opCode) {
    const JournalKind& kind = JournalOf(opCode);
    JournalRing& ring = core_.data.*kind.ring;
    {
        TCsLock lock(core_.dataLock);
        ring.state = {kJournalReading, 0, 0};
    }
    core_.Notify(kind.stateSlot);
    // The version decides whether the journal is paged and the descriptors give its extent, so
    // both must be in place before the first chunk is chosen.
    if (!device_.ReadUnitAddress(true) || !device_.ReadVersionNumber(true) ||
        !device_.ReadJournalDescriptors(true)) {
        TCsLock lock(core_.dataLock);
        // A link error shows as failed; a stop without one returns the journal to not read. The
        // total is 0 in both cases, so neither counts as an incomplete read.
        ring.state = core_.linkState == LinkError ? JournalReadState{kJournalFailed, 0, 0}
                                                  : JournalReadState{};
        // Released by hand because Notify is called outside dataLock throughout these methods.
        lock.Unlock();
        core_.Notify(kind.stateSlot);
        return;
    }
    bool usable = false;
    {
        TCsLock lock(core_.dataLock);
        const auto& words = core_.data.deviceData.journalDescriptors;
        const size_t w = kind.firstDescriptorWord;
        // This discards the records of an earlier read even when the new words turn out unusable.
        usable = PrepareJournalRing(ring, words[w], words[w + 1], words[w + 2]);
        ring.state = {usable ? kJournalReading : kJournalFailed, 0,
                      usable ? JournalRecordCount(ring.first, ring.next, ring.capacity) : 0};
    }
    core_.Notify(kind.stateSlot);
    if (!usable) {
        core_.FailLink();
        return;
    }
    for (;;) {
        uint32_t start = 0;
        uint32_t count = 0;
        {
            TCsLock lock(core_.dataLock);
            // False means nothing is left to read, which also ends the read of an empty journal at
            // once as complete.
            if (!NextChunk(ring, kind.chunkLimit, Paged() ? kind.pageSize : 0, start, count)) {
                break;
            }
        }
        if (!ReadChunk(kind, start, count)) {
            // A stopped read is marked as read although progress is below total; that pair of
            // values is what makes it incomplete rather than failed.
            EndJournalRead(kind, core_.linkState == LinkError ? kJournalFailed : kJournalRead);
            return;
        }
        {
            TCsLock lock(core_.dataLock);
            ring.state.progress += count;
        }
        core_.Notify(kind.stateSlot);
    }
    EndJournalRead(kind, kJournalRead);
    core_.Finish();
}

// Reads the command register until the instrument no longer shows the clear as busy.
bool JournalOperations::PollCommandRegister() {
    for (;;) {
        bool busy = false;
        const bool read =
            core_.ReadRegisters(true, reg::kCommand, reg::kCommandCount, [&](const uint8_t* data) {
                if (data) {
                    std::copy_n(data, 4, core_.data.commandRegister.begin());
                }
                // Bytes 0 and 1 hold the command and byte 3 the high byte of its argument. Both
                // must match for the clear to count as running; null data leaves busy false.
                busy = data && LoadLe16(core_.data.commandRegister, 0) == command::kClearJournals &&
                       core_.data.commandRegister[3] == kClearBusyArgument;
            });
        if (!read) {
            return false;
        }
        if (!busy) {
            return true;
        }
        // The stop event also cuts the pause short. The link state becomes Ready so that the stop
        // is not taken for a link failure.
        if (core_.stopEvent.WaitFor(core_.timing.clearPoll)) {
            core_.linkState = Ready;
            return false;
        }
    }
}

void JournalOperations::ClearJournals() {
    if (!device_.ReadUnitAddress(true)) {
        return;
    }
    std::array<bool, 3> flags{};
    {
        // One copy serves both the mask and the resets below, so a flag changed during the clear
        // cannot empty a ring whose journal was not cleared.
        TCsLock lock(core_.dataLock);
        flags = core_.data.journalClearFlags;
    }
    uint16_t mask = 0;
    for (size_t journal = 0; journal < flags.size(); ++journal) {
        // Journal k sets bit k: events and averages without measurements give 1 + 4 = 5.
        mask = static_cast<uint16_t>(mask | (flags[journal] ? 1u << journal : 0u));
    }
    if (!device_.UnlockDevice()) {
        return;
    }
    // The clear opened the instrument for writing: the lock closes it whatever became of the
    // clear, and its outcome is in place before a failure of the clear ends the request.
    const bool cleared = core_.SettleBeforeFailure(
        [&] { return device_.WriteCommandRegister(true, mask) && PollCommandRegister(); },
        [&](bool) { device_.LockDevice(core_.Aborted()); });
    if (!cleared) {
        return;
    }
    // The order must match the flags and mask bits: events, measurements, averages.
    const int codes[] = {kOpReadEventJournal, kOpReadMeasurementJournal, kOpReadAverageJournal};
    for (size_t journal = 0; journal < flags.size(); ++journal) {
        if (!flags[journal]) {
            continue;
        }
        ResetJournal(codes[journal], {});
        AnnounceJournal(codes[journal]);
    }
    core_.Finish();
}
