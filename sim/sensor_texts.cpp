/*
 * Holds the vocabulary of the sensor text protocol as one constant table and the functions that
 * take a line apart by it. A caller first finds the row for a line with FindSensorText, then
 * branches on the row's action, and uses ArgumentsOf and ParameterOf to get what follows the
 * request and which parameter it names. A read and a write of the same parameter are separate rows
 * that share an answer, as "@RRIS" and "@WMIS" both lead to "@RAIS". The table is built at compile
 * time and never changes, so lookups need no lock.
 */
#include "sim/sensor_texts.h"

#include <array>

namespace sim {

namespace {

// Short names keep each row of the table on one line. A row gives the request, the answer, the
// error answer, the access code and the action, in that order. The first three are all text, so
// swapping them still compiles; check the order when adding a row.
constexpr TextCode kNone = TextCode::None;
// The code belongs to the row and is not derived from the letters of the request: "@WMIS" and
// "@WDSF" both carry this one.
constexpr TextCode kMaker = TextCode::Manufacturer;
// Carried by the "@WC" and "@CS" rows, among them the calibration actions and "@CSMC", which saves
// the factory settings.
constexpr TextCode kCalib = TextCode::Calibration;

using A = TextAction;

// clang-format off
constexpr std::array kTexts{
    // Passport: reads, and writes guarded by the manufacturer or the calibration code.
    SensorText{"@RRIS", "@RAIS", "", kNone, A::Read},
    SensorText{"@WMIS", "@RAIS", "", kMaker, A::Store},
    SensorText{"@RRDS", "@RADS", "", kNone, A::Read},
    SensorText{"@WMDS", "@RADS", "", kMaker, A::Store},
    SensorText{"@RRCD", "@RACD", "", kNone, A::Read},
    SensorText{"@WCCD", "@RACD", "", kCalib, A::Store},
    SensorText{"@RRCA", "@RACA", "", kNone, A::Read},
    SensorText{"@WCCA", "@RACA", "", kCalib, A::Store},
    SensorText{"@RRUT", "@RAUT", "", kNone, A::Read},
    SensorText{"@WCUT", "@RAUT", "", kCalib, A::Store},
    SensorText{"@RRCL", "@RACL", "", kNone, A::Read},
    SensorText{"@WCCL", "@RACL", "", kCalib, A::Store},
    SensorText{"@RRCH", "@RACH", "", kNone, A::Read},
    SensorText{"@WCCH", "@RACH", "", kCalib, A::Store},
    SensorText{"@RRLE", "@RALE", "", kNone, A::Read},
    SensorText{"@WCLE", "@RALE", "", kCalib, A::Store},
    SensorText{"@RRIM", "@RAIM", "", kNone, A::Read},
    SensorText{"@WMIM", "@RAIM", "", kMaker, A::Store},
    SensorText{"@RRKS", "@RAKS", "", kNone, A::Read},
    SensorText{"@RRSS", "@RASS", "", kNone, A::Read},
    SensorText{"@RRID", "@RAID", "", kNone, A::UnitAddress},
    // Calibration points: the concentrations are set by calibrating at the point.
    SensorText{"@RRV1", "@RAV1", "", kNone, A::Read},
    SensorText{"@WCV1", "@RAV1", "", kCalib, A::Store},
    SensorText{"@RRV2", "@RAV2", "", kNone, A::Read},
    SensorText{"@WCV2", "@RAV2", "", kCalib, A::Store},
    SensorText{"@RRC1", "@RAC1", "", kNone, A::Read},
    SensorText{"@CSC1", "@RAC1", "", kCalib, A::CalibratePoint},
    SensorText{"@RRC2", "@RAC2", "", kNone, A::Read},
    SensorText{"@CSC2", "@RAC2", "", kCalib, A::CalibratePoint},
    SensorText{"@RRS1", "@RAS1", "", kNone, A::Read},
    SensorText{"@WCS1", "@RAS1", "", kCalib, A::Store},
    SensorText{"@RRS2", "@RAS2", "", kNone, A::Read},
    SensorText{"@WCS2", "@RAS2", "", kCalib, A::Store},
    // Internal settings of the sensor types.
    SensorText{"@RRAV", "@RAAV", "", kNone, A::Read},
    SensorText{"@WCAV", "@RAAV", "", kCalib, A::Store},
    SensorText{"@RRRG", "@RARG", "", kNone, A::Read},
    SensorText{"@WCRG", "@RARG", "", kCalib, A::Store},
    SensorText{"@RRRL", "@RARL", "", kNone, A::Read},
    SensorText{"@WCRL", "@RARL", "", kCalib, A::Store},
    SensorText{"@RRBS", "@RABS", "", kNone, A::Read},
    SensorText{"@WCBS", "@RABS", "", kCalib, A::Store},
    SensorText{"@RRSB", "@RASB", "", kNone, A::Read},
    SensorText{"@WCSB", "@RASB", "", kCalib, A::Store},
    SensorText{"@RRIZ", "@RAIZ", "", kNone, A::Read},
    SensorText{"@WCIZ", "@RAIZ", "", kCalib, A::Store},
    SensorText{"@RRRS", "@RARS", "", kNone, A::Read},
    SensorText{"@WCRS", "@RARS", "", kCalib, A::Store},
    SensorText{"@RRMD", "@RAMD", "", kNone, A::Read},
    SensorText{"@WCMD", "@RAMD", "", kCalib, A::Store},
    SensorText{"@RRFS", "@RAFS", "", kNone, A::Read},
    SensorText{"@WCFS", "@RAFS", "", kCalib, A::Store},
    SensorText{"@RRU0", "@RAU0", "", kNone, A::Read},
    SensorText{"@WCU0", "@RAU0", "", kCalib, A::Store},
    SensorText{"@RRKK", "@RAKK", "", kNone, A::Read},
    SensorText{"@WCKK", "@RAKK", "", kCalib, A::Store},
    SensorText{"@RRUL", "@RAUL", "", kNone, A::Read},
    SensorText{"@WCUL", "@RAUL", "", kCalib, A::Store},
    // The five coefficients of the thermo-correction polynomial.
    SensorText{"@RRK0", "@RAK0", "", kNone, A::Read},
    SensorText{"@RRK1", "@RAK1", "", kNone, A::Read},
    SensorText{"@RRK2", "@RAK2", "", kNone, A::Read},
    SensorText{"@RRK3", "@RAK3", "", kNone, A::Read},
    SensorText{"@RRK4", "@RAK4", "", kNone, A::Read},
    SensorText{"@WCK0", "@RAK0", "", kCalib, A::Store},
    SensorText{"@WCK1", "@RAK1", "", kCalib, A::Store},
    SensorText{"@WCK2", "@RAK2", "", kCalib, A::Store},
    SensorText{"@WCK3", "@RAK3", "", kCalib, A::Store},
    SensorText{"@WCK4", "@RAK4", "", kCalib, A::Store},
    SensorText{"@RRWH", "@RAWH", "", kNone, A::Read},
    SensorText{"@WCWH", "@RAWH", "", kCalib, A::Store},
    SensorText{"@RRBB", "@RABB", "", kNone, A::Read},
    SensorText{"@CSBB", "@RABB", "", kCalib, A::Store},
    SensorText{"@RRBR", "@RABR", "", kNone, A::Read},
    SensorText{"@WCBR", "@RABR", "", kCalib, A::Store},
    SensorText{"@RRDZ", "@RADZ", "", kNone, A::Read},
    SensorText{"@WCDZ", "@RADZ", "", kCalib, A::Store},
    SensorText{"@RRDC", "@RADC", "", kNone, A::Read},
    SensorText{"@WCDC", "@RADC", "", kCalib, A::Store},
    SensorText{"@RRTG", "@RATG", "", kNone, A::Read},
    SensorText{"@WCTG", "@RATG", "", kCalib, A::StoreAndRestartLog},
    SensorText{"@RRA1", "@RAA1", "", kNone, A::Read},
    SensorText{"@WCA1", "@RAA1", "", kCalib, A::Store},
    SensorText{"@RRKT", "@RAKT", "", kNone, A::Read},
    SensorText{"@WCKT", "@RAKT", "", kCalib, A::Store},
    SensorText{"@RRT0", "@RAT0", "", kNone, A::Read},
    SensorText{"@WCT0", "@RAT0", "", kCalib, A::Store},
    SensorText{"@RRH0", "@RAH0", "", kNone, A::Read},
    SensorText{"@WCH0", "@RAH0", "", kCalib, A::Store},
    SensorText{"@RRMG", "@RAMG", "", kNone, A::Read},
    SensorText{"@WCMG", "@RAMG", "", kCalib, A::Store},
    SensorText{"@RRMP", "@RAMP", "", kNone, A::Read},
    SensorText{"@WCMP", "@RAMP", "", kCalib, A::Store},
    SensorText{"@RRPI", "@RAPI", "", kNone, A::Read},
    SensorText{"@WCPI", "@RAPI", "", kCalib, A::Store},
    SensorText{"@RRR0", "@RAR0", "", kNone, A::Read},
    SensorText{"@CSR0", "@RAR0", "", kCalib, A::CalibrateResistance},
    SensorText{"@RRLP", "@RALP", "", kNone, A::Read},
    SensorText{"@WCLP", "@RALP", "", kCalib, A::Store},
    SensorText{"@RRCP", "@RACP", "", kNone, A::Read},
    SensorText{"@WCCP", "@RACP", "", kCalib, A::Store},
    SensorText{"@WCLS", "@RALS", "", kCalib, A::StoreAndRestartLog},
    // Readings, measured on every request; seven of them have an error answer.
    SensorText{"@RRDT", "@RADT", "@ERDT 63,", kNone, A::Read},
    SensorText{"@RRDV", "@RADV", "", kNone, A::Read},
    SensorText{"@RRST", "@RAST", "@ERST 63,", kNone, A::Read},
    SensorText{"@RRTH", "@RATH", "@ERTH 63,", kNone, A::Read},
    SensorText{"@RRRP", "@RARP", "@ERRP 63,", kNone, A::Read},
    SensorText{"@RRPV", "@RAPV", "", kNone, A::Read},
    SensorText{"@RRRH", "@RARH", "@ERRH 63,", kNone, A::Read},
    SensorText{"@RRPW", "@RAPW", "", kNone, A::Read},
    SensorText{"@RRSH", "@RASH", "@ERSH 63,", kNone, A::Read},
    SensorText{"@RRDW", "@RADW", "@ERDW 63,", kNone, A::Read},
    // Heater log, factory settings, and the instrument's own commands.
    SensorText{"@WCL1", "", "", kCalib, A::LogLine},
    SensorText{"@WMMC", "@RAMC", "", kMaker, A::LoadFactory},
    SensorText{"@CSMC", "@RAMC", "", kCalib, A::SaveFactory},
    SensorText{"@MWCH", "@MACH", "", kNone, A::SelectChannel},
    SensorText{"@MRDF", "@MADF", "", kNone, A::ListExtras},
    // Pairs a sensor still answers though the tool's pages never send them; the writes
    // are guarded like the other writes of the maker's data.
    SensorText{"@RRHA", "@RAHA", "", kNone, A::Read},
    SensorText{"@RDAA", "@ADAA", "", kNone, A::Read},
    SensorText{"@RDSF", "@ADSF", "", kNone, A::Read},
    SensorText{"@WDSF", "@ADSF", "", kMaker, A::Store},
    SensorText{"@WDAA", "@ADAA", "", kMaker, A::Store},
    SensorText{"@WDAL", "@ADAL", "", kMaker, A::Store},
};
// clang-format on

// "@", two letters of the operation, two characters of the parameter.
constexpr size_t kOperationEnd = 3;

}  // namespace

// Expects the line without CR LF, as SensorBank::Answer passes it; with a CR still attached
// "@RRID" would not be found. The comparison is exact and case matters. An empty line or one that
// starts with a blank has an empty head, which matches no row.
const SensorText* FindSensorText(std::string_view line) {
    // Without a blank, find returns npos and substr keeps the whole line, so "@RRID" alone is its
    // own head, while "@MWCH 2" is cut to "@MWCH".
    const std::string_view head = line.substr(0, line.find(kTextBlank));
    // The loop must go by reference: the address returned below is that of the table's own element
    // and stays valid for the whole run, where a copy would be gone on return. The first match
    // wins, so a second row with the same request would never be reached.
    for (const SensorText& text : kTexts) {
        if (text.request == head) {
            return &text;
        }
    }
    // An ordinary outcome that callers must test for before they use the row; SensorBank::Answer
    // then hands the line to the selected sensor.
    return nullptr;
}

// Drops "@" and the two operation letters, so "@RRV1" and "@WCV1" both give "V1" and a read finds
// what a write stored under that name. The result alone does not identify a row: "@RRCH" and
// "@MWCH" both give "CH" but have different actions. Each request in the table has five
// characters; one shorter than three would make substr throw.
std::string_view ParameterOf(const SensorText& text) {
    return text.request.substr(kOperationEnd);
}

// The row must be the one found for this same line, since only its request length is used and the
// line's head is not compared again. The result is a view into the caller's line and must not
// outlive those characters.
std::string_view ArgumentsOf(const SensorText& text, std::string_view line) {
    // Skips the request and exactly one blank: for "@MWCH 2" start is 6 and the argument is "2".
    // Further blanks stay in the result, which is why SensorBank::SelectChannel trims it.
    const size_t start = text.request.size() + 1;
    // A line without an argument is shorter than start, 5 against 6 for "@RRID", and substr would
    // throw there. A line that ends right after the blank gives an empty view too, so the two
    // cases look alike to the caller.
    return line.size() > start ? line.substr(start) : std::string_view();
}

}  // namespace sim
