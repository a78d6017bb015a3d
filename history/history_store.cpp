/*
 * Keeps the service history in an SQLite file: sessions, instruments, changes, calibrations and
 * archived journal records. Open prepares the connection and leaves its outcome in db_ and
 * problem_. Every recording method passes its work as a body to Transaction, which commits it
 * whole or rolls it back and notes the problem; those that record for an instrument first call
 * InstrumentId to add or refresh it. The list queries build their conditions with Where and bind
 * them with BindFilter, whose parameter numbers must agree, and return no rows when the store is
 * not readable.
 */
#include "history/history_store.h"

#include <sqlite3.h>

#include <string_view>
#include <system_error>

#include "history/history_schema.h"
#include "history/sql_statement.h"

namespace {

// Another process writing holds the file for one transaction at a time; that is short, so a
// wait this long means something else is wrong and the record is tried again later.
constexpr int kBusyTimeoutMs = 5000;

// The low byte of an SQLite code is its primary code, so extended codes sort with their family:
// SQLITE_BUSY_SNAPSHOT is 517, or 0x205, and masks to 5, SQLITE_BUSY.
HistoryProblem ProblemOf(int code) {
    switch (code & 0xFF) {
        case SQLITE_FULL:
            return HistoryProblem::Full;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return HistoryProblem::Corrupt;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return HistoryProblem::None;  // a lock, not a fault of the file: tried again
        // Also takes codes that do not concern the file's permissions, such as a broken
        // constraint, so NotWritable means only that the write did not succeed.
        default:
            return HistoryProblem::NotWritable;
    }
}

// The WHERE clause of a list query from fixed parts: which of the filter's values it holds
// decides the parts, the values themselves are bound (?1 serial, ?2 since, ?3 before id).
std::string Where(const HistoryFilter& filter, std::string_view table) {
    // The condition 1 is true for every row, so each part below can begin with AND whichever of
    // them are present, and an empty filter is still valid SQL.
    std::string where = " WHERE 1";
    // For a serial not in the table the inner SELECT gives NULL, the comparison is then not true
    // for any row, and the list is empty rather than unfiltered.
    if (filter.serial) {
        where += " AND " + std::string(table) +
                 ".instrument_id = (SELECT id FROM instruments WHERE serial = ?1)";
    }
    if (filter.since) {
        where += " AND " + std::string(table) + ".time >= ?2";
    }
    // The table name is needed in front of id, because the queries join instruments, which has an
    // id column too.
    if (filter.beforeId) {
        where += " AND " + std::string(table) + ".id < ?3";
    }
    return where;
}

// The numbers are fixed, so leaving out one condition does not shift the others: with only since
// set, the SQL holds ?2 and ?4, and just these are bound.
void BindFilter(SqlStatement& statement, const HistoryFilter& filter) {
    if (filter.serial) {
        statement.Bind(1, std::string_view(*filter.serial));
    }
    if (filter.since) {
        statement.Bind(2, *filter.since);
    }
    if (filter.beforeId) {
        statement.Bind(3, *filter.beforeId);
    }
    // SQLite takes a negative LIMIT as no limit, so the queries can hold LIMIT ?4 in every case.
    statement.Bind(4, filter.limit.value_or(-1));
}

}  // namespace

// A constructor has no result to return, so a failed opening shows in db_ and problem_ instead.
HistoryStore::HistoryStore(const std::filesystem::path& path, Mode mode) {
    Open(path, mode);
}

HistoryStore::~HistoryStore() {
    // db_ may be null after a failed opening; closing a null connection does nothing.
    sqlite3_close_v2(db_);
}

// Reading leaves the file as it is and does not create it. Writing makes the folder and the file
// where needed, then checks version and access before anything is changed, and brings the schema
// up to date last.
void HistoryStore::Open(const std::filesystem::path& path, Mode mode) {
    if (mode == Mode::Read) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            SchemaVersion(db_) < 0) {
            // SQLite usually hands out a connection even when opening fails, so it has to be
            // closed in that case as well. A null db_ then marks the store as not open.
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
        if (db_ != nullptr) {
            sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        }
        return;
    }
    std::error_code ec;
    // The error is not looked at, because a folder that could not be made causes the opening below
    // to fail, and that is reported.
    std::filesystem::create_directories(path.parent_path(), ec);
    const int opened =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) {
        // ProblemOf gives None for a lock, which stands for trying again later. Here the
        // connection is closed and there is nothing left to try again with, so None is turned into
        // NotWritable.
        problem_ = ProblemOf(opened) == HistoryProblem::None ? HistoryProblem::NotWritable
                                                             : ProblemOf(opened);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return;
    }
    // Set before the first read of the file, so that SchemaVersion and the steps after it wait for
    // another process's lock instead of failing at once.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    const int32_t version = SchemaVersion(db_);
    if (version < 0) {
        problem_ = ProblemOf(sqlite3_errcode(db_));
        if (problem_ == HistoryProblem::None) {
            problem_ = HistoryProblem::NotWritable;
        }
        return;
    }
    // Returns before the journal mode and the migration, so a file with a newer schema is not
    // altered. The connection stays open.
    if (version > kHistorySchemaVersion) {
        problem_ = HistoryProblem::Newer;
        return;
    }
    // For a write-protected file SQLite falls back to opening it read-only and still reports
    // success, so the access has to be asked for separately.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        problem_ = HistoryProblem::NotWritable;
        return;
    }
    // The order matters: SQLite ignores the foreign key setting inside a transaction and cannot
    // switch to WAL there, so both come before MigrateSchema starts its own. Foreign keys are off
    // by default and are set per connection; WAL is kept in the file and lets others read while
    // one writes.
    if (!Execute("PRAGMA foreign_keys = ON") || !Execute("PRAGMA journal_mode = WAL") ||
        !MigrateSchema(db_)) {
        NoteFailure(sqlite3_errcode(db_));
        // A lock would leave None here, yet the schema may not be complete, so the store must not
        // pass for ready.
        if (problem_ == HistoryProblem::None) {
            problem_ = HistoryProblem::NotWritable;
        }
    }
}

bool HistoryStore::Execute(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A lock sets problem_ to None: the caller learns from its false result that the record was not
// kept, while no fault of the file is reported.
void HistoryStore::NoteFailure(int code) {
    problem_ = ProblemOf(code);
}

// Runs the body between BEGIN and COMMIT. The body returns false to give everything up, and it
// must not begin or end a transaction itself, since SQLite does not nest them.
template <typename Body>
bool HistoryStore::Transaction(Body body) {
    if (!Writable()) {
        return false;
    }
    // IMMEDIATE takes the write lock at the start, so any waiting for another process happens
    // here, before the body has done anything, and not halfway through it.
    if (!Execute("BEGIN IMMEDIATE")) {
        NoteFailure(sqlite3_errcode(db_));
        return false;
    }
    if (body() && Execute("COMMIT")) {
        return true;
    }
    // The code has to be fetched before the rollback, which would replace it with its own outcome.
    // ProblemOf masks the extended code down to the primary one.
    const int code = sqlite3_extended_errcode(db_);
    Execute("ROLLBACK");
    NoteFailure(code);
    return false;
}

std::optional<int64_t> HistoryStore::BeginSession(const SessionInfo& session) {
    std::optional<int64_t> id;
    Transaction([&] {
        SqlStatement insert(db_,
                            "INSERT INTO sessions(started, link, tool_version, user_name) "
                            "VALUES(?1, ?2, ?3, ?4)");
        insert.Bind(1, session.started)
            .Bind(2, std::string_view(session.link))
            .Bind(3, std::string_view(session.toolVersion))
            .Bind(4, std::string_view(session.userName));
        if (!insert.Run()) {
            return false;
        }
        // The row id is kept per connection, so a session that another process inserts at the same
        // moment cannot be mistaken for this one.
        id = sqlite3_last_insert_rowid(db_);
        return true;
    });
    return id;
}

// The ended column is NULL from BeginSession until this call, so a run that was cut short can be
// told by it. An id that matches no session changes no row.
bool HistoryStore::EndSession(int64_t session, int64_t ended) {
    return Transaction([&] {
        SqlStatement update(db_, "UPDATE sessions SET ended = ?1 WHERE id = ?2");
        return update.Bind(1, ended).Bind(2, session).Run();
    });
}

// Has to run inside the caller's Transaction, so that the instrument and the rows that refer to it
// are kept or dropped together.
std::optional<int64_t> HistoryStore::InstrumentId(const InstrumentSeen& instrument, int64_t time) {
    // A new serial gets ?4 as both first_seen and last_seen. A known one keeps its first_seen and
    // its counts and takes the version, firmware and link of this sighting. last_seen only moves
    // forward: with 200 stored, a record of time 150 leaves it at 200.
    SqlStatement upsert(db_,
                        "INSERT INTO instruments(serial, version_text, firmware, first_seen, "
                        "last_seen, link) VALUES(?1, ?2, ?3, ?4, ?4, ?5) "
                        "ON CONFLICT(serial) DO UPDATE SET version_text = excluded.version_text, "
                        "firmware = excluded.firmware, link = excluded.link, "
                        "last_seen = max(last_seen, excluded.last_seen)");
    upsert.Bind(1, std::string_view(instrument.serial))
        .Bind(2, std::string_view(instrument.versionText))
        .Bind(3, instrument.firmware)
        .Bind(4, time)
        .Bind(5, std::string_view(instrument.link));
    if (!upsert.Run()) {
        return std::nullopt;
    }
    // The id is looked up by serial because last_insert_rowid does not tell it when the statement
    // above updated an existing row.
    SqlStatement select(db_, "SELECT id FROM instruments WHERE serial = ?1");
    select.Bind(1, std::string_view(instrument.serial));
    if (select.Step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return select.Int(0);
}

// Refreshes the instrument alone, for when it was met but nothing was written to it.
bool HistoryStore::SeeInstrument(const InstrumentSeen& instrument, int64_t time) {
    return Transaction([&] { return InstrumentId(instrument, time).has_value(); });
}

// Keeps all the changes of one write or none of them. The triggers that count rows per instrument
// run in the same transaction, so a rollback takes the counts back too. With no changes given, the
// instrument is still refreshed.
bool HistoryStore::RecordChanges(std::optional<int64_t> session, const InstrumentSeen& instrument,
                                 int64_t time, std::span<const ChangeRow> changes,
                                 std::string_view source) {
    return Transaction([&] {
        const auto id = InstrumentId(instrument, time);
        if (!id) {
            return false;
        }
        SqlStatement insert(db_,
                            "INSERT INTO changes(time, session_id, instrument_id, channel, item, "
                            "old_value, new_value, result, source) "
                            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        for (const ChangeRow& change : changes) {
            // The statement is prepared once and used for each row, so it must be reset before new
            // values can be bound.
            insert.Reset();
            insert.Bind(1, time).Bind(3, *id).Bind(5, std::string_view(change.item));
            // Session and channel may be missing and are then stored as NULL, which both columns
            // allow. It is bound explicitly, since a parameter keeps its value from the previous
            // row when the statement is reset.
            session ? insert.Bind(2, *session) : insert.BindNull(2);
            change.channel ? insert.Bind(4, int64_t{*change.channel}) : insert.BindNull(4);
            insert.Bind(6, change.oldValue)
                .Bind(7, std::string_view(change.newValue))
                .Bind(8, std::string_view(change.result))
                .Bind(9, source);
            if (!insert.Run()) {
                return false;
            }
        }
        return true;
    });
}

// Stores one calibration step with its instrument in one transaction. The row is written once with
// whatever it holds, so readings as found and as left must be in it before this call.
bool HistoryStore::RecordCalibration(std::optional<int64_t> session,
                                     const InstrumentSeen& instrument, int64_t time,
                                     const CalibrationRow& calibration, std::string_view source) {
    return Transaction([&] {
        const auto id = InstrumentId(instrument, time);
        if (!id) {
            return false;
        }
        // The parameters are numbered in the order of this column list, not of the members of
        // CalibrationRow: gas is ?19, but its concentration is ?24. A new column is best added at
        // the end with the next number, and Calibrations has to select it too.
        SqlStatement insert(
            db_,
            "INSERT INTO calibrations(time, session_id, instrument_id, channel, sensor_type, "
            "sensor_serial, point, value, result, source, as_found, as_found_state, as_left, "
            "as_left_state, analyte, units, range_low, range_high, gas, cylinder, "
            "cylinder_expires, technician, maintenance_days, gas_concentration, gas_units, "
            "certificate, reference_warnings, chamber_temperature, chamber_humidity) VALUES(?1, "
            "?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, "
            "?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29)");
        const CalibrationRow& c = calibration;
        insert.Bind(1, time).Bind(3, *id).Bind(4, int64_t{c.channel});
        session ? insert.Bind(2, *session) : insert.BindNull(2);
        insert.Bind(5, std::string_view(c.sensorType))
            .Bind(6, std::string_view(c.sensorSerial))
            .Bind(7, std::string_view(c.point))
            .Bind(8, std::string_view(c.value))
            .Bind(9, std::string_view(c.result))
            .Bind(10, source)
            .Bind(11, c.asFound)
            .Bind(12, std::string_view(c.asFoundState))
            .Bind(13, c.asLeft)
            .Bind(14, std::string_view(c.asLeftState))
            .Bind(15, std::string_view(c.analyte))
            .Bind(16, std::string_view(c.units))
            .Bind(17, std::string_view(c.rangeLow))
            .Bind(18, std::string_view(c.rangeHigh))
            .Bind(19, std::string_view(c.gas))
            .Bind(20, std::string_view(c.cylinder))
            .Bind(22, std::string_view(c.technician))
            .Bind(24, std::string_view(c.gasConcentration))
            .Bind(25, std::string_view(c.gasUnits))
            .Bind(26, std::string_view(c.certificate))
            .Bind(27, std::string_view(c.referenceWarnings))
            .Bind(28, c.chamberTemperature)
            .Bind(29, c.chamberHumidity);
        // These two are optional numbers, so they are bound apart from the chain above, with NULL
        // for a missing one; 0 would read as a real day or period.
        c.cylinderExpires ? insert.Bind(21, *c.cylinderExpires) : insert.BindNull(21);
        c.maintenanceDays ? insert.Bind(23, *c.maintenanceDays) : insert.BindNull(23);
        return insert.Run();
    });
}

// Can be given the same journal again and again: records already in the archive are passed over,
// and the result counts only the new ones.
std::optional<int64_t> HistoryStore::ArchiveJournal(const InstrumentSeen& instrument,
                                                    HistoryJournal journal,
                                                    std::span<const ArchivedRecord> records,
                                                    int64_t time) {
    int64_t added = 0;
    const bool done = Transaction([&] {
        const auto id = InstrumentId(instrument, time);
        if (!id) {
            return false;
        }
        // The unique key is the instrument, the journal and the raw bytes, so a record with the
        // same bytes is ignored without an error, also when it comes twice in one call.
        SqlStatement insert(db_,
                            "INSERT OR IGNORE INTO journal_records(instrument_id, journal, time, "
                            "words, archived) VALUES(?1, ?2, ?3, ?4, ?5)");
        for (const ArchivedRecord& record : records) {
            insert.Reset();
            // Two times are stored: ?3 is the instrument's own time of the record, and ?5 is the
            // time at which it was archived.
            insert.Bind(1, *id)
                .Bind(2, int64_t{static_cast<int32_t>(journal)})
                .Bind(3, record.time)
                .Bind(4, std::span<const uint8_t>(record.bytes))
                .Bind(5, time);
            if (!insert.Run()) {
                return false;
            }
            // An ignored insert changes 0 rows and a real one 1, so three records of which two are
            // known add up to 1.
            added += sqlite3_changes(db_);
        }
        return true;
    });
    // Zero means that all went well and there was nothing new; none means that the transaction
    // failed and nothing was kept.
    return done ? std::optional(added) : std::nullopt;
}

// Shows the counts held in the instrument's own row, kept by the triggers, so no change or
// calibration has to be counted here.
std::vector<InstrumentEntry> HistoryStore::Instruments(const HistoryFilter& filter) {
    std::vector<InstrumentEntry> rows;
    if (!Readable()) {
        return rows;
    }
    std::string sql =
        "SELECT serial, version_text, firmware, link, first_seen, last_seen, change_count, "
        "calibration_count FROM instruments WHERE 1";
    sql += filter.serial ? " AND serial = ?1" : "";
    // An instrument has no single time, so since is compared with last_seen, and one first met
    // long ago is listed if it was seen again.
    sql += filter.since ? " AND last_seen >= ?2" : "";
    sql += " ORDER BY last_seen DESC, id DESC LIMIT ?4";
    SqlStatement select(db_, sql);
    // beforeId is left out on purpose: the list is ordered by last_seen, so an id does not mark a
    // place in it, and the SQL has no ?3 to bind.
    BindFilter(select, {filter.serial, filter.since, std::nullopt, filter.limit});
    while (select.Step() == SQLITE_ROW) {
        rows.push_back({.seen = {select.Text(0), select.Text(1), select.Int(2), select.Text(3)},
                        .firstSeen = select.Int(4),
                        .lastSeen = select.Int(5),
                        .changes = select.Int(6),
                        .calibrations = select.Int(7)});
    }
    return rows;
}

// Lists changes newest first by id. To load the next page, pass the last id received as beforeId:
// after a page ending at id 120 the next one starts at 119 or below, and rows added meanwhile do
// not shift it.
std::vector<ChangeEntry> HistoryStore::Changes(const HistoryFilter& filter) {
    std::vector<ChangeEntry> rows;
    if (!Readable()) {
        return rows;
    }
    SqlStatement select(db_,
                        "SELECT changes.id, changes.time, instruments.serial, changes.channel, "
                        "changes.item, changes.old_value, changes.new_value, changes.result, "
                        "changes.source FROM changes JOIN instruments ON instruments.id = "
                        "changes.instrument_id" +
                            Where(filter, "changes") + " ORDER BY changes.id DESC LIMIT ?4");
    BindFilter(select, filter);
    while (select.Step() == SQLITE_ROW) {
        // NULL marks an item of the instrument itself and must stay none; read as a plain number
        // it would turn into channel 0.
        const auto channel = select.OptionalInt(3);
        rows.push_back(
            {.id = select.Int(0),
             .time = select.Int(1),
             .serial = select.Text(2),
             .change = {channel ? std::optional(static_cast<int32_t>(*channel)) : std::nullopt,
                        select.Text(4), select.OptionalText(5), select.Text(6), select.Text(7)},
             .source = select.Text(8)});
    }
    return rows;
}

// Filters and pages as Changes does, and turns each row back into the CalibrationRow it was stored
// from.
std::vector<CalibrationEntry> HistoryStore::Calibrations(const HistoryFilter& filter) {
    std::vector<CalibrationEntry> rows;
    if (!Readable()) {
        return rows;
    }
    SqlStatement select(
        db_,
        "SELECT calibrations.id, calibrations.time, instruments.serial, calibrations.channel, "
        "calibrations.sensor_type, calibrations.sensor_serial, calibrations.point, "
        "calibrations.value, calibrations.result, calibrations.source, calibrations.as_found, "
        "calibrations.as_found_state, calibrations.as_left, calibrations.as_left_state, "
        "calibrations.analyte, calibrations.units, calibrations.range_low, "
        "calibrations.range_high, calibrations.gas, calibrations.cylinder, "
        "calibrations.cylinder_expires, calibrations.technician, calibrations.maintenance_days, "
        "calibrations.gas_concentration, calibrations.gas_units, calibrations.certificate, "
        "calibrations.reference_warnings, calibrations.chamber_temperature, "
        "calibrations.chamber_humidity FROM calibrations JOIN instruments ON instruments.id = "
        "calibrations.instrument_id" +
            Where(filter, "calibrations") + " ORDER BY calibrations.id DESC LIMIT ?4");
    BindFilter(select, filter);
    while (select.Step() == SQLITE_ROW) {
        // Columns count from 0 in the order of the SELECT, while the members have to be named in
        // the order of their declaration. That is why the numbers jump, from 18 for gas to 23 and
        // 24 and back to 19 for the cylinder. From the channel to the humidity, apart from the
        // source at 9, a column's number is one below its parameter's in RecordCalibration.
        rows.push_back({.id = select.Int(0),
                        .time = select.Int(1),
                        .serial = select.Text(2),
                        .calibration = {.channel = static_cast<int32_t>(select.Int(3)),
                                        .sensorType = select.Text(4),
                                        .sensorSerial = select.Text(5),
                                        .point = select.Text(6),
                                        .value = select.Text(7),
                                        .result = select.Text(8),
                                        .asFound = select.OptionalText(10),
                                        .asFoundState = select.Text(11),
                                        .asLeft = select.OptionalText(12),
                                        .asLeftState = select.Text(13),
                                        .analyte = select.Text(14),
                                        .units = select.Text(15),
                                        .rangeLow = select.Text(16),
                                        .rangeHigh = select.Text(17),
                                        .gas = select.Text(18),
                                        .gasConcentration = select.Text(23),
                                        .gasUnits = select.Text(24),
                                        .cylinder = select.Text(19),
                                        .certificate = select.Text(25),
                                        .cylinderExpires = select.OptionalInt(20),
                                        .technician = select.Text(21),
                                        .referenceWarnings = select.Text(26),
                                        .chamberTemperature = select.OptionalText(27),
                                        .chamberHumidity = select.OptionalText(28),
                                        .maintenanceDays = select.OptionalInt(22)},
                        .source = select.Text(9)});
    }
    return rows;
}

// Returns the whole archived journal, newest first by the instrument's time. Records of the same
// time keep the order in which they were archived, as their ids rise in that order.
std::vector<ArchivedRecord> HistoryStore::JournalRecords(std::string_view serial,
                                                         HistoryJournal journal) {
    std::vector<ArchivedRecord> rows;
    if (!Readable()) {
        return rows;
    }
    SqlStatement select(db_,
                        "SELECT time, words FROM journal_records WHERE instrument_id = "
                        "(SELECT id FROM instruments WHERE serial = ?1) AND journal = ?2 "
                        "ORDER BY time DESC, id ASC");
    select.Bind(1, serial).Bind(2, int64_t{static_cast<int32_t>(journal)});
    while (select.Step() == SQLITE_ROW) {
        rows.push_back({select.Int(0), select.Blob(1)});
    }
    return rows;
}

// Grouping gives no row for a journal without records, so the zeros that the counts start with are
// the answer there, and likewise for an unknown serial.
JournalCounts HistoryStore::Counts(std::string_view serial) {
    JournalCounts counts;
    if (!Readable()) {
        return counts;
    }
    SqlStatement select(db_,
                        "SELECT journal, count(*) FROM journal_records WHERE instrument_id = "
                        "(SELECT id FROM instruments WHERE serial = ?1) GROUP BY journal");
    select.Bind(1, serial);
    while (select.Step() == SQLITE_ROW) {
        // Stays null for a journal number outside the enum, so that such rows are passed over
        // below.
        int64_t* count = nullptr;
        switch (static_cast<HistoryJournal>(select.Int(0))) {
            case HistoryJournal::Events:
                count = &counts.events;
                break;
            case HistoryJournal::Measurements:
                count = &counts.measurements;
                break;
            case HistoryJournal::Averages:
                count = &counts.averages;
                break;
        }
        if (count != nullptr) {
            *count = select.Int(1);
        }
    }
    return counts;
}
