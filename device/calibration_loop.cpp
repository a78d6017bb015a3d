// The calibration loop: chosen quantities of one sensor polled at a fixed period, with
// cyclic heating, calibration points handed in while it runs, and the loop file.
#include <ctime>
#include <utility>

#include "device/calibration_loop.h"
#include "device/loop_point.h"

namespace {

constexpr const char* kHeaterOn = "2";
constexpr const char* kHeaterOff = "0";

}  // namespace

void CalibrationLoop::TakeStopSettings(const LoopSettings& settings) {
    TCsLock lock(core_.dataLock);
    core_.data.loopSettings = settings;
    loopFile.Close();
}

// A running loop takes new settings at the end of its cycle. A point waiting for it stays
// while cyclic mode does; settings without cyclic mode lose it, and say so.
void CalibrationLoop::TakeSettings(const LoopSettings& settings) {
    bool lost = false;
    {
        TCsLock lock(core_.dataLock);
        core_.data.loopSettings = settings;
        if (!settings.cyclicMode) {
            lost = LoseLoopPoint();
        }
        if (!loopFile.IsOpen() && settings.writeFile) {
            core_.data.loopFileError = loopFile.Open(settings.filePath) ? 0 : loopFile.Error();
            core_.data.loopFileStopped = false;
        } else if (loopFile.IsOpen() && !settings.writeFile) {
            loopFile.Close();
        }
    }
    if (lost) {
        core_.Notify(&EngineSlots::OnLinkState);
    }
}

bool CalibrationLoop::UpdateLoopPoint(const InternalWriteRequest& request) {
    {
        TCsLock lock(core_.dataLock);
        if (core_.linkState != kOpCalibrationLoop || !core_.data.loopSettings.cyclicMode) {
            return false;
        }
        core_.data.loopPoint = request;
        core_.data.lostLoopPoint = {};  // a loss nobody took belongs to an earlier point
    }
    core_.Notify(&EngineSlots::OnLinkState);
    return true;
}

bool CalibrationLoop::IsLoopPointPending() {
    TCsLock lock(core_.dataLock);
    return core_.linkState == kOpCalibrationLoop && core_.data.loopSettings.cyclicMode &&
           core_.data.loopPoint.kind != 0;
}

InternalWriteRequest CalibrationLoop::TakeLostLoopPoint() {
    TCsLock lock(core_.dataLock);
    return std::exchange(core_.data.lostLoopPoint, InternalWriteRequest{});
}

// The caller holds dataLock. A point the loop can no longer send is kept aside for the view
// that handed it in; true when there was one.
bool CalibrationLoop::LoseLoopPoint() {
    if (core_.data.loopPoint.kind == 0) {
        return false;
    }
    core_.data.lostLoopPoint = std::exchange(core_.data.loopPoint, InternalWriteRequest{});
    return true;
}

void CalibrationLoop::CloseLoopLog() {
    TCsLock lock(core_.dataLock);
    core_.data.loopSettings.writeFile = 0;
    loopFile.Close();
}

// A calibration point handed in for cyclic mode goes to the sensor at the start of a cycle;
// false when the loop is to end.
bool CalibrationLoop::SendLoopPoint() {
    InternalWriteRequest point;
    {
        TCsLock lock(core_.dataLock);
        point = core_.data.loopPoint;
    }
    if (point.kind != kFirstCalibrationPointKind && point.kind != kSecondCalibrationPointKind) {
        return true;
    }
    const bool first = point.kind == kFirstCalibrationPointKind;
    if (!services_.WriteEntry(first ? SensorCmd::CSC1 : SensorCmd::CSC2,
                              first ? &SensorData::C1 : &SensorData::C2,
                              std::array<std::string, 1>{point.text1})) {
        return false;
    }
    // The point has gone: the chamber climate goes with it, and a stop meanwhile loses nothing.
    const bool climate = sensor_.ReadChamberClimate();
    {
        TCsLock lock(core_.dataLock);
        core_.data.loopPoint.kind = 0;
    }
    core_.Notify(&EngineSlots::OnLinkState);
    return climate;
}

// The reads of one cycle, each when asked for; false on an abort. In cyclic mode the heater
// goes off once the signal is read.
bool CalibrationLoop::PollLoopQuantities(const LoopSettings& s, bool& heaterOn) {
    using C = SensorCmd;
    using D = SensorData;
    return (!(s.pollAdc || s.cyclicRawReading) || sensor_.ReadEntry(C::RRDV, &D::DV)) &&
           (!s.pollConcentration || sensor_.ReadEitherEntry(C::RRDT, &D::DT, false)) &&
           (!s.cyclicMode || SwitchHeaterOffInCycle(heaterOn)) &&
           (!s.pollAmbientTemperature || sensor_.ReadEitherEntry(C::RRST, &D::ST, false)) &&
           (!s.pollHeaterTemperature || sensor_.ReadEitherEntry(C::RRTH, &D::TH, false)) &&
           (!s.pollSensorResistance || sensor_.ReadEitherEntry(C::RRRP, &D::RP, false)) &&
           (!s.pollVoltages || sensor_.ReadEntry(C::RRPV, &D::PV)) &&
           (!s.pollHeaterResistance || sensor_.ReadEitherEntry(C::RRRH, &D::RH, false)) &&
           (!s.pollPwm || sensor_.ReadEntry(C::RRPW, &D::PW)) &&
           (!s.pollHumidity || sensor_.ReadEitherEntry(C::RRSH, &D::SH, false)) &&
           (!s.pollCatalyticTemperatures || sensor_.ReadEitherEntry(C::RRTH, &D::TH, true)) &&
           (!s.pollCatalyticResistances || sensor_.ReadEitherEntry(C::RRRH, &D::RH, true)) &&
           (!s.pollCatalyticPowers || sensor_.ReadEitherEntry(C::RRDW, &D::DW, true)) &&
           (!s.pollExtraValues || services_.ReadExtraValues());
}

// heaterOn stays set until the sensor has taken the switch-off.
bool CalibrationLoop::SwitchHeaterOffInCycle(bool& heaterOn) {
    if (core_.Aborted()) {
        return false;
    }
    heaterOn = !services_.SendHeater(kHeaterOff);
    return true;
}

// A loop left between switching the heater on and off, even by a stop, switches it off on
// its way out: a heated sensor refuses its temperature calibration.
void CalibrationLoop::SwitchHeaterOffOnLeaving() {
    core_.ignoreStop = true;
    services_.SendHeater(kHeaterOff);
    core_.ignoreStop = false;
}

// Builds and keeps the cycle's point, logs it, and takes the settings for the next cycle.
void CalibrationLoop::CloseLoopPointCycle(LoopSettings& settings) {
    bool added = false;
    {
        TCsLock lock(core_.dataLock);
        if (settings.cyclicRawReading && !settings.pollAdc) {
            core_.data.sensorData.DV = {};
        }
        const SensorCalibrationLoopMeasurementsPoint point =
            BuildLoopPoint(settings, core_.data.sensorData, core_.data.extraValues);
        added = HasAnyValue(point);
        if (added) {
            core_.AddLoopMeasurement(point);
            if (core_.data.loopSettings.writeFile && loopFile.IsOpen() &&
                !loopFile.Write(LoopLogLine(point, std::time(nullptr)))) {
                // The loop goes on without its file; the views learn why with this point.
                core_.data.loopSettings.writeFile = 0;
                core_.data.loopFileError = loopFile.Error();
                core_.data.loopFileStopped = true;
            }
        }
        settings = core_.data.loopSettings;
    }
    if (added) {
        core_.Notify(&EngineSlots::OnMeasurements);
    }
}

// One cycle after another until a stop or an abort.
void CalibrationLoop::RunLoopCycles(LoopSettings& settings) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point cycleStart = Clock::now();
    bool heaterOn = false;
    for (bool first = true;; first = false) {
        const int32_t period = settings.cyclicMode ? settings.cyclePeriod : settings.pollPeriod;
        if (core_.stopEvent.WaitFor(LoopWait(period, Clock::now() - cycleStart, first))) {
            break;
        }
        cycleStart = Clock::now();
        if (settings.cyclicMode) {
            heaterOn = true;
            if (!services_.SetHeater(kHeaterOn) ||
                core_.stopEvent.WaitFor(
                    std::chrono::milliseconds(std::max(settings.heatingTime, 0)))) {
                break;
            }
        }
        {
            // The error forms of the readings count for one cycle only.
            TCsLock lock(core_.dataLock);
            for (int32_t* errorValid :
                 {&core_.data.sensorData.DT.errorValid, &core_.data.sensorData.ST.errorValid,
                  &core_.data.sensorData.TH.errorValid, &core_.data.sensorData.RP.errorValid,
                  &core_.data.sensorData.RH.errorValid, &core_.data.sensorData.SH.errorValid,
                  &core_.data.sensorData.DW.errorValid}) {
                *errorValid = 0;
            }
        }
        if ((settings.cyclicMode && !SendLoopPoint()) || !PollLoopQuantities(settings, heaterOn)) {
            break;
        }
        CloseLoopPointCycle(settings);
    }
    if (heaterOn) {
        SwitchHeaterOffOnLeaving();
    }
}

// A point still waiting when the loop ends is lost, and the end says so.
void CalibrationLoop::Run() {
    LoopSettings settings;
    {
        TCsLock lock(core_.dataLock);
        settings = core_.data.loopSettings;
    }
    core_.ClearLoopMeasurements();  // the graphs show this loop's points only
    const bool selected = sensor_.SelectChannel();
    if (selected) {
        RunLoopCycles(settings);
    }
    bool lost = false;
    {
        TCsLock lock(core_.dataLock);
        lost = LoseLoopPoint();
    }
    if (selected) {
        core_.Finish();
    } else if (lost) {
        core_.Notify(&EngineSlots::OnLinkState);
    }
}
