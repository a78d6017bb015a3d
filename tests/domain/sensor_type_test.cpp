/*
 * Checks the mapping from sensor names to numeric type codes and the two predicates that sort
 * those codes into heated and optical types.
 */
#include "domain/sensor_type.h"

#include <gtest/gtest.h>

namespace {

TEST(SensorType, NamesAreTrimmedAndCaseInsensitive) {
    struct Case {
        const char* name;
        int code;
    };
    // Tabs and line ends are trimmed like blanks, but the rest must match as a whole: "Semi" is 5,
    // while "Semix" and "Semi Cycl" fall back to 14. Empty and blank names get 14 too. Two names
    // may share a code, as with 2.
    const Case cases[] = {
        {" semicycl ", 4}, {"Semi", 5},        {"MIPEX", 11},   {"xyz", 14}, {"ElchLP", 2},
        {"elchem", 2},     {"\tOksik\r\n", 3}, {"OPTOcub", 13}, {"", 14},    {"Semi Cycl", 14},
        {"TcatPWR", 7},    {"pid", 10},        {"Semix", 14},   {"  ", 14},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SensorTypeFromName(c.name), c.code) << '"' << c.name << '"';
    }
}

TEST(SensorType, HeatedAndOpticalClassesPartitionTheCodes) {
    // Both arrays are indexed by the code. No code is in both classes, and 2, 3 and 10 are in
    // neither. The fallback code 14 counts as heated.
    const bool heated[] = {false, false, false, false, true,  true,  true, true,
                           true,  true,  false, false, false, false, true};
    const bool optical[] = {true,  true,  false, false, false, false, false, false,
                            false, false, false, true,  true,  true,  false};
    for (int code = 0; code <= 14; ++code) {
        EXPECT_EQ(IsHeatedType(code), heated[code]) << code;
        EXPECT_EQ(IsOpticalType(code), optical[code]) << code;
    }
    // These codes lie just past each end, next to a code that is in the class, so a missing bounds
    // check would show.
    EXPECT_FALSE(IsHeatedType(15));
    EXPECT_FALSE(IsOpticalType(-1));
}

}  // namespace
