/*
 * Converts between a journal ring's raw bytes and separate archived records, so that archived
 * records can be handled as a ring again.
 */
#include "history/journal_archive.h"

#include "device/raw_bytes.h"

std::vector<ArchivedRecord> ArchivedRecords(const JournalRing& ring) {
    std::vector<ArchivedRecord> records;
    // A zero size would divide by zero below and never advance the loop.
    if (ring.recordSize == 0) {
        return records;
    }
    const std::span<const uint8_t> bytes(ring.records);
    records.reserve(bytes.size() / ring.recordSize);
    // A partial record at the end is left out: 70 bytes at size 32 give two records and drop 6
    // bytes.
    for (size_t at = 0; at + ring.recordSize <= bytes.size(); at += ring.recordSize) {
        const auto record = bytes.subspan(at, ring.recordSize);
        records.push_back({LoadLe32(record, 0), {record.begin(), record.end()}});
    }
    return records;
}

JournalRing ArchiveRing(std::span<const ArchivedRecord> records, size_t recordBytes) {
    JournalRing ring(recordBytes);
    ring.records.reserve(records.size() * recordBytes);
    for (const ArchivedRecord& record : records) {
        if (record.bytes.size() == recordBytes) {
            ring.records.insert(ring.records.end(), record.bytes.begin(), record.bytes.end());
        }
    }
    // Descriptor words of a ring that holds exactly these records, all read.
    const auto count = static_cast<uint32_t>(ring.records.size() / recordBytes);
    ring.first = 0;
    ring.next = count;
    // One slot more than the records keeps next inside the ring: three records give first 0, next
    // 3, capacity 4.
    ring.capacity = count + 1;
    ring.active = 1;
    ring.state = {kJournalRead, count, count};
    return ring;
}

size_t RecordBytes(HistoryJournal journal) {
    return journal == HistoryJournal::Events ? kEventRecordBytes : kMeasurementRecordBytes;
}
