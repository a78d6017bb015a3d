#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The fixed vocabulary of the sensor text protocol: every request text the tool sends,
// the answer prefix it expects and, for the seven readings that have one, the error
// answer prefix. Both the command channel and the simulated sensors read this one table.

// Which access code a request carries as its first argument.
enum class SensorAccess : uint8_t { None, Manufacturer, Calibration };

// The typed operation of the command channel that handles an entry.
enum class SensorShape : uint8_t {
    ReadText,
    ReadNumber,
    ReadIndexed,
    ReadFields,
    ReadEither,
    WriteValue,
    WriteNumber,
    WriteFields,
    ActionResults,
    WriteIndexed,
    WriteFlag,
    SelectChannel,
    List,
    SemicolonFields,
};

// One entry per request text, named after it; RRK and WCK are the indexed family.
// clang-format off
enum class SensorCmd : uint8_t {
    // passport
    RRIS, WMIS, RRDS, WMDS, RRCD, WCCD, RRCA, WCCA, RRUT, WCUT, RRCL, WCCL, RRCH, WCCH,
    RRLE, WCLE, RRIM, WMIM, RRKS, RRSS, RRID,
    // calibration points
    RRV1, WCV1, RRV2, WCV2, RRC1, CSC1, RRC2, CSC2, RRS1, WCS1, RRS2, WCS2,
    // internal settings
    RRAV, WCAV, RRRG, WCRG, RRRL, WCRL, RRBS, WCBS, RRSB, WCSB, RRIZ, WCIZ, RRRS, WCRS,
    RRMD, WCMD, RRFS, WCFS, RRU0, WCU0, RRKK, WCKK, RRUL, WCUL, RRK, WCK, RRWH, WCWH,
    RRBB, CSBB, RRBR, WCBR, RRDZ, WCDZ, RRDC, WCDC, RRTG, WCTG, RRA1, WCA1, RRKT, WCKT,
    RRT0, WCT0, RRH0, WCH0, RRMG, WCMG, RRMP, WCMP, RRPI, WCPI, RRR0, CSR0, RRLP, WCLP,
    RRCP, WCCP, WCLS,
    // readings
    RRDT, RRDV, RRST, RRTH, RRRP, RRPV, RRRH, RRPW, RRSH, RRDW,
    // heater log, factory settings, instrument
    WCL1, WMMC, CSMC, MWCH, MRDF,
    // pairs no page sends; they keep their typed operations for scripts and the terminal
    RRHA, RDAA, RDSF, WDSF, WDAA, WDAL,
    Count
};
// clang-format on

struct SensorCommand {
    SensorCmd id;
    std::string_view request;  // "@RRK%u" and "@WCK%u" carry the index of the family
    std::string_view answer;   // empty for "@WCL1": any answer is taken
    std::string_view error;    // "@ERDT 63," and its siblings, else empty
    SensorAccess access;
    SensorShape shape;
};

// The highest index of the indexed family ("@RRK0" to "@RRK4").
inline constexpr unsigned kSensorIndexMax = 4;

// Every request and every answer of the sensor begins with this character.
inline constexpr char kSensorMark = '@';

// Separators of the request line: the access code follows the request after a blank,
// values follow the code after commas.
inline constexpr char kSensorArgBlank = ' ';
inline constexpr char kSensorArgComma = ',';
inline constexpr std::string_view kSensorLineEnd = "\r\n";
// The longest request or answer line, its line end included.
inline constexpr size_t kSensorLineMax = 256;

// The flag value that "@WCL1", "@WMMC" and "@CSMC" carry after the access code.
inline constexpr std::string_view kSensorFlagOn = "1";

std::span<const SensorCommand> SensorCommands();
const SensorCommand& SensorCommandOf(SensorCmd id);

// True for "@RRK%u" and "@WCK%u".
bool IsIndexed(const SensorCommand& command);

// A text of the indexed family with its index filled in; other texts unchanged.
std::string WithIndex(std::string_view text, unsigned index);

// The entry whose request text begins the request line (the indexed family matches with
// any digit 0 to 4), or null.
const SensorCommand* FindSensorCommand(std::string_view line);

// The access code kind of a request line by its operation code: "@WM" manufacturer,
// "@WC" and "@CS" calibration. Works for texts outside the vocabulary too (the terminal).
SensorAccess AccessOfRequest(std::string_view line);

// A write request: command, blank, access code, then each value after a comma.
std::string WriteRequest(std::string_view command, std::string_view code,
                         std::span<const std::string> values);

// Why a text cannot go to a sensor as one request line.
enum class SensorLineFault : uint8_t { None, ControlCharacter, TooLong };

// A request line must stay one line: a control character (a pasted CR or LF above all) would
// end it early and hand the rest to the sensor as a command of its own. Its bytes, with the
// line end, must fit the sensor's line of kSensorLineMax bytes.
SensorLineFault CheckSensorLine(std::string_view line);

// A text value (a manufacturer's name) that the sensor keeps as one field of one line: no
// comma, which would split it into fields, and nothing CheckSensorLine refuses.
bool IsSensorTextField(std::string_view value);

// The request line as it may be shown: an access code replaced by asterisks. The number
// of asterisks is fixed so that the code's length is not shown either.
std::string MaskAccessCode(std::string_view line);
