#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/loop_settings.h"
#include "device/sensor_data.h"
#include "pages/sensor_entry_text.h"
#include "resources/dialogs/settings_panels_layout.h"

class DialogWindow;

// How a write button makes the text it sends from the row's input.
enum class WriteText {
    Index,         // the selected list entry's index
    IndexPlusOne,  // the index plus one: the list starts at the sensor's step 1
    ItemText,      // the selected entry's own text
    Mode,          // the sensor's mode codes 0..3, 6 and 7 in list order
    Typed,         // the numbers typed into the edits, one text per edit
    One,           // "1": the row has no input, its button starts an action
};

// One setting of a panel: where its value comes from, what its read button reads, what
// its write button writes and how it makes the text. The ids name the panel's controls.
struct SettingRow {
    SettingRowIds ids;
    EntryTexts entry = nullptr;
    int readIndex = 0;
    int writeKind = 0;  // 0: the row writes nothing
    WriteText text = WriteText::Typed;
    int selected = -1;  // the list entry chosen at first
    int fields = 1;     // values and edits; the ids of each follow one another
};

// The row's input as it starts: the list's first choice (an edit's first text is in the
// layout).
void InitialiseRow(DialogWindow& panel, const SettingRow& row);
// Each value control shows its field of the entry, or nothing when it was not answered.
void ShowRowValues(DialogWindow& panel, const SettingRow& row, const SensorData& data);
void EnableRowButtons(DialogWindow& panel, const SettingRow& row, bool enabled);
// The request of the row's write button, or none when the input holds nothing to send
// (no selection, an empty or blank edit) or an edit holds no number of its kind or a value
// outside the setting's quantity (the edit is marked and a message says what is allowed).
std::optional<InternalWriteRequest> RowWriteRequest(DialogWindow& panel, const SettingRow& row);
