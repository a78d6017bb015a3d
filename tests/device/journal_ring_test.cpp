// The local journal ring: chunks newest first that never wrap past index 0, a copy that
// holds only the records read, snapshots, the measurement filters and the descriptor words.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <utility>
#include <vector>

#include "device/journal_ring.h"
#include "device/raw_bytes.h"

namespace {

using Chunk = std::pair<uint32_t, uint32_t>;  // start, count

// Reads the whole ring chunk by chunk, storing records that hold their own index.
std::vector<Chunk> ReadAll(JournalRing& ring, uint32_t limit, uint32_t pageSize = 0) {
    std::vector<Chunk> chunks;
    uint32_t start = 0;
    uint32_t count = 0;
    while (NextChunk(ring, limit, pageSize, start, count)) {
        chunks.emplace_back(start, count);
        std::vector<uint8_t> bytes(count * ring.recordSize);
        for (uint32_t k = 0; k < count; ++k) {
            StoreLe32(bytes, k * ring.recordSize, start + k);
        }
        EXPECT_TRUE(StoreChunk(ring, start, count, bytes));
    }
    return chunks;
}

JournalRing Prepared(uint32_t first, uint32_t next, uint32_t capacity) {
    JournalRing ring(kEventRecordBytes);
    EXPECT_TRUE(PrepareJournalRing(ring, first, next, capacity));
    return ring;
}

struct ChunkCase {
    uint32_t first, next, capacity, limit;
    std::vector<Chunk> chunks;
};

TEST(JournalRingTest, ChunksRunNewestFirstAndNeverCrossIndexZero) {
    const ChunkCase cases[] = {
        {0, 10, 20, 4, {{6, 4}, {2, 4}, {0, 2}}},
        {15, 5, 20, 3, {{2, 3}, {0, 2}, {17, 3}, {15, 2}}},  // wrapped
        {5, 0, 8, 15, {{5, 3}}},                             // next at 0: newest at the end
        {7, 7, 20, 4, {}},                                   // empty
        {1, 0, 4, 2, {{2, 2}, {1, 1}}},                      // full: one slot kept free
        {0, 0, 0, 15, {}},  // a journal the instrument does not keep: empty
        // The largest capacity the words can give, filled over its end.
        {0xFFFFFFF0, 3, 0xFFFFFFFF, 8, {{0, 3}, {0xFFFFFFF7, 8}, {0xFFFFFFF0, 7}}},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "/" << c.next << "/" << c.capacity);
        JournalRing ring = Prepared(c.first, c.next, c.capacity);
        EXPECT_EQ(ReadAll(ring, c.limit), c.chunks);
    }
}

// The instrument serves one page of records at a time, so a chunk ends where a page starts.
TEST(JournalRingTest, ChunksStopAtPageStarts) {
    struct PageCase {
        uint32_t first, next, capacity, limit, pageSize;
        std::vector<Chunk> chunks;
    };
    const PageCase cases[] = {
        {0, 14, 20, 4, 6, {{12, 2}, {8, 4}, {6, 2}, {2, 4}, {0, 2}}},
        {17, 3, 20, 4, 10, {{0, 3}, {17, 3}}},  // wrapped, pages 0 and 10
        {9, 12, 20, 7, 10, {{10, 2}, {9, 1}}},  // two records on one side, one on the other
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "/" << c.next << "/" << c.pageSize);
        JournalRing ring = Prepared(c.first, c.next, c.capacity);
        EXPECT_EQ(ReadAll(ring, c.limit, c.pageSize), c.chunks);
    }
}

// Only the run that ends at the newest record not read yet is taken: a read never leaves a gap.
TEST(JournalRingTest, OnlyTheNextRunIsStored) {
    JournalRing ring = Prepared(15, 5, 20);
    const std::vector<uint8_t> bytes(3 * ring.recordSize);
    EXPECT_FALSE(StoreChunk(ring, 17, 1, bytes));  // older than the newest unread record
    EXPECT_FALSE(StoreChunk(ring, 2, 2, bytes));   // does not end at record 4
    EXPECT_FALSE(StoreChunk(ring, 4, 2, bytes));   // runs past the newest record
    EXPECT_FALSE(StoreChunk(ring, 2, 3, std::vector<uint8_t>(ring.recordSize)));  // short
    EXPECT_EQ(JournalRecordsRead(ring), 0u);
    EXPECT_TRUE(StoreChunk(ring, 2, 3, bytes));
    EXPECT_FALSE(StoreChunk(ring, 2, 3, bytes));  // already read
    EXPECT_EQ(JournalRecordsRead(ring), 3u);
    EXPECT_EQ(ReadAll(ring, 3), (std::vector<Chunk>{{0, 2}, {17, 3}, {15, 2}}));
}

TEST(JournalRingTest, SnapshotIsNewestFirstAndHoldsTheRecordsRead) {
    JournalRing ring = Prepared(15, 5, 20);
    uint32_t start = 0;
    uint32_t count = 0;
    ASSERT_TRUE(NextChunk(ring, 3, 0, start, count));  // records 2..4
    std::vector<uint8_t> bytes(count * ring.recordSize);
    for (uint32_t k = 0; k < count; ++k) {
        StoreLe32(bytes, k * ring.recordSize, start + k);
    }
    ASSERT_TRUE(StoreChunk(ring, start, count, bytes));

    SensorJournalContent content;
    CopyJournal(ring, content);
    ASSERT_EQ(content.records.size(), 3u);
    EXPECT_EQ(LoadLe32(content.records[0].bytes, 0), 4u);
    EXPECT_EQ(LoadLe32(content.records[2].bytes, 0), 2u);
    EXPECT_EQ(content.first, 15u);
    EXPECT_EQ(content.active, 1);

    ReadAll(ring, 3);
    CopyJournal(ring, content);
    EXPECT_EQ(content.records.size(), 10u);
    EXPECT_EQ(LoadLe32(content.records.back().bytes, 0), 15u);  // ends with the oldest

    // A view that took the first three copies only the seven read since; past the end, none.
    SensorJournalContent since;
    CopyJournal(ring, since, 3);
    ASSERT_EQ(since.records.size(), 7u);
    EXPECT_TRUE(std::equal(since.records.begin(), since.records.end(), content.records.begin() + 3,
                           [](const auto& a, const auto& b) { return a.bytes == b.bytes; }));
    CopyJournal(ring, since, 12);
    EXPECT_TRUE(since.records.empty());
}

// A ring of the largest capacity with millions of records: the copy grows with the records
// read, never with the capacity, and each chunk is found without a search, so a read takes
// time in proportion to its records (a search from the newest record for every chunk would
// take hours here).
TEST(JournalRingTest, AHugeRingCostsOnlyTheRecordsRead) {
    constexpr uint32_t kCapacity = 0xFFFFFFFF;
    constexpr uint32_t kBeforeTheEnd = 500'000;     // records at the end of the ring
    constexpr uint32_t kAfterTheStart = 1'000'000;  // and from index 0 on
    JournalRing ring = Prepared(kCapacity - kBeforeTheEnd, kAfterTheStart, kCapacity);
    EXPECT_TRUE(ring.records.empty());
    uint32_t start = 0;
    uint32_t count = 0;
    uint32_t chunks = 0;
    uint32_t expected = kAfterTheStart - 1;  // the newest record
    std::vector<uint8_t> bytes;
    while (NextChunk(ring, 15, 0, start, count)) {
        ASSERT_EQ(start + count - 1, expected);
        bytes.assign(size_t{count} * ring.recordSize, 0);
        StoreLe32(bytes, 0, start);
        ASSERT_TRUE(StoreChunk(ring, start, count, bytes));
        expected = start == 0 ? kCapacity - 1 : start - 1;
        ++chunks;
    }
    EXPECT_EQ(chunks, kAfterTheStart / 15 + 1 + kBeforeTheEnd / 15 + 1);
    EXPECT_EQ(ring.records.size(), size_t{kAfterTheStart + kBeforeTheEnd} * ring.recordSize);
    SensorJournalContent content;
    CopyJournal(ring, content);
    ASSERT_EQ(content.records.size(), kAfterTheStart + kBeforeTheEnd);
    EXPECT_EQ(LoadLe32(content.records.back().bytes, 0), kCapacity - kBeforeTheEnd);
}

TEST(JournalRingTest, ResetEmptiesTheSnapshotUntilTheNextRead) {
    JournalRing ring = Prepared(0, 3, 6);
    ReadAll(ring, 7);
    const uint64_t generation = ring.generation;
    ResetJournalRing(ring);
    EXPECT_NE(ring.generation, generation);  // a view taking it in steps must start over
    SensorJournalContent content;
    CopyJournal(ring, content);
    EXPECT_TRUE(content.records.empty());
    EXPECT_EQ(content.active, 0);
    uint32_t start = 0;
    uint32_t count = 0;
    EXPECT_FALSE(NextChunk(ring, 7, 0, start, count));
}

std::vector<uint8_t> MeasurementRecord(uint32_t time, float value, uint32_t flags) {
    std::vector<uint8_t> record(kMeasurementRecordBytes, 0xFF);
    StoreLe32(record, 0, time);
    StoreLeFloat(record, 4, value);
    StoreLe32(record, 24, 0);
    StoreLe32(record, 28, flags);
    return record;
}

TEST(JournalRingTest, MeasurementSnapshotSkipsEmptyRecordsAndFiltersExceedances) {
    JournalRing ring(kMeasurementRecordBytes);
    ASSERT_TRUE(PrepareJournalRing(ring, 0, 4, 8));
    std::vector<uint8_t> bytes;
    for (const auto& record :
         {MeasurementRecord(100, 1.5f, 0), MeasurementRecord(160, 2.5f, 0x10),
          MeasurementRecord(kAbsentBits, 3.5f, 1),                          // no time
          MeasurementRecord(280, std::bit_cast<float>(kAbsentBits), 1)}) {  // no values
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    ASSERT_TRUE(StoreChunk(ring, 0, 4, bytes));

    SensorMeJournalContent all;
    CopyJournal(ring, all, false);
    ASSERT_EQ(all.records.size(), 2u);
    EXPECT_EQ(LoadLe32(all.records[0].bytes, 0), 160u);
    EXPECT_EQ(LoadLe32(all.records[1].bytes, 0), 100u);

    SensorMeJournalContent exceeded;
    CopyJournal(ring, exceeded, true);
    ASSERT_EQ(exceeded.records.size(), 1u);
    EXPECT_EQ(LoadLe32(exceeded.records[0].bytes, 0), 160u);
}

TEST(JournalRingTest, DescriptorsThatDoNotHoldTogetherAreRefused) {
    const uint32_t words[][3] = {
        {0, 5, 0},    // records in a journal without capacity
        {3, 0, 0},    // the same
        {20, 5, 20},  // first not below the capacity
        {5, 20, 20},  // next not below the capacity
    };
    for (const auto& w : words) {
        JournalRing ring = Prepared(0, 3, 6);
        ReadAll(ring, 7);
        EXPECT_FALSE(PrepareJournalRing(ring, w[0], w[1], w[2]));
        EXPECT_EQ(ring.active, 0);
        EXPECT_TRUE(ring.records.empty());
        uint32_t start = 0;
        uint32_t count = 0;
        EXPECT_FALSE(NextChunk(ring, 7, 0, start, count));
    }
}

TEST(JournalRingTest, ANewReadForgetsTheLastOne) {
    JournalRing ring = Prepared(0, 3, 6);
    ReadAll(ring, 7);
    ASSERT_TRUE(PrepareJournalRing(ring, 0, 9, 12));
    EXPECT_TRUE(ring.records.empty());
    EXPECT_EQ(ReadAll(ring, 15), (std::vector<Chunk>{{0, 9}}));
}

}  // namespace
