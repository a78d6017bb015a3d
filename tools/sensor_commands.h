#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "domain/quantity.h"
#include "tools/cli_options.h"

class DeviceSession;
class JsonWriter;
struct JournalRing;

// The sensor and journal commands of tarvik-cli: read-sensor CH, write-sensor CH
// KEY=VALUE..., read-journal events|measurements|averages, clear-journals JOURNAL...,
// terminal CH TEXT, read-internal CH INDEX, write-internal CH KIND TEXT..., and the service
// commands loop and heater-log.

// Takes the command words when they name one of these commands; the error is empty when
// they were understood.
bool ParseSensorCommand(const std::vector<std::string>& words, CliOptions& options,
                        std::string& error);
bool IsSensorCommand(CliCommand command);

// A channel operand: 1..8 on the command line, kept as 0..7.
bool ParseChannel(const std::string& word, CliOptions& options, std::string& error);
// Value index of an internal-settings write of kind as it goes on the wire ("12,5" as 12.5),
// or the refusal when it is outside the value's quantity.
QuantityCheck InternalValue(const std::string& text, int32_t kind, size_t index);
int RunSensorCommand(DeviceSession& session, const CliOptions& options, std::ostream& out);

// The records of a journal copy (read-journal's --only-exceedances and --csv taken from
// options) as read-journal prints them under "records"; with --csv also the page's CSV file,
// none when there is no record. False when the file could not be written.
bool WriteJournalRecords(JsonWriter& json, const JournalRing& ring, const CliOptions& options,
                         const std::string& csvPath);
