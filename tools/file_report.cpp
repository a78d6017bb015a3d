/*
 * Records the outcome of a file write as JSON fields and hands the written flag back; the keyed
 * form opens its own object, the other adds to one already open.
 */
#include "tools/file_report.h"

bool WriteFileReport(JsonWriter& json, std::string_view key, const std::string& file,
                     const WholeFileResult& result) {
    json.Key(key).BeginObject().Field("file", file);
    WriteFileOutcome(json, result);
    json.EndObject();
    return result.Written();
}

bool WriteFileOutcome(JsonWriter& json, const WholeFileResult& result) {
    json.Field("written", result.Written());
    if (!result.Written()) {
        json.Field("error", result.Reason());
    } else if (result.outcome == WholeFileOutcome::WrittenInPlace) {
        json.Field("inPlace", true);
    }
    return result.Written();
}
