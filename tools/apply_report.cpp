/*
 * Turns the results of a run over several instruments into an HTML report, and its facts and items
 * into JSON. ReportHtml writes the heading, the facts of the run and the counts, then calls Table
 * for each instrument. The HTML shows texts from the string table, while the JSON keeps fixed
 * English words and the raw status. Helpers such as Outcome, Facts and Counts return plain text,
 * which is escaped once, where it joins the page. A dry run changes the titles, the counts and the
 * columns.
 */
#include "tools/apply_report.h"

#include <algorithm>
#include <chrono>

#include "domain/date_time.h"
#include "resources/string_table.h"
#include "text/plain_text.h"
#include "text/program_version.h"
#include "transport/serial_access.h"

namespace {

using enum StringId;

// Each status with its text in the report and its row colour: differences highlighted.
struct StatusLook {
    // Must match the item's status letter for letter, as LookOf and WouldWrite compare whole
    // strings.
    const char* status;
    StringId text;
    const char* colour;
};
// The last entry also serves statuses that are not listed, so the order matters at the end of the
// table.
constexpr StatusLook kLooks[] = {
    {"same", kReportStatusSame, "#ffffff"},
    {"written", kReportStatusWritten, "#e2f4e2"},
    {"would-write", kReportStatusWouldWrite, "#fff6d5"},
    {"differs", kReportStatusDiffers, "#f8d0d0"},
    {"refused", kReportStatusRefused, "#f8d0d0"},
    {"answer-lost", kReportStatusAnswerLost, "#e2f4e2"},
    {"not-in-profile", kReportStatusNotInProfile, "#eeeeee"},
    {"not-read", kReportStatusNotRead, "#f8d0d0"},
    {"not-written", kReportStatusNotWritten, "#f8d0d0"},
};

// The reference points into the constant table, so it stays valid. An unknown status looks like
// "not-written" and is highlighted instead of being passed over.
const StatusLook& LookOf(const std::string& status) {
    for (const StatusLook& look : kLooks) {
        if (status == look.status) {
            return look;
        }
    }
    return kLooks[std::size(kLooks) - 1];
}

std::string Text(StringId id) {
    return std::string(StringText(id));
}

// Escapes the text but puts the tag in as it is, so the tag must be a plain element name from the
// code.
void Cell(std::string& html, std::string_view text, const char* tag = "td") {
    html += std::string("<") + tag + ">" + HtmlEscaped(text) + "</" + tag + ">";
}

// Channels count from 0 and are shown from 1: channel 0 is sensor 1. The instrument scope has to
// be tested first, as it is no sensor's number.
std::string ScopeCaption(int channel) {
    return channel == commissioning::kInstrumentScope
               ? Text(kReportScopeDevice)
               : FillText(kReportScopeSensor, {static_cast<uint32_t>(channel + 1)});
}

size_t WouldWrite(const InstrumentReport& report) {
    return static_cast<size_t>(std::count_if(
        report.items.begin(), report.items.end(),
        [](const commissioning::ApplyItem& item) { return item.status == "would-write"; }));
}

// What came of one instrument: in a dry run how many values would be written, else whether
// everything reads back as wanted.
std::string Outcome(const InstrumentReport& report, bool dryRun) {
    // An error outranks the rest: with it neither the dry-run count nor the exit status is shown.
    // The error text goes in unescaped, because Table escapes the whole line.
    if (!report.error.empty()) {
        return Text(kReportNotFinished) + ": " + report.error;
    }
    if (dryRun) {
        return FillText(kReportDryRunWrites, {static_cast<uint32_t>(WouldWrite(report))});
    }
    return Text(report.exitStatus == 0 ? kReportResultOk : kReportResultFailed) + " (" +
           Text(kReportExitStatus) + " " + std::to_string(report.exitStatus) + ")";
}

void Table(std::string& html, const InstrumentReport& report, bool dryRun) {
    html += "<h2>" + HtmlEscaped(report.target) + "</h2>\n<p>";
    html += HtmlEscaped(Text(kReportSerial) + ": " +
                        (report.serial.empty() ? Text(kReportSerialNotRead) : report.serial));
    html += "<br>" + HtmlEscaped(Outcome(report, dryRun));
    if (report.linkLost) {
        html += "<br>" + HtmlEscaped(Text(kReportLinkLost));
    }
    if (!report.note.empty()) {
        html += "<br>" + HtmlEscaped(report.note);
    }
    html += "</p>\n";
    // An instrument without items still gets its heading and outcome, but no empty table.
    if (report.items.empty()) {
        return;
    }
    // A dry run has nothing read back: what it would write stands in the column "wanted".
    std::vector<StringId> columns = {kReportColumnScope, kReportColumnItem, kReportColumnBefore,
                                     kReportColumnWanted};
    // The same condition decides the cell in each row below. Both must change together, or the
    // statuses slide under the wrong heading: five columns in a dry run, six otherwise.
    if (!dryRun) {
        columns.push_back(kReportColumnAfter);
    }
    columns.push_back(kReportColumnStatus);
    html += "<table>\n<tr>";
    for (const StringId column : columns) {
        Cell(html, Text(column), "th");
    }
    html += "</tr>\n";
    for (const commissioning::ApplyItem& item : report.items) {
        const StatusLook& look = LookOf(item.status);
        // The colour is not escaped; it comes from the constant table and not from the item.
        html += std::string("<tr style=\"background:") + look.colour + "\">";
        Cell(html, ScopeCaption(item.channel));
        Cell(html, item.key);
        Cell(html, item.before);
        Cell(html, item.wanted);
        if (!dryRun) {
            Cell(html, item.after);
        }
        Cell(html, Text(look.text));
        html += "</tr>\n";
    }
    html += "</table>\n";
}

std::string Facts(const RunFacts& facts) {
    return Text(kReportWhen) + ": " + facts.date + " " + facts.time + "; " + Text(kReportVersion) +
           ": " + facts.version + "; " + Text(kReportUser) + ": " + facts.user + "; " +
           Text(kReportPacing) + ": " +
           Text(facts.pacing == "fast" ? kReportPacingFast : kReportPacingStandard);
}

std::string Counts(const std::vector<InstrumentReport>& reports, bool dryRun) {
    const auto count = static_cast<uint32_t>(reports.size());
    uint32_t good = 0;
    for (const InstrumentReport& report : reports) {
        // A dry run has written nothing to judge, so an instrument counts as good when it finished
        // without an error; otherwise the exit status decides.
        good += (dryRun ? report.error.empty() && report.finished : report.exitStatus == 0) ? 1 : 0;
    }
    // Total, good and the rest, in the order the text's placeholders are filled: three instruments
    // with one failure give 3, 2 and 1.
    return FillText(dryRun ? kReportDryRunCounts : kReportCounts, {count, good, count - good});
}

}  // namespace

// The JSON counterpart of ScopeCaption: fixed words that do not come from the string table, with
// the same step from channel 0 to "sensor 1".
std::string ScopeText(int channel) {
    return channel == commissioning::kInstrumentScope ? "device"
                                                      : "sensor " + std::to_string(channel + 1);
}

// Writes one complete array as the next value, so the writer must already stand where a value may
// go.
void WriteApplyItems(JsonWriter& json, const std::vector<commissioning::ApplyItem>& items) {
    json.BeginArray();
    for (const commissioning::ApplyItem& item : items) {
        json.BeginObject()
            .Field("scope", ScopeText(item.channel))
            .Field("key", item.key)
            .Field("before", item.before)
            .Field("wanted", item.wanted)
            .Field("after", item.after)
            .Field("status", item.status)
            .EndObject();
    }
    json.EndArray();
}

RunFacts RunFactsNow(const CliOptions& options) {
    // The clock is read once for both texts; two readings around midnight could pair the old date
    // with the new time.
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    RunFacts facts;
    facts.date = FormatSeconds(now, "%Y-%m-%d");
    facts.time = FormatSeconds(now, "%H:%M:%S");
    facts.version = std::string(ProductVersion());
    facts.user = CurrentUserName();
    // These exact words matter: Facts compares with "fast" to choose the caption.
    facts.pacing = options.fastPacing ? "fast" : "standard";
    facts.dryRun = options.dryRun;
    return facts;
}

void WriteRunFacts(JsonWriter& json, const RunFacts& facts) {
    json.BeginObject()
        .Field("date", facts.date)
        .Field("time", facts.time)
        .Field("version", facts.version)
        .Field("user", facts.user)
        .Field("pacing", facts.pacing)
        .Field("dryRun", facts.dryRun)
        .EndObject();
}

std::string ReportHtml(const std::string& title, const std::vector<InstrumentReport>& reports,
                       const RunFacts& facts) {
    // Escaped here once, because the heading is used twice below, in the page title and in the h1.
    // Escaping it again there would show the references as text.
    const std::string heading =
        HtmlEscaped((facts.dryRun ? Text(kReportDryRunTitle) : Text(kReportTitle)) + ": " + title);
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + heading +
                       "</title>\n<style>body{font-family:sans-serif}table{border-collapse:"
                       "collapse}td,th{border:1px solid #888;padding:2px 6px;text-align:left}"
                       "</style></head><body>\n<h1>" +
                       heading + "</h1>\n";
    html += "<p>" + HtmlEscaped(Facts(facts)) + "</p>\n";
    html += "<p>" + HtmlEscaped(Counts(reports, facts.dryRun)) + "</p>\n";
    // The sections follow the order of the reports passed in.
    for (const InstrumentReport& report : reports) {
        Table(html, report, facts.dryRun);
    }
    return html + "</body></html>\n";
}
