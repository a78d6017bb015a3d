#pragma once

#include <span>
#include <vector>

#include "device/journal_ring.h"
#include "domain/journal_texts.h"

// The words of the raw journal records, as the journal texts read them.
std::vector<JournalEvent> EventsOf(std::span<const ModbusJournalRecord> records);
std::vector<JournalMeasurement> MeasurementsOf(std::span<const ModbusMeJournalRecord> records);
