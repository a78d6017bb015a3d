/*
 * Holds the table of request texts and answers questions about a request line: which command it
 * is, which access code it needs, whether its bytes and length are acceptable, and how it reads
 * with the code masked. SensorCommandOf indexes the table by id, while FindSensorCommand compares
 * the text row by row. AccessOfRequest goes by the operation code alone, so it also covers
 * commands that no row lists. Masking combines both ways: it brings a typed line into request
 * form, asks for its access and then locates the code, using the table when no blank marks the
 * place. The shared data is constant, so the functions can be called in any order.
 */
#include "modbus/sensor_vocabulary.h"

#include <array>
#include <cstddef>

namespace {

// Marks the place of a one-digit index in request and answer texts; in a request it has to stand
// at the very end, where IsIndexed looks for it.
constexpr std::string_view kIndexMark = "%u";
// The mask has a fixed length, so it does not show how long the code was.
constexpr std::string_view kMaskedCode = "********";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kUtf8C1Lead = 0xC2;
constexpr unsigned char kUtf8C1First = 0x80;
constexpr unsigned char kUtf8C1Last = 0x9F;

// Operation codes whose requests carry an access code, and which code.
struct AccessOpCode {
    // Includes the "@" and is compared as a case-sensitive prefix.
    std::string_view code;
    SensorAccess access;
};
// The "@" is left out of the count because AccessCodeStart adds this to a position already past
// it.
constexpr size_t kAccessOpLength = 2;  // the letters after "@"
// The prefixes differ and are equally long, so at most one fits and their order is free. A guarded
// row in the table below needs its operation code here as well: without it AccessOfRequest reports
// no access for the line, and MaskAccessCode returns it with the code readable.
constexpr std::array<AccessOpCode, 4> kAccessOpCodes{{
    {"@WM", SensorAccess::Manufacturer},
    {"@WD", SensorAccess::Manufacturer},
    {"@WC", SensorAccess::Calibration},
    {"@CS", SensorAccess::Calibration},
}};

// The whole vocabulary, one row per request text, in the order of SensorCmd.
constexpr std::array<SensorCommand, static_cast<size_t>(SensorCmd::Count)> kCommands{{
    {SensorCmd::RRIS, "@RRIS", "@RAIS", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WMIS, "@WMIS", "@RAIS", "", SensorAccess::Manufacturer, SensorShape::WriteValue},
    {SensorCmd::RRDS, "@RRDS", "@RADS", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WMDS, "@WMDS", "@RADS", "", SensorAccess::Manufacturer, SensorShape::WriteValue},
    {SensorCmd::RRCD, "@RRCD", "@RACD", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCCD, "@WCCD", "@RACD", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRCA, "@RRCA", "@RACA", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCCA, "@WCCA", "@RACA", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRUT, "@RRUT", "@RAUT", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCUT, "@WCUT", "@RAUT", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRCL, "@RRCL", "@RACL", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCCL, "@WCCL", "@RACL", "", SensorAccess::Calibration, SensorShape::WriteNumber},
    {SensorCmd::RRCH, "@RRCH", "@RACH", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCCH, "@WCCH", "@RACH", "", SensorAccess::Calibration, SensorShape::WriteNumber},
    {SensorCmd::RRLE, "@RRLE", "@RALE", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCLE, "@WCLE", "@RALE", "", SensorAccess::Calibration, SensorShape::WriteNumber},
    {SensorCmd::RRIM, "@RRIM", "@RAIM", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WMIM, "@WMIM", "@RAIM", "", SensorAccess::Manufacturer, SensorShape::WriteValue},
    {SensorCmd::RRKS, "@RRKS", "@RAKS", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::RRSS, "@RRSS", "@RASS", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::RRID, "@RRID", "@RAID", "", SensorAccess::None, SensorShape::ReadNumber},
    {SensorCmd::RRV1, "@RRV1", "@RAV1", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCV1, "@WCV1", "@RAV1", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRV2, "@RRV2", "@RAV2", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCV2, "@WCV2", "@RAV2", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRC1, "@RRC1", "@RAC1", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::CSC1, "@CSC1", "@RAC1", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRC2, "@RRC2", "@RAC2", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::CSC2, "@CSC2", "@RAC2", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRS1, "@RRS1", "@RAS1", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCS1, "@WCS1", "@RAS1", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRS2, "@RRS2", "@RAS2", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCS2, "@WCS2", "@RAS2", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRAV, "@RRAV", "@RAAV", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCAV, "@WCAV", "@RAAV", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRRG, "@RRRG", "@RARG", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCRG, "@WCRG", "@RARG", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRRL, "@RRRL", "@RARL", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCRL, "@WCRL", "@RARL", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRBS, "@RRBS", "@RABS", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCBS, "@WCBS", "@RABS", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRSB, "@RRSB", "@RASB", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCSB, "@WCSB", "@RASB", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRIZ, "@RRIZ", "@RAIZ", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCIZ, "@WCIZ", "@RAIZ", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRRS, "@RRRS", "@RARS", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCRS, "@WCRS", "@RARS", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRMD, "@RRMD", "@RAMD", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCMD, "@WCMD", "@RAMD", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRFS, "@RRFS", "@RAFS", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCFS, "@WCFS", "@RAFS", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRU0, "@RRU0", "@RAU0", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCU0, "@WCU0", "@RAU0", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRKK, "@RRKK", "@RAKK", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCKK, "@WCKK", "@RAKK", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRUL, "@RRUL", "@RAUL", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCUL, "@WCUL", "@RAUL", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRK, "@RRK%u", "@RAK%u", "", SensorAccess::None, SensorShape::ReadIndexed},
    {SensorCmd::WCK, "@WCK%u", "@RAK%u", "", SensorAccess::Calibration, SensorShape::WriteIndexed},
    {SensorCmd::RRWH, "@RRWH", "@RAWH", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCWH, "@WCWH", "@RAWH", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRBB, "@RRBB", "@RABB", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::CSBB, "@CSBB", "@RABB", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRBR, "@RRBR", "@RABR", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCBR, "@WCBR", "@RABR", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRDZ, "@RRDZ", "@RADZ", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCDZ, "@WCDZ", "@RADZ", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRDC, "@RRDC", "@RADC", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCDC, "@WCDC", "@RADC", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRTG, "@RRTG", "@RATG", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCTG, "@WCTG", "@RATG", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRA1, "@RRA1", "@RAA1", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCA1, "@WCA1", "@RAA1", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRKT, "@RRKT", "@RAKT", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCKT, "@WCKT", "@RAKT", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRT0, "@RRT0", "@RAT0", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCT0, "@WCT0", "@RAT0", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRH0, "@RRH0", "@RAH0", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCH0, "@WCH0", "@RAH0", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRMG, "@RRMG", "@RAMG", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCMG, "@WCMG", "@RAMG", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRMP, "@RRMP", "@RAMP", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::WCMP, "@WCMP", "@RAMP", "", SensorAccess::Calibration, SensorShape::WriteValue},
    {SensorCmd::RRPI, "@RRPI", "@RAPI", "", SensorAccess::None, SensorShape::ReadFields},
    {SensorCmd::WCPI, "@WCPI", "@RAPI", "", SensorAccess::Calibration, SensorShape::WriteFields},
    {SensorCmd::RRR0, "@RRR0", "@RAR0", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::CSR0, "@CSR0", "@RAR0", "", SensorAccess::Calibration, SensorShape::ActionResults},
    {SensorCmd::RRLP, "@RRLP", "@RALP", "", SensorAccess::None, SensorShape::ReadFields},
    {SensorCmd::WCLP, "@WCLP", "@RALP", "", SensorAccess::Calibration, SensorShape::WriteFields},
    {SensorCmd::RRCP, "@RRCP", "@RACP", "", SensorAccess::None, SensorShape::ReadFields},
    {SensorCmd::WCCP, "@WCCP", "@RACP", "", SensorAccess::Calibration, SensorShape::WriteFields},
    {SensorCmd::WCLS, "@WCLS", "@RALS", "", SensorAccess::Calibration, SensorShape::WriteFields},
    {SensorCmd::RRDT, "@RRDT", "@RADT", "@ERDT 63,", SensorAccess::None, SensorShape::ReadEither},
    {SensorCmd::RRDV, "@RRDV", "@RADV", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::RRST, "@RRST", "@RAST", "@ERST 63,", SensorAccess::None, SensorShape::ReadEither},
    {SensorCmd::RRTH, "@RRTH", "@RATH", "@ERTH 63,", SensorAccess::None, SensorShape::ReadEither},
    {SensorCmd::RRRP, "@RRRP", "@RARP", "@ERRP 63,", SensorAccess::None, SensorShape::ReadEither},
    {SensorCmd::RRPV, "@RRPV", "@RAPV", "", SensorAccess::None, SensorShape::ReadFields},
    {SensorCmd::RRRH, "@RRRH", "@RARH", "@ERRH 63,", SensorAccess::None, SensorShape::ReadEither},
    {SensorCmd::RRPW, "@RRPW", "@RAPW", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::RRSH, "@RRSH", "@RASH", "@ERSH 63,", SensorAccess::None, SensorShape::ReadEither},
    {SensorCmd::RRDW, "@RRDW", "@RADW", "@ERDW 63,", SensorAccess::None, SensorShape::ReadEither},
    {SensorCmd::WCL1, "@WCL1", "", "", SensorAccess::Calibration, SensorShape::SemicolonFields},
    {SensorCmd::WMMC, "@WMMC", "@RAMC", "", SensorAccess::Manufacturer, SensorShape::WriteFlag},
    {SensorCmd::CSMC, "@CSMC", "@RAMC", "", SensorAccess::Calibration, SensorShape::WriteFlag},
    {SensorCmd::MWCH, "@MWCH", "@MACH", "", SensorAccess::None, SensorShape::SelectChannel},
    {SensorCmd::MRDF, "@MRDF", "@MADF", "", SensorAccess::None, SensorShape::List},
    {SensorCmd::RRHA, "@RRHA", "@RAHA", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::RDAA, "@RDAA", "@ADAA", "", SensorAccess::None, SensorShape::ReadText},
    {SensorCmd::RDSF, "@RDSF", "@ADSF", "", SensorAccess::None, SensorShape::ReadText},
    // Device-level writes: guarded by the manufacturer code like every "@WM" write.
    {SensorCmd::WDSF, "@WDSF", "@ADSF", "", SensorAccess::Manufacturer, SensorShape::WriteValue},
    {SensorCmd::WDAA, "@WDAA", "@ADAA", "", SensorAccess::Manufacturer, SensorShape::WriteValue},
    {SensorCmd::WDAL, "@WDAL", "@ADAL", "", SensorAccess::Manufacturer, SensorShape::WriteValue},
}};

// Compares each row's id with its position at compile time. SensorCommandOf relies on that match,
// so a row moved or inserted without the same change in SensorCmd stops the build instead of
// handing out a neighbour's row.
constexpr bool RowsFollowTheirIds() {
    for (size_t i = 0; i < kCommands.size(); ++i) {
        if (static_cast<size_t>(kCommands[i].id) != i) {
            return false;
        }
    }
    return true;
}
static_assert(RowsFollowTheirIds(), "vocabulary rows must follow the order of SensorCmd");

// The length of the request text once its index is filled in ("@RRK%u" -> "@RRK0").
size_t RequestLength(const SensorCommand& command) {
    // The two characters of the mark give way to one digit: "@RRK%u" has 6, and 6 - 2 + 1 = 5.
    // This holds for one-digit indexes only, so kSensorIndexMax has to stay at 9 or below.
    return IsIndexed(command) ? command.request.size() - kIndexMark.size() + 1
                              : command.request.size();
}

// Accepts the bare request text, or that text followed by a blank and anything after it. "@RRIS 1"
// matches the row "@RRIS", "@RRISX" does not. Case counts.
bool MatchesRequest(const SensorCommand& command, std::string_view line) {
    const size_t length = RequestLength(command);
    // The order of the tests matters: line[length] is read only once the line is known to be
    // longer than length.
    if (line.size() < length || (line.size() > length && line[length] != kSensorArgBlank)) {
        return false;
    }
    if (!IsIndexed(command)) {
        return line.substr(0, length) == command.request;
    }
    // For "@RRK%u" length is 5, so the stem is the 4 characters "@RRK" and the digit is the fifth
    // character of the line.
    const std::string_view stem = command.request.substr(0, length - 1);
    const char digit = line[length - 1];
    // The range test on the digit keeps "@RRK0" apart from "@RRKS", "@RRKK" and "@RRKT", which
    // share the stem but have rows of their own.
    return line.substr(0, stem.size()) == stem && digit >= '0' &&
           digit <= static_cast<char>('0' + kSensorIndexMax);
}

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text from "@" on as the sensor reads it, however it was typed: upper case, "@" first.
std::string AsRequest(std::string_view typed) {
    // The caller has to strip a typed "@" first, or the result would begin with two. Each typed
    // character yields exactly one, so a position in the result is one higher than in typed.
    std::string request(1, '@');
    for (const char c : typed) {
        request += Upper(c);
    }
    return request;
}

// The length of the name of the coded command that begins request (in AsRequest's form),
// when one of the vocabulary's does, told by its letters alone: a code may follow it without
// a blank. Zero when none does.
size_t CodedCommandLength(std::string_view request) {
    size_t longest = 0;
    for (const SensorCommand& command : kCommands) {
        const size_t length = RequestLength(command);
        // Cutting the request to the command's own length removes what follows the name, so the
        // blank that MatchesRequest otherwise demands is not needed: "@WCAV615204" is cut to
        // "@WCAV" and matches. A request shorter than the name still fails the length test. Taking
        // the longest match keeps the result independent of row order should one name ever begin
        // another.
        if (command.access != SensorAccess::None && length > longest &&
            MatchesRequest(command, request.substr(0, length))) {
            longest = length;
        }
    }
    return longest;
}

// Where the access code of a request line begins, in any of the forms a person may type it:
// any case, with or without "@", with or without the blank after the command ("wcav 615204,1",
// "WCAV615204,1", "@WC 615204"); npos when the line carries none.
size_t AccessCodeStart(std::string_view line) {
    size_t at = line.find_first_not_of(kSensorArgBlank);
    // An empty line or one of blanks alone ends here, so line[at] below has a character to read.
    if (at == std::string_view::npos) {
        return at;
    }
    // From here on, at is the first letter of the command, whether "@" was typed or not.
    at += line[at] == '@' ? 1 : 0;
    // The upper-case copy serves only to recognise the command; the positions returned refer to
    // the line as typed.
    const std::string request = AsRequest(line.substr(at));
    if (AccessOfRequest(request) == SensorAccess::None) {
        return std::string_view::npos;
    }
    // The code belongs to the first comma-separated field, so the search stops at the first comma.
    // Without one, min turns npos into the end of the line.
    const size_t fieldEnd = std::min(line.find(kSensorArgComma, at), line.size());
    const size_t blank = line.find(kSensorArgBlank, at);
    size_t start = 0;
    // A blank behind the comma belongs to a value and does not mark the code; a missing blank is
    // npos and fails this test too.
    if (blank < fieldEnd) {
        // A run of blanks is skipped as a whole. If nothing but blanks follows, start becomes
        // npos, which the final test turns into "no code".
        start = line.find_first_not_of(kSensorArgBlank, blank);
    } else {
        // Without a blank the command's letters end where a command of the vocabulary ends,
        // else right after the operation code: a code is never taken for letters of a name.
        const size_t name = CodedCommandLength(request);
        // The name's length counts the "@" that at has already passed, hence the - 1: for
        // "WCAV615204,1" at is 0 and name is 5, so the code starts at 4. With an unknown name such
        // as "WCXY615204" name is 0 and start is 2, so "XY" is treated as part of the code.
        start = at + (name > 0 ? name - 1 : kAccessOpLength);
    }
    // A command with nothing behind it carries no code: for "WCAV" both start and fieldEnd are 4.
    return start < fieldEnd ? start : std::string_view::npos;
}

}  // namespace

// The span refers to the table itself, which lives as long as the program.
std::span<const SensorCommand> SensorCommands() {
    return kCommands;
}

// There is no range check: id has to be a real command, below SensorCmd::Count. The reference
// stays valid for the whole run.
const SensorCommand& SensorCommandOf(SensorCmd id) {
    return kCommands[static_cast<size_t>(id)];
}

// The request text decides, not the row's shape field, so the two have to be kept in step by hand.
bool IsIndexed(const SensorCommand& command) {
    return command.request.ends_with(kIndexMark);
}

// Text without the mark comes back unchanged, so this can be applied to any request or answer
// text. The index is not checked: 3 turns "@RAK%u" into "@RAK3", but 10 would give two digits, a
// form MatchesRequest does not accept.
std::string WithIndex(std::string_view text, unsigned index) {
    std::string result(text);
    const size_t at = result.find(kIndexMark);
    if (at != std::string::npos) {
        result.replace(at, kIndexMark.size(), std::to_string(index));
    }
    return result;
}

// Returns a pointer into the constant table, or null when no row fits. All request texts are
// different and five characters long once an index is filled in, so at most one row can match and
// the search order has no influence. The line has to be in request form, with "@" first and in
// capitals.
const SensorCommand* FindSensorCommand(std::string_view line) {
    for (const SensorCommand& command : kCommands) {
        if (MatchesRequest(command, line)) {
            return &command;
        }
    }
    return nullptr;
}

// Only the first three characters count, so "@WCZZ" is reported as needing the calibration code
// although the table has no such row. Lower case or a missing "@" gives None, which is why
// AccessCodeStart converts typed text beforehand.
SensorAccess AccessOfRequest(std::string_view line) {
    for (const AccessOpCode& op : kAccessOpCodes) {
        if (line.starts_with(op.code)) {
            return op.access;
        }
    }
    return SensorAccess::None;
}

// Command "@WCAV", code "615204" and the one value "1" give "@WCAV 615204,1"; with no values the
// line ends after the code. The parts are joined unchecked and no line end is added, so a comma
// inside a value would split it into two fields.
std::string WriteRequest(std::string_view command, std::string_view code,
                         std::span<const std::string> values) {
    std::string line(command);
    line += kSensorArgBlank;
    line += code;
    for (const std::string& value : values) {
        line += kSensorArgComma;
        line += value;
    }
    return line;
}

// Control characters are looked for first, so a line that is also too long is reported as
// ControlCharacter.
SensorLineFault CheckSensorLine(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative without the cast, fall below
        // kFirstPrintable and make any UTF-8 text fail.
        const auto byte = static_cast<unsigned char>(line[i]);
        // C0 controls and DEL; C1 controls as UTF-8 writes them (0xC2 0x80..0x9F).
        const auto next = i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0;
        // Both bytes are needed to decide: 0xC2 0x85 is a control character, while 0xC2 0xB0, the
        // degree sign, shares the lead byte and passes. A lead byte at the end of the line sees
        // next as 0 and does not count as one.
        const bool c1 = byte == kUtf8C1Lead && next >= kUtf8C1First && next <= kUtf8C1Last;
        if (byte < kFirstPrintable || byte == kDelete || c1) {
            return SensorLineFault::ControlCharacter;
        }
    }
    // The line comes without its line end, whose bytes still count towards the limit; a total of
    // exactly kSensorLineMax is accepted.
    return line.size() + kSensorLineEnd.size() > kSensorLineMax ? SensorLineFault::TooLong
                                                                : SensorLineFault::None;
}

// A comma is refused because it would begin a new field in the line WriteRequest builds. The
// length is judged for the value alone, so a line assembled from accepted values can still be too
// long and needs its own CheckSensorLine.
bool IsSensorTextField(std::string_view value) {
    return value.find(kSensorArgComma) == std::string_view::npos &&
           CheckSensorLine(value) == SensorLineFault::None;
}

// Keeps everything outside the code as typed: "wcav 615204,1" becomes "wcav ********,1". A line in
// which no code is found is returned unchanged.
std::string MaskAccessCode(std::string_view line) {
    const size_t start = AccessCodeStart(line);
    if (start == std::string_view::npos) {
        return std::string(line);
    }
    // AccessCodeStart returns a start that lies before the first comma, so at least one character
    // is replaced. Without a comma the mask covers the rest of the line.
    const size_t end = std::min(line.find(kSensorArgComma, start), line.size());
    std::string masked(line.substr(0, start));
    masked += kMaskedCode;
    // When the code runs to the end of the line, end equals its size; substr then gives an empty
    // view and does not throw.
    masked += line.substr(end);
    return masked;
}
