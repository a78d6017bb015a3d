/*
 * Splits raw journal records into 32-bit words for the journal texts, one result per record in the
 * order given, so newest first stays newest first; an empty span gives an empty vector.
 */
#include "device/journal_words.h"

#include <algorithm>

#include "device/raw_bytes.h"

namespace {

uint32_t Word(std::span<const uint8_t> bytes, size_t index) {
    return LoadLe32(bytes, 4 * index);
}

JournalEvent EventOf(const ModbusJournalRecord& record) {
    return {Word(record.bytes, 0), Word(record.bytes, 1), Word(record.bytes, 2),
            Word(record.bytes, 3)};
}

JournalMeasurement MeasurementOf(const ModbusMeJournalRecord& record) {
    JournalMeasurement measurement;
    measurement.time = Word(record.bytes, 0);
    for (size_t k = 0; k < kValuesPerRecord; ++k) {
        measurement.values[k] = Word(record.bytes, 1 + k);
    }
    // The layout and flags words follow the values directly, so kValuesPerRecord can be 5 at most:
    // the flags then take word 7, the last of the 32-byte record.
    measurement.layout = Word(record.bytes, 1 + kValuesPerRecord);
    measurement.flags = Word(record.bytes, 2 + kValuesPerRecord);
    return measurement;
}

}  // namespace

std::vector<JournalEvent> EventsOf(std::span<const ModbusJournalRecord> records) {
    std::vector<JournalEvent> events(records.size());
    std::ranges::transform(records, events.begin(), EventOf);
    return events;
}

std::vector<JournalMeasurement> MeasurementsOf(std::span<const ModbusMeJournalRecord> records) {
    std::vector<JournalMeasurement> measurements(records.size());
    std::ranges::transform(records, measurements.begin(), MeasurementOf);
    return measurements;
}
