#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The local copy of one instrument journal: a ring of raw records at the positions the
// instrument gives them, each with a flag telling whether it has been read.

enum JournalStatus : int32_t {
    kJournalNotRead = 0,
    kJournalReading = 1,
    kJournalFailed = 2,
    kJournalRead = 3,
};

struct JournalReadState {
    int32_t status = kJournalNotRead;
    uint32_t progress = 0;  // records read so far in this read
    uint32_t total = 0;     // records in the journal
};

// A read that ended without every record of the journal: failed after it learnt how many
// there are, or stopped before the last one. Its records are a part, never the journal.
inline bool JournalReadIncomplete(const JournalReadState& state) {
    return (state.status == kJournalFailed && state.total > 0) ||
           (state.status == kJournalRead && state.progress < state.total);
}

inline constexpr size_t kEventRecordBytes = 16;
inline constexpr size_t kMeasurementRecordBytes = 32;

// A read goes back from the newest record without a gap, so the copy holds the records read
// so far, newest first, and grows with them: a ring costs what was read of it, whatever
// capacity its descriptors give.
struct JournalRing {
    explicit JournalRing(size_t recordBytes) : recordSize(recordBytes) {}

    uint32_t first = 0;
    uint32_t next = 0;
    uint32_t capacity = 0;
    int32_t active = 0;
    std::vector<uint8_t> records;  // the records read, newest first, recordSize bytes each
    JournalReadState state;
    size_t recordSize;
    // Counts the resets, so that a copy taken in steps can tell that the records it took
    // are no longer the ring's.
    uint64_t generation = 0;
};

// Records in a journal with these descriptor words (first = next: empty).
uint32_t JournalRecordCount(uint32_t first, uint32_t next, uint32_t capacity);
// Whether descriptor words describe a ring: first and next below the capacity, or all three
// 0, the words of a journal the instrument does not keep (empty).
bool JournalDescriptorsUsable(uint32_t first, uint32_t next, uint32_t capacity);

// Forgets the records read and deactivates the ring.
void ResetJournalRing(JournalRing& ring);
// Takes the descriptor words and starts a read: false, and the ring reset and inactive,
// when the words are not usable.
bool PrepareJournalRing(JournalRing& ring, uint32_t first, uint32_t next, uint32_t capacity);
// Records stored since the ring was prepared.
uint32_t JournalRecordsRead(const JournalRing& ring);

// The next run of unread records, newest first: at most limit consecutive records ending at
// the newest one not read yet, start the lowest index. A chunk never wraps past index 0,
// nor, with a page size other than 0, reaches back across the start of a page: the
// instrument serves one page at a time.
bool NextChunk(const JournalRing& ring, uint32_t limit, uint32_t pageSize, uint32_t& start,
               uint32_t& count);
// Stores the count records read from start, when they are the run that ends at the newest
// record not read yet; false, and nothing stored, for any other run.
bool StoreChunk(JournalRing& ring, uint32_t start, uint32_t count, std::span<const uint8_t> bytes);

struct ModbusJournalRecord {
    std::array<uint8_t, kEventRecordBytes> bytes{};
};
struct ModbusMeJournalRecord {
    std::array<uint8_t, kMeasurementRecordBytes> bytes{};
};

template <typename Record>
struct JournalContent {
    uint32_t first = 0;
    uint32_t next = 0;
    uint32_t capacity = 0;
    int32_t active = 0;
    std::vector<Record> records;  // newest first
};
using SensorJournalContent = JournalContent<ModbusJournalRecord>;
using SensorMeJournalContent = JournalContent<ModbusMeJournalRecord>;

// The records read so far, newest first, from the from-th newest on: a view that has taken
// the first from records copies only the ones read since.
void CopyJournal(const JournalRing& ring, SensorJournalContent& destination, size_t from = 0);
// As above, without records that hold no measurement, and with onlyExceedances without
// records whose threshold flags are all clear.
void CopyJournal(const JournalRing& ring, SensorMeJournalContent& destination, bool onlyExceedances,
                 size_t from = 0);
