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
const std::vector<int> kAfterContinuous = {1, 5, 6, 7, 11, 16, 19};
const std::vector<int> kClearStates = {1, 11, 16, 19};
const std::vector<int> kOutsideLoop = {1, 5, 6, 7, 11};
const std::vector<int> kWithLoop = {1, 5, 6, 7, 11, 16};

const Row kRows[] = {
    {EngineRequest::ReadSensor,             {2, true},   kAfterContinuous, false},
    {EngineRequest::WriteSensor,            {4, true},   kAfterContinuous, false},
    {EngineRequest::ReadEventJournal,       {5, true},   kAfterContinuous, false},
    {EngineRequest::ReadMeasurementJournal, {6, true},   kAfterContinuous, false},
    {EngineRequest::ReadAverageJournal,     {7, true},   kAfterContinuous, false},
    {EngineRequest::ClearJournals,          {8, true},   kClearStates,     false},
    {EngineRequest::ReadDevice,             {9, true},   kAfterContinuous, false},
    {EngineRequest::WriteDevice,            {10, true},  kAfterContinuous, false},
    {EngineRequest::StartMeasurements,      {11, true},  kAfterContinuous, false},
    {EngineRequest::ReadSensorSettings,     {15, true},  kAfterContinuous, false},
    {EngineRequest::SetCalibrationLoop,     {16, false}, kWithLoop,        false},
    {EngineRequest::ReadInternalSettings,   {17, false}, kOutsideLoop,     true},
    {EngineRequest::WriteInternalSettings,  {18, false}, kOutsideLoop,     true},
    {EngineRequest::StartIntlog,            {19, true},  kOutsideLoop,     false},
    {EngineRequest::SendTerminalCommand,    {20, true},  kAfterContinuous, false},
    {EngineRequest::FactoryLoad,            {21, true},  kOutsideLoop,     true},
    {EngineRequest::FactorySave,            {22, true},  kOutsideLoop,     true},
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
