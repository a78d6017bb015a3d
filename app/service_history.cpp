/*
 * Connects the history writer with the instrument the engine has identified. Calibrations and
 * journals pass through InstrumentLocked, which also begins the writer's session and announces a
 * new instrument, so it has to run before the writer gets the record. With no instrument the
 * record is dropped, and leftOut_ keeps that until TakeProblemText tells it. Forget ends the
 * session, so the next instrument identified begins a new one.
 */
#include "app/service_history.h"

#include <arpa/inet.h>

#include <utility>

#include "config/settings_store.h"
#include "device/engine.h"
#include "history/change_rows.h"
#include "history/history_path.h"
#include "history/history_texts.h"
#include "history/journal_archive.h"
#include "resources/string_table.h"

namespace {

// Not owned: it points to the instance constructed last and is null once that one is destroyed.
ServiceHistory* current = nullptr;

constexpr const char* kSection = "History";
constexpr const char* kFileKey = "File";
constexpr const char* kSource = "tarvik-setup";

// A serial link on port 3 at 9600 baud gives "COM3 9600"; a network link gives the address, the
// TCP port and the unit.
std::string LinkText(const Engine& engine) {
    if (engine.linkType == LinkType::Serial) {
        return "COM" + std::to_string(engine.comPort) + " " + std::to_string(engine.baudRate);
    }
    // The engine keeps the address in host byte order, while inet_ntop expects network order;
    // without htonl a little-endian machine would print the bytes reversed.
    in_addr address{htonl(engine.ipAddress)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return std::string(text) + ":" + std::to_string(engine.tcpPort) + " unit " +
           std::to_string(engine.unitId);
}

}  // namespace

// path_ is declared before writer_, so it is already filled when the writer receives it.
ServiceHistory::ServiceHistory(std::optional<std::filesystem::path> path)
    : path_(std::move(path)), writer_(path_) {
    current = this;
}

ServiceHistory::~ServiceHistory() {
    // A newer instance may have become the current one, and it must stay so.
    if (current == this) {
        current = nullptr;
    }
}

ServiceHistory* ServiceHistory::Current() {
    return current;
}

std::optional<std::filesystem::path> ServiceHistory::PathOf(const ISettingsStore& store) {
    const std::string file = store.ReadString(kSection, kFileKey, "");
    return file.empty() ? DefaultHistoryPath() : std::optional<std::filesystem::path>(file);
}

// Not every operation reads the serial number again: the instrument stays the one last
// identified, with the version last read of it.
std::optional<InstrumentSeen> ServiceHistory::InstrumentLocked(const DeviceData& device,
                                                               const Engine& engine) {
    auto instrument = InstrumentOf(device, LinkText(engine));
    if (!instrument) {
        return seen_;
    }
    // A reading without a version text would otherwise overwrite the version known for the same
    // serial number when seen_ is assigned below.
    if (seen_ && seen_->serial == instrument->serial && instrument->versionText.empty()) {
        instrument->versionText = seen_->versionText;
        instrument->firmware = seen_->firmware;
    }
    // An empty seen_ means that no session is open, so one begins before the instrument is
    // announced in it.
    if (!seen_) {
        writer_.BeginSession(instrument->link, TARVIK_TOOL_VERSION);
    }
    if (!seen_ || seen_->serial != instrument->serial) {
        writer_.SeeInstrument(*instrument);  // the first time it is identified
    }
    seen_ = instrument;
    return seen_;
}

std::optional<InstrumentSeen> ServiceHistory::Instrument(Engine& engine) {
    // The view is held in a variable because InstrumentLocked works on a reference into it.
    auto engineData = engine.Data();
    return InstrumentLocked(engineData->deviceData, engine);
}

void ServiceHistory::Forget(Engine& engine) {
    auto engineData = engine.Data();
    // The serial number still in the engine's data belongs to the old link and must not identify
    // whatever answers on the new one.
    engineData->deviceData.serialNumberValid = false;
    // The exchange clears seen_ and tells whether it was set, so EndSession is called only for a
    // session that was begun.
    if (std::exchange(seen_, std::nullopt)) {
        writer_.EndSession();
    }
}

void ServiceHistory::RecordChanges(const InstrumentSeen& instrument, std::vector<ChangeRow> changes,
                                   std::string source) {
    if (!changes.empty()) {
        // The parentheses join the separator to the std::string first, as two character pointers
        // cannot be added. A source "x" becomes "tarvik-setup: x".
        writer_.RecordChanges(instrument, std::move(changes), kSource + (": " + source));
    }
}

std::optional<InstrumentSeen> ServiceHistory::NoteLeftOut(
    std::optional<InstrumentSeen> instrument) {
    // An earlier omission stays noted until it is told; with no path nothing is kept anyway, so
    // nothing counts as left out.
    leftOut_ |= !instrument && path_.has_value();
    return instrument;
}

std::optional<InstrumentSeen> ServiceHistory::RecordingInstrument(Engine& engine) {
    return NoteLeftOut(Instrument(engine));
}

void ServiceHistory::RecordCalibration(Engine& engine, CalibrationRow calibration) {
    if (const auto instrument = RecordingInstrument(engine)) {
        writer_.RecordCalibration(*instrument, std::move(calibration), kSource);
    }
}

void ServiceHistory::ArchiveJournal(Engine& engine, HistoryJournal journal,
                                    const JournalRing& ring) {
    if (const auto instrument = NoteLeftOut(InstrumentLocked(engine.Data()->deviceData, engine))) {
        writer_.ArchiveJournal(*instrument, journal, ArchivedRecords(ring));
    }
}

std::optional<std::string> ServiceHistory::TakeProblemText() {
    // A problem of the writer is told first; leftOut_ stays set meanwhile and is told by a later
    // call.
    if (const auto problem = writer_.TakeProblem()) {
        return std::string(HistoryProblemText(*problem));
    }
    if (std::exchange(leftOut_, false)) {
        return std::string(StringText(StringId::kHistoryNotIdentified));
    }
    return std::nullopt;
}
