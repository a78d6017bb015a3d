/*
 * Saves an instrument's settings to a profile file and applies such a file to an instrument.
 * Saving reads the device and the chosen channels and writes the file only if all of them could be
 * read. Applying checks the profile, reads the instrument, plans items from the difference, writes
 * them, reads the same channels again and concludes each item from that second reading.
 * ReadInstrument, Plan, WriteItems and Concluded are the steps, tied together by the channel order
 * of the first reading. Both commands print one JSON object and fill an InstrumentReport for the
 * caller.
 */
#include "tools/profile_commands.h"

#include <algorithm>
#include <ostream>

#include "commissioning/apply_plan.h"
#include "commissioning/instrument_profile.h"
#include "commissioning/serial_number.h"
#include "domain/whole_file.h"
#include "text/whole_number.h"
#include "tools/cli_commands.h"
#include "tools/cli_history.h"
#include "tools/device_session.h"
#include "tools/file_report.h"
#include "tools/profile_json.h"

namespace {

using commissioning::ApplyItem;

// What was read of one channel.
struct ChannelRead {
    int channel = 0;
    SensorData sensor;
    // sensor and device are filled even when the read failed, so this has to be consulted before
    // they are relied on.
    bool sensorRead = false;
    DeviceData device;

    commissioning::SensorReadValues Values() const { return {sensor, sensorRead, device, true}; }
};

// "1,3" as channels 0 and 2; "all" as none, which means every channel the instrument has.
bool ParseChannels(const std::string& text, CliOptions& o, std::string& error) {
    // A later --sensors replaces an earlier one instead of adding to it.
    o.profileChannels.clear();
    if (text == "all") {
        return true;
    }
    size_t start = 0;
    // For "1,3" the parts start at 0 and 2, and the next start, 4, is past the end. The comparison
    // includes the size so that a trailing comma leaves an empty last part to be parsed, and is
    // not silently dropped.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const auto channel = WholeNumber(text.substr(start, comma - start), 1, kMaxChannels);
        if (!channel) {
            error = "bad --sensors " + text + ", expected channels 1..8 such as 1,3, or all";
            return false;
        }
        // Users count channels from 1, the code from 0. Repeated channels are kept as given.
        o.profileChannels.push_back(static_cast<int32_t>(*channel - 1));
        start = comma + 1;
    }
    return true;
}

// Reads one option at words[i] and moves i onto its value if it takes one; the caller's loop then
// steps past it. A valued option that stands last without its value ends as an unknown option.
bool ParseApplyOption(const std::vector<std::string>& words, size_t& i, CliOptions& o,
                      std::string& error) {
    const std::string& word = words[i];
    const bool valued = i + 1 < words.size();
    if (word == "--dry-run") {
        o.dryRun = true;
    } else if (word == "--with-link") {
        o.withLink = true;
    } else if (word == "--all-items") {
        o.allItems = true;
    } else if (word == "--serial-from" && valued) {
        o.serialFrom = WholeNumber(words[++i], 0, commissioning::kLargestSerial);
        if (!o.serialFrom) {
            error = "bad --serial-from " + words[i] + ", expected 0..99999999";
        }
    } else if (word == "--report" && valued && !words[i + 1].empty()) {
        o.reportPath = words[++i];
    } else {
        error = "bad apply-profile option " + word;
    }
    return error.empty();
}

// Channels named by the user are returned as they are, without comparing them with the
// instrument's count. Otherwise the count comes from the device block, or is kMaxChannels when
// that block was not read.
std::vector<int> ChannelsOf(const CliOptions& o, const DeviceData& device) {
    if (!o.profileChannels.empty()) {
        return {o.profileChannels.begin(), o.profileChannels.end()};
    }
    std::vector<int> all;
    const size_t count = device.deviceBlockValid ? ChannelCount(device.deviceBlock) : kMaxChannels;
    for (size_t channel = 0; channel < count; ++channel) {
        all.push_back(static_cast<int>(channel));
    }
    return all;
}

ChannelRead ReadChannel(DeviceSession& session, int channel) {
    Engine& engine = session.Device();
    ChannelRead read;
    read.channel = channel;
    // The sensor and device data are copied out right after this read, because the next channel's
    // read goes through the same engine.
    read.sensorRead = session.Run([&] { return engine.ReadSensor(channel); });
    auto engineData = engine.Data();
    read.sensor = engineData->sensorData;
    read.device = engineData->deviceData;
    return read;
}

// The device data as read; its block is valid only when the instrument answered.
DeviceData ReadDevice(DeviceSession& session) {
    return session.ReadDevice() ? session.Data() : DeviceData{};
}

std::string SerialOf(const DeviceData& device) {
    return device.serialNumberValid ? device.serialNumber : "";
}

// Reads on after a channel fails, so that the JSON and the error name each channel that could not
// be read. The JSON is printed whether or not a file was written.
int SaveProfile(DeviceSession& session, const CliOptions& o, std::ostream& out,
                InstrumentReport& report) {
    const DeviceData device = ReadDevice(session);
    bool finished = device.deviceBlockValid;
    report.serial = SerialOf(device);
    ProfileRecord profile;
    std::vector<int> channels;
    std::string unread;
    JsonWriter json;
    json.BeginObject().Field("operation", "save-profile").Key("sensors").BeginArray();
    if (finished) {
        profile.device = commissioning::DeviceProfileOf(device.deviceBlock, profile.device);
        channels = ChannelsOf(o, device);
        for (const int channel : channels) {
            const ChannelRead read = ReadChannel(session, channel);
            // A channel needs both its sensor data and its own block; with one of them missing its
            // profile would be incomplete.
            const bool taken =
                read.sensorRead && read.device.channelValid[static_cast<size_t>(channel)];
            if (taken) {
                profile.sensors[static_cast<size_t>(channel)] = commissioning::SensorProfileOf(
                    read.sensor, read.device.channelBlocks[static_cast<size_t>(channel)]);
            }
            finished = finished && taken;
            // Collected with leading blanks: if channels 2 and 5 fail, the text is " 2 5" and fits
            // straight after the colon of the message.
            unread += taken ? "" : " " + std::to_string(channel + 1);
            json.BeginObject().Field("channel", channel + 1).Field("read", taken).EndObject();
        }
    }
    json.EndArray();
    const std::string file = WithSerial(o.profileFile, device);
    // SaveProfileFile is not called at all after a failed read, so an incomplete profile does not
    // replace an existing file.
    const bool written =
        finished && SaveProfileFile(std::filesystem::path(file), profile, channels);
    if (!device.deviceBlockValid) {
        report.error =
            "the instrument on " + LinkText(o) + " could not be read (no connection or no answer)";
    } else if (!unread.empty()) {
        report.error = "these sensors could not be read:" + unread + "; no profile written";
    }
    json.Field("finished", finished).Field("serial", report.serial).Field("error", report.error);
    WriteRunFacts(json.Key("run"), RunFactsNow(o));
    json.Key("file").BeginObject().Field("name", file).Field("written", written).EndObject();
    WriteProfile(json.Key("profile"), profile, channels);
    out << json.EndObject().Text() << '\n';
    report.finished = finished;
    report.note = written ? "profile " + file : "no profile written";
    // A file that could not be written leaves finished true, since the reading did succeed, but
    // still gives the failing exit status.
    return finished && written ? kExitFinished : kExitNotFinished;
}

// The statuses of one write, by item, and whether the write ran to its end.
struct WriteResult {
    WriteStatusTable status{};
    // True from the start, so a part with nothing to write does not look like a lost link.
    bool finished = true;
};

// Each item takes what was read back of the same item.
void Conclude(std::vector<ApplyItem>& items, const std::vector<ApplyItem>& reread,
              const WriteStatusTable& status, bool dryRun) {
    for (ApplyItem& item : items) {
        const auto again = std::ranges::find(reread, item.key, &ApplyItem::key);
        // Items planned from the second reading carry the instrument's present value in before,
        // which is what this item calls after. An item without a counterpart there gets an empty
        // text.
        item.after = again != reread.end() ? again->before : "";
        commissioning::Conclude(item, status[item.statusItem], dryRun);
    }
}

bool AnyWrite(const std::vector<ApplyItem>& items) {
    return std::any_of(items.begin(), items.end(),
                       [](const ApplyItem& item) { return item.write; });
}

// Everything the apply reads: the instrument and each channel.
struct InstrumentRead {
    DeviceData device;
    bool deviceRead = false;
    std::vector<ChannelRead> channels;
};

// Without channels the options and the instrument's own count decide which are read. The second
// reading passes the list of the first, so that both have the same channels at the same index.
// When the device does not answer, no channel is tried.
InstrumentRead ReadInstrument(DeviceSession& session, const std::vector<int>* channels,
                              const CliOptions& o) {
    InstrumentRead read;
    read.device = ReadDevice(session);
    read.deviceRead = read.device.deviceBlockValid;
    if (session.history != nullptr) {
        session.history->See(session);  // before the sensor reads clear the device data
    }
    if (!read.deviceRead) {
        return read;
    }
    for (const int channel : channels ? *channels : ChannelsOf(o, read.device)) {
        read.channels.push_back(ReadChannel(session, channel));
    }
    return read;
}

// A write that stopped between its unlock and its lock may leave the instrument open for
// writing: writing back the device block as it is now closes the lock without changing
// anything. The link has just answered a read, so a few attempts are made while it settles.
bool CloseLock(DeviceSession& session, const DeviceData& now) {
    constexpr int kAttempts = 3;
    // Only the device block is marked for writing, with the values just read from the instrument.
    DeviceWriteSet close;
    close.deviceBlock = now.deviceBlock;
    close.writeDeviceBlock = true;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // The write has to run to its end and the lock item must not have failed; either one alone
        // does not show that the lock is closed.
        if (session.WriteDevice(close) &&
            session.WriteStatuses()[kLockItem] != WriteStatus::Failed) {
            return true;
        }
    }
    return false;
}

// The items of the instrument and of each channel read, and how their writes went.
struct ApplyPlan {
    std::vector<ApplyItem> device;
    std::vector<std::vector<ApplyItem>> channels;  // in the order of the channels read
    WriteResult deviceWrite;
    // Index k means the same channel here, in channels above and in InstrumentRead::channels.
    std::vector<WriteResult> channelWrites;
};

ApplyPlan Plan(const ProfileRecord& profile, const InstrumentRead& read,
               const commissioning::ApplyChoice& choice) {
    ApplyPlan plan;
    plan.device = commissioning::DeviceApplyItems(profile, read.device, choice);
    for (const ChannelRead& channel : read.channels) {
        plan.channels.push_back(
            commissioning::SensorApplyItems(profile, channel.channel, channel.Values(), choice));
    }
    // Each channel gets a default result now, so those that are skipped or not reached still have
    // one when the items are concluded.
    plan.channelWrites.resize(read.channels.size());
    return plan;
}

// Writes the items to write, the instrument's first, then each sensor's, until the
// instrument stops answering; true when it did.
bool WriteItems(DeviceSession& session, const ProfileRecord& profile,
                const commissioning::ProfileCoverage& held, const InstrumentRead& read,
                ApplyPlan& plan) {
    // With no item to write, the device is not sent anything, so a repeated apply does not unlock
    // it needlessly.
    if (AnyWrite(plan.device)) {
        const DeviceWriteSet set =
            commissioning::DeviceApplyWrite(profile, read.device, plan.device);
        plan.deviceWrite.finished = session.WriteDevice(set);
        plan.deviceWrite.status = session.WriteStatuses();
        // Recorded before the check for a lost link, so a write that broke off halfway is in the
        // history too, with the statuses it reached.
        if (session.history != nullptr) {
            session.history->RecordDeviceWrite(session, read.device, set, plan.deviceWrite.status);
        }
        if (!plan.deviceWrite.finished) {
            return true;
        }
    }
    for (size_t k = 0; k < read.channels.size(); ++k) {
        if (!AnyWrite(plan.channels[k])) {
            continue;
        }
        const ChannelRead& channel = read.channels[k];
        // The write sets are built from this channel's first reading together with the profile and
        // the planned items.
        const auto sets = commissioning::SensorApplyWrite(profile, channel.channel,
                                                          channel.Values(), plan.channels[k], held);
        WriteResult& write = plan.channelWrites[k];
        write.finished = session.Run([&] {
            return session.Device().WriteSensor(channel.channel, sets.sensor, sets.device);
        });
        write.status = session.WriteStatuses();
        if (session.history != nullptr) {
            session.history->RecordSensorWrite(session, channel.channel, channel.sensor, sets,
                                               write.status, channel.device);
        }
        if (!write.finished) {
            // The channels after this one are left unwritten and keep their default statuses.
            return true;
        }
    }
    return false;
}

// Every item with what was read back and the status it ends with.
std::vector<ApplyItem> Concluded(ApplyPlan& plan, const ProfileRecord& profile,
                                 const commissioning::ApplyChoice& choice,
                                 const InstrumentRead& after, bool dryRun) {
    // The items are planned a second time, now from the second reading, only to learn the present
    // values.
    Conclude(plan.device, commissioning::DeviceApplyItems(profile, after.device, choice),
             plan.deviceWrite.status, dryRun);
    std::vector<ApplyItem> items = plan.device;
    for (size_t k = 0; k < plan.channels.size(); ++k) {
        std::vector<ApplyItem> reread;
        // If the instrument did not answer the second time there are no channels in after; reread
        // stays empty and so does each item's value read back.
        if (k < after.channels.size()) {
            const ChannelRead& read = after.channels[k];
            reread = commissioning::SensorApplyItems(profile, read.channel, read.Values(), choice);
        }
        Conclude(plan.channels[k], reread, plan.channelWrites[k].status, dryRun);
        items.insert(items.end(), plan.channels[k].begin(), plan.channels[k].end());
    }
    return items;
}

// A profile with faults is named fault by fault and nothing is sent; true then.
bool Refused(const std::vector<commissioning::ProfileFault>& faults, const CliOptions& o,
             JsonWriter& json, std::ostream& err, InstrumentReport& report) {
    if (faults.empty()) {
        return false;
    }
    WriteProfileFaults(json.Key("faults"), faults);
    PrintProfileFaults(o.profileFile, faults, err);
    err << "tarvik-cli: the profile has faults, nothing sent\n";
    // The report repeats the faults in one line, each closed by a semicolon.
    report.note = "profile refused:";
    for (const commissioning::ProfileFault& fault : faults) {
        report.note += " " + commissioning::FaultText(fault) + ";";
    }
    return true;
}

// The faults of the sensor parts applied over what the channels hold.
std::vector<commissioning::ProfileFault> AppliedFaults(const commissioning::ProfileFile& file,
                                                       const InstrumentRead& read) {
    std::vector<commissioning::ProfileFault> faults;
    // An instrument that did not answer has no channels here and so no faults; the apply then goes
    // on to report the failed read.
    for (const ChannelRead& channel : read.channels) {
        const auto found =
            commissioning::AppliedFaults(file.record, channel.channel, channel.Values(), file.held);
        faults.insert(faults.end(), found.begin(), found.end());
    }
    return faults;
}

// Why an apply did not finish, in words; empty when it did.
std::string ApplyError(const CliOptions& o, bool read, bool lostWhileWriting, bool readBack) {
    // Tested in the order of the run, so the earliest failure is the one reported: a link lost
    // while writing is named even when the second reading failed as well.
    if (!read) {
        return "the instrument on " + LinkText(o) +
               " could not be read (no connection or no answer); nothing was written";
    }
    if (lostWhileWriting) {
        return "the instrument stopped answering while it was written; the items after that "
               "were not written";
    }
    if (!readBack) {
        return "the instrument stopped answering after it was written; nothing could be read "
               "back";
    }
    return {};
}

// The HTML report, when one is asked for; false when it could not be written.
bool WriteReport(const CliOptions& o, const InstrumentReport& report, JsonWriter& json) {
    if (!o.reportPath) {
        return true;
    }
    return WriteFileReport(
        json, "report", *o.reportPath,
        WriteWholeFile(std::filesystem::path(*o.reportPath),
                       ReportHtml("apply-profile " + o.profileFile, {report}, RunFactsNow(o))));
}

// Applies a profile in a fixed order: faults of the file, first reading, faults against that
// reading, plan, write, second reading, verdict. Nothing is written until both fault checks have
// passed. A failed read does not return early, so the JSON and the report still explain it.
int ApplyProfile(DeviceSession& session, const CliOptions& o, std::ostream& out, std::ostream& err,
                 InstrumentReport& report) {
    const commissioning::ProfileFile file = commissioning::ReadProfileFile(o.profileFile);
    if (!file.read) {
        err << "tarvik-cli: cannot read " << o.profileFile << '\n';
        return kExitNotFinished;
    }
    const ProfileRecord& profile = file.record;
    JsonWriter json;
    json.BeginObject().Field("operation", "apply-profile").Field("profile", o.profileFile);
    // Checked before the instrument is contacted, since these faults lie in the file alone.
    if (Refused(file.faults, o, json, err, report)) {
        out << json.EndObject().Text() << '\n';
        return kExitUsage;
    }
    const InstrumentRead before = ReadInstrument(session, nullptr, o);
    report.serial = SerialOf(before.device);
    // This check needs the values the channels hold, so it can only come after the reading, but it
    // still precedes the first write.
    if (Refused(AppliedFaults(file, before), o, json, err, report)) {
        out << json.EndObject().Text() << '\n';
        return kExitUsage;
    }
    commissioning::ApplyChoice choice;
    choice.allItems = o.allItems;
    choice.withLink = o.withLink;
    choice.held = file.held;
    if (o.serialFrom) {
        choice.serial = commissioning::SerialText(*o.serialFrom);
    }
    ApplyPlan plan = Plan(profile, before, choice);
    // The conditions run left to right: WriteItems is reached only when the device answered and
    // this is no dry run. In the other cases linkLost is false.
    const bool linkLost =
        before.deviceRead && !o.dryRun && WriteItems(session, profile, file.held, before, plan);
    std::vector<int> channels;
    for (const ChannelRead& read : before.channels) {
        channels.push_back(read.channel);
    }
    // A dry run changes nothing, so the first reading serves as the second and the instrument is
    // not read again.
    const InstrumentRead after = o.dryRun ? before : ReadInstrument(session, &channels, o);
    // Stays empty when no attempt was needed or possible, and is then written as null; false means
    // that the attempts failed.
    std::optional<bool> lockClosed;
    if (linkLost && after.deviceRead) {
        lockClosed = CloseLock(session, after.device);
    }
    report.items = Concluded(plan, profile, choice, after, o.dryRun);
    const bool readBack = o.dryRun || after.deviceRead;
    // An instrument that was not read does not count as wanted, whatever its items say.
    const bool asWanted = before.deviceRead && commissioning::AllAsWanted(report.items);
    // Silence after a complete write counts as a lost link too, because the result cannot be
    // confirmed.
    report.linkLost = before.deviceRead && (linkLost || !readBack);
    report.finished = before.deviceRead && !report.linkLost;
    report.error = ApplyError(o, before.deviceRead, linkLost, readBack);
    report.exitStatus = asWanted ? kExitFinished : kExitNotFinished;
    json.Field("dryRun", o.dryRun)
        .Field("serial", report.serial)
        .Field("finished", report.finished)
        .Field("linkLost", report.linkLost)
        .Field("error", report.error)
        .Field("lockClosed", lockClosed)
        .Field("asWanted", asWanted);
    WriteRunFacts(json.Key("run"), RunFactsNow(o));
    WriteApplyItems(json.Key("items"), report.items);
    // Before the JSON is closed and printed, because the outcome of the report file is written
    // into it.
    const bool reported = WriteReport(o, report, json);
    out << json.EndObject().Text() << '\n';
    // A report that could not be written fails the command even if the instrument holds all that
    // was wanted.
    return reported ? report.exitStatus : kExitNotFinished;
}

}  // namespace

// The serial path wins when it is set. Otherwise the address is taken apart from its highest byte
// down, with a dot after each of the first three numbers and a colon before the port.
std::string LinkText(const CliOptions& o) {
    if (o.serialPath) {
        return "serial " + *o.serialPath;
    }
    const uint32_t address = o.tcpAddress.value_or(0);
    std::string text = "tcp ";
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += std::to_string((address >> shift) & 0xFF) + (shift > 0 ? "." : ":");
    }
    return text + std::to_string(o.tcpPort);
}

// False means the words are not a complete profile command, which includes one without a file
// name. A bad option returns true with error set, so the caller has to look at both. There must be
// at least one word, and error must be empty on entry or the options are not read.
bool ParseProfileCommand(const std::vector<std::string>& words, CliOptions& o, std::string& error) {
    const std::string& name = words[0];
    if ((name != "save-profile" && name != "apply-profile") || words.size() < 2 ||
        words[1].empty()) {
        return false;
    }
    o.command = name == "save-profile" ? CliCommand::SaveProfile : CliCommand::ApplyProfile;
    o.profileFile = words[1];
    // Stops at the first error, so a later option cannot overwrite its message.
    for (size_t i = 2; i < words.size() && error.empty(); ++i) {
        if (words[i] == "--sensors" && i + 1 < words.size()) {
            ParseChannels(words[++i], o, error);
        } else if (o.command == CliCommand::ApplyProfile) {
            ParseApplyOption(words, i, o, error);
        } else {
            error = "bad save-profile option " + words[i];
        }
    }
    return true;
}

bool IsProfileCommand(CliCommand command) {
    return command == CliCommand::SaveProfile || command == CliCommand::ApplyProfile;
}

int RunProfileCommand(DeviceSession& session, const CliOptions& o, std::ostream& out,
                      std::ostream& err, InstrumentReport* report) {
    // Stands in when the caller wants no report, so both commands can fill one without checking. A
    // caller's own report keeps the target it came with.
    InstrumentReport own;
    own.target = LinkText(o);
    InstrumentReport& kept = report ? *report : own;
    const int status = o.command == CliCommand::SaveProfile
                           ? SaveProfile(session, o, out, kept)
                           : ApplyProfile(session, o, out, err, kept);
    // Set last, because ApplyProfile may return a failure for its report file after it has stored
    // its own status.
    kept.exitStatus = status;
    return status;
}

// Puts the serial number in place of the first kSerialMark in the name; a name without the mark is
// returned unchanged.
std::string WithSerial(const std::string& fileName, const DeviceData& device) {
    const size_t mark = fileName.find(kSerialMark);
    if (mark == std::string::npos) {
        return fileName;
    }
    std::string serial = device.serialNumberValid ? device.serialNumber : "unknown";
    for (char& c : serial) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                           (c >= 'a' && c <= 'z') || c == '-' || c == '_';
        // Other characters become underscores, so that a slash in the serial cannot turn into a
        // directory: "12/A 7" gives "12_A_7".
        c = plain ? c : '_';
    }
    // A serial that is valid but empty is named "unknown" as well, so the mark does not vanish
    // without a trace.
    return fileName.substr(0, mark) + (serial.empty() ? "unknown" : serial) +
           fileName.substr(mark + kSerialMark.size());
}
