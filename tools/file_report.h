#pragma once

#include <string>
#include <string_view>

#include "domain/whole_file.h"
#include "tools/json_writer.h"

// A file the client wrote, under key in its answer: "file" and "written", with "error" (the
// system's reason, "read-only file" for one it kept) when it was not written, and
// "inPlace" when its folder took no new file and the file itself was rewritten. True when
// the file was written.
bool WriteFileReport(JsonWriter& json, std::string_view key, const std::string& file,
                     const WholeFileResult& result);
// The same fields but "file", inside an object the caller opened.
bool WriteFileOutcome(JsonWriter& json, const WholeFileResult& result);
