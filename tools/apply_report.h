#pragma once

#include <string>
#include <vector>

#include "commissioning/apply_plan.h"
#include "tools/cli_options.h"
#include "tools/json_writer.h"

// What a command did on one instrument, for the JSON and the printable HTML report: the
// items of a profile applied, or only how the command ended.
struct InstrumentReport {
    std::string target;  // the link, as given
    std::string serial;  // the instrument's serial number, when read
    bool finished = false;
    bool linkLost = false;  // the instrument stopped answering while it was written
    std::string error;      // why it did not finish, in words; empty when it did
    std::string note;       // what else there is to say, or nothing
    int exitStatus = 0;
    std::vector<commissioning::ApplyItem> items;
};

// The items as an array of objects with scope, key, before, wanted, after and status.
void WriteApplyItems(JsonWriter& json, const std::vector<commissioning::ApplyItem>& items);
// "device" for the instrument's own items, "sensor N" (1..8) for a channel's.
std::string ScopeText(int channel);

// What a report and a JSON say of the run itself: when (UTC), the tool's version, the user,
// the pacing chosen, and whether it was a dry run.
struct RunFacts {
    std::string date;  // YYYY-MM-DD
    std::string time;  // HH:MM:SS
    std::string version;
    std::string user;
    std::string pacing;  // "standard" or "fast"
    bool dryRun = false;
};
RunFacts RunFactsNow(const CliOptions& options);
// "run": {"date", "time", "version", "user", "pacing", "dryRun"}.
void WriteRunFacts(JsonWriter& json, const RunFacts& facts);

// A page an engineer can print: the run's facts, then a table per instrument, the items that
// were not as wanted highlighted. A dry run says so in its title, counts the instruments read
// and shows what would be written. Every text from outside is escaped.
std::string ReportHtml(const std::string& title, const std::vector<InstrumentReport>& reports,
                       const RunFacts& facts);
