#pragma once

#include <optional>
#include <string>

#include "domain/sensor_range.h"
#include "history/reference_gas.h"
#include "platform/dialog_window.h"

class ISettingsStore;

// Asks for a point's reference gas, cylinder and technician before each point, offering the
// last entries of the settings store, so that the same cylinder takes one click. A
// concentration that is no number or an expiry that is no date is refused with a message and
// the dialog stays; what OK takes is kept as the last entries. The units are the channel's
// until others were chosen.
class ReferenceGasDialog : public DialogWindow {
public:
    ReferenceGasDialog(ISettingsStore& store, const SensorRange& channel, QWidget* parent);

    // What OK took; nothing before, or when cancelled.
    const std::optional<ReferenceGas>& Taken() const { return taken_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    std::optional<ReferenceGas> Entered();

    ISettingsStore& store_;
    SensorRange channel_;
    std::optional<ReferenceGas> taken_;
};

// Runs the dialog through the current prompts; nothing when the engineer cancels.
std::optional<ReferenceGas> AskReferenceGas(QWidget* parent, ISettingsStore& store,
                                            const SensorRange& channel);
