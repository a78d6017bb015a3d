// Fuzz entry for the local journal ring: arbitrary descriptor words, ring fields changed
// behind its back, single records offered anywhere, then chunking and snapshots.
// Input: first, next, capacity (3 x 4 bytes), chunk limit (1 byte), a flags byte, an
// optional page size (1 byte), an optional first/next override (2 x 4 bytes), then the
// indices of records offered one by one (4 bytes each).
#include <cstdlib>
#include <cstring>

#include "device/journal_ring.h"

namespace {

// Every chunk costs the same whatever the ring's size, so rings of any capacity are walked;
// the walk stops after this many chunks so that an input's work stays bounded when its
// descriptors give billions of records.
constexpr size_t kWalkedChunks = 4096;

uint32_t Word(const uint8_t*& data, size_t& size) {
    uint32_t value = 0;
    const size_t n = size < 4 ? size : 4;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

uint8_t Byte(const uint8_t*& data, size_t& size) {
    if (size == 0) {
        return 0;
    }
    --size;
    return *data++;
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint32_t first = Word(data, size);
    const uint32_t next = Word(data, size);
    const uint32_t capacity = Word(data, size);
    const uint32_t limit = Byte(data, size) % 20;
    const uint8_t flags = Byte(data, size);
    const uint32_t pageSize = flags & 4 ? Byte(data, size) : 0;
    JournalRing ring(flags & 1 ? kMeasurementRecordBytes : kEventRecordBytes);
    const bool prepared = PrepareJournalRing(ring, first, next, capacity);
    Check(prepared == JournalDescriptorsUsable(first, next, capacity));
    Check(ring.records.empty());
    if (flags & 2) {  // a ring whose words no longer match the records read
        ring.first = Word(data, size);
        ring.next = Word(data, size);
    }
    const auto held = [&ring] {
        return JournalDescriptorsUsable(ring.first, ring.next, ring.capacity)
                   ? JournalRecordCount(ring.first, ring.next, ring.capacity)
                   : 0;
    };
    // The newest record not read yet, as the words and the records read tell it.
    const auto newest = [&ring] {
        const uint64_t back = uint64_t{ring.next} + ring.capacity - 1 - JournalRecordsRead(ring);
        return static_cast<uint32_t>(back % ring.capacity);
    };
    while (size >= 4) {
        const uint32_t index = Word(data, size);
        const uint32_t before = JournalRecordsRead(ring);
        const bool due = ring.active && before < held() && index == newest();
        const std::vector<uint8_t> record(ring.recordSize, 0xA5);
        Check(StoreChunk(ring, index, 1, record) == due);
        Check(JournalRecordsRead(ring) == before + (due ? 1 : 0));
    }

    uint32_t start = 0;
    uint32_t count = 0;
    size_t chunks = 0;
    while (chunks < kWalkedChunks && NextChunk(ring, limit, pageSize, start, count)) {
        Check(ring.active && JournalRecordsRead(ring) < held());
        Check(count >= 1 && count <= limit && count <= held() - JournalRecordsRead(ring));
        Check(start < ring.capacity && count <= ring.capacity - start);
        Check(start + count - 1 == newest());
        Check(pageSize == 0 || start / pageSize == (start + count - 1) / pageSize);
        const uint32_t before = JournalRecordsRead(ring);
        const std::vector<uint8_t> bytes(size_t{count} * ring.recordSize, 0x5A);
        Check(StoreChunk(ring, start, count, bytes));
        Check(!StoreChunk(ring, start, count, bytes));
        Check(JournalRecordsRead(ring) == before + count);
        ++chunks;
    }
    const bool walked = chunks < kWalkedChunks;
    Check(!walked || limit == 0 || !ring.active || JournalRecordsRead(ring) >= held());
    Check(ring.records.size() == size_t{JournalRecordsRead(ring)} * ring.recordSize);

    SensorJournalContent events;
    CopyJournal(ring, events);
    Check(events.records.size() <= held());
    Check(!ring.active || JournalRecordsRead(ring) > held() ||
          events.records.size() == JournalRecordsRead(ring));
    SensorMeJournalContent measurements;
    CopyJournal(ring, measurements, (flags & 4) != 0);
    Check(measurements.records.size() <= events.records.size());
    return 0;
}
