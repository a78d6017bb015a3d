#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim {

// The simulated instrument's journals. A record is a function of its journal and of its
// position counted from the oldest record, so that rings of any capacity and fill hold the
// same, reproducible history: events of every kind the event view knows, measurements
// stored as two records per time (channels 1-5 and 6-8) with unit codes and threshold
// flags, and averages in the same layout.
enum class Journal { Events = 0, Measurements = 1, Averages = 2 };

inline constexpr size_t kJournalCount = 3;
// Newest record of a full journal at this instrument time (2024-03-05 12:00:00).
inline constexpr uint32_t kJournalEpoch = 1709640000;

std::vector<uint8_t> JournalRecord(Journal journal, uint32_t position);

// The descriptor words first, next and capacity of a ring of capacity records (at least one)
// after fill records were written into it from empty. The ring keeps one slot free (first =
// next means empty), so it holds at most capacity - 1 records; from fill = capacity on it
// has wrapped.
std::array<uint32_t, 3> RingDescriptor(uint32_t capacity, uint64_t fill);

// Where a journal's records are read and how records map to registers.
struct JournalWindow {
    Journal journal;
    uint16_t base;             // register of record 0 of the selected page
    uint32_t pageRecords;      // records per page
    uint16_t recordRegisters;  // registers per record
};

// The window a register address falls in, if any.
std::optional<JournalWindow> JournalWindowAt(uint16_t address);

}  // namespace sim
