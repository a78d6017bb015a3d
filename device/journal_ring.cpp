/*
 * Keeps the read part of an instrument journal as one run of bytes, newest record first, and works
 * out which records to ask for next. PrepareJournalRing takes the descriptor words before a read;
 * after that NextChunk names a run and StoreChunk appends it, in turn, until no unread record is
 * left. The number of stored records is the read position: both derive the newest unread index
 * from it, so a run that would leave a gap or repeat records is refused. CopyJournal hands the
 * stored bytes on as typed records. Nothing here locks, so callers guard the ring.
 */
#include "device/journal_ring.h"

#include <algorithm>

#include "device/raw_bytes.h"

namespace {

// Measurement records: word 0 the first value, words 1..5 further values, word 7 the
// threshold flags.
constexpr size_t kThresholdWord = 7;
constexpr size_t kFirstValueWord = 1;
constexpr size_t kLastValueWord = 5;

// Descriptor words that hold together, and stored records that fit them.
bool Usable(const JournalRing& ring) {
    return ring.active && ring.recordSize > 0 &&
           JournalDescriptorsUsable(ring.first, ring.next, ring.capacity) &&
           ring.records.size() % ring.recordSize == 0 &&
           ring.records.size() / ring.recordSize <=
               JournalRecordCount(ring.first, ring.next, ring.capacity);
}

// The newest record not read yet, when one is left.
bool NewestUnread(const JournalRing& ring, uint32_t& index) {
    if (!Usable(ring)) {
        return false;
    }
    const uint32_t read = JournalRecordsRead(ring);
    if (read >= JournalRecordCount(ring.first, ring.next, ring.capacity)) {
        return false;
    }
    // Counts back from next and wraps below 0: with next 2, capacity 100 and 5 records read, (2 +
    // 100 - 1 - 5) % 100 gives 96. The sum is 64-bit because next + capacity can exceed 32 bits. A
    // capacity of 0 never gets here, as its record count is 0.
    index = static_cast<uint32_t>((uint64_t{ring.next} + ring.capacity - 1 - read) % ring.capacity);
    return true;
}

// Walks the read records from the from-th newest back to the oldest.
template <typename Visit>
void WalkRead(const JournalRing& ring, size_t from, Visit visit) {
    if (!Usable(ring)) {
        return;
    }
    const std::span<const uint8_t> records(ring.records);
    for (size_t at = from * ring.recordSize; at < records.size(); at += ring.recordSize) {
        visit(records.subspan(at, ring.recordSize));
    }
}

// Room for every record copied is taken at once instead of growing the copy record by record.
template <typename Record>
void CopyHeader(const JournalRing& ring, size_t from, JournalContent<Record>& destination) {
    destination.records.clear();
    const size_t read = JournalRecordsRead(ring);
    // Without the from < read test the unsigned difference would wrap to a huge reservation. The
    // room is an upper bound, since the measurement copy may skip records.
    if (Usable(ring) && from < read) {
        destination.records.reserve(read - from);
    }
    destination.first = ring.first;
    destination.next = ring.next;
    destination.capacity = ring.capacity;
    destination.active = ring.active;
}

bool AllOnes(std::span<const uint8_t> record, size_t word) {
    return LoadLe32(record, 4 * word) == kAbsentBits;
}

// Word 0 absent is enough by itself; otherwise words 1 to 5 must all be absent, so one present
// value keeps the record.
bool HoldsNoMeasurement(std::span<const uint8_t> record) {
    if (AllOnes(record, 0)) {
        return true;
    }
    for (size_t word = kFirstValueWord; word <= kLastValueWord; ++word) {
        if (!AllOnes(record, word)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// With first 90, next 5 and capacity 100 the journal wraps and holds 15 records. Equal positions
// mean empty, so at most capacity - 1 records are ever counted.
uint32_t JournalRecordCount(uint32_t first, uint32_t next, uint32_t capacity) {
    if (first <= next) {
        return next - first;
    }
    return static_cast<uint32_t>(uint64_t{next} + capacity - first);
}

bool JournalDescriptorsUsable(uint32_t first, uint32_t next, uint32_t capacity) {
    if (capacity == 0) {
        return first == 0 && next == 0;
    }
    return first < capacity && next < capacity;
}

void ResetJournalRing(JournalRing& ring) {
    ring.records = {};
    ring.active = 0;
    // The positions and the read state stay as they were; callers that need them changed set them
    // afterwards.
    ++ring.generation;
}

bool PrepareJournalRing(JournalRing& ring, uint32_t first, uint32_t next, uint32_t capacity) {
    ResetJournalRing(ring);
    if (!JournalDescriptorsUsable(first, next, capacity)) {
        return false;
    }
    ring.first = first;
    ring.next = next;
    ring.capacity = capacity;
    ring.active = 1;
    return true;
}

uint32_t JournalRecordsRead(const JournalRing& ring) {
    return ring.recordSize == 0 ? 0 : static_cast<uint32_t>(ring.records.size() / ring.recordSize);
}

// The chunk ends at the newest unread record and reaches back as far as the limit, the
// records left, index 0 and the page start allow.
bool NextChunk(const JournalRing& ring, uint32_t limit, uint32_t pageSize, uint32_t& start,
               uint32_t& count) {
    uint32_t newest = 0;
    if (limit == 0 || !NewestUnread(ring, newest)) {
        return false;
    }
    const uint32_t left =
        JournalRecordCount(ring.first, ring.next, ring.capacity) - JournalRecordsRead(ring);
    // With newest 3, limit 15 and 40 records left the run is 4 and start 0; the following chunk
    // begins at the top of the ring. With newest 0x4002 and pages of 0x4000 the page term gives 3,
    // so the run stops at 0x4000.
    uint32_t run = std::min({limit, left, newest + 1});
    if (pageSize != 0) {
        run = std::min(run, newest % pageSize + 1);
    }
    start = newest - (run - 1);
    count = run;
    return true;
}

// The records arrive lowest index first and are kept newest first.
bool StoreChunk(JournalRing& ring, uint32_t start, uint32_t count, std::span<const uint8_t> bytes) {
    uint32_t newest = 0;
    // The order matters: count and start are checked before the unsigned subtractions that would
    // wrap for a count of 0 or a start above newest.
    if (!NewestUnread(ring, newest) || count == 0 || start > newest ||
        newest - start != count - 1 || bytes.size() < size_t{count} * ring.recordSize ||
        count >
            JournalRecordCount(ring.first, ring.next, ring.capacity) - JournalRecordsRead(ring)) {
        return false;
    }
    // Going from the last record to the first turns the arrival order round, so the new bytes
    // continue the newest-first copy.
    for (uint32_t k = count; k-- > 0;) {
        const auto record = bytes.subspan(size_t{k} * ring.recordSize, ring.recordSize);
        ring.records.insert(ring.records.end(), record.begin(), record.end());
    }
    return true;
}

void CopyJournal(const JournalRing& ring, SensorJournalContent& destination, size_t from) {
    CopyHeader(ring, from, destination);
    WalkRead(ring, from, [&](std::span<const uint8_t> record) {
        ModbusJournalRecord copy;
        std::copy_n(record.begin(), std::min(record.size(), copy.bytes.size()), copy.bytes.begin());
        destination.records.push_back(copy);
    });
}

void CopyJournal(const JournalRing& ring, SensorMeJournalContent& destination, bool onlyExceedances,
                 size_t from) {
    CopyHeader(ring, from, destination);
    // Word 7 and the fixed-size copy below need full 32-byte records; for another size the header
    // is still filled and the records stay empty.
    if (ring.recordSize != kMeasurementRecordBytes) {
        return;
    }
    WalkRead(ring, from, [&](std::span<const uint8_t> record) {
        if (HoldsNoMeasurement(record) ||
            (onlyExceedances && LoadLe32(record, 4 * kThresholdWord) == 0)) {
            return;
        }
        ModbusMeJournalRecord copy;
        std::copy_n(record.begin(), copy.bytes.size(), copy.bytes.begin());
        destination.records.push_back(copy);
    });
}
