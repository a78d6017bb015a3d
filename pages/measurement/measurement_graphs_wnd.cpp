/*
 * Draws channel trends from engine data. Each registered message leads to Refresh, which takes a
 * snapshot and the newest loop points, lays the graphs out again if the channel count changed, and
 * then gives each graph its name and series. Enable(false) and the destructor end the
 * registrations, so an inactive page is not refreshed by messages.
 */
#include "pages/measurement/measurement_graphs_wnd.h"

#include "device/engine.h"
#include "pages/measurement/measurement_cells.h"
#include "resources/window_messages.h"

namespace {

// OnMessage tests for the same three messages; one added here must be added there too, or it
// arrives without causing a refresh.
constexpr uint32_t kGraphMessages[] = {MSG_ENGINE_STATE, MSG_LINK_STATE, MSG_MEASUREMENTS};
constexpr size_t kColumnsOfTwoRows = 4;

}  // namespace

MeasurementGraphsWnd::MeasurementGraphsWnd(QWidget* parent, const QRect& rect, Engine& engine)
    : MessageWindow(parent), engine_(engine) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setCursor(Qt::ArrowCursor);
    QPalette white = palette();
    white.setColor(QPalette::Window, QColor(255, 255, 255));
    setPalette(white);
    setAutoFillBackground(true);
    setGeometry(rect);
    show();
    Register();
    Refresh();
}

MeasurementGraphsWnd::~MeasurementGraphsWnd() {
    // Unregistering comes first, so that the engine is told to drop the handle before the graphs
    // are taken down.
    engine_.Unregister(Handle());
    for (GraphWnd& graph : graphs_) {
        graph.Destroy();
    }
}

void MeasurementGraphsWnd::Register() {
    for (const uint32_t message : kGraphMessages) {
        engine_.Register(Handle(), message);
    }
}

void MeasurementGraphsWnd::Enable(bool enable) {
    if (enable) {
        Register();
        Refresh();
    } else {
        engine_.Unregister(Handle());
    }
}

bool MeasurementGraphsWnd::OnMessage(uint32_t message, intptr_t /*wParam*/, intptr_t /*lParam*/) {
    if (message == MSG_ENGINE_STATE || message == MSG_LINK_STATE || message == MSG_MEASUREMENTS) {
        Refresh();
        return true;
    }
    return false;
}

void MeasurementGraphsWnd::Refresh() {
    const MeasurementSnapshot snapshot = TakeMeasurementSnapshot(engine_);
    std::vector<SensorCalibrationLoopMeasurementsPoint> newest;
    engine_.CopyLoopMeasurements(kGraphPoints, newest);
    const SensorCalibrationLoopMeasurements points(newest.begin(), newest.end());
    // Without a valid device block the count is unknown, so the last layout stays and the graphs
    // are only refilled or blanked.
    if (snapshot.data.deviceBlockValid) {
        const size_t channels = ChannelCount(snapshot.data.deviceBlock);
        if (channels != channels_) {
            LayOut(channels);
        }
    }
    for (size_t graph = 0; graph < kGraphs; ++graph) {
        ShowChannel(graph, snapshot, points);
    }
}

void MeasurementGraphsWnd::ShowChannel(size_t graph, const MeasurementSnapshot& snapshot,
                                       const SensorCalibrationLoopMeasurements& points) {
    GraphWnd& shown = graphs_[graph];
    const std::optional<std::string> name =
        LinkProblem(snapshot.linkState) ? std::nullopt : GraphName(snapshot.data, graph);
    if (!name) {
        shown.nameText.clear();
        shown.ClearSeries();
        return;
    }
    shown.nameText = *name;
    shown.points = points;
    // One set of points serves all graphs; the slot picks the channel, so graph 2 gets
    // kFirstChannelSlot + 2.
    shown.SetSeries({static_cast<int>(kFirstChannelSlot + graph), -1, -1, -1}, -1);
}

void MeasurementGraphsWnd::LayOut(size_t channels) {
    channels_ = channels;
    // Three channels give one row of three; six give four columns in two rows with two cells left
    // empty. Zero takes the two-row branch too, so the column count is never zero.
    const bool oneRow = channels >= 1 && channels <= kColumnsOfTwoRows;
    const size_t columns = oneRow ? channels : kColumnsOfTwoRows;
    const size_t rows = oneRow ? 1 : 2;
    for (size_t graph = 0; graph < kGraphs; ++graph) {
        GraphWnd& cell = graphs_[graph];
        if (graph >= channels) {
            cell.Destroy();
        } else if (cell.Exists()) {
            cell.Move(CellOf(graph, columns, rows));
        } else {
            cell.grey = true;
            cell.Create(this, CellOf(graph, columns, rows));
        }
    }
    update();
}

// The last column and row reach the client's right and bottom edges.
QRect MeasurementGraphsWnd::CellOf(size_t graph, size_t columns, size_t rows) const {
    const QRect client = contentsRect();
    // Integer division drops the remainder: 403 pixels in four columns give 100 each, and the last
    // column, starting at 300, gets 103.
    const int width = client.width() / static_cast<int>(columns);
    const int height = client.height() / static_cast<int>(rows);
    // Cells fill row by row: with four columns, graph 5 lands in column 1 of row 1.
    const auto column = static_cast<int>(graph % columns);
    const auto row = static_cast<int>(graph / columns);
    const int x = column * width;
    const int y = row * height;
    const bool lastColumn = column == static_cast<int>(columns) - 1;
    const bool lastRow = row == static_cast<int>(rows) - 1;
    return QRect(client.left() + x, client.top() + y, lastColumn ? client.width() - x : width,
                 lastRow ? client.height() - y : height);
}
