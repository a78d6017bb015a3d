/*
 * Carries out one SettingRow on a panel's controls: it sets the starting choice, shows the
 * answered texts, switches the buttons and builds the write request. The functions keep no state
 * of their own; all they need comes from the row, the panel and the sensor data passed in. A write
 * takes one of three paths: a fixed "1", the selection of a combo box, or the numbers
 * SettingNumbers finds in the edits.
 */
#include "pages/sensor_settings/setting_row.h"

#include <QComboBox>
#include <array>

#include "platform/dialog_window.h"
#include "platform/number_field.h"
#include "platform/utf8_text.h"

namespace {

// The mode list shows the codes the sensor knows; its last two are not their indices.
constexpr std::array kModeCodes = {0, 1, 2, 3, 6, 7};

// Expects a selected entry, as RowWriteRequest turns away index -1 first. Under Mode, index 4
// gives "6"; an index past the table gives an empty text, which the caller takes as nothing to
// send.
std::string ListText(const QComboBox& list, WriteText rule) {
    const int index = list.currentIndex();
    switch (rule) {
        case WriteText::IndexPlusOne:
            return std::to_string(index + 1);
        case WriteText::ItemText:
            return list.currentText().toStdString();
        case WriteText::Mode:
            return static_cast<size_t>(index) < kModeCodes.size()
                       ? std::to_string(kModeCodes[static_cast<size_t>(index)])
                       : std::string();
        default:
            return std::to_string(index);
    }
}

// The request's texts one after another.
std::array<std::string*, 5> Texts(InternalWriteRequest& request) {
    return {&request.text1, &request.text2, &request.text3, &request.text4, &request.text5};
}

}  // namespace

void InitialiseRow(DialogWindow& panel, const SettingRow& row) {
    // A row whose input is not a combo box is left alone. A selected value of -1 leaves the list
    // without a choice.
    if (auto* list = panel.ControlAs<QComboBox>(row.ids.input)) {
        list->setCurrentIndex(row.selected);
    }
}

void ShowRowValues(DialogWindow& panel, const SettingRow& row, const SensorData& data) {
    const std::vector<std::string> texts = row.entry(data);
    for (int field = 0; field < row.fields; ++field) {
        const auto k = static_cast<size_t>(field);
        // Fields beyond the answered texts are cleared, so no old value stays on show: with three
        // fields and two texts, the third control becomes empty.
        panel.SetControlText(row.ids.value + field, k < texts.size() ? Utf8(texts[k]) : QString());
    }
}

void EnableRowButtons(DialogWindow& panel, const SettingRow& row, bool enabled) {
    panel.EnableControl(row.ids.read, enabled);
    panel.EnableControl(row.ids.write, enabled);
}

std::optional<InternalWriteRequest> RowWriteRequest(DialogWindow& panel, const SettingRow& row) {
    InternalWriteRequest request;
    request.kind = row.writeKind;
    if (row.text == WriteText::One) {
        request.text1 = "1";
        return request;
    }
    // The type of the control picks this path, not row.text, which only tells how the selection
    // becomes text.
    if (const auto* list = panel.ControlAs<QComboBox>(row.ids.input)) {
        if (list->currentIndex() < 0) {
            return std::nullopt;
        }
        request.text1 = ListText(*list, row.text);
        return request.text1.empty() ? std::nullopt : std::optional(request);
    }
    // The edits of a row have consecutive ids, starting at ids.input.
    std::vector<int> edits;
    for (int field = 0; field < row.fields; ++field) {
        edits.push_back(row.ids.input + field);
    }
    const std::optional<std::vector<std::string>> numbers =
        SettingNumbers(panel, edits, row.writeKind);
    if (!numbers) {
        return std::nullopt;
    }
    // The first edit fills text1, the second text2 and so on. The request has five texts, so a row
    // of edits can have five fields at most.
    const std::array<std::string*, 5> texts = Texts(request);
    for (size_t field = 0; field < numbers->size(); ++field) {
        *texts[field] = (*numbers)[field];
    }
    return request;
}
