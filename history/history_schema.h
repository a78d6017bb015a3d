#pragma once

#include <cstdint>

struct sqlite3;

// The schema of the history file, kept in PRAGMA user_version: version 1 holds instruments,
// sessions, changes and calibrations; version 2 adds the journal archive; version 3 adds to
// each calibration the readings as found and as left, the sensor's range, the reference gas
// and cylinder, the technician and the maintenance period; version 4 gives each calibration
// its reference's concentration, units and certificate, the warnings confirmed for it and the
// chamber climate at the point.
inline constexpr int32_t kHistorySchemaVersion = 4;

// The version the file holds; negative when it cannot be read.
int32_t SchemaVersion(sqlite3* db);

// Brings a file of an earlier version (0 for an empty one) up to kHistorySchemaVersion, each
// step in one transaction with its version, so that a step cut short leaves the version
// before it.
bool MigrateSchema(sqlite3* db);
