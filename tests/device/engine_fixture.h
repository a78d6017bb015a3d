#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "device/engine.h"
#include "tests/device/recording_poster.h"

// An engine posting to a recording poster, with what the device tests do around each
// request; the parameter chooses the serial line (true) or TCP.
class EngineFixture : public ::testing::TestWithParam<bool> {
protected:
    // The simulated instrument of a derived fixture goes before the engine: nothing may
    // talk to it by then.
    void TearDown() override { engine.StopWorker(); }

    // Runs a request to its end as the main window would: on MSG_LINK_STATE it calls
    // CheckCompletion.
    void RunToEnd(const std::function<bool()>& request) {
        poster.Take();
        ASSERT_TRUE(request());
        ASSERT_TRUE(poster.WaitFor(MSG_LINK_STATE));
        engine.CheckCompletion();
    }
    SensorData SensorSnapshot() {
        auto engineData = engine.Data();
        return engineData->sensorData;
    }
    DeviceData DeviceSnapshot() {
        auto engineData = engine.Data();
        return engineData->deviceData;
    }
    WriteStatusTable Statuses() {
        auto engineData = engine.Data();
        return engineData->writeStatus;
    }

    RecordingPoster poster;
    Engine engine{poster};
    static constexpr WindowHandle kWindow = 1;
};
