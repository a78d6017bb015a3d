#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "commissioning/profile_file.h"
#include "config/profile.h"
#include "tools/json_writer.h"

// The record as an object of sections, each an object of its keys in file order, with the
// values as a profile file holds them: integers as numbers, other values as their text.
void WriteProfile(JsonWriter& json, const ProfileRecord& profile);
// The same with the sensor parts of the channels given (0..7) only.
void WriteProfile(JsonWriter& json, const ProfileRecord& profile, std::span<const int> channels);
// Each fault of a profile file with its line, section, key and what is wrong.
void WriteProfileFaults(JsonWriter& json, const std::vector<commissioning::ProfileFault>& faults);
// The same faults as lines "FILE:LINE: [Section] text" for a person.
void PrintProfileFaults(const std::string& file,
                        const std::vector<commissioning::ProfileFault>& faults, std::ostream& err);
