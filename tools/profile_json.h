#pragma once

#include "config/profile.h"
#include "tools/json_writer.h"

// The record as an object of sections, each an object of its keys in file order, with the
// values as a profile file holds them: integers as numbers, other values as their text.
void WriteProfile(JsonWriter& json, const ProfileRecord& profile);
// Each replaced value with its section, key, the text found and the value used.
void WriteReplacements(JsonWriter& json, const ProfileReplacements& replaced);
