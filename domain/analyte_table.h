#pragma once

#include <array>
#include <string_view>

// Measurement units, the analytes with their CAS numbers and measuring ranges, and the units
// each analyte may be shown in. Constant data; every lookup accepts any index and falls back.

inline constexpr int kUnitCount = 6;      // codes 0..4 plus the fallback entry 5 ("?")
inline constexpr int kAnalyteCount = 19;  // analyte codes 0..18 ("CasIndex" of profiles)
inline constexpr int kMaxRanges = 6;
inline constexpr int kUnitSetCount = 5;

struct UnitEntry {
    std::string_view codeName;
    std::string_view text;
};

struct AnalyteRange {
    std::string_view code;  // shown to the user as the range "number"
    int unit = 0;
    float low = 0;
    float high = 0;
    float threshold1 = 0;  // default thresholds; -1 means none
    float threshold2 = 0;
};

struct AnalyteEntry {
    std::string_view formula;
    std::string_view cas;
    int unitSet = 0;
    int rangeCount = 0;
    std::array<AnalyteRange, kMaxRanges> ranges{};
};

struct AllowedUnits {
    int count = 0;
    std::array<int, 5> units{};
};

extern const std::array<UnitEntry, kUnitCount> UnitTable;
extern const std::array<AnalyteEntry, kAnalyteCount> AnalyteTable;
extern const std::array<AllowedUnits, kUnitSetCount> AllowedUnitTable;

std::string_view UnitCodeName(int unit);
std::string_view UnitText(int unit);
std::string_view AnalyteFormula(int analyte);
std::string_view AnalyteCas(int analyte);
// Ranges beyond an analyte's range count answer their empty entry; "?" only beyond the table.
std::string_view RangeCode(int analyte, int range);
std::string_view RangeUnitText(int analyte, int range);
std::string_view RangeUnitCode(int analyte, int range);
bool IsUnitAllowed(int analyte, int unit);
// Concentration in %об. that equals 100 %НКПР for the %НКПР ranges of combustible gases,
// 100 for every other analyte and range.
float LelFactor(int analyte, int range);
