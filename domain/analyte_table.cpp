/*
 * Holds the constant tables of units, analytes and allowed units and answers lookups into them by
 * index. An analyte or range number is a position in AnalyteTable, so the order of the rows is
 * part of the data. The text lookups answer "?" for an index outside the tables; those for a range
 * go through FindRange, and a unit found there is then looked up in UnitTable. The LEL factors sit
 * in a separate short list keyed by the same positions.
 */
#include "domain/analyte_table.h"

namespace {

// The lookups return views of string literals like this one, so a caller may keep the result
// without copying it.
constexpr std::string_view kUnknown = "?";

// The values are indexes into UnitTable, so both must keep the same order.
enum Unit : int { kPercentV = 0, kMgM3 = 1, kGM3 = 2, kPpm = 3, kLel = 4 };
constexpr float kNone = -1;

bool ValidAnalyte(int analyte) {
    return analyte >= 0 && analyte < kAnalyteCount;
}

// The limit is kMaxRanges, not the analyte's own rangeCount, so an unused slot still gives a valid
// pointer to a default entry. For NO2, which has two ranges, range 2 gives such an entry and range
// 6 gives null.
const AnalyteRange* FindRange(int analyte, int range) {
    if (!ValidAnalyte(analyte) || range < 0 || range >= kMaxRanges) {
        return nullptr;
    }
    return &AnalyteTable[static_cast<size_t>(analyte)].ranges[static_cast<size_t>(range)];
}

// One factor for a run of range positions, both ends included. These are positions in the
// analyte's ranges array, not the range codes shown to the user.
struct LelEntry {
    int analyte;
    int firstRange;
    int lastRange;
    float factor;
};

// The numbers follow the row order of AnalyteTable, so inserting or moving an analyte or a range
// there means changing them too. Row {7, 4, 5, 4.4F} is CH4, whose positions 4 and 5 hold the LEL
// ranges "4" and "41". The factor ties the two scales together: the CH4 threshold of 10 in LEL is
// 10 * 4.4 / 100 = 0.44 in percentV, the first threshold of its range "2".
constexpr LelEntry kLelFactors[] = {
    {3, 3, 3, 4.0F},  {7, 4, 5, 4.4F},  {9, 2, 4, 1.7F},
    {12, 1, 2, 1.0F}, {17, 3, 4, 3.1F}, {18, 2, 3, 1.4F},
};

// With 100, a conversion of the form value * factor / 100 leaves the value as it was.
constexpr float kNoLelFactor = 100.0F;

}  // namespace

const std::array<UnitEntry, kUnitCount> UnitTable = {{
    {"percentV", "%об."},
    {"mgm3", "мг/м3"},
    {"gm3", "г/м3"},
    {"ppm", "ppm"},
    {"LEL", "%НКПР"},
    {"?", "?"},
}};

// clang-format off
const std::array<AnalyteEntry, kAnalyteCount> AnalyteTable = {{
    {"NO2", "10102-44-0", 1, 2, {{{"2", kMgM3, 0, 30, 2, 10}, {"3", kMgM3, 0, 500, kNone, kNone}}}},
    {"NO", "10102-43-9", 1, 2, {{{"2", kMgM3, 0, 30, 5, 10}, {"3", kMgM3, 0, 1000, kNone, kNone}}}},
    {"NH3", "7664-41-7", 1, 3, {{{"1", kMgM3, 0, 10, kNone, kNone}, {"2", kMgM3, 0, 200, 20, 60},
                                 {"3", kMgM3, 0, 1500, 1500, kNone}}}},
    {"H2", "12385-13-6", 0, 4, {{{"2", kPercentV, 0, 4, 0.4F, 0.8F},
                                 {"21", kPercentV, 0, 2, 0.4F, 0.8F},
                                 {"3", kPercentV, 0, 100, kNone, kNone},
                                 {"41", kLel, 0, 50, 10, 20}}}},
    {"HCl", "7647-01-0", 1, 1, {{{"2", kMgM3, 0, 30, 5, kNone}}}},
    {"He", "7440-59-7", 3, 1, {{{"3", kPercentV, 0, 100, kNone, kNone}}}},
    {"O2", "7782-44-7", 2, 3, {{{"1", kPercentV, 0, 1, kNone, kNone},
                                {"2", kPercentV, 0, 30, 18, 23},
                                {"3", kPercentV, 0, 100, kNone, kNone}}}},
    {"CH4", "74-82-8", 0, 6, {{{"2", kPercentV, 0, 4.4F, 0.44F, 0.88F},
                               {"21", kPercentV, 0, 2.5F, 0.44F, 0.88F},
                               {"22", kPercentV, 0, 5, 0.44F, 0.88F},
                               {"3", kPercentV, 0, 100, kNone, kNone},
                               {"4", kLel, 0, 100, 10, 20},
                               {"41", kLel, 0, 57, 10, 20}}}},
    {"CH3OH", "67-56-1", 0, 1, {{{"2", kMgM3, 0, 30, 5, 15}}}},
    {"C3H8", "74-98-6", 0, 5, {{{"2", kPercentV, 0, 1.7F, 0.17F, 0.34F},
                                {"21", kPercentV, 0, 0.85F, 0.17F, 0.34F},
                                {"3", kLel, 0, 100, kNone, kNone},
                                {"4", kLel, 0, 100, 10, 20},
                                {"41", kLel, 0, 50, 10, 20}}}},
    {"H2S", "7783-06-4", 1, 3, {{{"1", kMgM3, 0, 3, kNone, kNone}, {"2", kMgM3, 0, 30, 10, 20},
                                 {"3", kMgM3, 0, 200, kNone, kNone}}}},
    {"SO2", "7446-09-5", 1, 3, {{{"1", kMgM3, 0, 3, kNone, kNone}, {"2", kMgM3, 0, 30, 2, 5},
                                 {"3", kMgM3, 0, 300, kNone, kNone}}}},
    // Shares the CAS number of C3H8.
    {"CH", "74-98-6", 0, 3, {{{"1", kMgM3, 0, 3000, kNone, kNone}, {"4", kLel, 0, 100, 10, 20},
                              {"41", kLel, 0, 50, 10, 20}}}},
    {"CO2", "124-38-9", 1, 3, {{{"1", kMgM3, 0, 2000, kNone, kNone},
                                {"2", kPercentV, 0, 5, 0.5F, 1.5F},
                                {"3", kPercentV, 0, 100, kNone, kNone}}}},
    {"CO", "630-08-0", 1, 2, {{{"2", kMgM3, 0, 300, 20, 100},
                               {"3", kMgM3, 0, 3000, kNone, kNone}}}},
    {"H2CO", "50-00-0", 1, 1, {{{"2", kMgM3, 0, 30, 0.5F, kNone}}}},
    {"Cl2", "7782-50-5", 1, 1, {{{"2", kMgM3, 0, 30, 1, 10}}}},
    {"C2H5OH", "64-17-5", 0, 5, {{{"1", kMgM3, 0, 5000, kNone, kNone},
                                  {"2", kPercentV, 0, 1.55F, 0.31F, 0.62F},
                                  {"21", kPercentV, 0, 1.55F, 0.31F, 0.62F},
                                  {"4", kLel, 0, 50, 10, 20},
                                  {"41", kLel, 0, 50, 10, 20}}}},
    {"C4H10", "106-97-8", 0, 4, {{{"2", kPercentV, 0, 1.4F, 0.14F, 0.28F},
                                  {"21", kPercentV, 0, 0.7F, 0.14F, 0.28F},
                                  {"4", kLel, 0, 100, 10, 20},
                                  {"41", kLel, 0, 50, 10, 20}}}},
}};
// clang-format on

const std::array<AllowedUnits, kUnitSetCount> AllowedUnitTable = {{
    {5, {kPercentV, kMgM3, kGM3, kPpm, kLel}},
    {4, {kPercentV, kMgM3, kGM3, kPpm}},
    {2, {kPercentV, kPpm}},
    {1, {kPercentV}},
    {2, {kPercentV, kLel}},
}};

// Index 5 passes the check and reads the fallback row, which gives the same "?" as an index
// outside the table.
std::string_view UnitCodeName(int unit) {
    return unit >= 0 && unit < kUnitCount ? UnitTable[static_cast<size_t>(unit)].codeName
                                          : kUnknown;
}

std::string_view UnitText(int unit) {
    return unit >= 0 && unit < kUnitCount ? UnitTable[static_cast<size_t>(unit)].text : kUnknown;
}

std::string_view AnalyteFormula(int analyte) {
    return ValidAnalyte(analyte) ? AnalyteTable[static_cast<size_t>(analyte)].formula : kUnknown;
}

std::string_view AnalyteCas(int analyte) {
    return ValidAnalyte(analyte) ? AnalyteTable[static_cast<size_t>(analyte)].cas : kUnknown;
}

std::string_view RangeCode(int analyte, int range) {
    const AnalyteRange* r = FindRange(analyte, range);
    return r != nullptr ? r->code : kUnknown;
}

// An unused slot holds unit 0, so it reads as percentV here although its code is empty.
std::string_view RangeUnitText(int analyte, int range) {
    const AnalyteRange* r = FindRange(analyte, range);
    return r != nullptr ? UnitText(r->unit) : kUnknown;
}

std::string_view RangeUnitCode(int analyte, int range) {
    const AnalyteRange* r = FindRange(analyte, range);
    return r != nullptr ? UnitCodeName(r->unit) : kUnknown;
}

// The analyte's unitSet picks a row of AllowedUnitTable, and the unit is searched for in that row.
// NO2 has set 1, which leaves out LEL; CH4 has set 0, which includes it.
bool IsUnitAllowed(int analyte, int unit) {
    if (!ValidAnalyte(analyte)) {
        return false;
    }
    const int set = AnalyteTable[static_cast<size_t>(analyte)].unitSet;
    // An analyte whose set number lies outside the table is allowed no unit.
    if (set < 0 || set >= kUnitSetCount) {
        return false;
    }
    const AllowedUnits& allowed = AllowedUnitTable[static_cast<size_t>(set)];
    // The search stops at count because the spare slots hold 0, which is also the value of
    // kPercentV.
    for (int i = 0; i < allowed.count; ++i) {
        if (allowed.units[static_cast<size_t>(i)] == unit) {
            return true;
        }
    }
    return false;
}

// Needs no index check, since a number outside the tables matches no row. CH4 at position 4 gives
// 4.4, while position 3, a percentV range, falls through to 100.
float LelFactor(int analyte, int range) {
    for (const LelEntry& e : kLelFactors) {
        if (e.analyte == analyte && range >= e.firstRange && range <= e.lastRange) {
            return e.factor;
        }
    }
    return kNoLelFactor;
}
