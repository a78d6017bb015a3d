// The history store and its writer on real SQLite files in a temporary folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "history/history_schema.h"
#include "history/history_store.h"
#include "history/history_writer.h"
#include "history/journal_archive.h"
#include "tests/temp_dir.h"

namespace {

const InstrumentSeen kInstrument{"TM240017", "TM-2.01.05", 0x20105, "127.0.0.1:502 unit 1"};

// Runs SQL on the file as another program would.
void RunSql(const std::filesystem::path& file, const std::string& sql) {
    // Uses a connection of its own and closes it before returning, so that no lock or open handle
    // is left when a store opens the file next.
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

int32_t FileVersion(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    const int32_t version = SchemaVersion(db);
    sqlite3_close(db);
    return version;
}

// A field left empty does not restrict the list. The start time is the earliest one still listed,
// and the row id is a bound that is itself left out.
HistoryFilter Filter(std::optional<std::string> serial, std::optional<int64_t> since = {},
                     std::optional<int64_t> beforeId = {}, std::optional<int64_t> limit = {}) {
    return {std::move(serial), since, beforeId, limit};
}

// Has no channel, so the change belongs to the instrument as a whole.
ChangeRow Change(std::string item, std::string oldValue, std::string newValue) {
    return {std::nullopt, std::move(item), std::move(oldValue), std::move(newValue), "written"};
}

// An event record of the instrument: its time and three further words.
ArchivedRecord Event(uint32_t time, uint32_t code) {
    // Both words are laid out with the lowest byte first: time 1000 is 0x3E8 and becomes E8 03 00
    // 00. The remaining bytes stay zero. The time is also returned beside the bytes, and the two
    // must agree for a record to survive the way through a ring and back.
    std::vector<uint8_t> bytes(kEventRecordBytes, 0);
    for (size_t b = 0; b < 4; ++b) {
        bytes[b] = static_cast<uint8_t>(time >> (8 * b));
        bytes[4 + b] = static_cast<uint8_t>(code >> (8 * b));
    }
    return {time, bytes};
}

TEST(HistoryStore, AnEmptyFileGetsTheWholeSchemaAndKeepsWhatIsRecorded) {
    TempDir dir;
    const auto file = dir / "sub" / "history.sqlite";  // the folder is made too
    {
        // Lives in a block of its own, so the store is closed before the file is read again and
        // the checks below see only what reached the disk.
        HistoryStore store(file, HistoryStore::Mode::Write);
        ASSERT_TRUE(store.Writable());
        const auto session = store.BeginSession({100, "link", "0.1.0.1", "engineer"});
        ASSERT_TRUE(session.has_value());
        // The second row differs where it matters for storage: it has a channel, no old value and
        // a failed result. The missing old value must come back as missing, not as empty text.
        const std::vector<ChangeRow> changes = {Change("standard-period", "10", "20"),
                                                {3, "CH", std::nullopt, "50.0", "failed"}};
        EXPECT_TRUE(store.RecordChanges(session, kInstrument, 200, changes, "test"));
        CalibrationRow calibration;
        calibration.channel = 1;
        calibration.sensorType = "Elchem";
        calibration.sensorSerial = "23010101";
        calibration.point = "C1";
        calibration.value = "10.5";
        calibration.result = "written";
        EXPECT_TRUE(store.RecordCalibration(session, kInstrument, 300, calibration, "test"));
    }
    EXPECT_EQ(FileVersion(file), kHistorySchemaVersion);
    HistoryStore reopened(file, HistoryStore::Mode::Read);
    const auto instruments = reopened.Instruments({});
    ASSERT_EQ(instruments.size(), 1U);
    EXPECT_EQ(instruments[0].seen.serial, "TM240017");
    // No call registers the instrument by itself. The first record, at 200, creates its entry and
    // the calibration at 300 moves the last time on, while the first time stays.
    EXPECT_EQ(instruments[0].firstSeen, 200);
    EXPECT_EQ(instruments[0].lastSeen, 300);
    // Counts rows, not calls: both changes came in by one call.
    EXPECT_EQ(instruments[0].changes, 2);
    EXPECT_EQ(instruments[0].calibrations, 1);
    const auto changes = reopened.Changes(Filter("TM240017"));
    ASSERT_EQ(changes.size(), 2U);
    // Both rows carry time 200, so it is the later insertion that puts the failed one first.
    EXPECT_EQ(changes[1].change.item, "standard-period");  // newest first
    EXPECT_EQ(changes[1].change.oldValue, "10");
    EXPECT_EQ(changes[0].change.oldValue, std::nullopt);
    EXPECT_EQ(changes[0].change.channel, 3);
    EXPECT_EQ(changes[0].change.result, "failed");
    EXPECT_TRUE(reopened.Changes(Filter("TM999999")).empty());
    // One second after the changes: a start of 200 would still list them.
    EXPECT_EQ(reopened.Changes(Filter(std::nullopt, 201)).size(), 0U);
    EXPECT_EQ(reopened.Calibrations({})[0].calibration.point, "C1");
}

// A file of version 1, as the first tool with a history left it: instruments, sessions,
// changes and calibrations, no journal archive.
constexpr const char* kVersionOneSql = R"(
CREATE TABLE instruments(id INTEGER PRIMARY KEY, serial TEXT NOT NULL UNIQUE,
    version_text TEXT NOT NULL DEFAULT '', firmware INTEGER NOT NULL DEFAULT 0,
    first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL, link TEXT NOT NULL DEFAULT '',
    change_count INTEGER NOT NULL DEFAULT 0, calibration_count INTEGER NOT NULL DEFAULT 0);
CREATE TABLE sessions(id INTEGER PRIMARY KEY, started INTEGER NOT NULL, ended INTEGER,
    link TEXT NOT NULL, tool_version TEXT NOT NULL, user_name TEXT NOT NULL);
CREATE TABLE changes(id INTEGER PRIMARY KEY, time INTEGER NOT NULL,
    session_id INTEGER REFERENCES sessions(id),
    instrument_id INTEGER NOT NULL REFERENCES instruments(id), channel INTEGER,
    item TEXT NOT NULL, old_value TEXT, new_value TEXT NOT NULL, result TEXT NOT NULL,
    source TEXT NOT NULL);
CREATE TABLE calibrations(id INTEGER PRIMARY KEY, time INTEGER NOT NULL,
    session_id INTEGER REFERENCES sessions(id),
    instrument_id INTEGER NOT NULL REFERENCES instruments(id), channel INTEGER NOT NULL,
    sensor_type TEXT NOT NULL, sensor_serial TEXT NOT NULL, point TEXT NOT NULL,
    value TEXT NOT NULL, result TEXT NOT NULL, source TEXT NOT NULL);
INSERT INTO instruments(serial, first_seen, last_seen, change_count, calibration_count)
    VALUES('TM000001', 5, 5, 1, 1);
INSERT INTO changes(time, instrument_id, item, old_value, new_value, result, source)
    VALUES(5, 1, 'serial', 'TM000000', 'TM000001', 'written', 'old tool');
INSERT INTO calibrations(time, instrument_id, channel, sensor_type, sensor_serial, point, value,
    result, source) VALUES(5, 1, 2, 'Elchem', '23010101', 'C2', '50', 'written', 'old tool');
PRAGMA user_version = 1;)";

// Version 2 added the journal archive to it.
constexpr const char* kVersionTwoSql = R"(
CREATE TABLE journal_records(id INTEGER PRIMARY KEY,
    instrument_id INTEGER NOT NULL REFERENCES instruments(id), journal INTEGER NOT NULL,
    time INTEGER NOT NULL, words BLOB NOT NULL, archived INTEGER NOT NULL,
    UNIQUE(instrument_id, journal, words));
PRAGMA user_version = 2;)";

TEST(HistoryStore, AFileOfAnEarlierVersionIsBroughtUpToDateKeepingItsRows) {
    // Each round starts from a file built by plain SQL, so the upgrade is tested on the old layout
    // itself and not on something the present store has written.
    for (const int version : {1, 2}) {
        SCOPED_TRACE(version);
        TempDir dir;
        const auto file = dir / "history.sqlite";
        RunSql(file, kVersionOneSql);
        // The second script only adds to the first, so a file of version 2 needs both, in this
        // order.
        if (version == 2) {
            RunSql(file, kVersionTwoSql);
        }
        // Makes sure that the script really left an old version; otherwise the checks after the
        // upgrade would prove nothing.
        ASSERT_EQ(FileVersion(file), version);
        // Opening for writing is what upgrades the file; no separate call is needed.
        HistoryStore store(file, HistoryStore::Mode::Write);
        ASSERT_TRUE(store.Writable());
        EXPECT_EQ(FileVersion(file), kHistorySchemaVersion);
        const auto old = store.Changes(Filter("TM000001"));
        ASSERT_EQ(old.size(), 1U);
        EXPECT_EQ(old[0].change.newValue, "TM000001");
        const auto calibrations = store.Calibrations(Filter("TM000001"));
        ASSERT_EQ(calibrations.size(), 1U);
        EXPECT_EQ(calibrations[0].calibration.value, "50");
        // Columns that the old file lacked read as absent where the field is optional and as empty
        // text where it is not, so an old calibration never shows a made-up reading or expiry.
        EXPECT_FALSE(calibrations[0].calibration.asFound.has_value());
        EXPECT_FALSE(calibrations[0].calibration.cylinderExpires.has_value());
        EXPECT_EQ(calibrations[0].calibration.gas, "");
        const InstrumentSeen instrument{"TM000001", "", 0, ""};
        const std::vector<ArchivedRecord> records = {Event(1000, 1)};
        // Version 1 had no table for journals, so storing a record shows that the upgrade has
        // created it; for version 2 it shows that the table still takes rows. The result is the
        // number of records added.
        EXPECT_EQ(store.ArchiveJournal(instrument, HistoryJournal::Events, records, 10), 1);
        EXPECT_EQ(store.Counts("TM000001").events, 1);
    }
}

TEST(HistoryStore, ACalibrationKeepsItsReadingsGasCylinderAndTechnician) {
    TempDir dir;
    const auto file = dir / "history.sqlite";
    // Gives every field a value, so that a column left out or exchanged with another in the
    // store's SQL shows up when the row is read back.
    CalibrationRow row{.channel = 1,
                       .sensorType = "Elchem",
                       .sensorSerial = "23010101",
                       .point = "C2",
                       .value = "50",
                       .result = "written",
                       .asFound = "47.5",
                       .asFoundState = "unstable",
                       .asLeft = "50.1",
                       .asLeftState = "not-settled",
                       .analyte = "CO",
                       .units = "ppm",
                       .rangeLow = "0",
                       .rangeHigh = "200",
                       .gas = "CO",
                       .gasConcentration = "50",
                       .gasUnits = "ppm",
                       .cylinder = "Б-1234",
                       .certificate = "П-17",
                       .cylinderExpires = 1800000000,
                       .technician = "Иванов И. И.",
                       .referenceWarnings = "срок годности баллона истек",
                       .chamberTemperature = "22.5",
                       .chamberHumidity = "45",
                       .maintenanceDays = 180};
    {
        HistoryStore store(file, HistoryStore::Mode::Write);
        ASSERT_TRUE(store.RecordCalibration(std::nullopt, kInstrument, 300, row, "test"));
        // The same row is used again with its optional fields emptied, apart from the reading
        // after the calibration. The first row is already stored and keeps its values.
        row.asFound.reset();
        row.cylinderExpires.reset();
        row.maintenanceDays.reset();
        row.chamberTemperature.reset();
        row.chamberHumidity.reset();
        ASSERT_TRUE(store.RecordCalibration(std::nullopt, kInstrument, 301, row, "test"));
    }
    HistoryStore store(file, HistoryStore::Mode::Read);
    const auto rows = store.Calibrations({});
    ASSERT_EQ(rows.size(), 2U);
    // Newest first: the full row was recorded first, at 300, and so comes second.
    const CalibrationRow& full = rows[1].calibration;
    EXPECT_EQ(full.asFound, "47.5");
    EXPECT_EQ(full.asFoundState, "unstable");
    EXPECT_EQ(full.asLeft, "50.1");
    EXPECT_EQ(full.asLeftState, "not-settled");
    EXPECT_EQ(full.analyte, "CO");
    EXPECT_EQ(full.units, "ppm");
    EXPECT_EQ(full.rangeLow, "0");
    EXPECT_EQ(full.rangeHigh, "200");
    EXPECT_EQ(full.gas, "CO");
    EXPECT_EQ(full.gasConcentration, "50");
    EXPECT_EQ(full.gasUnits, "ppm");
    EXPECT_EQ(full.cylinder, "Б-1234");
    EXPECT_EQ(full.certificate, "П-17");
    EXPECT_EQ(full.cylinderExpires, 1800000000);
    EXPECT_EQ(full.technician, "Иванов И. И.");
    EXPECT_EQ(full.referenceWarnings, "срок годности баллона истек");
    EXPECT_EQ(full.chamberTemperature, "22.5");
    EXPECT_EQ(full.chamberHumidity, "45");
    EXPECT_EQ(full.maintenanceDays, 180);
    const CalibrationRow& bare = rows[0].calibration;
    EXPECT_FALSE(bare.asFound.has_value());
    // Kept in the second row as well, which shows that the empty fields around it are stored one
    // by one and not as a group.
    EXPECT_EQ(bare.asLeft, "50.1");
    EXPECT_FALSE(bare.cylinderExpires.has_value());
    EXPECT_FALSE(bare.maintenanceDays.has_value());
    EXPECT_FALSE(bare.chamberTemperature.has_value());
    EXPECT_FALSE(bare.chamberHumidity.has_value());
}

// Two reads of a wrapped ring that moved on between them: the archive holds the union, each
// record once, newest first, also those the ring has since overwritten.
TEST(HistoryStore, TheArchiveKeepsEveryRecordOnceAcrossReadsOfAMovingRing) {
    TempDir dir;
    HistoryStore store(dir / "history.sqlite", HistoryStore::Mode::Write);
    std::vector<ArchivedRecord> first;
    std::vector<ArchivedRecord> second;
    // Counts down to 21 and ends there, so the unsigned counter never reaches zero, where one more
    // step would wrap it round. Positions 69 to 21 make 49 records.
    for (uint32_t position = 69; position >= 21; --position) {  // newest first
        first.push_back(Event(1000 + 60 * position, position));
    }
    for (uint32_t position = 79; position >= 31; --position) {
        second.push_back(Event(1000 + 60 * position, position));
    }
    EXPECT_EQ(store.ArchiveJournal(kInstrument, HistoryJournal::Events, first, 1), 49);
    // The second read covers 79 to 31. Of its 49 records the 39 from 69 to 31 are already held, so
    // only 70 to 79 are added.
    EXPECT_EQ(store.ArchiveJournal(kInstrument, HistoryJournal::Events, second, 2), 10);
    // Archiving the same read again adds nothing, so a caller may repeat it without looking for
    // duplicates first.
    EXPECT_EQ(store.ArchiveJournal(kInstrument, HistoryJournal::Events, second, 3), 0);
    const auto archived = store.JournalRecords("TM240017", HistoryJournal::Events);
    ASSERT_EQ(archived.size(), 59U);
    for (size_t i = 0; i < archived.size(); ++i) {
        // Index 0 is position 79 with time 5740, and index 58 is position 21 with time 2260. The
        // union of the two reads has no gap and no record twice.
        EXPECT_EQ(archived[i].time, 1000 + 60 * (79 - static_cast<int64_t>(i)));
    }
    EXPECT_EQ(store.Counts("TM240017").events, 59);
    // Journals are counted apart: events do not add to the measurements.
    EXPECT_EQ(store.Counts("TM240017").measurements, 0);
    // Shown again as a ring read whole, newest first.
    const JournalRing ring = ArchiveRing(archived, kEventRecordBytes);
    EXPECT_EQ(ring.records.size(), 59 * kEventRecordBytes);
    // Goes back from the ring's bytes to records and compares the last, oldest one, so the order
    // has to survive as well.
    EXPECT_EQ(ArchivedRecords(ring)[58].time, archived[58].time);
}

TEST(HistoryStore, ListsComeInPagesBelowARow) {
    TempDir dir;
    HistoryStore store(dir / "history.sqlite", HistoryStore::Mode::Write);
    std::vector<ChangeRow> rows;
    for (int i = 0; i < 25; ++i) {
        rows.push_back(Change("item" + std::to_string(i), "a", "b"));
    }
    // All rows have the same time, so the pages can only rest on the row ids, which rise in the
    // order of this list.
    ASSERT_TRUE(store.RecordChanges(std::nullopt, kInstrument, 1, rows, "test"));
    const auto page1 = store.Changes(Filter("TM240017", std::nullopt, std::nullopt, 10));
    ASSERT_EQ(page1.size(), 10U);
    EXPECT_EQ(page1[0].change.item, "item24");
    // The first page ends with item15. Ten ids lower is item5, and the bound itself is left out,
    // so item4 to item0 remain: five rows, although ten are allowed. This skips the second page,
    // which nobody has to read first.
    const auto page3 = store.Changes(Filter("TM240017", std::nullopt, page1.back().id - 10, 10));
    ASSERT_EQ(page3.size(), 5U);
    EXPECT_EQ(page3.back().change.item, "item0");
}

// Files the history cannot be written to: the store says why and records nothing, and the
// writer tells the problem once.
TEST(HistoryStore, AFileThatCannotBeWrittenTurnsTheHistoryOff) {
    TempDir dir;
    // A whole page of the letter x lacks the header of an SQLite file, so the file opens but
    // cannot be used as a database.
    WriteBytes(dir / "corrupt.sqlite", std::string(4096, 'x'));
    // A plain file stands where the folder would have to be, so the folder cannot be made. Unlike
    // missing permissions this also stops root.
    WriteBytes(dir / "a-file", "not a folder");
    // A version above the one known here: writing is refused, but reading is still allowed, as the
    // last column of the cases expects.
    RunSql(dir / "newer.sqlite", "CREATE TABLE t(x); PRAGMA user_version = 99;");
    struct Case {
        std::filesystem::path file;
        HistoryProblem problem;
        bool readable;
    };
    const Case cases[] = {
        {dir / "corrupt.sqlite", HistoryProblem::Corrupt, false},
        {dir / "a-file" / "history.sqlite", HistoryProblem::NotWritable, false},
        {dir / "newer.sqlite", HistoryProblem::Newer, true},
    };
    for (const Case& c : cases) {
        HistoryStore store(c.file, HistoryStore::Mode::Write);
        EXPECT_EQ(store.Problem(), c.problem) << c.file;
        EXPECT_FALSE(store.Writable()) << c.file;
        EXPECT_FALSE(store.RecordChanges(std::nullopt, kInstrument, 1,
                                         std::vector{Change("x", "1", "2")}, "test"));
        EXPECT_EQ(HistoryStore(c.file, HistoryStore::Mode::Read).Readable(), c.readable);

        HistoryWriter writer(c.file);
        writer.RecordChanges(kInstrument, {Change("x", "1", "2")}, "test");
        // The writer works on its own thread, so the problem may not be known until the queue is
        // worked off; asking before that could find nothing.
        writer.Flush();
        EXPECT_EQ(writer.TakeProblem(), c.problem) << c.file;
        // Taking the problem clears it, so a caller that asks again and again shows one message
        // and not a row of them.
        EXPECT_EQ(writer.TakeProblem(), std::nullopt) << "told once";
    }
    EXPECT_EQ(FileVersion(dir / "newer.sqlite"), 99);  // never changed
}

// A read-only file (as any user but root finds it): the history is off, the file unchanged.
TEST(HistoryStore, AReadOnlyFileIsNotWritten) {
    // Permissions do not bind root, for whom the store would open as writable and the expectation
    // below would fail.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes a read-only file";
    }
    TempDir dir;
    const auto file = dir / "history.sqlite";
    { HistoryStore store(file, HistoryStore::Mode::Write); }
    // Replaces all permissions by reading for the owner. The store before has already made the
    // schema, so the missing right to write is the only thing in the way.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    HistoryStore store(file, HistoryStore::Mode::Write);
    EXPECT_EQ(store.Problem(), HistoryProblem::NotWritable);
}

TEST(HistoryWriter, WritesOnItsOwnThreadWhileAnotherConnectionHoldsTheFile) {
    TempDir dir;
    const auto file = dir / "history.sqlite";
    { HistoryStore create(file, HistoryStore::Mode::Write); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // Takes SQLite's write lock at once, where a plain BEGIN would wait for the first write. From
    // here until the COMMIT no other connection can write to the file.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    HistoryWriter writer(file);
    writer.BeginSession("link", "0.1.0.1");
    // If this call waited for the lock on the test's own thread, it would hold up the COMMIT
    // below, the very step that releases the lock.
    writer.RecordChanges(kInstrument, {Change("serial", "A", "B")}, "test");  // does not wait
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Comes after the lock is released: it waits for the queued rows to be written, which could
    // not happen while the other connection held the file.
    writer.Flush();
    // Having to wait for another program is not a problem to report.
    EXPECT_EQ(writer.TakeProblem(), std::nullopt);
    // Reads through a second connection while the writer is still open, so the row must have been
    // committed and not just queued.
    HistoryStore store(file, HistoryStore::Mode::Read);
    ASSERT_EQ(store.Changes({}).size(), 1U);
    EXPECT_EQ(store.Changes({})[0].change.newValue, "B");
}

}  // namespace
