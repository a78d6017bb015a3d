/*
 * Pins down the analyte table and its lookup functions, partly by sample values and partly by a
 * sweep over every entry. Lookups take plain integer indices and must answer a bad one with a
 * fallback: false, "?" or a factor of 100, depending on the function. The tests share no state and
 * can run in any order.
 */
#include "domain/analyte_table.h"

#include <gtest/gtest.h>

namespace {

TEST(AnalyteTable, UnitAllowedFollowsTheAnalyteUnitSet) {
    struct Case {
        int analyte;
        int unit;
        bool allowed;
    };
    // Index 19 is the first one past the table and -1 lies before it, so both ends of the bounds
    // check are covered.
    const Case cases[] = {
        {6, 3, true},                   // O2 may be shown in ppm
        {6, 1, false},                  // but not in мг/м3
        {19, 0, false},                 // beyond the table
        {-1, 0, false}, {14, 3, true},  // CO: ppm allowed
        {14, 4, false},                 // CO: %НКПР not allowed
        {7, 4, true},                   // CH4: every unit
        {5, 0, true},                   // He: only %об.
        {5, 3, false},  {0, 5, false},  // the fallback unit is never allowed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUnitAllowed(c.analyte, c.unit), c.allowed) << c.analyte << "/" << c.unit;
    }
}

TEST(AnalyteTable, RangeLookupsFallBackOutsideTheTable) {
    EXPECT_EQ(RangeCode(7, 5), "41");
    // An index past the range slots gives "?", while an unused slot inside them gives its own
    // empty code, as the case for analyte 5 shows.
    EXPECT_EQ(RangeCode(7, 6), "?");
    EXPECT_EQ(RangeCode(19, 0), "?");
    EXPECT_EQ(RangeCode(7, -1), "?");
    EXPECT_EQ(RangeCode(5, 1), "");  // inside the table, beyond He's single range
    EXPECT_EQ(RangeUnitText(3, 3), "%НКПР");
    EXPECT_EQ(RangeUnitCode(3, 3), "LEL");
    EXPECT_EQ(RangeUnitText(18, 6), "?");
    EXPECT_EQ(RangeUnitCode(-2, 0), "?");
}

TEST(AnalyteTable, UnitAndAnalyteLookupsFallBack) {
    EXPECT_EQ(UnitText(1), "мг/м3");
    EXPECT_EQ(UnitCodeName(4), "LEL");
    EXPECT_EQ(UnitText(5), "?");
    EXPECT_EQ(UnitText(99), "?");
    EXPECT_EQ(UnitCodeName(-1), "?");
    EXPECT_EQ(AnalyteFormula(17), "C2H5OH");
    // Two entries share one CAS number; comparing them with each other checks this without
    // spelling the number out.
    EXPECT_EQ(AnalyteCas(12), AnalyteCas(9));
    EXPECT_EQ(AnalyteFormula(19), "?");
    EXPECT_EQ(AnalyteCas(-1), "?");
}

TEST(AnalyteTable, NumbersAreFloatsOfTheDecimalFigures) {
    const AnalyteRange& ch4 = AnalyteTable[7].ranges[0];
    // The comparison is exact, with no tolerance: the stored value must be the float nearest to
    // 4.4. A threshold worked out at run time from the high value could round differently and
    // fail.
    EXPECT_EQ(ch4.high, 4.4F);
    EXPECT_EQ(ch4.threshold1, 0.44F);
    EXPECT_EQ(ch4.threshold2, 0.88F);
    EXPECT_EQ(AnalyteTable[2].ranges[2].threshold1, 1500.0F);
    EXPECT_EQ(AnalyteTable[2].ranges[2].threshold2, -1.0F);  // no threshold
    const AnalyteRange& unused = AnalyteTable[4].ranges[1];
    EXPECT_EQ(unused.code, "");
    EXPECT_EQ(unused.unit, 0);
    EXPECT_EQ(unused.high, 0.0F);
}

TEST(AnalyteTable, EveryEntryIsConsistent) {
    for (const AnalyteEntry& a : AnalyteTable) {
        // These are assertions, so a bad count ends the test before the loop below relies on it.
        ASSERT_GE(a.rangeCount, 1) << a.formula;
        ASSERT_LE(a.rangeCount, kMaxRanges) << a.formula;
        for (int r = 0; r < kMaxRanges; ++r) {
            const AnalyteRange& range = a.ranges[static_cast<size_t>(r)];
            // Used slots must come first without gaps: with a rangeCount of 2, slots 0 and 1 have
            // a code and all later ones are empty.
            EXPECT_EQ(range.code.empty(), r >= a.rangeCount) << a.formula << " range " << r;
            if (r < a.rangeCount) {
                EXPECT_LT(range.low, range.high) << a.formula << " range " << r;
            }
        }
    }
}

TEST(AnalyteTable, LelFactorOnlyForLelRangesOfCombustibles) {
    struct Case {
        int analyte;
        int range;
        float factor;
    };
    // The factor depends on the range as well as the analyte: analyte 7 gives 4.4 for ranges 4 and
    // 5 but 100 for range 3. Analyte 19, outside the table, also gets 100.
    const Case cases[] = {
        {7, 3, 100.0F}, {7, 4, 4.4F},  {7, 5, 4.4F},    {3, 3, 4.0F},   {3, 2, 100.0F},
        {9, 2, 1.7F},   {9, 4, 1.7F},  {9, 1, 100.0F},  {12, 1, 1.0F},  {12, 0, 100.0F},
        {17, 3, 3.1F},  {18, 3, 1.4F}, {18, 4, 100.0F}, {0, 0, 100.0F}, {19, 3, 100.0F},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LelFactor(c.analyte, c.range), c.factor) << c.analyte << "/" << c.range;
    }
}

}  // namespace
