#pragma once

// Where the operations report what changed: called on the worker thread with the data lock
// released, one slot per kind of change (slots 0..12).
class EngineSlots {
public:
    virtual void OnLinkState() = 0;
    virtual void OnSensorData() = 0;
    virtual void OnDeviceData() = 0;
    virtual void OnWriteStatus() = 0;
    virtual void OnEventJournalState() = 0;
    virtual void OnEventJournalRecords() = 0;
    virtual void OnMeasurementJournalState() = 0;
    virtual void OnMeasurementJournalRecords() = 0;
    virtual void OnAverageJournalState() = 0;
    virtual void OnAverageJournalRecords() = 0;
    virtual void OnMeasurements() = 0;
    virtual void OnIntlog(int count) = 0;
    virtual void OnTerminal(int count) = 0;

protected:
    ~EngineSlots() = default;
};
