#include "device/journal_ring.h"

#include <algorithm>

#include "device/raw_bytes.h"

namespace {

// Measurement records: word 0 the first value, words 1..5 further values, word 7 the
// threshold flags.
constexpr size_t kThresholdWord = 7;
constexpr size_t kFirstValueWord = 1;
constexpr size_t kLastValueWord = 5;

uint32_t Before(uint32_t index, uint32_t capacity) {
    return (index == 0 ? capacity : index) - 1;
}

bool Usable(const JournalRing& ring) {
    return ring.active && ring.capacity == ring.allocated && ring.capacity > 0 &&
           ring.first < ring.capacity && ring.next < ring.capacity &&
           ring.readFlags.size() == ring.capacity &&
           ring.records.size() == size_t{ring.capacity} * ring.recordSize;
}

bool IsRead(const JournalRing& ring, uint32_t index) {
    return ring.readFlags[index] != 0;
}

// Walks the read records from the newest back to the oldest.
template <typename Visit>
void WalkRead(const JournalRing& ring, Visit visit) {
    if (!Usable(ring) || JournalRecordCount(ring.first, ring.next, ring.capacity) == 0) {
        return;
    }
    for (uint32_t at = Before(ring.next, ring.capacity); IsRead(ring, at);
         at = Before(at, ring.capacity)) {
        visit(std::span(ring.records).subspan(size_t{at} * ring.recordSize, ring.recordSize));
        if (at == ring.first) {
            return;
        }
    }
}

// A usable ring's record count is bounded by its capacity, so room for all can be taken at
// once instead of growing the copy record by record.
template <typename Record>
void CopyHeader(const JournalRing& ring, JournalContent<Record>& destination) {
    destination.records.clear();
    if (Usable(ring)) {
        destination.records.reserve(JournalRecordCount(ring.first, ring.next, ring.capacity));
    }
    destination.first = ring.first;
    destination.next = ring.next;
    destination.capacity = ring.capacity;
    destination.active = ring.active;
}

bool AllOnes(std::span<const uint8_t> record, size_t word) {
    return LoadLe32(record, 4 * word) == kAbsentBits;
}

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

uint32_t JournalRecordCount(uint32_t first, uint32_t next, uint32_t capacity) {
    if (first <= next) {
        return next - first;
    }
    return static_cast<uint32_t>(uint64_t{next} + capacity - first);
}

bool JournalDescriptorsUsable(uint32_t first, uint32_t next, uint32_t capacity) {
    return capacity > 0 && capacity <= kMaxJournalCapacity && first < capacity && next < capacity;
}

void ResetJournalRing(JournalRing& ring) {
    if (ring.active && ring.capacity != ring.allocated) {
        ring.records.assign(size_t{ring.capacity} * ring.recordSize, 0);
        ring.readFlags.assign(ring.capacity, 0);
        ring.allocated = ring.capacity;
    }
    std::ranges::fill(ring.readFlags, 0);
    ring.active = 0;
}

bool PrepareJournalRing(JournalRing& ring, uint32_t first, uint32_t next, uint32_t capacity) {
    if (!JournalDescriptorsUsable(first, next, capacity)) {
        ResetJournalRing(ring);
        return false;
    }
    ring.first = first;
    ring.next = next;
    ring.capacity = capacity;
    ring.active = 1;
    ResetJournalRing(ring);
    ring.active = 1;
    return true;
}

bool NextChunk(const JournalRing& ring, uint32_t limit, uint32_t pageSize, uint32_t& start,
               uint32_t& count) {
    if (!Usable(ring) || ring.first == ring.next || limit == 0) {
        return false;
    }
    uint32_t cur = Before(ring.next, ring.capacity);
    const uint32_t stop = Before(ring.first, ring.capacity);
    if (cur == stop) {
        return false;
    }
    while (IsRead(ring, cur)) {
        cur = Before(cur, ring.capacity);
        if (cur == stop) {
            return false;
        }
    }
    start = cur;
    count = 1;
    const auto startsPage = [pageSize](uint32_t index) {
        return pageSize != 0 && index % pageSize == 0;
    };
    while (cur != 0 && !startsPage(cur) && cur - 1 != stop && count < limit &&
           !IsRead(ring, cur - 1)) {
        start = --cur;
        ++count;
    }
    return true;
}

void StoreChunk(JournalRing& ring, uint32_t start, uint32_t count, std::span<const uint8_t> bytes) {
    if (!Usable(ring) || start >= ring.capacity || count > ring.capacity - start ||
        bytes.size() < size_t{count} * ring.recordSize) {
        return;
    }
    std::copy_n(
        bytes.begin(), size_t{count} * ring.recordSize,
        ring.records.begin() + static_cast<std::ptrdiff_t>(size_t{start} * ring.recordSize));
    std::fill_n(ring.readFlags.begin() + start, count, 1);
}

void CopyJournal(const JournalRing& ring, SensorJournalContent& destination) {
    CopyHeader(ring, destination);
    WalkRead(ring, [&](std::span<const uint8_t> record) {
        ModbusJournalRecord copy;
        std::copy_n(record.begin(), std::min(record.size(), copy.bytes.size()), copy.bytes.begin());
        destination.records.push_back(copy);
    });
}

void CopyJournal(const JournalRing& ring, SensorMeJournalContent& destination,
                 bool onlyExceedances) {
    CopyHeader(ring, destination);
    if (ring.recordSize != kMeasurementRecordBytes) {
        return;
    }
    WalkRead(ring, [&](std::span<const uint8_t> record) {
        if (HoldsNoMeasurement(record) ||
            (onlyExceedances && LoadLe32(record, 4 * kThresholdWord) == 0)) {
            return;
        }
        ModbusMeJournalRecord copy;
        std::copy_n(record.begin(), copy.bytes.size(), copy.bytes.begin());
        destination.records.push_back(copy);
    });
}
