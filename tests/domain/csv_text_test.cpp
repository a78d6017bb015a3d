/*
 * Checks the exact bytes of the CSV text, from the leading UTF-8 byte order mark to the CR LF line
 * ends, and that saving writes them unchanged or returns false.
 */
#include "domain/csv_text.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <iterator>

namespace {

TEST(CsvText, MarkSeparatorsLineEndsAndQuotedFields) {
    struct Case {
        std::vector<std::string_view> fields;
        std::string_view line;
    };
    // A field holding a separator, quote, CR or LF is wrapped in quotes and its inner quotes are
    // doubled, so "q" becomes ""q"" inside the outer pair.
    const Case cases[] = {
        {{"Отправлено", "Принято"}, "Отправлено;Принято\r\n"},
        {{"@RRID", ""}, "@RRID;\r\n"},
        {{"", ""}, ";\r\n"},
        {{"@X a;b", "@Y \"q\""}, "\"@X a;b\";\"@Y \"\"q\"\"\"\r\n"},
        {{"two\nlines", "cr\r"}, "\"two\nlines\";\"cr\r\"\r\n"},
    };
    for (const Case& c : cases) {
        CsvText csv;
        csv.AddLine(c.fields);
        EXPECT_EQ(csv.Text(), "\xEF\xBB\xBF" + std::string(c.line)) << c.line;
    }
}

TEST(SaveCsvFile, WritesTheBytesOrSaysItCouldNot) {
    // The process id keeps test runs in parallel processes out of each other's directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("csv_text_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string text =
        "\xEF\xBB\xBF"
        "a;b\r\n";
    ASSERT_TRUE(SaveCsvFile(dir / "j.csv", text));
    std::ifstream in(dir / "j.csv", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    // A missing parent directory is not created, and a directory cannot be written as a file.
    EXPECT_FALSE(SaveCsvFile(dir / "missing" / "j.csv", text));
    EXPECT_FALSE(SaveCsvFile(dir, text));
    std::filesystem::remove_all(dir);
}

}  // namespace
