/*
 * Parses the heater-log parameters and runs two sensor jobs, each printing one JSON object on one
 * line. Both jobs first put the chosen channel into the engine's shared data, then start an engine
 * operation through the session and append results to a JsonWriter. The loop takes points from
 * messages while it runs, whereas the heater log is copied from the engine in one go afterwards.
 * The exit code follows the same flag that is printed as "finished".
 */
#include "tools/sensor_service_commands.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <sstream>
#include <vector>

#include "domain/quantity.h"
#include "resources/window_messages.h"
#include "tools/cli_commands.h"
#include "tools/device_session.h"
#include "tools/json_writer.h"

namespace {

constexpr size_t kLogQuantities = 3;
// The periods the heater log offers, in ms; the sensor keeps the period less one.
constexpr double kLogPeriodsMs[] = {1, 2, 5, 10, 20, 50, 100};
constexpr Quantity kLogPeriod = {NumberKind::kWhole, 1, 100, 0, kLogPeriodsMs};

int ExitOf(bool finished) {
    return finished ? kExitFinished : kExitNotFinished;
}

// Writes the log parameters first when they were given; false when that write failed.
bool WriteLogParameters(DeviceSession& session, const CliOptions& o, JsonWriter& json) {
    Engine& engine = session.Device();
    json.Key("parameters");
    if (o.sensorTexts.empty()) {
        json.Null();
        return true;
    }
    // The four texts must stand in the order ParseLogParameters stores them: three quantity codes,
    // then the period already less one.
    InternalWriteRequest request{kLogParametersKind, o.sensorTexts[0], o.sensorTexts[1],
                                 o.sensorTexts[2],   o.sensorTexts[3], ""};
    const bool written = session.Run([&] { return engine.WriteInternalSettings(request); });
    auto engineData = engine.Data();
    const FieldsEntry<4>& lp = engineData->sensorData.LP;
    // What gets printed is the engine's own copy of the parameters, not the request, so a write
    // without a valid copy counts as failed too.
    if (!written || !lp.valid) {
        json.Null();
        return false;
    }
    json.BeginArray();
    for (const std::string& text : lp.texts) {
        json.String(text);
    }
    json.EndArray();
    return true;
}

// Each record with its non-empty texts and their values.
void WriteIntlog(JsonWriter& json, const SensorIntlog& log) {
    json.BeginArray();
    for (const SensorIntlogRecord& record : log) {
        json.BeginObject().Key("texts").BeginArray();
        for (const std::string& text : record.texts) {
            if (!text.empty()) {
                json.String(text);
            }
        }
        json.EndArray().Key("values").BeginArray();
        for (size_t k = 0; k < kIntlogFields; ++k) {
            // The same test as for the texts keeps the two arrays paired: with texts "a", "", "c"
            // the values printed are those at 0 and 2.
            if (!record.texts[k].empty()) {
                json.Number(record.values[k]);
            }
        }
        json.EndArray().EndObject();
    }
    json.EndArray();
}

}  // namespace

bool ParseLogParameters(const std::string& word, CliOptions& o, std::string& error) {
    std::vector<std::string> parts;
    std::istringstream in(word);
    for (std::string part; std::getline(in, part, ',');) {
        parts.push_back(part);
    }
    // With any other number of parts the loop below never runs, so codes stays empty and the size
    // test rejects the word.
    const bool complete = parts.size() == kLogQuantities + 1;
    const QuantityCheck period =
        complete ? CheckQuantityText(kLogPeriod, parts.back()) : QuantityCheck{};
    bool anyQuantity = false;
    std::vector<std::string> codes;
    for (size_t k = 0; k < kLogQuantities && complete; ++k) {
        const QuantityCheck code =
            CheckQuantityText(*SettingQuantity(kLogParametersKind, k), parts[k]);
        // A refused code is not stored, which leaves fewer than three codes and fails the size
        // test below.
        if (code) {
            codes.push_back(code.text);
            anyQuantity = anyQuantity || *code.value != 0;
        }
    }
    if (codes.size() != kLogQuantities || !anyQuantity || !period) {
        // The ranges are written out by hand here, so this text has to change together with
        // kLogPeriodsMs and the code quantities.
        error = "bad --log " + word +
                ", expected P1,P2,P3,PERIOD with codes 0..6 (not all 0) and a period of 1, 2, "
                "5, 10, 20, 50 or 100 ms";
        return false;
    }
    o.sensorTexts = codes;
    // The sensor keeps the period less one.
    o.sensorTexts.push_back(std::to_string(static_cast<int>(*period.value) - 1));
    return true;
}

// The loop polls concentration, ADC and ambient temperature; each point is printed with
// its slots that hold a value.
int RunLoop(DeviceSession& session, const CliOptions& o, std::ostream& out) {
    Engine& engine = session.Device();
    LoopSettings settings;
    settings.pollPeriod = o.loopPeriodMs;
    settings.pollConcentration = 1;
    settings.pollAdc = 1;
    settings.pollAmbientTemperature = 1;
    engine.Data()->channelIndex = o.sensorChannel;
    JsonWriter json;
    json.BeginObject().Field("operation", "loop").Key("points").BeginArray();
    int32_t points = 0;
    session.Run([&] { return engine.SetCalibrationLoop(settings); },
                [&](const QueuedPoster::Message& message) {
                    std::vector<SensorCalibrationLoopMeasurementsPoint> newest;
                    // Returning true keeps the run going; other messages, and a measurement
                    // message with no point to copy, do not count towards the total.
                    if (message.message != MSG_MEASUREMENTS ||
                        engine.CopyLoopMeasurements(1, newest) == 0) {
                        return true;
                    }
                    json.BeginObject();
                    for (size_t slot = 0; slot < newest[0].values.size(); ++slot) {
                        if (newest[0].valid[slot]) {
                            // The slot number is the key, so a point with only slots 0 and 2 valid
                            // has the keys "0" and "2".
                            json.Field(std::to_string(slot), newest[0].values[slot]);
                        }
                    }
                    json.EndObject();
                    // Turns false on the last point wanted, which ends the run: with loopPoints 3,
                    // the third point gives 3 < 3.
                    return ++points < o.loopPoints;
                });
    // Success is judged by the count, not by what Run returns, so a run that ends early still
    // prints its points but reports false.
    const bool finished = points == o.loopPoints;
    out << json.EndArray().Field("finished", finished).EndObject().Text() << '\n';
    return ExitOf(finished);
}

// The heater log runs until the sensor refuses a further line, which ends the recorded log.
int RunHeaterLog(DeviceSession& session, const CliOptions& o, std::ostream& out) {
    Engine& engine = session.Device();
    engine.Data()->channelIndex =
        o.sensorChannel;  // the log and its parameters follow the last channel
    JsonWriter json;
    json.BeginObject().Field("operation", "heater-log");
    bool finished = WriteLogParameters(session, o, json);
    // A failed parameter write skips the log, so it is not started with settings other than those
    // asked for.
    finished = finished && session.Run([&] { return engine.StartIntlog(); });
    SensorIntlog log;
    // Copied whether or not the run succeeded, so "records" is present in the output either way.
    engine.CopyIntlog(0, log);
    WriteIntlog(json.Key("records"), log);
    out << json.Field("finished", finished).EndObject().Text() << '\n';
    return ExitOf(finished);
}
