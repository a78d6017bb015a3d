/*
 * Checks HtmlEscaped against a table: the five markup characters become references, Cyrillic and
 * empty text pass through, and an ampersand is escaped even where it already begins a reference.
 */
#include "text/plain_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HtmlEscaped, WritesEveryMarkupCharacterAsAReferenceAndLeavesTheRest) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    const Case cases[] = {
        {"", ""},
        {"Баллон Б-77031", "Баллон Б-77031"},
        {"<b>\"Acme\" & 'Co'</b>", "&lt;b&gt;&quot;Acme&quot; &amp; &#39;Co&#39;&lt;/b&gt;"},
        {"&amp;", "&amp;amp;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlEscaped(c.text), c.escaped) << c.text;
    }
}

}  // namespace
