/*
 * Creates and upgrades the tables of the history database. kSteps holds one SQL script per
 * version, and MigrateSchema runs those a file still lacks, one transaction each, with
 * SchemaVersion telling where to start. A file that holds version n has already run the first n
 * scripts and will not run them again, so a change of the schema needs a new script at the end and
 * a higher kHistorySchemaVersion, not an edit of an earlier one.
 */
#include "history/history_schema.h"

#include <sqlite3.h>

#include <array>
#include <string>

namespace {

// Step n brings version n to version n + 1.
constexpr std::array<const char*, kHistorySchemaVersion> kSteps = {
    R"(
CREATE TABLE instruments(
    id INTEGER PRIMARY KEY,
    serial TEXT NOT NULL UNIQUE,
    version_text TEXT NOT NULL DEFAULT '',
    firmware INTEGER NOT NULL DEFAULT 0,
    first_seen INTEGER NOT NULL,
    last_seen INTEGER NOT NULL,
    link TEXT NOT NULL DEFAULT '',
    change_count INTEGER NOT NULL DEFAULT 0,
    calibration_count INTEGER NOT NULL DEFAULT 0);
CREATE TABLE sessions(
    id INTEGER PRIMARY KEY,
    started INTEGER NOT NULL,
    ended INTEGER,
    link TEXT NOT NULL,
    tool_version TEXT NOT NULL,
    user_name TEXT NOT NULL);
CREATE TABLE changes(
    id INTEGER PRIMARY KEY,
    time INTEGER NOT NULL,
    session_id INTEGER REFERENCES sessions(id),
    instrument_id INTEGER NOT NULL REFERENCES instruments(id),
    channel INTEGER,
    item TEXT NOT NULL,
    old_value TEXT,
    new_value TEXT NOT NULL,
    result TEXT NOT NULL,
    source TEXT NOT NULL);
CREATE INDEX changes_by_instrument ON changes(instrument_id);
CREATE INDEX changes_by_time ON changes(time);
CREATE TABLE calibrations(
    id INTEGER PRIMARY KEY,
    time INTEGER NOT NULL,
    session_id INTEGER REFERENCES sessions(id),
    instrument_id INTEGER NOT NULL REFERENCES instruments(id),
    channel INTEGER NOT NULL,
    sensor_type TEXT NOT NULL,
    sensor_serial TEXT NOT NULL,
    point TEXT NOT NULL,
    value TEXT NOT NULL,
    result TEXT NOT NULL,
    source TEXT NOT NULL);
CREATE INDEX calibrations_by_instrument ON calibrations(instrument_id);
-- The instruments list shows the counts at once, however long the lists grow.
CREATE TRIGGER changes_counted AFTER INSERT ON changes BEGIN
    UPDATE instruments SET change_count = change_count + 1 WHERE id = NEW.instrument_id;
END;
CREATE TRIGGER calibrations_counted AFTER INSERT ON calibrations BEGIN
    UPDATE instruments SET calibration_count = calibration_count + 1
        WHERE id = NEW.instrument_id;
END;
)",
    R"(
CREATE TABLE journal_records(
    id INTEGER PRIMARY KEY,
    instrument_id INTEGER NOT NULL REFERENCES instruments(id),
    journal INTEGER NOT NULL,
    time INTEGER NOT NULL,
    words BLOB NOT NULL,
    archived INTEGER NOT NULL,
    UNIQUE(instrument_id, journal, words));
CREATE INDEX journal_records_by_time ON journal_records(instrument_id, journal, time);
)",
    R"(
ALTER TABLE calibrations ADD COLUMN as_found TEXT;
ALTER TABLE calibrations ADD COLUMN as_found_state TEXT NOT NULL DEFAULT '';
ALTER TABLE calibrations ADD COLUMN as_left TEXT;
ALTER TABLE calibrations ADD COLUMN as_left_state TEXT NOT NULL DEFAULT '';
ALTER TABLE calibrations ADD COLUMN analyte TEXT NOT NULL DEFAULT '';
ALTER TABLE calibrations ADD COLUMN units TEXT NOT NULL DEFAULT '';
ALTER TABLE calibrations ADD COLUMN range_low TEXT NOT NULL DEFAULT '';
ALTER TABLE calibrations ADD COLUMN range_high TEXT NOT NULL DEFAULT '';
ALTER TABLE calibrations ADD COLUMN gas TEXT NOT NULL DEFAULT '';
ALTER TABLE calibrations ADD COLUMN cylinder TEXT NOT NULL DEFAULT '';
ALTER TABLE calibrations ADD COLUMN cylinder_expires INTEGER;
ALTER TABLE calibrations ADD COLUMN technician TEXT NOT NULL DEFAULT '';
ALTER TABLE calibrations ADD COLUMN maintenance_days INTEGER;
)",
    R"(
ALTER TABLE calibrations ADD COLUMN gas_concentration TEXT NOT NULL DEFAULT '';
ALTER TABLE calibrations ADD COLUMN gas_units TEXT NOT NULL DEFAULT '';
ALTER TABLE calibrations ADD COLUMN certificate TEXT NOT NULL DEFAULT '';
ALTER TABLE calibrations ADD COLUMN reference_warnings TEXT NOT NULL DEFAULT '';
ALTER TABLE calibrations ADD COLUMN chamber_temperature TEXT;
ALTER TABLE calibrations ADD COLUMN chamber_humidity TEXT;
)",
};

// sqlite3_exec runs all the statements of a string in turn and stops at the first that fails,
// which lets one call run a whole step. What ran before the failure stays until the caller rolls
// back.
bool Execute(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

int32_t SchemaVersion(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    // -1 stays when the statement cannot be prepared or gives no row; 0 would be wrong here, as it
    // means an empty file that is ready to be built.
    int32_t version = -1;
    // SQLite does not look into a file when it opens it, so this is often the first real read and
    // the place where a file that is not a database shows itself.
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        version = sqlite3_column_int(statement, 0);
    }
    // Runs on failure too: finalizing a null statement does nothing, and a statement left open
    // would hold on to the connection.
    sqlite3_finalize(statement);
    return version;
}

// Goes round once per missing step and once more to find the work done. A file at version 2 runs
// kSteps[2] and kSteps[3], then reads 4, commits an empty transaction and returns true.
bool MigrateSchema(sqlite3* db) {
    for (;;) {
        // Each step reads the version inside its own write transaction, so that two processes
        // opening a new file at once do not both run it.
        if (!Execute(db, "BEGIN IMMEDIATE")) {
            return false;
        }
        const int32_t version = SchemaVersion(db);
        // Covers three cases: the version could not be read, it is already right, or it is newer
        // than this code knows. Nothing has been written yet, so the commit only gives the lock
        // back, and only the exact version counts as success.
        if (version < 0 || version >= kHistorySchemaVersion) {
            Execute(db, "COMMIT");
            return version == kHistorySchemaVersion;
        }
        // The version is a number of ours, never outside text.
        const bool stepped = Execute(db, kSteps[static_cast<size_t>(version)]) &&
                             Execute(db, "PRAGMA user_version = " + std::to_string(version + 1)) &&
                             Execute(db, "COMMIT");
        if (!stepped) {
            // user_version is part of the transaction, so this undoes the tables and the number
            // together and the next attempt starts at the same step.
            Execute(db, "ROLLBACK");
            return false;
        }
    }
}
