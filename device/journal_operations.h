#pragma once

#include <cstddef>
#include <cstdint>

#include "device/device_operations.h"
#include "device/engine_core.h"
#include "device/journal_ring.h"

// The instrument's journals: the reads (newest record first, in chunks of one answer each,
// paging large journals) and the clearing through the command register. A journal is named
// by the operation code that reads it.
class JournalOperations {
public:
    JournalOperations(EngineCore& core, DeviceOperations& device) : core_(core), device_(device) {}
    JournalOperations(const JournalOperations&) = delete;
    JournalOperations& operator=(const JournalOperations&) = delete;

    // Operation bodies.
    void ReadJournal(int opCode);
    void ClearJournals();

    // Empties the journal's ring and gives it state; takes dataLock.
    void ResetJournal(int opCode, JournalReadState state);
    // Tells that the journal's state and records changed.
    void AnnounceJournal(int opCode);

    // Snapshots, taken under dataLock.
    void CopyEventJournal(SensorJournalContent& destination);
    void CopyMeasurementJournal(SensorMeJournalContent& destination, bool onlyExceedances);
    void CopyAverageJournal(SensorMeJournalContent& destination);

private:
    using Slot = EngineCore::Slot;

    struct JournalKind {
        int opCode;
        JournalRing EngineData::*ring;
        size_t firstDescriptorWord;  // first, next, capacity follow in that order
        uint16_t windowBase;
        uint16_t registersPerRecord;
        uint32_t pageSize;
        uint32_t chunkLimit;  // records that fit one answer
        Slot stateSlot;
        Slot recordsSlot;
    };
    static const JournalKind& JournalOf(int opCode);
    bool SelectJournalPage(uint32_t base);
    bool Paged();
    bool ReadChunk(const JournalKind& kind, uint32_t start, uint32_t count);
    void EndJournalRead(const JournalKind& kind, int32_t status);
    bool PollCommandRegister();

    EngineCore& core_;
    DeviceOperations& device_;
};
