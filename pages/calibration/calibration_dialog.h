#pragma once

#include <QPointer>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/common_text_draw.h"
#include "app/tab_page.h"
#include "graph/graph_wnd.h"
#include "history/point_witness.h"
#include "pages/calibration/calibration_rules.h"
#include "pages/calibration/reference_gas_dialog.h"
#include "pages/calibration_panels/calibration_point_hooks.h"
#include "pages/sensor_settings/intlog_graph_frame.h"

class Engine;
class QAbstractButton;
class Settings;

// The sensor calibration page: one channel's sensor at a time. Showing the page reads the
// sensor's settings; the calibration loop then polls what the page and its
// additional-parameters dialog ask for and the graph shows its newest points. The sensor
// type chooses the settings panel and the calibration panel shown; the page also switches
// the command trace, the loop file and the sensor's factory settings. It tells whether the
// reading has settled, records each calibration point with the reading as found and as left
// and the reference gas, and saves the calibration record.
class CalibrationDialog : public TabPage, private CalibrationPointHooks {
public:
    CalibrationDialog(QWidget* parent, Settings& settings, Engine& engine);
    ~CalibrationDialog() override;

    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    void OnCommand(int id) override;
    void OnKey(int key) override;
    void ReadCommand() override;

    const GraphWnd& Graph() const { return graph_; }
    IntlogGraphFrame* HeaterLogGraph() const { return intlogGraph_.data(); }
    MoreloopSet& Extras() { return *extras_; }
    // The panels shown now, nothing before the sensor's type is known.
    std::optional<SettingsPanelKind> ShownSettingsPanel() const { return shownSettings_; }
    std::optional<CalibrationPanelKind> ShownCalibrationPanel() const { return shownCalibration_; }
    DialogWindow* SettingsPanel(SettingsPanelKind kind) const;
    DialogWindow* CalibrationPanel(CalibrationPanelKind kind) const;
    const QString& HeaderShown() const { return header_; }
    int HeatingOffset() const { return heatingOffsetMs_; }
    const Stability& ReadingStability() const { return witness_.Current(); }

protected:
    QWidget* CreateCustomControl(const ControlTemplate& control) override;
    void OnInitDialog() override;
    void OnChange(int id) override;
    void Activate() override;
    void Deactivate() override;
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr size_t kSettingsPanels = 7;
    static constexpr size_t kCalibrationPanels = 3;

    SensorKind Sensor() const;
    int Channel() const;
    LoopChoice Choice() const;

    void RefreshControls();
    void RefreshTexts();
    void SwitchPanels();
    void RebuildSeries();
    void RefreshPoints();
    void RestartLoop();
    void ReportLoopFile(const std::string& path);
    void ReadSettings();
    void OpenExtras();
    void CloseExtrasBut(std::optional<MoreloopKind> kept);
    void HidePanels();
    void ChangeHeatingOffset(int direction);
    void ChooseLoopFile();
    void SwitchTrace();
    void Factory(bool save);
    void ReportFactoryOutcome();
    bool EngineOnPageChannel() const;
    // Whether the reading has settled, from the loop's newest points.
    void RefreshStability();
    void ShowStability(const Stability& stability);
    bool BeforePoint(int32_t kind, const std::string& value) override;
    bool ReferenceAccepted(int32_t kind, const std::string& value);
    void AfterPoint(CalibrationRow row) override;
    void EndWitnessing();
    void NoteInstrument();
    SensorRange RangeOfChannel() const;
    void Record(const CalibrationRow& row);
    void SaveRecord();

    Engine& engine_;
    Settings& settings_;
    std::unique_ptr<MoreloopSet> extras_;
    std::array<std::unique_ptr<DialogWindow>, kSettingsPanels> settingsPanels_;
    std::array<std::unique_ptr<DialogWindow>, kCalibrationPanels> calibrationPanels_;
    std::optional<SettingsPanelKind> shownSettings_;
    std::optional<CalibrationPanelKind> shownCalibration_;
    GraphWnd graph_;
    QRect graphRect_;
    QRect headerRect_;
    QRect readingRect_;
    QString header_;
    QString reading_;
    TCommonTextDraw headerDraw_{200};
    TCommonTextDraw readingDraw_{200};
    QAbstractButton* toFile_ = nullptr;
    std::string loopFilePath_;
    int heatingOffsetMs_ = 0;
    bool reopenExtras_ = true;
    // The factory operation started from here and not yet ended: true for saving.
    std::optional<bool> factorySave_;
    QPointer<IntlogGraphFrame> intlogGraph_;
    PointWitness witness_;
    // The reference of the point under way and the warnings about it the engineer confirmed.
    std::optional<ReferenceGas> reference_;
    std::string referenceWarnings_;
    std::optional<int64_t> maintenanceDays_;                       // the instrument's, as last read
    std::array<std::optional<SensorRange>, kMaxChannels> ranges_;  // each channel's, as last read
};
