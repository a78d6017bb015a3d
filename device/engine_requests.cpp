#include "device/engine_requests.h"

#include <algorithm>
#include <vector>

namespace {

struct Row {
    EngineRequest request;
    EngineRequestInfo info;
    std::vector<int> accepted;
    bool acceptedInLoopWhenNoPointPending;
};

// clang-format off
const std::vector<int> kAfterContinuous = {
    kEngineIdle, kStateReadEventJournal, kStateReadMeasurementJournal, kStateReadAverageJournal,
    kStateMeasurements, kStateCalibrationLoop, kStateIntlog};
const std::vector<int> kClearStates = {kEngineIdle, kStateMeasurements, kStateCalibrationLoop,
                                       kStateIntlog};
const std::vector<int> kOutsideLoop = {kEngineIdle, kStateReadEventJournal,
                                       kStateReadMeasurementJournal, kStateReadAverageJournal,
                                       kStateMeasurements};
const std::vector<int> kWithLoop = {kEngineIdle, kStateReadEventJournal,
                                    kStateReadMeasurementJournal, kStateReadAverageJournal,
                                    kStateMeasurements, kStateCalibrationLoop};

const Row kRows[] = {
    {EngineRequest::ReadSensor,             {kStateReadSensor, true},             kAfterContinuous, false},
    {EngineRequest::WriteSensor,            {kStateWriteSensor, true},            kAfterContinuous, false},
    {EngineRequest::ReadEventJournal,       {kStateReadEventJournal, true},       kAfterContinuous, false},
    {EngineRequest::ReadMeasurementJournal, {kStateReadMeasurementJournal, true}, kAfterContinuous, false},
    {EngineRequest::ReadAverageJournal,     {kStateReadAverageJournal, true},     kAfterContinuous, false},
    {EngineRequest::ClearJournals,          {kStateClearJournals, true},          kClearStates,     false},
    {EngineRequest::ReadDevice,             {kStateReadDevice, true},             kAfterContinuous, false},
    {EngineRequest::WriteDevice,            {kStateWriteDevice, true},            kAfterContinuous, false},
    {EngineRequest::StartMeasurements,      {kStateMeasurements, true},           kAfterContinuous, false},
    {EngineRequest::ReadSensorSettings,     {kStateReadSensorSettings, true},     kAfterContinuous, false},
    {EngineRequest::SetCalibrationLoop,     {kStateCalibrationLoop, false},       kWithLoop,        false},
    {EngineRequest::ReadInternalSettings,   {kStateReadInternalSettings, false},  kOutsideLoop,     true},
    {EngineRequest::WriteInternalSettings,  {kStateWriteInternalSettings, false}, kOutsideLoop,     true},
    {EngineRequest::StartIntlog,            {kStateIntlog, true},                 kOutsideLoop,     false},
    {EngineRequest::SendTerminalCommand,    {kStateTerminalCommand, true},        kAfterContinuous, false},
    {EngineRequest::FactoryLoad,            {kStateFactoryLoad, true},            kOutsideLoop,     true},
    {EngineRequest::FactorySave,            {kStateFactorySave, true},            kOutsideLoop,     true},
};
// clang-format on

const Row& RowOf(EngineRequest request) {
    return *std::ranges::find(kRows, request, &Row::request);
}

}  // namespace

EngineRequestInfo RequestInfo(EngineRequest request) {
    return RowOf(request).info;
}

bool RequestAccepted(EngineRequest request, int engineState, bool loopPointPending) {
    const Row& row = RowOf(request);
    if (std::ranges::find(row.accepted, engineState) != row.accepted.end()) {
        return true;
    }
    return row.acceptedInLoopWhenNoPointPending && engineState == kStateCalibrationLoop &&
           !loopPointPending;
}
