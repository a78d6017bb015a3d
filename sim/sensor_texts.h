#pragma once

#include <cstdint>
#include <string_view>

// The sensor text protocol as the simulated instrument and its sensors speak it: every
// request line they serve, the answer prefix they reply with and, for the readings that
// have one, the prefix of the error answer. Kept apart from the tool's vocabulary: the
// simulator is the tool's peer, so a wrong character in a text on either side shows as a
// failed exchange instead of passing unseen.
namespace sim {

// Which access code a request carries as its first argument.
enum class TextCode : uint8_t { None, Manufacturer, Calibration };

// What the simulated side does with a request.
enum class TextAction : uint8_t {
    Read,                 // answers a stored or measured value
    Store,                // stores the values and answers them back
    StoreAndRestartLog,   // as Store, and the heater log starts a new run
    CalibratePoint,       // takes the given concentration and the present signal
    CalibrateResistance,  // heater resistance at the given temperature, and at 20 degrees
    SaveFactory,          // the present values become the factory settings
    LoadFactory,          // the factory settings come back
    LogLine,              // the next line of the heater log
    ListExtras,           // the sensor type and its named extra values
    SelectChannel,        // the instrument's own: routes later lines to a channel
    UnitAddress,          // the instrument's own: its Modbus unit address
};

struct SensorText {
    std::string_view request;  // "@", operation code, parameter name
    std::string_view answer;   // empty for heater log lines, which have no prefix
    std::string_view error;    // "@ERDT 63," and its siblings, else empty
    TextCode code;
    TextAction action;
};

// Separators of a line: the arguments follow the request after a blank, the values
// follow one another (and the access code) after commas.
inline constexpr char kTextBlank = ' ';
inline constexpr char kTextComma = ',';
// The value of the factory-settings answers.
inline constexpr std::string_view kTextFlagOn = "1";

// The entry whose request is the line up to its first blank (or the whole line), or null.
const SensorText* FindSensorText(std::string_view line);

// The parameter name of an entry: "IS" of "@RRIS", "K3" of "@WCK3".
std::string_view ParameterOf(const SensorText& text);

// What follows the request and its blank; empty when nothing does.
std::string_view ArgumentsOf(const SensorText& text, std::string_view line);

}  // namespace sim
