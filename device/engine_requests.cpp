/*
 * Decides whether a request may begin in the engine's current state, and under which state and
 * connect reset flag it runs. Both public functions look up the same constant table, so a
 * request's rules live in one row and no state is kept between calls. Off is in none of the state
 * lists, so it refuses every request.
 */
#include "device/engine_requests.h"

#include <algorithm>
#include <vector>

namespace {

struct Row {
    EngineRequest request;
    EngineRequestInfo info;
    std::vector<EngineState> accepted;
    bool acceptedInLoopWhenNoPointPending;
};

// clang-format off
const std::vector<EngineState> kAfterContinuous = {
    EngineState::Idle, EngineState::ReadEventJournal, EngineState::ReadMeasurementJournal,
    EngineState::ReadAverageJournal, EngineState::Measurements, EngineState::CalibrationLoop,
    EngineState::Intlog};
// Without the three journal-reading states: a clear is refused while a journal is being read,
// though it may interrupt polling or a loop.
const std::vector<EngineState> kClearStates = {
    EngineState::Idle, EngineState::Measurements, EngineState::CalibrationLoop,
    EngineState::Intlog};
const std::vector<EngineState> kOutsideLoop = {
    EngineState::Idle, EngineState::ReadEventJournal, EngineState::ReadMeasurementJournal,
    EngineState::ReadAverageJournal, EngineState::Measurements};
// Adds CalibrationLoop to the list above, so new loop settings are accepted while a loop already
// runs.
const std::vector<EngineState> kWithLoop = {
    EngineState::Idle, EngineState::ReadEventJournal, EngineState::ReadMeasurementJournal,
    EngineState::ReadAverageJournal, EngineState::Measurements, EngineState::CalibrationLoop};

// The rows copy the state lists during initialisation, so the lists must stay defined above the
// table. A false reset flag keeps what was read across the connect, as the loop and
// internal-settings requests need.
const Row kRows[] = {
    {EngineRequest::ReadSensor,             {EngineState::ReadSensor, true},             kAfterContinuous, false},
    {EngineRequest::WriteSensor,            {EngineState::WriteSensor, true},            kAfterContinuous, false},
    {EngineRequest::ReadEventJournal,       {EngineState::ReadEventJournal, true},       kAfterContinuous, false},
    {EngineRequest::ReadMeasurementJournal, {EngineState::ReadMeasurementJournal, true}, kAfterContinuous, false},
    {EngineRequest::ReadAverageJournal,     {EngineState::ReadAverageJournal, true},     kAfterContinuous, false},
    {EngineRequest::ClearJournals,          {EngineState::ClearJournals, true},          kClearStates,     false},
    {EngineRequest::ReadDevice,             {EngineState::ReadDevice, true},             kAfterContinuous, false},
    {EngineRequest::WriteDevice,            {EngineState::WriteDevice, true},            kAfterContinuous, false},
    {EngineRequest::StartMeasurements,      {EngineState::Measurements, true},           kAfterContinuous, false},
    {EngineRequest::ReadSensorSettings,     {EngineState::ReadSensorSettings, true},     kAfterContinuous, false},
    {EngineRequest::SetCalibrationLoop,     {EngineState::CalibrationLoop, false},       kWithLoop,        false},
    {EngineRequest::ReadInternalSettings,   {EngineState::ReadInternalSettings, false},  kOutsideLoop,     true},
    {EngineRequest::WriteInternalSettings,  {EngineState::WriteInternalSettings, false}, kOutsideLoop,     true},
    {EngineRequest::StartIntlog,            {EngineState::Intlog, true},                 kOutsideLoop,     false},
    {EngineRequest::SendTerminalCommand,    {EngineState::TerminalCommand, true},        kAfterContinuous, false},
    {EngineRequest::FactoryLoad,            {EngineState::FactoryLoad, true},            kOutsideLoop,     true},
    {EngineRequest::FactorySave,            {EngineState::FactorySave, true},            kOutsideLoop,     true},
};
// clang-format on

const Row& RowOf(EngineRequest request) {
    // The result of the search is dereferenced unchecked: a new EngineRequest value needs a row in
    // the table before it is used.
    return *std::ranges::find(kRows, request, &Row::request);
}

}  // namespace

EngineRequestInfo RequestInfo(EngineRequest request) {
    return RowOf(request).info;
}

bool RequestAccepted(EngineRequest request, EngineState engineState, bool loopPointPending) {
    const Row& row = RowOf(request);
    if (std::ranges::find(row.accepted, engineState) != row.accepted.end()) {
        return true;
    }
    // FactorySave during CalibrationLoop, for example, is not in its list, so it passes only when
    // loopPointPending is false; ReadSensor lists that state and has already returned true above.
    return row.acceptedInLoopWhenNoPointPending && engineState == EngineState::CalibrationLoop &&
           !loopPointPending;
}
