#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dialog_window.h"

class ISettingsStore;

// The reference gas and cylinder of a calibration session and who calibrates, as entered.
struct ReferenceGas {
    std::string analyte;
    std::string concentration;  // as it goes into the record: a point for the separator
    std::string units;
    std::string cylinder;
    std::optional<int64_t> expires;  // the day, workstation seconds
    std::string technician;

    // "CH4 2.5 %об.": analyte, concentration and unit.
    std::string GasText() const;
};

// Asks for the reference gas before a session's first point, offering the last entries of
// the settings store. A concentration that is no number or an expiry that is no date is
// refused with a message and the dialog stays; what OK takes is kept as the last entries.
class ReferenceGasDialog : public DialogWindow {
public:
    ReferenceGasDialog(ISettingsStore& store, QWidget* parent);

    // What OK took; nothing before, or when cancelled.
    const std::optional<ReferenceGas>& Taken() const { return taken_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    std::optional<ReferenceGas> Entered();

    ISettingsStore& store_;
    std::optional<ReferenceGas> taken_;
};

// Runs the dialog through the current prompts; nothing when the engineer cancels.
std::optional<ReferenceGas> AskReferenceGas(QWidget* parent, ISettingsStore& store);
