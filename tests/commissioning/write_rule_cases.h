#pragma once

#include <string>
#include <vector>

// The write rules of a sensor's passport as one table of cases, run through both front
// ends: the sensor page's grid values and the client's KEY=VALUE items. Both must refuse the
// same cases and put the others into the same items.
namespace write_rule_cases {

inline constexpr int kCarbonMonoxide = 14;
inline constexpr int kHelium = 5;
inline constexpr int kMethane = 7;

struct WriteRuleCase {
    const char* name;
    int analyte = kMethane;  // code of the analyte table
    const char* formula = "CH4";
    int unit = 4;  // unit code 0..4
    const char* unitName = "LEL";
    const char* manufacturer = "Tarvik";
    int serial = 42;
    const char* production = "05.03.2024";
    const char* calibration = "29.02.2024";
    bool accepted = true;
    // The items when accepted.
    const char* serialText = "00000042";
    const char* productionText = "05:03:24";
    const char* calibrationText = "29:02:24";
    const char* cas = "74-82-8";
};

inline const std::vector<WriteRuleCase>& Cases() {
    static const std::vector<WriteRuleCase> cases = {
        {.name = "methane in %НКПР"},
        {.name = "helium in %об.",
         .analyte = kHelium,
         .formula = "He",
         .unit = 0,
         .unitName = "percentV",
         .cas = "7440-59-7"},
        {.name = "carbon monoxide in ppm",
         .analyte = kCarbonMonoxide,
         .formula = "CO",
         .unit = 3,
         .unitName = "ppm",
         .cas = "630-08-0"},
        {.name = "leading zeros kept", .serial = 7, .serialText = "00000007"},
        {.name = "eight nines", .serial = 99999999, .serialText = "99999999"},
        {.name = "carbon monoxide in %НКПР",
         .analyte = kCarbonMonoxide,
         .formula = "CO",
         .accepted = false},
        {.name = "helium in ppm",
         .analyte = kHelium,
         .formula = "He",
         .unit = 3,
         .unitName = "ppm",
         .accepted = false},
        {.name = "nine digits", .serial = 100000000, .accepted = false},
        {.name = "no such day", .production = "31.02.2024", .accepted = false},
        {.name = "before 2000", .calibration = "01.01.1999", .accepted = false},
        {.name = "comma in the manufacturer", .manufacturer = "A,B", .accepted = false},
        {.name = "line break in the manufacturer", .manufacturer = "A\r\nB", .accepted = false},
        {.name = "no manufacturer", .manufacturer = "", .accepted = false},
        {.name = "manufacturer of 65 bytes",
         .manufacturer = "12345678901234567890123456789012345678901234567890123456789012345",
         .accepted = false},
    };
    return cases;
}

}  // namespace write_rule_cases
