/*
 * Stores sent commands and steps a position between 0 and their number.
 */
#include "pages/terminal/command_history.h"

#include "modbus/sensor_vocabulary.h"

void CommandHistory::Add(std::string command) {
    entries_.push_back(std::move(command));
    position_ = 0;
}

bool CommandHistory::Older() {
    if (position_ == entries_.size()) {
        return false;
    }
    ++position_;
    return true;
}

bool CommandHistory::Newer() {
    if (position_ == 0) {
        return false;
    }
    --position_;
    return true;
}

std::string CommandHistory::Recalled() const {
    if (position_ == 0) {
        return {};
    }
    // With entries a, b, c, position 1 reads index 2 (c) and position 3 index 0 (a).
    std::string text = entries_[entries_.size() - position_];
    if (text.starts_with(kSensorMark)) {
        text.erase(0, 1);
    }
    return text;
}
