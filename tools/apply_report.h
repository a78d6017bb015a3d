#pragma once

#include <string>
#include <vector>

#include "commissioning/apply_plan.h"
#include "tools/json_writer.h"

// What a command did on one instrument, for the JSON and the printable HTML report: the
// items of a profile applied, or only how the command ended.
struct InstrumentReport {
    std::string target;  // the link, as given
    std::string serial;  // the instrument's serial number, when read
    bool finished = false;
    bool linkLost = false;  // the instrument stopped answering while it was written
    std::string note;       // what else there is to say, or nothing
    int exitStatus = 0;
    std::vector<commissioning::ApplyItem> items;
};

// The items as an array of objects with scope, key, before, wanted, after and status.
void WriteApplyItems(JsonWriter& json, const std::vector<commissioning::ApplyItem>& items);
// "device" for the instrument's own items, "sensor N" (1..8) for a channel's.
std::string ScopeText(int channel);

// A page an engineer can print: a table per instrument, the items that were not as wanted
// highlighted. Every text from outside is escaped.
std::string ReportHtml(const std::string& title, const std::vector<InstrumentReport>& reports);
