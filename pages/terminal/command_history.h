#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The commands the terminal has sent, for recalling with the arrow keys: most recent
// first, with the position of the entry recalled (0: none, 1: the most recent).
class CommandHistory {
public:
    // Puts a sent command at the head; nothing is recalled then.
    void Add(std::string command);
    void Rewind() { position_ = 0; }
    // One entry further back, stopping at the oldest; one entry nearer, stopping at none.
    // False when there was no step to take.
    bool Older();
    bool Newer();

    // The entry at the position without its leading "@" (the page shows "@" before the
    // field), or nothing at position 0.
    std::string Recalled() const;

private:
    std::vector<std::string> entries_;  // oldest first: sending appends
    size_t position_ = 0;
};
