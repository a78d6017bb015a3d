/*
 * Checks the window that lists the sensor's errors, from opening through updates to its end. A
 * test writes error texts into the engine's data and calls OnSensorData; the engine posts to its
 * listeners through the poster, and delivering the posted events lets the window refresh its list.
 * The poster also records the handles, which shows whom the engine still tells after the window is
 * gone.
 */
#include "app/dev_error_message_dlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <vector>

#include "device/engine.h"
#include "platform/utf8_text.h"
#include "platform/window_handles.h"
#include "resources/dialogs/dev_error_message_layout.h"
#include "resources/string_table.h"

namespace {

// Posts into the windows' event loop and remembers every handle it was asked to post to.
class WatchedPoster : public MessagePoster {
public:
    bool Post(WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam) override {
        // Recorded before posting, so an attempt to reach a destroyed window is noticed too.
        asked.push_back(handle);
        return window_handles::Post(handle, message, wParam, lParam);
    }
    std::vector<WindowHandle> asked;
};

class DevErrorMessageDlgTest : public testing::Test {
protected:
    // The QPointer is null if the window has already destroyed itself, and deleting null does
    // nothing. This runs before the fixture's engine, which the window was given, is destroyed.
    void TearDown() override { delete window.data(); }

    void Open() {
        window = new DevErrorMessageDlg(engine, nullptr);
        window->OpenAbove(QRect(100, 400, 600, 300));
    }

    // The sensor answers new error texts and the engine tells the windows.
    void SensorAnswers(const std::string& dt, const std::string& sh = {}) {
        {
            // The block ends engineData's life before the engine is told about the new data.
            auto engineData = engine.Data();
            engineData->sensorData.DT.errorText = dt;
            engineData->sensorData.DT.errorValid = 1;
            engineData->sensorData.SH.errorText = sh;
            engineData->sensorData.SH.errorValid = sh.empty() ? 0 : 1;
        }
        engine.OnSensorData();
        // No event loop runs in the test, so the posted message has to be delivered here before
        // the list is read.
        QCoreApplication::sendPostedEvents();
    }

    QStringList Lines() const {
        QStringList lines;
        auto* list = window->ControlAs<QListWidget>(dev_error_message_dialog::kErrorList);
        for (int row = 0; row < list->count(); ++row) {
            lines << list->item(row)->text();
        }
        return lines;
    }

    // Declared before the engine, which takes it in its constructor, and so destroyed after it.
    WatchedPoster poster;
    Engine engine{poster};
    QPointer<DevErrorMessageDlg> window;
};

TEST_F(DevErrorMessageDlgTest, ListsTheErrorsPresentWhenCreated) {
    {
        auto engineData = engine.Data();
        // Binary digits with bit 0 on the right: two ones give two lines.
        engineData->sensorData.DT.errorText = "101";
        engineData->sensorData.DT.errorValid = 1;
    }
    Open();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Lines(), (QStringList{"Нагреватель отключен", Utf8(StringId::kErrMeasHeaterOpen)}));
}

TEST_F(DevErrorMessageDlgTest, FollowsTheSensorDataItIsToldAbout) {
    Open();
    EXPECT_TRUE(Lines().isEmpty());
    // The single one in "1000000" is bit 6, a known error; bit 7 has no text of its own. The four
    // ones of the SH text give four lines, repeated rather than merged.
    const struct {
        const char* dt;
        const char* sh;
        QStringList lines;
    } steps[] = {
        {"1000000", "", {Utf8(StringId::kErrSemiLayerOpen)}},
        {"10000000", "", {"Неизвестная ошибка"}},
        {"0",
         "111010000000",
         {"Неизвестная ошибка", "Неизвестная ошибка", "Неизвестная ошибка", "Неизвестная ошибка"}},
        {"000", "0", {}},
    };
    for (const auto& step : steps) {
        SensorAnswers(step.dt, step.sh);
        EXPECT_EQ(Lines(), step.lines) << step.dt << " " << step.sh;
    }
}

TEST_F(DevErrorMessageDlgTest, KeepsTheListWhileTheErrorsStayTheSame) {
    Open();
    SensorAnswers("11");
    auto* list = window->ControlAs<QListWidget>(dev_error_message_dialog::kErrorList);
    // The selection serves as a marker: refilling the list would lose it.
    list->setCurrentRow(1);
    SensorAnswers("011");  // another text, the same bits
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(window->LastMask(), 3U);
}

TEST_F(DevErrorMessageDlgTest, EscapeDestroysItAndItStopsListening) {
    Open();
    const WindowHandle handle = window->Handle();
    SensorAnswers("1");
    EXPECT_EQ(std::count(poster.asked.begin(), poster.asked.end(), handle), 1);
    QTest::keyClick(window.data(), Qt::Key_Escape);
    // Deferred deletion normally waits for the event loop, so it is carried out here explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window.isNull());
    poster.asked.clear();
    engine.OnSensorData();
    EXPECT_TRUE(poster.asked.empty());
}

TEST(DevErrorMessagePlacementTest, SitsOnTheOwnersTopEdgeButNotAboveTheScreen) {
    const QSize frame(760, 130);
    // The frame is 130 high: 400 - 130 = 270, and 130 - 130 = 0 just fits. From 50 it would be
    // -80, so the top is held at 0, while a negative left edge is kept.
    EXPECT_EQ(DevErrorMessageDlg::PlaceAbove(QRect(100, 400, 900, 600), frame), QPoint(100, 270));
    EXPECT_EQ(DevErrorMessageDlg::PlaceAbove(QRect(100, 130, 900, 600), frame), QPoint(100, 0));
    EXPECT_EQ(DevErrorMessageDlg::PlaceAbove(QRect(-20, 50, 900, 600), frame), QPoint(-20, 0));
}

}  // namespace
