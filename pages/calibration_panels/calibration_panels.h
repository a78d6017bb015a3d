#pragma once

#include <memory>

#include "platform/window_handles.h"

class CalibrationPointHooks;
class DialogWindow;
class Engine;
class QWidget;

// The calibration panels of the calibration page.
enum class CalibrationPanelKind {
    Cv,       // C1/C2 points and V1/V2 coefficients: optical, Elchem, Oksik, TcatBrdg
    Semi,     // selector: C1/C2 with S1/S2, or by temperature
    TCatpwr,  // selector as Semi, with both heaters' temperature calibration
};

// Makes the panel of a kind as a child of parent, created hidden and disabled; the page
// places, shows and enables it. A request of the panel that cannot start posts
// MSG_LOOP_RESTART to page; calibration points go out through the page's hooks.
std::unique_ptr<DialogWindow> MakeCalibrationPanel(CalibrationPanelKind kind, QWidget* parent,
                                                   Engine& engine, WindowHandle page,
                                                   CalibrationPointHooks& hooks);
