/*
 * Converts the connection settings between three shapes: the stored Settings, plain values, and
 * the texts and indexes held by the dialog's controls. It also holds the rules for when values are
 * usable and what OK does with them. Values pass through the form in both directions, so a stored
 * value the form can't show comes back as something else and then counts as a change.
 */
#include "app/connection_values.h"

#include <algorithm>

#include "text/number_text.h"

namespace {

constexpr int kMaxTcpPort = 65535;
constexpr int kMaxUnitId = 247;

}  // namespace

ConnectionValues ConnectionValuesOf(const Settings& settings) {
    ConnectionValues values;
    CopyConnectionFields(settings, values);
    // Pacing is kept per link type, so it is looked up for the current type rather than copied
    // with the other fields.
    values.fastPacing = settings.FastPacing(settings.linkType);
    return values;
}

void StoreConnectionValues(const ConnectionValues& values, Settings& settings) {
    CopyConnectionFields(values, settings);
    settings.SetFastPacing(values.linkType, values.fastPacing);
}

bool IsConnectionUsable(const ConnectionValues& values) {
    switch (values.linkType) {
        case LinkType::None:
            return false;
        case LinkType::Serial:
            return values.comPort > 0;
        case LinkType::Network:
            // Every part must hold: unit 247 passes, while 0 and 248 do not.
            return values.ipAddress != 0 && values.tcpPort >= 1 && values.tcpPort <= kMaxTcpPort &&
                   values.unitId >= 1 && values.unitId <= kMaxUnitId;
        default:
            return true;
    }
}

ConnectionForm FormFromValues(const ConnectionValues& values) {
    ConnectionForm form;
    form.choice = values.linkType == LinkType::Serial || values.linkType == LinkType::Network
                      ? values.linkType
                      : LinkType::None;
    if (values.comPort > 0) {
        form.comText = std::to_string(values.comPort);
    }
    const auto rate = std::find(kBaudRates.begin(), kBaudRates.end(), values.baudRate);
    // A rate of 38400 gives index 2. An unlisted one such as 57600 gives index 0, so OK would
    // store 9600 even if the user changed nothing.
    form.baudIndex = rate == kBaudRates.end() ? 0 : static_cast<int>(rate - kBaudRates.begin());
    form.ipAddress = values.ipAddress;
    if (values.tcpPort > 0 && values.tcpPort <= kMaxTcpPort) {
        form.portText = std::to_string(values.tcpPort);
    }
    if (values.unitId != 0) {
        // The unit is shown unsigned, so -1 appears as 4294967295.
        form.unitText = std::to_string(static_cast<uint32_t>(values.unitId));
    }
    form.fastPacing = values.fastPacing;
    return form;
}

ConnectionValues ValuesFromForm(const ConnectionForm& form) {
    ConnectionValues values;
    values.linkType = form.choice;
    values.comPort = ParseIntText(form.comText);
    // Guards the array access against -1 and against an index past the last rate.
    const bool listed = form.baudIndex >= 0 && form.baudIndex < static_cast<int>(kBaudRates.size());
    values.baudRate = listed ? kBaudRates[static_cast<size_t>(form.baudIndex)] : kBaudRates[0];
    values.ipAddress = form.ipAddress;
    values.tcpPort = ParseIntText(form.portText);
    values.unitId = ParseIntText(form.unitText);
    values.fastPacing = form.fastPacing;
    return values;
}

ConnectionOk JudgeConnectionOk(const ConnectionValues& entered, const ConnectionValues& current) {
    // Usability is judged before equality, so unusable settings left as they were keep the dialog
    // open instead of closing it as unchanged.
    if (!IsConnectionUsable(entered)) {
        return ConnectionOk::kStayOpen;
    }
    return entered == current ? ConnectionOk::kUnchanged : ConnectionOk::kStore;
}
