#pragma once

#include <cstdint>
#include <span>

#include "device/loop_settings.h"
#include "pages/loop_extras/moreloop_set.h"
#include "pages/sensor_entry_text.h"
#include "resources/dialogs/dialog_template.h"

// One quantity of an additional-parameters dialog: its value static, its graph box and the
// graph's value index.
struct MoreloopValue {
    int value;
    int graph;
    int graphValue;
    EntryText text;
};

// A line of poll options: the poll box, the loop option it sets and the quantities it
// covers.
struct MoreloopRow {
    int poll;
    int32_t LoopSettings::*option;
    std::span<const MoreloopValue> values;
    bool startsOn = false;  // poll and graph boxes checked when the page starts
};

struct MoreloopDialogData {
    const DialogTemplate* layout;
    std::span<const MoreloopRow> rows;
};

const MoreloopDialogData& MoreloopData(MoreloopKind kind);
