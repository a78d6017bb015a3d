/*
 * Shows the engine's heater log as a graph that is rebuilt whole each time. The constructor draws
 * the log once and registers the window for MSG_INTLOG; each such message then runs Rebuild, which
 * takes fresh copies of the log and of the sensor's answers. The quantity codes in the log
 * parameters decide both which series exist and which record field each of them reads.
 */
#include "pages/sensor_settings/intlog_graph_frame.h"

#include <QPoint>
#include <QResizeEvent>

#include "device/engine.h"
#include "domain/sensor_type.h"
#include "pages/sensor_settings/heater_log_panel.h"
#include "platform/utf8_text.h"
#include "resources/dialogs/settings_panels_layout.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"

namespace {

// A graph needs two points to draw a line.
constexpr size_t kMinRecords = 2;

}  // namespace

IntlogGraphFrame::IntlogGraphFrame(Engine& engine, const QPoint& topLeft)
    : MessageWindow(nullptr), engine_(engine) {
    setWindowFlags(Qt::Window | Qt::Tool);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Utf8(StringId::kLogGraphCaption));
    setMinimumSize(kMinWidth, kMinHeight);
    setGeometry(QRect(topLeft, QSize(kWidth, kHeight)));
    graph_.Create(this, rect());
    Rebuild();
    engine_.Register(Handle(), MSG_INTLOG);
    show();
}

// The handle is taken off the engine's list first, while the window it names still exists.
IntlogGraphFrame::~IntlogGraphFrame() {
    engine_.Unregister(Handle());
    graph_.Destroy();
}

bool IntlogGraphFrame::OnMessage(uint32_t message, intptr_t /*wParam*/, intptr_t /*lParam*/) {
    if (message != MSG_INTLOG) {
        return false;
    }
    Rebuild();
    return true;
}

// The graph is sized by hand to fill the window, since no layout does it.
void IntlogGraphFrame::resizeEvent(QResizeEvent* event) {
    MessageWindow::resizeEvent(event);
    graph_.Move(QRect(QPoint(0, 0), event->size()));
}

// Each logged quantity the graph knows becomes a series, in the log's order; the record's
// values are matched to the quantities they were logged for.
void IntlogGraphFrame::Rebuild() {
    SensorIntlog log;
    engine_.CopyIntlog(0, log);
    SensorData sensor;
    {
        auto engineData = engine_.Data();
        sensor = engineData->sensorData;
    }
    // Clearing comes before the checks, so an early return leaves an empty graph and not the
    // curves of the previous log.
    graph_.points.clear();
    graph_.series.fill(-1);
    graph_.timeStep = -1;
    const HeaterLogCodes* codes =
        sensor.KS.valid != 0 ? HeaterLogCodesOf(SensorTypeFromName(sensor.KS.texts[0])) : nullptr;
    if (log.size() < kMinRecords || codes == nullptr || sensor.LP.valid == 0) {
        graph_.Update();
        return;
    }
    const std::array<int, 4> parameters = LogParameterCodes(sensor);
    GraphWnd::Selectors selectors = {-1, -1, -1, -1};
    std::array<int, kIntlogFields> fieldOf{};  // the record field of each series
    size_t series = 0;
    size_t field = 0;
    // A zero code takes no field in the record, while a code the graph does not draw still takes
    // one. With codes 5, 0, 7 the second quantity is read from field 1, not 2; if 5 is not drawn,
    // series 0 reads field 1.
    for (size_t k = 0; k < kIntlogFields; ++k) {
        if (parameters[k] == 0) {
            continue;
        }
        const int index = codes->GraphIndexOf(parameters[k]);
        if (index >= 0) {
            selectors[series] = index;
            fieldOf[series] = static_cast<int>(field);
            ++series;
        }
        ++field;
    }
    if (series == 0) {
        graph_.Update();
        return;
    }
    for (const SensorIntlogRecord& record : log) {
        SensorCalibrationLoopMeasurementsPoint point;
        for (size_t s = 0; s < series; ++s) {
            const auto f = static_cast<size_t>(fieldOf[s]);
            const auto index = static_cast<size_t>(selectors[s]);
            // An empty text means the record has no value here. The point is still added without
            // it, so later points keep their place in time.
            if (!record.texts[f].empty()) {
                point.values[index] = record.values[f];
                point.valid[index] = 1;
            }
        }
        graph_.points.push_back(point);
    }
    // The period code counts from zero: code 0 gives a time step of 1, code 4 a step of 5.
    graph_.SetSeries(selectors, parameters[3] + 1);
}

// While a window is open the call does nothing and ignores the point. Closing deletes the window,
// which nulls the QPointer, so the next call opens a new one.
void OpenIntlogGraph(QPointer<IntlogGraphFrame>& frame, Engine& engine, const QPoint& screenPoint) {
    if (frame.isNull()) {
        frame = new IntlogGraphFrame(engine, screenPoint);
    }
}
