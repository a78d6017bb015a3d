// Fuzz entry for the parsing of sensor answers: prefix match, splitting into fields, lists
// and semicolon fields, and the numbers read from the fields. Input: a byte choosing the
// field count (1..4), then the answer text.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "modbus/text_fields.h"
#include "text/number_text.h"
#include "text/plain_text.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool Trimmed(const std::string& text) {
    return TrimBlanks(text) == text;
}

void SplitIntoFields(std::string_view text, size_t k) {
    std::vector<std::string> fields(k, "old");
    const bool ok = SplitFields(text, fields);
    size_t total = 0;
    for (size_t i = 0; i < k; ++i) {
        Check(Trimmed(fields[i]));
        Check(ok || fields[i].empty());
        Check(i + 1 == k || fields[i].find(',') == std::string::npos);
        total += fields[i].size();
        const std::optional<double> whole = WholeDecimalText(fields[i]);
        Check(!whole || ParseDoubleText(fields[i]) == *whole);
        ParseFloatText(fields[i]);
        ParseIntText(fields[i]);
    }
    Check(total <= text.size());
}

void SplitIntoList(std::string_view text) {
    const std::vector<std::string> items = SplitList(text);
    const size_t commas = static_cast<size_t>(std::count(text.begin(), text.end(), ','));
    Check(items.size() <= commas + 1);
    for (const std::string& item : items) {
        Check(Trimmed(item));
    }
}

void SplitAtSemicolons(std::string_view text) {
    std::array<std::string, 3> fields{"a", "b", "c"};
    const bool found = SplitSemicolons(text, fields);
    for (const std::string& field : fields) {
        Check(Trimmed(field));
    }
    Check(found || fields[0].empty());
}

void MatchPrefix(std::string_view text) {
    std::string rest = "unchanged";
    const bool matched = RestAfterPrefix(text, "@RAID", rest);
    Check(matched == text.starts_with("@RAID"));
    Check(matched ? rest == TrimBlanks(text.substr(5)) : rest == "unchanged");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t k = data[0] % 4 + 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    SplitIntoFields(text, k);
    SplitIntoList(text);
    SplitAtSemicolons(text);
    MatchPrefix(text);
    return 0;
}
