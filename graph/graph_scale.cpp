#include "graph/graph_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "resources/string_table.h"

namespace {

struct SeriesKind {
    std::string_view name;
    double step;  // 0: by the magnitude of the values
};

constexpr SeriesKind kSeriesKinds[] = {
    {"C", 0},        {"АЦП", 1},      {"Tср", 1},    {"Tнагр", 0.2},  {"Rдатч", 2000},
    {"Vшунт", 1},    {"Vнагр", 1},    {"Vслоя", 1},  {"Rнагр", 0.01}, {"ШИМ", 1},
    {"Hср", 1},      {"Tcat", 0.2},   {"Tplt", 0.2}, {"Rcat", 0.01},  {"Rplt", 0.01},
    {"Pcat", 0.001}, {"Pplt", 0.001}, {"dP", 0.001}, {"ADCкл", 1},    {"ADCусил", 1},
};

constexpr int kFirstChannelIndex = 20;
constexpr int kMinimumPointSpan = 63;  // points spread as if there were at least 64
constexpr int kLabelDistance = 100;    // pixels between time labels at least

// 2, 3, ..., 10, 20, 30, ..., 100, 200, ...: each decade in steps of that decade. As
// doubles the steps keep growing until they become infinite instead of wrapping around.
template <typename Number>
class DecadeSteps {
public:
    Number Next() {
        value_ += decade_;
        if (value_ >= 10 * decade_) {
            decade_ *= 10;
        }
        return value_;
    }

private:
    Number value_ = 1;
    Number decade_ = 1;
};

double LowerBound(double min, double step) {
    const double steps = std::trunc(min / step);
    return (min < 0 ? steps - 1 : steps) * step;
}

double PointSpan(size_t pointCount) {
    return static_cast<double>(
        std::max<int64_t>(static_cast<int64_t>(pointCount) - 1, kMinimumPointSpan));
}

int Truncated(double value) {
    constexpr double kLimit = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

// As many decimals as the step has: neighbouring labels then always differ. A step is one
// digit times a power of ten, so a slack of one part in a million only absorbs the error of
// its product.
int Decimals(double step) {
    constexpr double kSlack = 1 - 1e-6;
    if (step >= 1 * kSlack) {
        return 0;
    }
    if (step >= 0.1 * kSlack) {
        return 1;
    }
    return step >= 0.01 * kSlack ? 2 : 3;
}

std::string Fixed(double value, int decimals) {
    // to_chars keeps the decimal point whatever C locale the desktop has set.
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        return "?";
    }
    return std::string(buffer, result.ptr);
}

// Apostrophes between groups of three digits before the decimal point.
std::string Grouped(const std::string& text) {
    const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    const size_t point = std::min(text.find('.'), text.size());
    std::string grouped = text.substr(0, first);
    for (size_t at = first; at < point; ++at) {
        grouped += text[at];
        const size_t left = point - at - 1;
        if (left > 0 && left % 3 == 0) {
            grouped += '\'';
        }
    }
    return grouped + text.substr(point);
}

double AxisValue(const AxisFit& fit, int line) {
    return (kAxisLines - 1 - line) * fit.step + fit.lower;
}

// Whether the eleven axis values are numbers that rise strictly from the bottom line up: near
// large values a small step is lost below the spacing of doubles.
bool AxisRises(const AxisFit& fit) {
    for (int line = 0; line + 1 < kAxisLines; ++line) {
        const double value = AxisValue(fit, line);
        if (!std::isfinite(value) || !(value > AxisValue(fit, line + 1))) {
            return false;
        }
    }
    return true;
}

// A step below this share of the values' magnitude is lost in the spacing of doubles near
// them: its lines would sit unevenly apart.
constexpr double kFinestStep = 1e-12;

bool Holds(const AxisFit& fit, double max) {
    const double magnitude = std::max(std::abs(fit.lower), std::abs(max));
    return max <= fit.lower + 10 * fit.step && fit.step >= kFinestStep * magnitude &&
           AxisRises(fit);
}

// Lowers the axis a step at a time while the middle of the values sits more than half a
// row below the middle of the plot and the top value still fits. The middle rises a row
// with every step, so ten steps are more than it can take.
void CentreAxis(AxisFit& fit, double min, double max, const PlotArea& plot) {
    const double mid = (min + max) / 2;
    const double limit = plot.height / 2 + plot.RowHeight() / 2;
    const auto row = [&] {
        return plot.Bottom() - Truncated((mid - fit.lower) * fit.pixelsPerUnit) - plot.top;
    };
    for (int lowered = 0;
         lowered < kAxisLines - 1 && row() > limit && max < fit.lower - fit.step + 10 * fit.step;
         ++lowered) {
        fit.lower -= fit.step;
    }
}

}  // namespace

std::optional<AxisFit> FitAxis(double min, double max, double baseStep, const PlotArea& plot) {
    if (!(min <= max) || !(baseStep > 0) || !std::isfinite(min) || !std::isfinite(max)) {
        return std::nullopt;
    }
    AxisFit fit{baseStep, LowerBound(min, baseStep), 0};
    DecadeSteps<double> multipliers;
    while (!Holds(fit, max)) {
        fit.step = multipliers.Next() * baseStep;
        if (!std::isfinite(fit.step)) {
            return std::nullopt;
        }
        fit.lower = LowerBound(min, fit.step);
    }
    fit.pixelsPerUnit = plot.height / (10 * fit.step);
    CentreAxis(fit, min, max, plot);
    if (!AxisRises(fit)) {
        return std::nullopt;
    }
    return fit;
}

bool HasValue(const SensorCalibrationLoopMeasurementsPoint& point, int index) {
    const auto at = static_cast<size_t>(index);
    return point.valid[at] != 0 && std::isfinite(point.values[at]);
}

double DefaultStep(int index) {
    if (index >= 0 && index < kFirstChannelIndex) {
        return kSeriesKinds[static_cast<size_t>(index)].step;
    }
    return 0;
}

double MagnitudeStep(double max) {
    constexpr std::pair<double, double> kSteps[] = {
        {1000000, 10000}, {100000, 1000}, {10000, 100}, {1000, 10}, {100, 1}, {10, 0.1}, {1, 0.01},
    };
    for (const auto& [above, step] : kSteps) {
        if (max > above) {
            return step;
        }
    }
    return 0.001;
}

std::string AxisLabel(double value, double step) {
    return Grouped(Fixed(value, Decimals(step)));
}

std::string LegendText(int index, const SeriesNames& names) {
    if (index >= 0 && index < kFirstChannelIndex) {
        return std::string(kSeriesKinds[static_cast<size_t>(index)].name);
    }
    std::string text =
        FillText(StringId::kColumnChannel, {static_cast<uint32_t>(index - kFirstChannelIndex + 1)});
    if (!names.name.empty()) {
        text += ": " + names.name;
    }
    if (!names.serial.empty()) {
        text += " (SN:" + names.serial + ")";
    }
    return text;
}

SeriesScale ComputeSeriesScale(int selector, const SensorCalibrationLoopMeasurements& points,
                               const PlotArea& plot, const SeriesNames& names) {
    SeriesScale scale;
    if (selector < 0 || selector >= kValueIndices) {
        return scale;
    }
    bool found = false;
    for (const auto& point : points) {
        if (!HasValue(point, selector)) {
            continue;
        }
        const double value = point.values[static_cast<size_t>(selector)];
        scale.min = found ? std::min(scale.min, value) : value;
        scale.max = found ? std::max(scale.max, value) : value;
        found = true;
    }
    if (!found) {
        return scale;
    }
    const double defaultStep = DefaultStep(selector);
    const std::optional<AxisFit> fit = FitAxis(
        scale.min, scale.max, defaultStep > 0 ? defaultStep : MagnitudeStep(scale.max), plot);
    if (!fit) {
        return scale;  // left out of the drawing like a series without values
    }
    scale.step = fit->step;
    scale.lower = fit->lower;
    scale.pixelsPerUnit = fit->pixelsPerUnit;
    for (int k = 0; k < kAxisLines; ++k) {
        const auto line = static_cast<size_t>(k);
        scale.values[line] = AxisValue(*fit, k);
        scale.labels[line] = AxisLabel(scale.values[line], scale.step);
    }
    scale.legend = LegendText(selector, names);
    scale.hasData = true;
    return scale;
}

TimeAxis ComputeTimeAxis(size_t pointCount, int timeStepMs, const PlotArea& plot) {
    TimeAxis axis;
    if (timeStepMs <= 0 || pointCount < 2) {
        return axis;
    }
    const int maxLabels = plot.width / kLabelDistance - 1;
    if (maxLabels < 1) {
        return axis;
    }
    const double pixels = PixelsPerPoint(pointCount, plot);
    int64_t spacing = 1;
    auto count = static_cast<int64_t>(pointCount);
    DecadeSteps<int64_t> spacings;
    while (count > maxLabels || static_cast<double>(spacing) * pixels < kLabelDistance) {
        spacing = spacings.Next();
        count = static_cast<int64_t>(pointCount) / spacing;
        if (count == 0) {
            break;
        }
    }
    axis.spacing = static_cast<int>(spacing);
    axis.stepMs = spacing * timeStepMs;
    const bool seconds = axis.stepMs % 1000 == 0;
    for (int64_t k = 1; k <= count; ++k) {
        const int64_t ms = k * axis.stepMs;
        axis.labels.push_back(seconds ? FillText(StringId::kAxisSeconds, {ms / 1000})
                                      : FillText(StringId::kAxisMilliseconds, {ms}));
    }
    return axis;
}

double PixelsPerPoint(size_t pointCount, const PlotArea& plot) {
    return plot.width / PointSpan(pointCount);
}

int PointX(size_t index, size_t pointCount, const PlotArea& plot) {
    return Truncated(plot.left + static_cast<double>(index) * plot.width / PointSpan(pointCount));
}

int ValueY(double value, const SeriesScale& scale, const PlotArea& plot) {
    return plot.Bottom() - Truncated((value - scale.lower) * scale.pixelsPerUnit);
}

int TimeLabelX(size_t label, const TimeAxis& axis, size_t pointCount, const PlotArea& plot) {
    return PointX((label + 1) * static_cast<size_t>(axis.spacing), pointCount, plot);
}
