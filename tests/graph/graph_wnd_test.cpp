/*
 * Draws a graph in a window and checks the pixels of its image against the positions that its own
 * scale and plot area give. The fixture sets up one series of 64 points with a gap, and its
 * helpers turn point numbers into pixels, so the tests need few fixed coordinates. Each test then
 * looks at the image as it is, or first changes the graph's state and has it redrawn.
 */
#include "graph/graph_wnd.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "tests/device/loop_points.h"

namespace {

constexpr int kChannel1 = 20;
const QColor kLine(255, 100, 100);
const QColor kGreyLine(128, 128, 128);

// 64 points of a rising value, missing at points 30 to 33.
std::vector<std::optional<float>> RampWithGap() {
    std::vector<std::optional<float>> values;
    for (int i = 0; i < 64; ++i) {
        if (i < 30 || i > 33) {
            values.emplace_back(static_cast<float>(10 + i));
        } else {
            values.emplace_back();
        }
    }
    return values;
}

class GraphWndTest : public testing::Test {
protected:
    GraphWndTest() {
        parent.resize(400, 300);
        graph.Create(&parent, QRect(10, 10, 322, 222));
        graph.points = PointsOf(kChannel1, RampWithGap());
        graph.SetSeries({kChannel1, -1, -1, -1}, -1);
    }

    // Only for points that have a value: the four in the ramp's gap have no height to look at.
    QColor PixelAtPoint(size_t i) const {
        const float value = graph.points[i].values[kChannel1];
        const int x = PointX(i, graph.points.size(), graph.Plot());
        return graph.Image().pixelColor(x, ValueY(value, graph.Scale(0), graph.Plot()));
    }

    // Whether any pixel of the columns strictly between two points has the colour.
    bool ColourBetween(size_t from, size_t to, const QColor& colour) const {
        const PlotArea& plot = graph.Plot();
        // Two columns are left out beside either point, so that what is drawn at the points
        // themselves does not count as a line between them.
        for (int x = PointX(from, 64, plot) + 2; x < PointX(to, 64, plot) - 1; ++x) {
            for (int y = plot.top; y < plot.Bottom(); ++y) {
                if (graph.Image().pixelColor(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    }

    // Declared before the graph, so that the graph is destroyed first, while its parent widget
    // still exists.
    QWidget parent;
    GraphWnd graph;
};

TEST_F(GraphWndTest, LinesRunThroughPresentPointsAndBreakWhereValuesAreMissing) {
    ASSERT_EQ(graph.Image().size(), graph.Window()->contentsRect().size());
    for (const size_t i : {5u, 20u, 29u, 34u, 50u}) {
        EXPECT_EQ(PixelAtPoint(i), kLine) << i;
    }
    EXPECT_TRUE(ColourBetween(10, 12, kLine));
    EXPECT_FALSE(ColourBetween(29, 34, kLine));
    const PlotArea& plot = graph.Plot();
    EXPECT_EQ(graph.Image().pixelColor(plot.left, plot.top + 15), QColor(64, 64, 64));  // frame
    EXPECT_EQ(graph.Image().pixelColor(plot.Right(), plot.top + 15), QColor(64, 64, 64));
}

TEST_F(GraphWndTest, GreyModeDrawsInGreyOnly) {
    graph.grey = true;
    graph.Update();
    EXPECT_EQ(PixelAtPoint(20), kGreyLine);
    EXPECT_FALSE(ColourBetween(0, 63, kLine));
    EXPECT_FALSE(ColourBetween(0, 63, QColor(200, 0, 0)));  // the legend's colour
}

TEST_F(GraphWndTest, WithoutSeriesOnlyTheGridAndFrameRemain) {
    graph.ClearSeries();
    EXPECT_FALSE(graph.Scale(0).hasData);
    EXPECT_FALSE(ColourBetween(0, 63, kLine));
    EXPECT_FALSE(ColourBetween(0, 63, QColor(200, 0, 0)));
}

TEST_F(GraphWndTest, PaintingShowsTheImageAndResizingRedraws) {
    parent.show();
    const QRect client = graph.Window()->contentsRect();
    // QImage equality also compares the pixel format, so the grabbed picture is converted first;
    // otherwise equal pixels could still compare as different.
    EXPECT_EQ(graph.Window()->grab(client).toImage().convertToFormat(QImage::Format_RGB32),
              graph.Image());
    graph.Move(QRect(0, 0, 206, 106));
    EXPECT_EQ(graph.Image().size(), QSize(204, 104));
    EXPECT_EQ(graph.Plot().width, 198);
    // The helper asks for the scale and plot area anew, so it finds point 20 at its place in the
    // smaller image.
    EXPECT_EQ(PixelAtPoint(20), kLine);
    graph.Destroy();
    EXPECT_FALSE(graph.Exists());
}

}  // namespace
