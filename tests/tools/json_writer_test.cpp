/*
 * Pins the exact text of the JSON writer: a table of strings goes through JsonQuoted, and one
 * chained document goes through JsonWriter and is compared whole. The table covers escaping down
 * to single bytes; the document covers commas, nesting and values that JSON cannot hold as
 * numbers.
 */
#include "tools/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(JsonWriter, QuotesAnyTextAsValidJson) {
    const struct {
        // A std::string rather than a C string, because the case that starts with a NUL byte needs
        // its explicit length of 4.
        std::string text;
        std::string quoted;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
        {"a\r\nb\tc", "\"a\\r\\nb\\tc\""},
        {std::string("\x00\x01\x1F\x7F", 4), "\"\\u0000\\u0001\\u001F\\u007F\""},
        {"Тарвик-М", "\"Тарвик-М\""},                   // well-formed UTF-8 passes unchanged
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},   // four bytes
        {"v\xFF\xFE", "\"v\\u00FF\\u00FE\""},           // bytes outside UTF-8
        {"\xC0\xAF", "\"\\u00C0\\u00AF\""},             // overlong form
        {"\xED\xA0\x80", "\"\\u00ED\\u00A0\\u0080\""},  // a surrogate
        {"\xD0", "\"\\u00D0\""},                        // cut short at the end
        {"\xD0x", "\"\\u00D0x\""},                      // cut short before a character
        {"\xF4\x90\x80\x80", "\"\\u00F4\\u0090\\u0080\\u0080\""},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JsonQuoted(c.text), c.quoted) << c.quoted;
    }
}

TEST(JsonWriter, SeparatesElementsAndWritesNonFiniteNumbersAsNull) {
    JsonWriter json;
    json.BeginObject()
        .Field("n", 7)
        .Field("f", 2.5)
        .Field("float", 40.19f)
        .Field("nan", std::nan(""))
        .Field("inf", std::numeric_limits<float>::infinity())
        .Field("missing", std::optional<int>{})
        .Key("list")
        .BeginArray()
        .Bool(true)
        .BeginObject()
        .EndObject()
        .Null()
        .String("x")
        .EndArray()
        .EndObject();
    // One comparison catches a stray comma beside the empty object as well as a float widened to
    // double, where 40.19f would show as 40.1899986.
    EXPECT_EQ(
        json.Text(),
        R"({"n":7,"f":2.5,"float":40.19,"nan":null,"inf":null,"missing":null,"list":[true,{},null,"x"]})");
}

}  // namespace
