/*
 * Checks the sensor command table and the text helpers around it, without any link. The first
 * tests walk the whole table and hold its columns against each other, then single entries are
 * pinned by their literal text. The rest feed lines to the helpers that look up an entry, build a
 * write request, mask an access code and judge whether a line may be sent. No test depends on
 * another or on their order.
 */
#include "modbus/sensor_vocabulary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

std::string_view OpCode(const SensorCommand& c) {
    return c.request.substr(1, 2);
}
std::string Mnemonic(const SensorCommand& c) {
    return WithIndex(c.request, 0).substr(3, 2);
}

// Requests and answers of the same mnemonic belong together; a typo in one row breaks it.
TEST(SensorVocabulary, AnswersNameTheMnemonicOfTheirRequest) {
    for (const SensorCommand& c : SensorCommands()) {
        SCOPED_TRACE(std::string(c.request));
        ASSERT_EQ(c.request.front(), '@');
        // Five characters are "@", two for the operation and two for the mnemonic. "@RRK%u" has
        // six as stored and five once the index is filled in.
        EXPECT_EQ(WithIndex(c.request, 0).size(), 5u);
        // Some entries, such as WCL1, expect no answer text. Taking substr(1, 2) of an empty view
        // would throw.
        if (c.answer.empty()) {
            continue;
        }
        // Instrument commands answer "@MA", the device pairs "@AD", the sensors "@RA".
        const std::string_view op = OpCode(c);
        // "@WDSF" has the operation "WD", which ends in D and so expects "AD"; "@RRHA" has "RR"
        // and expects "RA".
        const std::string_view expectedOp = op.front() == 'M'  ? "MA"
                                            : op.back() == 'D' ? "AD"
                                                               : "RA";
        EXPECT_EQ(c.answer.substr(1, 2), expectedOp);
        // No length is given to substr, so stray characters after the mnemonic also fail.
        EXPECT_EQ(WithIndex(c.answer, 0).substr(3), Mnemonic(c));
    }
}

TEST(SensorVocabulary, AccessKindFollowsTheOperationCode) {
    for (const SensorCommand& c : SensorCommands()) {
        SCOPED_TRACE(std::string(c.request));
        EXPECT_EQ(c.access, AccessOfRequest(c.request));
    }
    // The loop only shows that the column and AccessOfRequest agree. These fixed entries catch
    // both being wrong in the same way.
    EXPECT_EQ(SensorCommandOf(SensorCmd::WMIS).access, SensorAccess::Manufacturer);
    EXPECT_EQ(SensorCommandOf(SensorCmd::WMMC).access, SensorAccess::Manufacturer);
    EXPECT_EQ(SensorCommandOf(SensorCmd::CSMC).access, SensorAccess::Calibration);
    EXPECT_EQ(SensorCommandOf(SensorCmd::WCL1).access, SensorAccess::Calibration);
}

TEST(SensorVocabulary, SevenReadingsHaveAnErrorForm) {
    std::set<std::string> withError;
    for (const SensorCommand& c : SensorCommands()) {
        if (!c.error.empty()) {
            // For "@RRTH" the error form must be exactly "@ERTH 63,".
            EXPECT_EQ(c.error, "@ER" + Mnemonic(c) + " 63,");
            EXPECT_EQ(c.shape, SensorShape::ReadEither);
            withError.insert(Mnemonic(c));
        }
    }
    // Comparing whole sets fails on a missing mnemonic as well as on an extra one.
    EXPECT_EQ(withError, (std::set<std::string>{"DT", "ST", "TH", "RP", "RH", "SH", "DW"}));
}

TEST(SensorVocabulary, HoldsTheSpecialEntries) {
    EXPECT_EQ(SensorCommandOf(SensorCmd::WCL1).answer, "");
    EXPECT_EQ(SensorCommandOf(SensorCmd::RRK).request, "@RRK%u");
    EXPECT_EQ(SensorCommandOf(SensorCmd::WCK).answer, "@RAK%u");
    // A read and a write of the same parameter share one answer, as "@RDSF" and "@WDSF" share
    // "@ADSF", so only the request and the shape tell them apart.
    const struct {
        SensorCmd id;
        std::string_view request;
        std::string_view answer;
        SensorShape shape;
    } pairs[] = {
        {SensorCmd::RRHA, "@RRHA", "@RAHA", SensorShape::ReadText},
        {SensorCmd::RDAA, "@RDAA", "@ADAA", SensorShape::ReadText},
        {SensorCmd::RDSF, "@RDSF", "@ADSF", SensorShape::ReadText},
        {SensorCmd::WDSF, "@WDSF", "@ADSF", SensorShape::WriteValue},
        {SensorCmd::WDAA, "@WDAA", "@ADAA", SensorShape::WriteValue},
        {SensorCmd::WDAL, "@WDAL", "@ADAL", SensorShape::WriteValue},
    };
    for (const auto& p : pairs) {
        const SensorCommand& c = SensorCommandOf(p.id);
        EXPECT_EQ(c.request, p.request);
        EXPECT_EQ(c.answer, p.answer);
        EXPECT_EQ(c.shape, p.shape) << p.request;
    }
    // The writes carry a code, so the trace must hide it.
    EXPECT_EQ(MaskAccessCode("@WDAL 40736158,1"), "@WDAL ********,1");
}

TEST(SensorVocabulary, FindsTheEntryThatBeginsALine) {
    struct Case {
        std::string_view line;
        // Compared by address, so the lookup must return the table's own entry and not a copy;
        // null means that no entry begins the line.
        const SensorCommand* expected;
    };
    // The lookup is strict: an index beyond the range, a letter after the mnemonic, lower case, a
    // leading blank or a cut-off mnemonic all find nothing. What follows a blank is not part of
    // the match.
    const Case cases[] = {
        {"@RRIS", &SensorCommandOf(SensorCmd::RRIS)},
        {"@WMIS 12345678,00001234", &SensorCommandOf(SensorCmd::WMIS)},
        {"@RRK3", &SensorCommandOf(SensorCmd::RRK)},
        {"@WCK0 123456,1.5", &SensorCommandOf(SensorCmd::WCK)},
        {"@RRK5", nullptr},
        {"@RRISX", nullptr},
        {"@rris", nullptr},
        {" @RRIS", nullptr},
        {"@RR", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindSensorCommand(c.line), c.expected) << c.line;
    }
}

TEST(SensorVocabulary, BuildsWriteRequests) {
    const std::vector<std::string> serial{"00001234"};
    // The code follows the request after a blank, and each field is added after a comma, with none
    // at the end.
    EXPECT_EQ(WriteRequest("@WMIS", "X", serial), "@WMIS X,00001234");
    const std::vector<std::string> fields{"1", "2", "3"};
    EXPECT_EQ(WriteRequest("@WCPI", "123456", fields), "@WCPI 123456,1,2,3");
    EXPECT_EQ(WithIndex("@WCK%u", 4), "@WCK4");
}

// Every form a person may type a coded command in (the terminal and the client send text as
// typed): any case, with or without "@", with or without the blank before the code.
TEST(SensorVocabulary, MasksTheAccessCodeOfWrites) {
    // The mask is eight asterisks for a code of any length, so "123" does not show that it was
    // short. It runs up to the comma or the end of the line, and case and blanks stay as typed. In
    // "@WCK2654321,0.5" the 2 is the index and stays, while 654321 is hidden. Lines without a
    // code, such as "@MWCH 3" or a bare "@WCAV", come back unchanged.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"@WMIS 87654321,00001234", "@WMIS ********,00001234"},
        {"@WCL1 123,1", "@WCL1 ********,1"},
        {"@CSR0 654321,20.0", "@CSR0 ********,20.0"},
        {"@WCK2 654321,0.5", "@WCK2 ********,0.5"},
        {"@WCAV 654321", "@WCAV ********"},
        {"wcav 615204,1", "wcav ********,1"},
        {"WCAV615204,1", "WCAV********,1"},
        {"@wcav615204,1", "@wcav********,1"},
        {"WCAV 615204,1", "WCAV ********,1"},
        {"@WC 615204", "@WC ********"},
        {"wc615204", "wc********"},
        {"@WCK2654321,0.5", "@WCK2********,0.5"},
        {"WMIS  87654321,00001234", "WMIS  ********,00001234"},
        {"@wDaL 40736158,1", "@wDaL ********,1"},
        {"csr0 654321,20.0", "csr0 ********,20.0"},
        {"  @WCAV 654321", "  @WCAV ********"},
        {"@RRIS", "@RRIS"},
        {"rris", "rris"},
        {"@MWCH 3", "@MWCH 3"},
        {"mwch 3", "mwch 3"},
        {"@WCAV", "@WCAV"},
        {"wcav", "wcav"},
        {"", ""},
    };
    for (const auto& [line, shown] : cases) {
        EXPECT_EQ(MaskAccessCode(line), shown) << line;
    }
}

// One line of at most 254 bytes, counted as sent: a Cyrillic letter takes two.
TEST(SensorVocabulary, ALineIsOneLineThatFitsTheSensor) {
    const std::string cyrillic = "\xD0\x96";  // "Ж"
    // "@" and 126 two-byte letters make 253 bytes. One more "R" reaches the limit of 254, while
    // one more Cyrillic letter makes 255 and is too long, though the line has only 128 characters.
    std::string fullCyrillic = "@";
    for (int k = 0; k < 126; ++k) {
        fullCyrillic += cyrillic;
    }
    struct Case {
        // Owns its text, because several cases are built from temporaries that a view would
        // outlive.
        std::string line;
        SensorLineFault fault;
    };
    // The line with an embedded null gives its length explicitly, as the constructor would
    // otherwise stop at the null. The last two cases share the lead byte C2, so the second byte
    // has to decide between a control character and a printable one.
    const Case cases[] = {
        {"@RRID", SensorLineFault::None},
        {"@WCAV 135790,1 " + cyrillic, SensorLineFault::None},
        {"@" + std::string(253, 'R'), SensorLineFault::None},
        {fullCyrillic + "R", SensorLineFault::None},
        {"@" + std::string(254, 'R'), SensorLineFault::TooLong},
        {fullCyrillic + cyrillic, SensorLineFault::TooLong},
        {"@RRID\r\n@WCCD 135790,01:01:24", SensorLineFault::ControlCharacter},
        {"@RRID\n", SensorLineFault::ControlCharacter},
        {std::string("@RR\0ID", 6), SensorLineFault::ControlCharacter},
        {"@RR\tID", SensorLineFault::ControlCharacter},
        {"@RR\x7FID", SensorLineFault::ControlCharacter},
        {"@RR\xC2\x85ID", SensorLineFault::ControlCharacter},  // NEL, a C1 control
        {"@RR\xC2\xA0ID", SensorLineFault::None},              // a no-break space
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckSensorLine(c.line), c.fault) << c.line.size() << " " << c.line;
    }
}

}  // namespace
