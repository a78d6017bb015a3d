#include "tools/calibrate_command.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>
#include <ostream>

#include "commissioning/sensor_range.h"
#include "device/loop_point.h"
#include "device/reading_stability.h"
#include "domain/sensor_type.h"
#include "history/calibration_record.h"
#include "history/change_rows.h"
#include "history/reference_gas.h"
#include "modbus/register_map.h"
#include "resources/window_messages.h"
#include "text/number_text.h"
#include "text/typed_number.h"
#include "text/whole_number.h"
#include "tools/cli_commands.h"
#include "tools/cli_history.h"
#include "tools/device_session.h"
#include "tools/json_writer.h"
#include "tools/sensor_commands.h"

namespace {

constexpr int64_t kLongestWaitSeconds = 3600;
constexpr int64_t kShortestPeriodMs = 100;
constexpr int64_t kLongestPeriodMs = 60'000;
constexpr int64_t kMsPerSecond = 1000;
constexpr size_t kOperands = 3;                 // CH POINT VALUE
constexpr int32_t kTemperatureTwoHeaters = 35;  // the heater resistances of a TcatPWR sensor
constexpr int32_t kTemperatureOneHeater = 33;

// The points by their names on the command line, with the internal-settings kind each sends;
// temp's kind follows the sensor's type.
struct PointName {
    const char* name;
    int32_t kind;
};
constexpr PointName kPoints[] = {{"c1", kFirstCalibrationPointKind},
                                 {"c2", kSecondCalibrationPointKind},
                                 {"v1", 1},
                                 {"v2", 2},
                                 {"s1", 31},
                                 {"s2", 32},
                                 {"temp", kTemperatureOneHeater}};

const PointName* FindPoint(const std::string& name) {
    const auto* found = std::ranges::find(kPoints, name, &PointName::name);
    return found != std::end(kPoints) ? found : nullptr;
}

int32_t KindOf(const std::string& point, const SensorData& sensor) {
    const int32_t kind = FindPoint(point)->kind;
    const bool twoHeaters =
        sensor.KS.valid != 0 && SensorTypeFromName(sensor.KS.texts[0]) == kSensorTcatPwr;
    return kind == kTemperatureOneHeater && twoHeaters ? kTemperatureTwoHeaters : kind;
}

// The concentration points are the ones whose reading is watched, as on the calibration page.
bool Watched(int32_t kind) {
    return kind == kFirstCalibrationPointKind || kind == kSecondCalibrationPointKind;
}

// One option of calibrate with its value; false with error set when it is not one.
bool ParseOption(const std::string& name, const std::string& value, CalibrateOptions& c,
                 std::string& error) {
    ReferenceGas& r = c.reference;
    const std::pair<const char*, std::string*> texts[] = {{"--gas", &r.gas},
                                                          {"--cylinder", &r.cylinder},
                                                          {"--certificate", &r.certificate},
                                                          {"--technician", &r.technician}};
    for (const auto& [option, member] : texts) {
        if (name == option) {
            *member = value;
            return true;
        }
    }
    if (name == "--concentration") {
        r.concentration = TypedNumberText(value, NumberKind::kFraction).value_or("");
        error =
            r.concentration.empty() ? "bad --concentration " + value + ", expected a number" : "";
        return error.empty();
    }
    if (name == "--units") {
        const auto units = UnitDisplayText(value);
        r.units = units.value_or("");
        error = units ? "" : "bad --units " + value + ", expected percentV, mgm3, gm3, ppm or LEL";
        return error.empty();
    }
    if (name == "--tolerance") {
        const auto percent = TypedNumber(value, NumberKind::kFraction);
        c.tolerancePercent = percent.value_or(0);
        error =
            percent && *percent > 0 ? "" : "bad --tolerance " + value + ", expected a % above 0";
        return error.empty();
    }
    if (name == "--expires") {
        r.expires = ExpiryDay(value);
        return r.expires.has_value();
    }
    if (name == "--period") {
        const auto ms = WholeNumber(value, kShortestPeriodMs, kLongestPeriodMs);
        c.periodMs = static_cast<int32_t>(ms.value_or(0));
        return ms.has_value();
    }
    const auto seconds = WholeNumber(value, 1, kLongestWaitSeconds);
    if (name == "--wait-stable") {
        c.waitStableSeconds = static_cast<int32_t>(seconds.value_or(0));
    } else if (name == "--window") {
        c.limits.stability.windowSeconds = static_cast<double>(seconds.value_or(0));
    } else if (name == "--settle") {
        c.limits.settleLimitMs = seconds.value_or(0) * kMsPerSecond;
    } else {
        error = "unknown calibrate option " + name;
        return false;
    }
    return seconds.has_value();
}

// The sensor's analyte, units and range as its passport or the instrument's channel block
// tell them.
SensorRange RangeOf(DeviceSession& session, const SensorData& sensor, int32_t channel) {
    const DeviceData device = session.Data();
    const auto index = static_cast<size_t>(channel);
    return SensorRangeOf(sensor,
                         device.channelValid[index] ? device.channelBlocks[index] : RawBlock{});
}

// A concentration point lies within the sensor's measuring range, as read.
QuantityCheck WithinRange(const std::string& value, const SensorData& sensor) {
    if (sensor.CH.valid == 0 || sensor.CL.valid == 0) {
        return CheckQuantityText(FixedQuantity(QuantityId::kCalibrationValue), value);
    }
    return CheckQuantityText(
        CalibrationQuantity(ParseFloatText(sensor.CL.texts[0]), ParseFloatText(sensor.CH.texts[0])),
        value);
}

// A doubtful reference is sent only on the engineer's word; the warnings go with the row.
std::optional<std::string> ReferenceDoubts(const CalibrateOptions& c, const SensorRange& range,
                                           int32_t kind) {
    if (!Watched(kind)) {
        return std::nullopt;
    }
    const auto warnings =
        CheckReference(c.reference, range, c.value, c.tolerancePercent, std::time(nullptr));
    if (warnings.empty()) {
        return std::nullopt;
    }
    return ReferenceWarningsText(warnings);
}

// The calibration loop on the session's channel, polling the concentration; each new point's
// assessment of the reading goes to done, which ends the loop by returning true. False when
// the loop ended otherwise: the link was lost.
bool WatchReading(DeviceSession& session, const CalibrateOptions& c, double range,
                  const std::function<bool(const Stability&)>& done) {
    Engine& engine = session.Device();
    LoopSettings settings;
    settings.pollPeriod = c.periodMs;
    settings.pollConcentration = 1;
    const StabilityLimits& limits = c.limits.stability;
    const double periodSeconds = static_cast<double>(c.periodMs) / kMsPerSecond;
    // The window and a point either side of it: the points come no faster than the period.
    const auto wanted = static_cast<size_t>(limits.windowSeconds / periodSeconds) + 2;
    return session.Run(
        [&] { return engine.SetCalibrationLoop(settings); },
        [&](const QueuedPoster::Message& message) {
            if (message.message != MSG_MEASUREMENTS) {
                return true;
            }
            std::vector<SensorCalibrationLoopMeasurementsPoint> newest;
            engine.CopyLoopMeasurements(std::min(wanted, kMaxLoopPoints), newest);
            const SensorCalibrationLoopMeasurements points(newest.begin(), newest.end());
            return !done(
                AssessStability(SlotValues(points, loop_slot::kConcentration), range, limits));
        });
}

// The row of the point as the calibration page records it: the sensor as read before, the
// reference gas, and the instrument's maintenance period.
CalibrationRow RowOf(DeviceSession& session, const CliOptions& o, const SensorData& sensor,
                     int32_t kind, bool accepted) {
    const CalibrateOptions& c = o.calibrate;
    CalibrationRow row =
        CalibrationOf(o.sensorChannel, sensor, *CalibrationPointOf(kind), c.value, accepted);
    ApplyReference(c.reference, row);
    const DeviceData device = session.Data();
    if (device.deviceBlockValid) {
        row.maintenanceDays = DeviceBlockWord(device.deviceBlock, kMaintenancePeriodWord);
    }
    ChamberClimateOf(device, row);
    return row;
}

void WriteRow(JsonWriter& json, const CalibrationRow& row, bool accepted) {
    const auto state = [](const std::string& text) {
        return text.empty() ? std::nullopt : std::optional(text);
    };
    json.Field("channel", row.channel)
        .Field("point", row.point)
        .Field("reference", row.value)
        .Field("asFound", row.asFound)
        .Field("asFoundState", state(row.asFoundState))
        .Field("asLeft", row.asLeft)
        .Field("asLeftState", state(row.asLeftState))
        .Field("accepted", accepted);
}

void Record(DeviceSession& session, const CalibrationRow& row) {
    if (session.history != nullptr) {
        session.history->RecordCalibration(session, row);
    }
}

int LinkLost(std::ostream& err, const char* when) {
    err << "tarvik-cli: the link was lost " << when << '\n';
    return kExitNotFinished;
}

// The loop goes on through failed reads without a point, so a watch ends on the session's
// silence: the link may be lost, or the sensor may give no concentration (a flat line).
int NoReadings(std::ostream& err, const char* when) {
    err << "tarvik-cli: no reading came " << when
        << ": the link was lost or the sensor gives no concentration\n";
    return kExitNotFinished;
}

}  // namespace

bool ParseCalibrateCommand(const std::vector<std::string>& words, CliOptions& o,
                           std::string& error) {
    if (words[0] != "calibrate") {
        return false;
    }
    o.command = CliCommand::Calibrate;
    CalibrateOptions& c = o.calibrate;
    if (words.size() <= kOperands || !ParseChannel(words[1], o, error)) {
        error = "bad calibrate, expected calibrate CH c1|c2|v1|v2|s1|s2|temp VALUE";
        return true;
    }
    const PointName* point = FindPoint(words[2]);
    if (point == nullptr) {
        error = "bad calibrate point " + words[2] + ", expected c1|c2|v1|v2|s1|s2|temp";
        return true;
    }
    const QuantityCheck value = InternalValue(words[3], point->kind, 0);
    if (!value) {
        error = "bad calibrate value " + words[2] + " " + words[3] + ": " + value.refusal;
        return true;
    }
    c.point = words[2];
    c.value = value.text;
    for (size_t i = kOperands + 1; i < words.size() && error.empty(); i += 2) {
        if (words[i] == "--accept-reference-warnings") {
            c.acceptReferenceWarnings = true;
            --i;  // a flag without a value
        } else if (i + 1 == words.size() || !ParseOption(words[i], words[i + 1], c, error)) {
            error = error.empty() ? "bad calibrate option " + words[i] : error;
        }
    }
    return true;
}

int RunCalibrate(DeviceSession& session, const CliOptions& o, std::ostream& out,
                 std::ostream& err) {
    Engine& engine = session.Device();
    if (session.history != nullptr) {
        session.history->Identify(session);
    }
    if (!session.Run([&] { return engine.ReadSensor(o.sensorChannel); })) {
        return LinkLost(err, "while the sensor was read");
    }
    // The instrument's maintenance period dates the next calibration in the record; a read of
    // the sensor forgets the instrument's data.
    if (!session.ReadDevice()) {
        return LinkLost(err, "while the instrument was read");
    }
    const SensorData sensor = engine.Data()->sensorData;
    const int32_t kind = KindOf(o.calibrate.point, sensor);
    if (const QuantityCheck within = WithinRange(o.calibrate.value, sensor);
        Watched(kind) && !within) {
        err << "tarvik-cli: bad calibrate value " << o.calibrate.value << ": " << within.refusal
            << "; nothing was sent\n";
        return kExitUsage;
    }
    const SensorRange sensorRange = RangeOf(session, sensor, o.sensorChannel);
    const double range = sensorRange.Span();
    const std::optional<std::string> doubts = ReferenceDoubts(o.calibrate, sensorRange, kind);
    if (doubts && !o.calibrate.acceptReferenceWarnings) {
        std::string lines = *doubts;
        std::ranges::replace(lines, '\n', ';');
        err << "tarvik-cli: the reference is doubtful, nothing was sent: " << lines
            << "; --accept-reference-warnings sends the point and records the warnings\n";
        return kExitUsage;
    }
    engine.Data()->channelIndex = o.sensorChannel;
    PointWitness witness(o.calibrate.limits);

    // As found: the reading once it has settled, or as it is when the wait runs out.
    if (Watched(kind)) {
        const int64_t until = LoopClockMs() + int64_t{o.calibrate.waitStableSeconds} * kMsPerSecond;
        const bool watched = WatchReading(session, o.calibrate, range, [&](const Stability& s) {
            const int64_t now = LoopClockMs();
            witness.Assess(s, now);
            return s.verdict == StabilityVerdict::Stable || now >= until;
        });
        if (!watched) {
            return NoReadings(err, "while the reading was watched; nothing was sent");
        }
    }
    witness.TakeAsFound(Watched(kind));

    InternalWriteRequest request;
    request.kind = kind;
    request.text1 = o.calibrate.value;
    if (!session.Run([&] { return engine.WriteInternalSettings(request); })) {
        return LinkLost(err, "while the point was sent; nothing was recorded");
    }
    const bool accepted = engine.Data()->internalWriteAccepted;

    // As left: the waiting row comes back once the reading has settled again or the wait ran out.
    CalibrationRow row = RowOf(session, o, sensor, kind, accepted);
    row.referenceWarnings = doubts.value_or("");
    ApplyChannel(sensorRange, row);
    std::optional<CalibrationRow> done = witness.PointEnded(std::move(row), LoopClockMs());
    bool lost = false;
    if (!done) {
        lost = !WatchReading(session, o.calibrate, range, [&](const Stability& s) {
            done = witness.Assess(s, LoopClockMs());
            return done.has_value();
        });
        if (lost) {
            done = witness.Interrupt();
        }
    }
    Record(session, *done);
    JsonWriter json;
    json.BeginObject().Field("operation", "calibrate");
    WriteRow(json, *done, accepted);
    out << json.Field("finished", !lost).EndObject().Text() << '\n';
    if (lost) {
        return NoReadings(err, "while the reading as left was watched");
    }
    return accepted ? kExitFinished : kExitNotFinished;
}
