/*
 * Checks how delimited text is trimmed and split. SplitFields needs a set number of fields,
 * SplitList takes as many as it finds, and SplitSemicolons tolerates missing ones. The
 * table-driven tests compare the success flag and the whole output.
 */
#include "modbus/text_fields.h"
#include "text/plain_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

TEST(TextFields, TrimsAllBlankKinds) {
    EXPECT_EQ(TrimBlanks(" \t\v\f12.5\r\n"), "12.5");
    EXPECT_EQ(TrimBlanks(" \r\n"), "");
}

TEST(TextFields, SplitsIntoExactlyKFields) {
    struct Case {
        std::string_view text;
        size_t k;
        bool ok;
        std::vector<std::string> fields;
    };
    // Surplus commas stay in the last field, but "1,,2,3" with k = 3 fails because its second
    // field would start with a comma.
    const Case cases[] = {
        {"12.5 , 3 ", 2, true, {"12.5", "3"}},
        {",3", 2, false, {"", ""}},
        {"1,2", 3, false, {"", "", ""}},
        {"1,2,3,4", 2, true, {"1", "2,3,4"}},
        {"a, ,c", 3, true, {"a", "", "c"}},
        {" whole, text ", 1, true, {"whole, text"}},
        // A field's comma may not be its first character, not even after another comma.
        {",1.5,2,3", 4, false, {"", "", "", ""}},
        {"1,,2,3", 3, false, {"", "", ""}},
    };
    for (const Case& c : cases) {
        // The vector's size sets the field count; "old" proves that a failed split blanks every
        // field.
        std::vector<std::string> fields(c.k, "old");
        EXPECT_EQ(SplitFields(c.text, fields), c.ok) << c.text;
        EXPECT_EQ(fields, c.fields) << c.text;
    }
}

TEST(TextFields, SplitsAListAtEveryComma) {
    EXPECT_EQ(SplitList("Semi, RS ,1.5,NS,2"),
              (std::vector<std::string>{"Semi", "RS", "1.5", "NS", "2"}));
    EXPECT_EQ(SplitList("a,b,"), (std::vector<std::string>{"a", "b"}));
    // Unlike in SplitFields, a comma opening a field is kept as text.
    EXPECT_EQ(SplitList("a,,b"), (std::vector<std::string>{"a", ",b"}));
    EXPECT_TRUE(SplitList("").empty());
}

TEST(TextFields, SplitsHeaterLogLines) {
    struct Case {
        std::string_view text;
        bool ok;
        std::array<std::string, 3> fields;
    };
    // A fourth field is dropped, and a leading semicolon stays in the first.
    const Case cases[] = {
        {"351.2;48;12.5", true, {"351.2", "48", "12.5"}},
        {" 1 ; 2;3;4", true, {"1", "2", "3"}},
        {"1;2", true, {"1", "2", ""}},
        {"12.5", true, {"12.5", "", ""}},
        {";x", true, {";x", "", ""}},
        {"", false, {"", "", ""}},
    };
    for (const Case& c : cases) {
        std::array<std::string, 3> fields{"old", "old", "old"};
        EXPECT_EQ(SplitSemicolons(c.text, fields), c.ok) << c.text;
        EXPECT_EQ(fields, c.fields) << c.text;
    }
}

}  // namespace
