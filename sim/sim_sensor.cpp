/*
 * Plays one sensor of the text protocol. Answer looks the line up, checks the access code and lets
 * Dispatch pick a handler. Settings and calibration points live as texts in values_, keyed by
 * mnemonic, with factory_ as the copy that can be brought back. Readings are computed from the
 * clock at each request: the gas gives the signal, and the signal gives the concentration through
 * the stored calibration points, so a calibration changes later readings. Nothing here locks, so
 * calls on one sensor must not overlap.
 */
#include "sim/sim_sensor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "domain/analyte_table.h"
#include "modbus/text_fields.h"
#include "text/number_text.h"

namespace sim {

namespace {

// Readings are measured, not stored; the rest of the "@RR" family reads stored texts.
constexpr std::string_view kReadings = "DT,DV,ST,TH,RP,PV,RH,PW,SH,DW";
constexpr std::string_view kErrorText = "NA";  // follows "@ERxx 63,": quantity not available
constexpr std::string_view kNoName = "NS";
constexpr std::string_view kNoValue = "ND";
constexpr std::string_view kManufacturer = "Tarvik";
constexpr std::string_view kSoftware = "2.14";
constexpr std::string_view kMadeOn = "14:02:23";
constexpr std::string_view kCalibratedOn = "20:11:24";
// The channel is added to this number, so the sensor on channel 3 reports serial 23010103.
constexpr int kSerialBase = 23010100;
// A logging run records this many lines; a read past the last one is refused, which ends
// the tool's heater-log read, and the next read starts from the first line again.
constexpr int kHeaterLogLines = 40;
constexpr double kHeaterAlpha = 0.0039;  // temperature coefficient of the heater wire, 1/K
constexpr double kNormalTemperature = 20.0;
// These three stand in when a sensor has no "TG", "MP" or "R0" value of its own.
constexpr double kDefaultHeaterTarget = 300.0;
constexpr double kDefaultPwmMax = 800.0;
constexpr double kDefaultHeaterR20 = 10.0;
constexpr double kGasPeriod = 120.0;     // seconds of one swing of the gas the sensor sees
constexpr double kSettlingStart = 0.05;  // a settling gas starts this part of the range off

std::string Fixed(double value, int decimals) {
    return FormatFixed(value, decimals);
}

// Both times are in seconds. The wave starts at 0 and peaks after a quarter period: t = 30 with a
// period of 120 gives 1.
double Wave(double t, double period) {
    return std::sin(2 * std::numbers::pi * t / period);
}

// Compares whole items, so a part of a mnemonic does not match.
bool InList(std::string_view list, std::string_view mnemonic) {
    for (const std::string& item : SplitList(list)) {
        if (item == mnemonic) {
            return true;
        }
    }
    return false;
}

// The first value must not be empty: it would leave no comma behind and the later fields would
// move up one place.
std::string Joined(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& value : values) {
        if (!text.empty()) {
            text += kTextComma;
        }
        text += value;
    }
    return text;
}

// An index past the end gives an empty text, which callers use to notice a missing field.
std::string Field(std::string_view text, size_t index) {
    const std::vector<std::string> fields = SplitList(text);
    return index < fields.size() ? fields[index] : std::string();
}

// An unknown formula falls back to entry 0, so the result can index the analyte table without a
// check.
int AnalyteIndex(std::string_view formula) {
    for (int i = 0; i < kAnalyteCount; ++i) {
        if (AnalyteFormula(i) == formula) {
            return i;
        }
    }
    return 0;
}

std::string Answered(const SensorText& text, std::string_view value) {
    std::string answer(text.answer);
    answer += kTextBlank;
    answer += value;
    return answer;
}

// The refusal of a quantity the sensor lacks: "@ER", the mnemonic, " 63,NA".
std::string NotAvailable(std::string_view mnemonic) {
    return "@ER" + std::string(mnemonic) + " 63," + std::string(kErrorText);
}

bool IsPointName(std::string_view mnemonic) {
    return mnemonic.size() == 2 && (mnemonic[0] == 'V' || mnemonic[0] == 'S') &&
           (mnemonic[1] == '1' || mnemonic[1] == '2');
}

// The point names of the calibration line: V1/V2 for an ADC signal, S1/S2 otherwise.
char PointLetter(SimSignal signal) {
    // The letter is part of the key in values_, so a sensor holds points of its own signal kind
    // only, and Read refuses the other pair.
    return signal == SimSignal::Adc ? 'V' : 'S';
}
// Stored points and the live signal are rounded with the same number of decimals; otherwise a
// reading taken right after a calibration would miss the given concentration.
int SignalDecimals(SimSignal signal) {
    return signal == SimSignal::Adc ? 0 : 2;
}

}  // namespace

// Counts seconds from this call. The steady clock does not follow changes of the system time, so
// elapsed times cannot turn negative.
SimClock SteadySimClock() {
    const auto start = std::chrono::steady_clock::now();
    return [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
}

SimSensor::SimSensor(std::string_view typeName, int channel, SimAccessCodes codes, SimClock clock,
                     SimGas gas)
    : profile_(ProfileForType(typeName)),
      codes_(std::move(codes)),
      clock_(std::move(clock)),
      gas_(gas) {
    const int analyte = AnalyteIndex(profile_.analyte);
    const AnalyteRange& range =
        AnalyteTable[static_cast<size_t>(analyte)].ranges[static_cast<size_t>(profile_.range)];
    // For a range of 0 to 100 the settling gas starts 5 above its mean.
    gasOffset_ = kSettlingStart * (range.high - range.low);
    char serial[16];
    std::snprintf(serial, sizeof serial, "%08d", kSerialBase + channel);
    values_ = {{"IS", serial},
               {"DS", std::string(kMadeOn)},
               {"CD", std::string(kCalibratedOn)},
               {"CA", std::string(AnalyteCas(analyte))},
               {"UT", std::string(UnitCodeName(range.unit))},
               {"CL", Fixed(range.low, 1)},
               {"CH", Fixed(range.high, 1)},
               {"LE", Fixed(LelFactor(analyte, profile_.range), 1)},
               {"IM", std::string(kManufacturer)},
               {"KS", std::string(typeName)},
               {"SS", std::string(kSoftware)},
               // Kept for the pairs the tool's pages never send: stored and answered as is.
               {"HA", "0"},
               {"AA", "0"},
               {"SF", "0"},
               {"AL", "0"}};
    // The profile's settings come after the general values, so they can replace them. Which keys
    // exist also matters: Write changes existing keys only, and "TG" or "MP" is used only where
    // present.
    for (const SimSetting& setting : profile_.settings) {
        values_[std::string(setting.mnemonic)] = setting.value;
    }
    // Places both points on the profile's own signal line, at the low end and at half the high end
    // of the range. With zero 100, slope 2 and a range of 0 to 50 they are 0 at 100 and 25 at 150,
    // so a signal of 120 reads as 10.
    const double c1 = range.low;
    const double c2 = range.high / 2;
    const std::string point(1, PointLetter(profile_.signal));
    const int decimals = SignalDecimals(profile_.signal);
    values_["C1"] = Fixed(c1, 1);
    values_["C2"] = Fixed(c2, 1);
    values_[point + "1"] = Fixed(profile_.signalZero + profile_.signalSlope * c1, decimals);
    values_[point + "2"] = Fixed(profile_.signalZero + profile_.signalSlope * c2, decimals);
    // Taken last, so that loading the factory settings before any save finds a complete set.
    factory_ = values_;
}

std::string SimSensor::Value(std::string_view mnemonic) const {
    const auto found = values_.find(mnemonic);
    return found == values_.end() ? std::string() : found->second;
}

// Restarts the approach of a settling gas, whose age Gas counts from here; a swinging gas ignores
// it.
void SimSensor::ApplyGas() {
    appliedAt_ = clock_();
}

// An empty result means the line gets no answer, as for a request that is not in the table. A
// missing or wrong access code is answered with a refusal instead.
std::string SimSensor::Answer(std::string_view line) {
    const SensorText* text = FindSensorText(line);
    if (text == nullptr) {
        return {};
    }
    Args args = SplitList(ArgumentsOf(*text, line));
    if (text->code != TextCode::None) {
        if (args.empty() || !CodeAccepted(text->code, args.front())) {
            return std::string(kSimAccessDenied);
        }
        // The code is dropped here, so the handlers see the values alone and can check their
        // number.
        args.erase(args.begin());
    }
    return Dispatch(*text, args);
}

bool SimSensor::CodeAccepted(TextCode kind, const std::string& code) const {
    const std::string& expected =
        kind == TextCode::Manufacturer ? codes_.manufacturer : codes_.calibration;
    // An empty code is refused even if the expected one is empty too.
    return !code.empty() && code == expected;
}

std::string SimSensor::Dispatch(const SensorText& text, const Args& values) {
    switch (text.action) {
        case TextAction::Read:
            return Read(text);
        case TextAction::Store:
        case TextAction::StoreAndRestartLog:
            return Write(text, values);
        case TextAction::CalibratePoint:
            return Calibrate(text, values);
        case TextAction::CalibrateResistance:
            return CalibrateResistance(text, values);
        case TextAction::SaveFactory:
            // The whole map is copied, so a later load brings back settings, calibration points
            // and heater resistances together. The position in the heater log is not part of it.
            factory_ = values_;
            return Answered(text, kTextFlagOn);
        case TextAction::LoadFactory:
            values_ = factory_;
            return Answered(text, kTextFlagOn);
        case TextAction::LogLine:
            return HeaterLogLine();
        case TextAction::ListExtras:
            return Answered(text, ExtraValues());
        case TextAction::SelectChannel:
        case TextAction::UnitAddress:
            break;  // the instrument answers these, not its sensors
    }
    return {};
}

std::string SimSensor::Read(const SensorText& text) const {
    const std::string_view mnemonic = ParameterOf(text);
    if (InList(kReadings, mnemonic)) {
        // A quantity the profile lacks and one without a value now, such as "DT" on a flat
        // calibration line, both end in the refusal below.
        const std::string value = Measures(mnemonic) ? Reading(mnemonic) : std::string();
        if (!value.empty()) {
            return Answered(text, value);
        }
        // data() may be appended as a C string only because kErrorText views a whole literal.
        return text.error.empty() ? std::string() : std::string(text.error) + kErrorText.data();
    }
    const auto found = values_.find(mnemonic);
    if (found != values_.end()) {
        return Answered(text, found->second);
    }
    // The points of the other signal kind are refused at once, so a read of all four ends
    // without waiting out the two it cannot have.
    return IsPointName(mnemonic) ? NotAvailable(mnemonic) : std::string();
}

std::string SimSensor::Write(const SensorText& text, const Args& values) {
    const auto found = values_.find(ParameterOf(text));
    // The stored text sets the number of fields: a value "1,2,3" can be replaced by three values
    // only. A mnemonic without a stored value gets no answer, so writing never adds a key.
    if (found == values_.end() || values.empty() ||
        values.size() != SplitList(found->second).size()) {
        return {};
    }
    for (const std::string& value : values) {
        if (value.empty()) {
            return {};
        }
    }
    found->second = Joined(values);
    // The heater set point (Semi) and the log start (TcatPWR) begin a new logging run.
    if (text.action == TextAction::StoreAndRestartLog) {
        logRecord_ = 0;
    }
    return Answered(text, found->second);
}

// Calibration at a point takes the given concentration and the signal of this moment.
std::string SimSensor::Calibrate(const SensorText& text, const Args& values) {
    if (values.size() != 1 || values.front().empty()) {
        return {};
    }
    // The last character of the request is the point number. With '1' an ADC sensor stores "C1"
    // and "V1", another one "C1" and "S1"; both halves change together, so the line runs through
    // the given concentration at the present signal.
    const char point = text.request.back();
    // The braces make a text of two characters; parentheses would read the first as a repeat
    // count.
    values_[std::string{'C', point}] = values.front();
    values_[std::string{PointLetter(profile_.signal), point}] =
        Fixed(Signal(), SignalDecimals(profile_.signal));
    return Answered(text, values.front());
}

// The heater resistance now, at the given temperature, and brought back to 20 degrees.
std::string SimSensor::CalibrateResistance(const SensorText& text, const Args& values) {
    if (profile_.heaters == 0 || values.size() != 1 || values.front().empty()) {
        return {};
    }
    const double temperature = ParseDoubleText(values.front());
    std::vector<std::string> stored;
    std::vector<std::string> results;
    for (int heater = 0; heater < profile_.heaters; ++heater) {
        const double measured = HeaterResistance(heater);
        // Inverts the formula of HeaterResistance: 21.70 measured at 320 degrees gives 21.70 / (1
        // + 0.0039 * 300) = 10.00.
        const double r20 = measured / (1 + kHeaterAlpha * (temperature - kNormalTemperature));
        stored.push_back(Fixed(r20, 2));
        results.push_back(Fixed(r20, 2));
        results.push_back(Fixed(measured, 2));
    }
    // Stored after the loop, since HeaterResistance reads "R0" for each heater. The answer holds a
    // pair per heater, at 20 degrees and then as measured, while only the first of each pair is
    // kept.
    values_["R0"] = Joined(stored);
    return Answered(text, Joined(results));
}

std::string SimSensor::HeaterLogLine() {
    if (!profile_.heaterLog) {
        return {};
    }
    // Records 0 to 39 give a line each; the read after them gets the refusal and sets the counter
    // back.
    if (logRecord_ >= kHeaterLogLines) {
        logRecord_ = 0;
        return NotAvailable("L1");
    }
    std::string line;
    for (size_t i = 0; i < 3; ++i) {
        // "LP" holds up to three quantity codes, and 0 leaves a place unused: "2,0,4" gives two
        // quantities with one ';' between them.
        const int code = ParseIntText(Field(Value("LP"), i));
        if (code == 0) {
            continue;
        }
        if (!line.empty()) {
            line += ';';
        }
        line += LogQuantity(code);
    }
    ++logRecord_;
    return line;
}

// The type comes first, then pairs of name and value: the profile's extras, the signal under "NS"
// and a fixed "UB" without a value.
std::string SimSensor::ExtraValues() const {
    std::vector<std::string> items{Value("KS")};
    for (const std::string& mnemonic : SplitList(profile_.extras)) {
        items.push_back(mnemonic);
        // Takes the first field only; a reading with one field per heater would otherwise break
        // the pairing.
        items.push_back(Field(Reading(mnemonic), 0));
    }
    items.emplace_back(kNoName);
    items.push_back(Fixed(Signal(), SignalDecimals(profile_.signal)));
    items.emplace_back("UB");
    items.emplace_back(kNoValue);
    return Joined(items);
}

bool SimSensor::Measures(std::string_view mnemonic) const {
    return InList(profile_.readings, mnemonic);
}

double SimSensor::Number(std::string_view mnemonic) const {
    return ParseDoubleText(Value(mnemonic));
}

double SimSensor::Gas() const {
    if (gas_.settlingSeconds) {
        // An offset of 5 with a time constant of 12 s has shrunk to about 0.03 after 60 s. The
        // lower bound keeps a clock reading before appliedAt_ from making the offset grow.
        const double elapsed = std::max(clock_() - appliedAt_, 0.0);
        return profile_.gasMean + gasOffset_ * std::exp(-elapsed / *gas_.settlingSeconds);
    }
    return profile_.gasMean + profile_.gasSwing * Wave(clock_(), kGasPeriod);
}

// The signal as the sensor's converter resolves it, so that calibration points and readings
// taken at the same moment agree exactly.
double SimSensor::Signal() const {
    const double raw = profile_.signalZero + profile_.signalSlope * Gas();
    return ParseDoubleText(Fixed(raw, SignalDecimals(profile_.signal)));
}

// The concentration on the sensor's own calibration line; NaN while the line is flat.
double SimSensor::Concentration() const {
    const char letter = PointLetter(profile_.signal);
    const double c1 = Number("C1");
    const double c2 = Number("C2");
    const double p1 = Number(std::string{letter, '1'});
    const double p2 = Number(std::string{letter, '2'});
    // Happens when both points were calibrated at the same signal; the slope below would divide by
    // zero.
    if (p1 == p2) {
        return std::nan("");
    }
    // Signals outside the two points are extended along the same line, not clamped.
    return c1 + (Signal() - p1) * (c2 - c1) / (p2 - p1);
}

double SimSensor::AmbientTemperature() const {
    return 21.0 + 1.5 * Wave(clock_(), 300);
}

bool SimSensor::HeaterOn() const {
    return Number("WH") != 0;
}

double SimSensor::HeaterTemperature(int heater) const {
    if (!HeaterOn()) {
        // A heater that is switched off is at ambient temperature at once, with no cooling curve.
        return AmbientTemperature();
    }
    const double target = values_.contains("TG") ? Number("TG") : kDefaultHeaterTarget;
    // Each further heater runs 1.5 degrees cooler: at a target of 300 the second one swings around
    // 298.5.
    return target + 0.6 * Wave(clock_(), 31) - 1.5 * heater;
}

double SimSensor::HeaterResistance(int heater) const {
    const std::string r20 = Field(Value("R0"), static_cast<size_t>(heater));
    const double base = r20.empty() ? kDefaultHeaterR20 : ParseDoubleText(r20);
    // A wire of 10 at 20 degrees has 10 * (1 + 0.0039 * 280) = 20.92 at 300 degrees.
    return base * (1 + kHeaterAlpha * (HeaterTemperature(heater) - kNormalTemperature));
}

double SimSensor::Pwm() const {
    const double max = values_.contains("MP") ? Number("MP") : kDefaultPwmMax;
    // A running heater takes 50 to 60 % of the maximum, so 400 to 480 of 800.
    return HeaterOn() ? max * (0.55 + 0.05 * Wave(clock_(), 43)) : 0;
}

std::string SimSensor::Reading(std::string_view mnemonic) const {
    const double t = clock_();
    // Gives one field per heater, and one field even for a sensor without heaters.
    const auto perHeater = [this](auto quantity, int decimals) {
        std::vector<std::string> fields;
        for (int heater = 0; heater < std::max(profile_.heaters, 1); ++heater) {
            fields.push_back(Fixed((this->*quantity)(heater), decimals));
        }
        return Joined(fields);
    };
    if (mnemonic == "DT") {
        const double c = Concentration();
        // The empty text makes Read refuse the request, so no "nan" reaches the line.
        return std::isnan(c) ? std::string() : Fixed(c, 3);
    }
    if (mnemonic == "DV") {
        return Fixed(Signal(), 0);
    }
    if (mnemonic == "ST") {
        return Fixed(AmbientTemperature(), 1);
    }
    if (mnemonic == "SH") {
        return Fixed(45 + 5 * Wave(t, 400), 1);
    }
    if (mnemonic == "TH") {
        return perHeater(&SimSensor::HeaterTemperature, 1);
    }
    if (mnemonic == "RH") {
        return perHeater(&SimSensor::HeaterResistance, 2);
    }
    if (mnemonic == "RP") {
        return Fixed(Signal(), 2);
    }
    if (mnemonic == "PW") {
        return Fixed(Pwm(), 0);
    }
    if (mnemonic == "PV") {
        const double max = values_.contains("MP") ? Number("MP") : kDefaultPwmMax;
        // LogQuantity picks these three by position, so their order is fixed. The third rises with
        // the signal towards 5 and is 2.5 at a signal of 10.
        return Joined({Fixed(0.1 + 0.01 * Wave(t, 17), 3), Fixed(3.3 * Pwm() / max, 3),
                       Fixed(5 * Signal() / (Signal() + 10), 3)});
    }
    if (mnemonic == "DW") {
        const double plt = 120 + 2 * Wave(t, 53);
        // The first field is the sum of the other two, apart from rounding.
        return Joined({Fixed(plt + Signal(), 2), Fixed(plt, 2), Fixed(Signal(), 2)});
    }
    return {};
}

// One quantity of a heater-log line by its log parameter code.
std::string SimSensor::LogQuantity(int code) const {
    switch (code) {
        case 1:
            return Field(Reading("PV"), 2);
        case 2:
            return Field(Reading("PV"), 0);
        case 3:
            return Field(Reading("PV"), 1);
        case 4:
            // The record number adds 0 to 6, so neighbouring log lines differ even when read at
            // nearly the same moment.
            return Fixed(Pwm() + logRecord_ % 7, 0);
        case 5:
            // Codes 5 and 6 depend on the heater count: with two heaters they are resistance and
            // temperature of the first, otherwise the "RP" reading and the heater resistance.
            return profile_.heaters == 2 ? Fixed(HeaterResistance(0), 2) : Field(Reading("RP"), 0);
        case 6:
            return profile_.heaters == 2 ? Fixed(HeaterTemperature(0), 1)
                                         : Fixed(HeaterResistance(0), 2);
        default:
            return {};
    }
}

}  // namespace sim
