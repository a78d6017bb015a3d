// Fuzz entry for the sensor's answers: the assembly of a line from the wire bytes as they
// arrive in pieces, and the parsing of answers: prefix match, splitting into fields, lists
// and semicolon fields, and the numbers read from the fields. Input: a byte choosing the
// field count (1..4) and the size of the pieces (1..64), then the bytes, parsed as an answer
// text and assembled as they came from the wire, the line so assembled parsed in turn.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "modbus/sensor_line.h"
#include "modbus/sensor_vocabulary.h"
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

void ParseAnswer(std::string_view text, size_t k) {
    SplitIntoFields(text, k);
    SplitIntoList(text);
    SplitAtSemicolons(text);
    MatchPrefix(text);
}

// The bytes come in pieces, as a read of the link hands them over, until the line ends or
// reaches the longest a line may be; an ended line is parsed as an answer.
void AssembleLine(std::string_view wire, size_t piece, size_t k) {
    std::vector<uint8_t> line;
    bool ended = false;
    while (!ended && line.size() < kSensorLineMax && !wire.empty()) {
        const size_t take = std::min({piece, wire.size(), kSensorLineMax - line.size()});
        line.insert(line.end(), wire.begin(), wire.begin() + static_cast<std::ptrdiff_t>(take));
        wire.remove_prefix(take);
        ended = SensorLineEnded(line);
        const size_t whole = SensorLineWholeLength(line);
        Check(ended ? whole == line.size() : whole == std::min(line.size() + 1, kSensorLineMax));
    }
    if (!ended) {
        return;
    }
    Check(line.size() > kSensorLineEnd.size());
    const std::span<const uint8_t> body(line.data(), line.size() - kSensorLineEnd.size());
    const std::string text = SensorLineText(body);
    Check(text.find('\0') == std::string::npos);
    Check(std::equal(text.begin(), text.end(), body.begin(),
                     [](char c, uint8_t byte) { return static_cast<uint8_t>(c) == byte; }));
    Check(text.size() == body.size() || body[text.size()] == 0);
    ParseAnswer(text, k);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const size_t k = data[0] % 4 + 1;
    const size_t piece = data[0] / 4 + 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    ParseAnswer(text, k);
    AssembleLine(text, piece, k);
    return 0;
}
