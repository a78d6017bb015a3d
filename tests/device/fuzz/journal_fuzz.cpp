// Fuzz entry for the local journal ring: arbitrary descriptor words, ring fields changed
// behind its back, records marked read anywhere, then chunking to the end and snapshots.
// Input: first, next, capacity (3 x 4 bytes), chunk limit (1 byte), a flags byte, an
// optional first/next override (2 x 4 bytes), then read marks (4 bytes each).
#include <cstdlib>
#include <cstring>

#include "device/journal_ring.h"

namespace {

// The chunk walk searches each chunk from the newest record, so a whole walk costs the
// square of the ring's size: nothing beside the instrument's pause between chunks, but a
// minute for one input on the largest rings. Larger rings only have their descriptors
// judged, so that the fuzzer keeps its pace.
constexpr uint32_t kWalkedCapacity = 1024;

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
    if (capacity > kWalkedCapacity) {
        Check(!JournalDescriptorsUsable(first, next, capacity) || capacity <= kMaxJournalCapacity);
        return 0;
    }
    JournalRing ring(flags & 1 ? kMeasurementRecordBytes : kEventRecordBytes);
    const bool prepared = PrepareJournalRing(ring, first, next, capacity);
    Check(prepared == JournalDescriptorsUsable(first, next, capacity));
    Check(ring.records.size() <= size_t{kMaxJournalCapacity} * ring.recordSize);
    if (flags & 2) {  // a ring whose words no longer match what was allocated
        ring.first = Word(data, size);
        ring.next = Word(data, size);
    }
    while (size >= 4) {
        const uint32_t index = Word(data, size);
        const std::vector<uint8_t> record(ring.recordSize, 0xA5);
        StoreChunk(ring, index, 1, record);
    }

    uint32_t start = 0;
    uint32_t count = 0;
    size_t chunks = 0;
    while (NextChunk(ring, limit, pageSize, start, count)) {
        Check(count >= 1 && count <= limit);
        Check(start < ring.capacity && count <= ring.capacity - start);
        Check(pageSize == 0 || start / pageSize == (start + count - 1) / pageSize);
        for (uint32_t k = 0; k < count; ++k) {
            Check(ring.readFlags[start + k] == 0);
        }
        const std::vector<uint8_t> bytes(size_t{count} * ring.recordSize, 0x5A);
        StoreChunk(ring, start, count, bytes);
        Check(++chunks <= ring.capacity);
    }

    const uint32_t held = ring.capacity == 0
                              ? 0
                              : JournalRecordCount(ring.first % ring.capacity,
                                                   ring.next % ring.capacity, ring.capacity);
    SensorJournalContent events;
    CopyJournal(ring, events);
    Check(events.records.size() <= held);
    SensorMeJournalContent measurements;
    CopyJournal(ring, measurements, (flags & 4) != 0);
    Check(measurements.records.size() <= held);
    return 0;
}
