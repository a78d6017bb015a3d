/*
 * Checks how typed texts and numbers are tested against the limits of a quantity. A quantity comes
 * from a fixed id, from limits given at run time, or from the kind and index of a setting. The
 * check then yields either the text to send or a refusal that says what is allowed. The tables
 * pair each input with the exact result, so the wording of the messages is fixed here too.
 */
#include "domain/quantity.h"

#include <gtest/gtest.h>

namespace {

// A text against a quantity: the wire text it becomes, or the refusal it gets.
struct Case {
    // Holds the limits, the allowed decimals or the list of allowed values that the text is
    // measured against.
    Quantity quantity;
    const char* typed;
    const char* wire;     // null when refused
    const char* refusal;  // the whole message when refused
};

TEST(Quantity, TextsAreTakenOrRefusedWithWhatIsAllowed) {
    const Quantity unit = FixedQuantity(QuantityId::kUnitAddress);
    const Quantity baud = FixedQuantity(QuantityId::kBaudRate);
    const Quantity upper = FixedQuantity(QuantityId::kUpperLimit);
    // The limits of a threshold are passed in, so its messages name 0 and 300 and not fixed
    // numbers.
    const Quantity threshold = ThresholdQuantity(0, 300);
    const Quantity maintenance = FixedQuantity(QuantityId::kMaintenancePeriod);
    // Texts are normalised before they are sent: blanks around them go, a comma becomes a dot, a
    // plus sign and trailing zeros are dropped, and "-0" becomes "0". "20.000000" therefore passes
    // as the whole number 20 while "12.5" does not. Numbers too long for the machine types, such
    // as twenty nines, must get the range message and not be called malformed. Quantities with a
    // fixed list of values name the list in place of a range.
    const Case cases[] = {
        {unit, "1", "1", nullptr},
        {unit, " 247 ", "247", nullptr},
        {unit, "0", nullptr, "Допустимо от 1 до 247"},
        {unit, "248", nullptr, "Допустимо от 1 до 247"},
        {unit, "300", nullptr, "Допустимо от 1 до 247"},
        {unit, "-1", nullptr, "Допустимо от 1 до 247"},
        {unit, "99999999999999999999", nullptr, "Допустимо от 1 до 247"},
        {unit, "12.5", nullptr, "Введите целое число. Допустимо от 1 до 247"},
        {unit, "20.000000", "20", nullptr},
        {unit, "007", nullptr, "Введите число без нулей впереди. Допустимо от 1 до 247"},
        {unit, "0x1", nullptr, "Введите целое число. Допустимо от 1 до 247"},
        {unit, "", nullptr, "Введите целое число. Допустимо от 1 до 247"},
        {baud, "19200", "19200", nullptr},
        {baud, "5", nullptr, "Допустимо: 9600, 19200, 38400, 115200"},
        {baud, "57600", nullptr, "Допустимо: 9600, 19200, 38400, 115200"},
        {maintenance, "360", "360", nullptr},
        {maintenance, "31", nullptr,
         "Допустимо: 1–30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 360"},
        {upper, "12,5", "12.5", nullptr},
        {upper, "20.500000", "20.5", nullptr},
        {upper, "+0,1", "0.1", nullptr},
        {upper, "1,55", nullptr, "Допустимо знаков после запятой: 1"},
        {upper, "0", nullptr, "Допустимо от 0,1 до 1000000"},
        {upper, "inf", nullptr, "Введите число. Допустимо от 0,1 до 1000000"},
        {upper, "123456789012345678901234567890123456789012", nullptr,
         "Допустимо от 0,1 до 1000000"},
        {threshold, "300", "300", nullptr},
        {threshold, "0.125", "0.125", nullptr},
        {threshold, "300,001", nullptr, "Допустимо от 0 до 300"},
        {threshold, "5000", nullptr, "Допустимо от 0 до 300"},
        {threshold, "-0", "0", nullptr},
        {threshold, "-5", nullptr, "Допустимо от 0 до 300"},
    };
    for (const Case& c : cases) {
        const QuantityCheck check = CheckQuantityText(c.quantity, c.typed);
        if (c.wire != nullptr) {
            // An unexpected refusal ends the test here, since there would be no wire text to
            // compare.
            ASSERT_TRUE(check) << c.typed << ": " << check.refusal;
            EXPECT_EQ(check.text, c.wire) << c.typed;
        } else {
            EXPECT_FALSE(check) << c.typed << " taken as " << check.text;
            EXPECT_EQ(check.refusal, c.refusal) << c.typed;
        }
    }
}

TEST(Quantity, LimitsStayApartByTheDecimalTheyKeep) {
    // The argument is the other end of the range. With one decimal kept, the largest lower limit
    // under 0.3 is 0.2, so the two limits can never be equal.
    const Quantity lower = LowerLimitQuantity(0.3F);
    EXPECT_TRUE(CheckQuantityText(lower, "0,2"));
    EXPECT_EQ(CheckQuantityText(lower, "0,3").refusal, "Допустимо от 0 до 0,2");
    // The same rule from the other side: above 50 the first allowed value is one step of 0.1
    // higher.
    const Quantity upper = UpperLimitQuantity(50);
    EXPECT_TRUE(CheckQuantityText(upper, "50.1"));
    EXPECT_EQ(CheckQuantityText(upper, "10").refusal, "Допустимо от 50,1 до 1000000");
    // A range's own limit of two decimals lies between the steps of one.
    EXPECT_EQ(AllowedText(LowerLimitQuantity(0.85F)), "Допустимо от 0 до 0,8");
}

TEST(Quantity, NumbersAreCheckedAsTheirShortestText) {
    const Quantity factor = FixedQuantity(QuantityId::kLelFactor);
    // 4.4F is stored as about 4.4000001. Checking its shortest text keeps the stray digits from
    // counting as decimals.
    EXPECT_EQ(CheckQuantityFloat(factor, 4.4F).text, "4.4");
    EXPECT_FALSE(CheckQuantityFloat(factor, 0.85F));
    EXPECT_FALSE(CheckQuantityFloat(factor, 0.0F));
    // An infinite number has to be refused in the numeric path as well as when typed as "inf".
    EXPECT_FALSE(CheckQuantityValue(factor, std::numeric_limits<double>::infinity()));
    EXPECT_EQ(CheckQuantityValue(FixedQuantity(QuantityId::kTcpPort), 502).text, "502");
    // A port number has 16 bits, so 70000 is above its largest value, 65535.
    EXPECT_FALSE(CheckQuantityValue(FixedQuantity(QuantityId::kTcpPort), 70000));
}

TEST(Quantity, EachSettingValueHasItsQuantity) {
    struct Setting {
        // The kind selects the setting, and the index selects one value within it.
        int kind;
        size_t index;
        const char* typed;
        bool taken;
    };
    // One kind can hold several values, so both numbers are needed for the lookup: kind 34 is
    // tried at index 0 and at index 3, where 99 is the last number taken. Kind 17 accepts seven
    // decimals, unlike kind 38, which refuses two.
    const Setting settings[] = {
        {5, 0, "1", true},          {5, 0, "70000", false},
        {5, 0, "-1", false},        {5, 0, "007", false},
        {12, 0, "6", true},         {12, 0, "4", false},
        {34, 0, "6", true},         {34, 3, "99", true},
        {34, 3, "100", false},      {38, 0, "100", true},
        {38, 0, "inf", false},      {38, 0, "1,55", false},
        {17, 4, "0,0000123", true}, {17, 4, "123456789012345678901234567890123456789012", false},
        {39, 0, "8", true},         {39, 0, "9", false},
    };
    for (const Setting& s : settings) {
        const Quantity* quantity = SettingQuantity(s.kind, s.index);
        // The lookup returns null when there is no quantity, so this has to hold before the
        // pointer is used.
        ASSERT_NE(quantity, nullptr) << s.kind;
        EXPECT_EQ(static_cast<bool>(CheckQuantityText(*quantity, s.typed)), s.taken)
            << "kind " << s.kind << " value " << s.index << ": " << s.typed;
    }
    // Kind 5 has a value at index 0 only, and kind 40 has none. Both lookups must answer null and
    // not the quantity of a neighbour.
    EXPECT_EQ(SettingQuantity(5, 1), nullptr);
    EXPECT_EQ(SettingQuantity(40, 0), nullptr);
}

}  // namespace
