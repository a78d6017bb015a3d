/*
 * Checks how a list of pending changes is sorted for confirmation and how the question shown to
 * the user is worded. The first test passes single rows through write_preview::Of and uses GroupOf
 * to turn each resulting preview into one expected group. The second passes three rows together
 * and compares the complete text from QuestionText, taking the fixed sentences from the string
 * table and spelling out the lines built from rows.
 */
#include "pages/parameters/write_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/string_table.h"

namespace {

enum class Group { Identity, Thresholds, Others, None };

// The first non-empty list wins, in the order identity, thresholds, others, so the answer
// describes a row only when the preview was built from that row alone. The clearJournals flag is
// not consulted.
Group GroupOf(const write_preview::Preview& preview) {
    if (!preview.identity.empty()) {
        return Group::Identity;
    }
    if (!preview.thresholds.empty()) {
        return Group::Thresholds;
    }
    return preview.others.empty() ? Group::None : Group::Others;
}

// Each row a write leaves goes to one place of the question: unchanged values nowhere,
// identity apart, and a threshold apart only when the alarm comes later or never.
TEST(WritePreview, SetsIdentityAndWeakenedThresholdsApart) {
    struct Case {
        ChangeRow row;
        Group group;
    };
    // An empty channel marks a row of the instrument itself; sensor rows carry a channel number.
    const std::optional<int32_t> instrument;
    // Direction decides for thresholds: raising an upper one from 20 to 25 delays the alarm,
    // lowering it to 15 does not, and lower thresholds mirror this. An unread old threshold goes
    // to the others, while an unread identity value still counts as identity. "300" and "300.0"
    // are equal despite their different text.
    const Case cases[] = {
        {{instrument, "serial", "TM240017", "00000000", ""}, Group::Identity},
        {{instrument, "serial", "TM240017", "TM240017", ""}, Group::None},
        {{instrument, "baud-rate", "19200", "9600", ""}, Group::Identity},
        {{instrument, "unit-address", "1", "44", ""}, Group::Identity},
        {{instrument, "maintenance-date", "01.01.2024", "18.12.2026", ""}, Group::Identity},
        {{1, "IS", std::nullopt, "00000000", ""}, Group::Identity},
        {{1, "upper-threshold-2", "50", "not-set", ""}, Group::Thresholds},
        {{1, "upper-threshold-1", "20", "25", ""}, Group::Thresholds},
        {{1, "upper-threshold-1", "20", "15", ""}, Group::Others},
        {{1, "lower-threshold-1", "19.5", "18", ""}, Group::Thresholds},
        {{1, "lower-threshold-1", "18", "19.5", ""}, Group::Others},
        {{1, "lower-threshold-2", "not-set", "5", ""}, Group::Others},
        {{1, "upper-threshold-1", std::nullopt, "not-set", ""}, Group::Others},
        {{1, "CH", "300", "300.0", ""}, Group::None},
        {{1, "CH", "300", "500.0", ""}, Group::Others},
        {{instrument, "brightness", "7", "2", ""}, Group::Others},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GroupOf(write_preview::Of({c.row})), c.group)
            << c.row.item << " " << c.row.oldValue.value_or("?") << " " << c.row.newValue;
    }
}

TEST(WritePreview, TheQuestionNamesOldAndNewAndTheJournalClear) {
    // The input order differs from the expected text, which puts identity first, then the journal
    // clear, then thresholds.
    const std::vector<ChangeRow> rows = {
        {std::nullopt, "clear-journals", std::nullopt, "1", ""},
        {3, "upper-threshold-2", "50", "not-set", ""},
        {std::nullopt, "serial", std::nullopt, "00000001", ""},
    };
    const write_preview::Preview preview = write_preview::Of(rows);
    EXPECT_TRUE(preview.clearJournals);
    const std::string question = write_preview::QuestionText(preview, false);
    EXPECT_EQ(question, std::string(StringText(StringId::kPreviewIntro)) + "\n\n" +
                            std::string(StringText(StringId::kPreviewIdentity)) +
                            "\n  Серийный номер: не прочитано → 00000001\n\n" +
                            std::string(StringText(StringId::kPreviewClearJournals)) + "\n\n" +
                            std::string(StringText(StringId::kPreviewThresholds)) +
                            "\n  Канал 3, Верхний порог 2: 50 → не установлен\n\n" +
                            std::string(StringText(StringId::kPreviewQuestion)));
    // With the second argument true, the defaults notice must come before everything else.
    EXPECT_TRUE(write_preview::QuestionText(preview, true)
                    .starts_with(StringText(StringId::kPreviewFromDefaults)));
    EXPECT_TRUE(write_preview::Of({}).Empty());
}

}  // namespace
