#include "pages/terminal/terminal_dialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <algorithm>
#include <optional>

#include "domain/csv_text.h"
#include "modbus/sensor_vocabulary.h"
#include "pages/csv_save.h"
#include "pages/page_contract.h"
#include "pages/page_states.h"
#include "platform/grid_list_ctrl.h"
#include "platform/prompts.h"
#include "platform/utf8_text.h"
#include "resources/dialogs/terminal_layout.h"
#include "resources/string_table.h"
#include "resources/window_messages.h"

namespace {

using namespace terminal_dialog;

constexpr const char* kFileName = "tlog.csv";
constexpr int kSentColumn = 1;
constexpr int kReceivedColumn = 2;
// With the "@" before it and the line end after it, the longest line a sensor takes. The
// field counts characters; the bytes of the line as sent are checked on sending.
constexpr int kCommandBytes = static_cast<int>(kSensorLineMax - kSensorLineEnd.size() - 1);

// Why the command cannot go out as one line, or nothing when it can.
std::optional<std::string> LineRefusal(const std::string& command) {
    switch (CheckSensorLine(command)) {
        case SensorLineFault::ControlCharacter:
            return std::string(StringText(StringId::kTerminalControlCharacter));
        case SensorLineFault::TooLong:
            return FillText(StringId::kTerminalTooLong, {int64_t{kCommandBytes}});
        case SensorLineFault::None:
            break;
    }
    return std::nullopt;
}

std::string LogCsv(const SensorTerminalLog& log) {
    CsvText csv;
    csv.AddLine({StringText(StringId::kColumnSent), StringText(StringId::kColumnReceived)});
    for (const SensorTerminalLogRecord& record : log) {
        csv.AddLine({record.sent, record.answer});
    }
    return csv.Text();
}

}  // namespace

TerminalDialog::TerminalDialog(QWidget* parent, Engine& engine)
    : TabPage(kTerminalDialogTemplate, parent, DeferBuild{}), engine_(engine) {
    BuildControls();
    // The tab control gives the shown page the focus; here it belongs to the command.
    setFocusProxy(Control(kCommand));
}

QWidget* TerminalDialog::CreateCustomControl(const ControlTemplate& control) {
    if (control.id == kLog) {
        log_ = new GridListCtrl(this);
        return log_;
    }
    return nullptr;
}

// A quarter of the width for the commands, the rest but the scroll bar for the answers.
void TerminalDialog::OnInitDialog() {
    const int width = log_->ClientWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, log_);
    const int sent = width / 4;
    log_->InsertColumn(Utf8(StringId::kColumnSent), sent, std::make_shared<GridColumnTraitText>());
    log_->InsertColumn(Utf8(StringId::kColumnReceived), width - sent - scrollBar - 1,
                       std::make_shared<GridColumnTraitText>());
    log_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* command = ControlAs<QLineEdit>(kCommand);
    command->setMaxLength(kCommandBytes);
    command->installEventFilter(this);
    {
        const QSignalBlocker quiet(Control(kChannel));  // the first channel is no change
        ControlAs<QComboBox>(kChannel)->setCurrentIndex(0);
    }
    UpdateButtons();
}

bool TerminalDialog::OnMessage(uint32_t message, intptr_t /*wParam*/, intptr_t /*lParam*/) {
    if (message == MSG_ENGINE_STATE) {
        UpdateButtons();
    } else if (message == MSG_TERMINAL) {
        RefreshLog();
    } else {
        return false;
    }
    return true;
}

void TerminalDialog::OnCommand(int id) {
    switch (id) {
        case kSend:
            Send();
            break;
        case kClear:
            ClearLog();
            break;
        case kSave:
            SaveLog();
            break;
        default:
            break;
    }
}

void TerminalDialog::OnChange(int id) {
    if (id == kChannel) {
        FocusCommand();
    }
}

void TerminalDialog::Activate() {
    history_.Rewind();
    UpdateButtons();
    RefreshLog();
    for (const uint32_t message : {MSG_ENGINE_STATE, MSG_TERMINAL}) {
        engine_.Register(Handle(), message);
    }
    FocusCommand();
}

// Leaving the page ends the command's request and tells the instrument to read its sensor
// list again, as the sensor page does.
void TerminalDialog::Deactivate() {
    engine_.Unregister(Handle());
    engine_.StopCurrent();
    engine_.ReadSensorList();
}

// The command goes out as typed, with the "@" of the label put in front where it is
// missing. A refused command stays in the field for another try; one that is no single line
// of the sensor's (a pasted line break, too many bytes) is refused with a message.
void TerminalDialog::Send() {
    const std::string text = TypedText(ControlText(kCommand));
    if (!text.empty()) {
        const std::string command = text.starts_with(kSensorMark) ? text : kSensorMark + text;
        const int channel = std::max(ControlAs<QComboBox>(kChannel)->currentIndex(), 0);
        if (const auto refusal = LineRefusal(command)) {
            page_contract::ShowText(this, *refusal, StringId::kCaptionError, PromptIcon::Error);
        } else if (engine_.SendTerminalCommand(channel, command)) {
            SetControlText(kCommand, {});
            UpdateButtons();
            history_.Add(command);
        }
    }
    FocusCommand();
}

// The page's rows go first, so that the notification finds nothing to add.
void TerminalDialog::ClearLog() {
    if (!Accepts(EngineRequest::SendTerminalCommand, engine_.engineState)) {
        return;
    }
    log_->DeleteAllItems();
    {
        auto engineData = engine_.Data();
        engineData->terminalLog.clear();
    }
    engine_.OnTerminal(0);
    FocusCommand();
}

void TerminalDialog::SaveLog() {
    SensorTerminalLog log;
    engine_.CopyTerminalLog(log);
    if (!log.empty()) {
        SaveCsvAs(this, kFileName, [&log] { return LogCsv(log); });
    }
    FocusCommand();
}

bool TerminalDialog::eventFilter(QObject* watched, QEvent* event) {
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (watched != Control(kCommand) || !key) {
        return TabPage::eventFilter(watched, event);
    }
    const auto* press = static_cast<QKeyEvent*>(event);
    if (press->key() != Qt::Key_Up && press->key() != Qt::Key_Down) {
        return TabPage::eventFilter(watched, event);
    }
    // A held key repeats its key-down: only the first one moves. Where there is no step to
    // take, the field keeps what it holds.
    if (event->type() == QEvent::KeyPress && !press->isAutoRepeat()) {
        const bool moved = press->key() == Qt::Key_Up ? history_.Older() : history_.Newer();
        if (moved) {
            ShowRecalled();
        }
    }
    return true;
}

void TerminalDialog::UpdateButtons() {
    const EngineState state = engine_.engineState;
    EnableControl(kChannel, OptionsAllowed(state));
    EnableControl(kSend, Accepts(EngineRequest::SendTerminalCommand, state));
    EnableControl(kClear, Accepts(EngineRequest::SendTerminalCommand, state));
}

// Record n is row n; rows shown are never changed.
void TerminalDialog::RefreshLog() {
    SensorTerminalLog log;
    engine_.CopyTerminalLog(log);
    log_->SetRedraw(false);
    for (auto n = static_cast<size_t>(log_->ItemCount()); n < log.size(); ++n) {
        const int row = log_->InsertItem(log_->ItemCount());
        log_->SetItemText(row, kSentColumn, Utf8(log[n].sent));
        log_->SetItemText(row, kReceivedColumn, Utf8(log[n].answer));
    }
    log_->SetRedraw(true);
    log_->scrollToBottom();
}

void TerminalDialog::FocusCommand() {
    Control(kCommand)->setFocus();
}

void TerminalDialog::ShowRecalled() {
    SetControlText(kCommand, Utf8(history_.Recalled()));
}
