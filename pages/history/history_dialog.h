#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "history/history_store.h"
#include "platform/dialog_window.h"

class HistoryListModel;
class QTableView;

// "История обслуживания": the instruments of the history, and for the chosen one its changes,
// calibrations and archived journal counts. The lists load as they are scrolled; each is
// saved whole as a CSV file. It reads the file on a connection of its own while the tool's
// writer goes on.
class HistoryDialog : public DialogWindow {
public:
    // The instrument with serial is chosen first when the history knows it.
    HistoryDialog(QWidget* parent, const std::optional<std::filesystem::path>& file,
                  std::optional<std::string> serial);
    ~HistoryDialog() override;

    void OnCommand(int id) override;

    QTableView* View(int id) const;

protected:
    void OnInitDialog() override;
    QWidget* CreateCustomControl(const ControlTemplate& control) override;

private:
    void ChooseInstrument(int row);
    std::optional<std::string> ChosenSerial() const;
    void SaveList(int id);

    std::unique_ptr<HistoryStore> store_;
    std::optional<std::string> firstSerial_;
    std::vector<InstrumentEntry> instruments_;
    HistoryListModel* instrumentRows_ = nullptr;
    HistoryListModel* changeRows_ = nullptr;
    HistoryListModel* calibrationRows_ = nullptr;
};
