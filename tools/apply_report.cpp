#include "tools/apply_report.h"

#include "resources/string_table.h"
#include "text/plain_text.h"

namespace {

using enum StringId;

// Each status with its text in the report and its row colour: differences highlighted.
struct StatusLook {
    const char* status;
    StringId text;
    const char* colour;
};
constexpr StatusLook kLooks[] = {
    {"same", kReportStatusSame, "#ffffff"},
    {"written", kReportStatusWritten, "#e2f4e2"},
    {"would-write", kReportStatusWouldWrite, "#fff6d5"},
    {"differs", kReportStatusDiffers, "#f8d0d0"},
    {"refused", kReportStatusRefused, "#f8d0d0"},
    {"not-written", kReportStatusNotWritten, "#f8d0d0"},
};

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

void Cell(std::string& html, std::string_view text, const char* tag = "td") {
    html += std::string("<") + tag + ">" + HtmlEscaped(text) + "</" + tag + ">";
}

std::string ScopeCaption(int channel) {
    return channel == commissioning::kInstrumentScope
               ? Text(kReportScopeDevice)
               : FillText(kReportScopeSensor, {static_cast<uint32_t>(channel + 1)});
}

void Table(std::string& html, const InstrumentReport& report) {
    html += "<h2>" + HtmlEscaped(report.target) + "</h2>\n<p>";
    html += HtmlEscaped(Text(kReportSerial) + ": " +
                        (report.serial.empty() ? Text(kReportSerialNotRead) : report.serial));
    html +=
        "<br>" + HtmlEscaped(Text(report.exitStatus == 0 ? kReportResultOk : kReportResultFailed));
    html +=
        " (" + HtmlEscaped(Text(kReportExitStatus)) + " " + std::to_string(report.exitStatus) + ")";
    if (report.linkLost) {
        html += "<br>" + HtmlEscaped(Text(kReportLinkLost));
    }
    if (!report.note.empty()) {
        html += "<br>" + HtmlEscaped(report.note);
    }
    html += "</p>\n";
    if (report.items.empty()) {
        return;
    }
    html += "<table>\n<tr>";
    for (const StringId column : {kReportColumnScope, kReportColumnItem, kReportColumnBefore,
                                  kReportColumnWanted, kReportColumnAfter, kReportColumnStatus}) {
        Cell(html, Text(column), "th");
    }
    html += "</tr>\n";
    for (const commissioning::ApplyItem& item : report.items) {
        const StatusLook& look = LookOf(item.status);
        html += std::string("<tr style=\"background:") + look.colour + "\">";
        Cell(html, ScopeCaption(item.channel));
        Cell(html, item.key);
        Cell(html, item.before);
        Cell(html, item.wanted);
        Cell(html, item.after);
        Cell(html, Text(look.text));
        html += "</tr>\n";
    }
    html += "</table>\n";
}

}  // namespace

std::string ScopeText(int channel) {
    return channel == commissioning::kInstrumentScope ? "device"
                                                      : "sensor " + std::to_string(channel + 1);
}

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

std::string ReportHtml(const std::string& title, const std::vector<InstrumentReport>& reports) {
    const std::string heading = HtmlEscaped(Text(kReportTitle) + ": " + title);
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + heading +
                       "</title>\n<style>body{font-family:sans-serif}table{border-collapse:"
                       "collapse}td,th{border:1px solid #888;padding:2px 6px;text-align:left}"
                       "</style></head><body>\n<h1>" +
                       heading + "</h1>\n";
    uint32_t failed = 0;
    for (const InstrumentReport& report : reports) {
        failed += report.exitStatus == 0 ? 0 : 1;
    }
    const auto count = static_cast<uint32_t>(reports.size());
    html +=
        "<p>" + HtmlEscaped(FillText(kReportCounts, {count, count - failed, failed})) + "</p>\n";
    for (const InstrumentReport& report : reports) {
        Table(html, report);
    }
    return html + "</body></html>\n";
}
