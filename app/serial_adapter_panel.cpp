/*
 * Keeps the connection dialog's list of serial ports up to date and turns a chosen row into a port
 * number. Refresh merges a new enumeration with the entries known so far and redraws only on a
 * change. Row n of the list is entries_[n], which ShowNote and Choose rely on. Choose remembers
 * the port number and path in choice_, and StoreChoice assigns that pair later, if it is asked
 * about the same number.
 */
#include "app/serial_adapter_panel.h"

#include <QLabel>
#include <QListWidget>
#include <algorithm>

#include "app/serial_adapter_texts.h"
#include "config/serial_ports.h"
#include "platform/dialog_window.h"
#include "platform/utf8_text.h"
#include "resources/dialogs/connection_layout.h"
#include "resources/string_table.h"

using namespace connection_dialog;

SerialAdapterPanel::SerialAdapterPanel(DialogWindow& dialog, ISettingsStore& store,
                                       const SerialPortEnumerator& ports)
    : dialog_(dialog), store_(store), ports_(ports) {
    // The note may hold a command to run: the user copies it from there.
    dialog_.ControlAs<QLabel>(kAdapterNote)->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void SerialAdapterPanel::Refresh() {
    const std::vector<SerialAdapter> now = ports_.Ports();
    std::vector<Entry> entries;
    for (const SerialAdapter& adapter : now) {
        entries.push_back({adapter, true});
    }
    // A port listed before and missing now is kept, marked gone, where the user saw it.
    for (const Entry& before : entries_) {
        // Ports are matched by device name, so one that comes back replaces its gone entry instead
        // of being listed twice.
        const bool stillThere = std::ranges::any_of(
            now, [&](const SerialAdapter& a) { return a.device == before.adapter.device; });
        if (!stillThere) {
            entries.push_back({before.adapter, false});
        }
    }
    // The order is that of plain text, so a name ending in "USB10" comes before one ending in
    // "USB2".
    std::ranges::stable_sort(entries, {}, [](const Entry& e) { return e.adapter.device; });
    // Without listed_, a first call that finds no ports would compare two empty lists as equal and
    // never show the note for that case.
    if (listed_ && entries == entries_) {
        return;
    }
    listed_ = true;
    entries_ = std::move(entries);
    ShowEntries();
}

void SerialAdapterPanel::ShowEntries() {
    auto* list = dialog_.ControlAs<QListWidget>(kAdapterList);
    // Filling the list is no choice of the user's; the entry chosen before stays chosen.
    const QSignalBlocker quiet(list);
    // The device name is remembered rather than the row, since rows shift when a port is added. It
    // must be read before the list is cleared.
    const QString before = list->currentItem() != nullptr
                               ? list->currentItem()->data(Qt::UserRole).toString()
                               : QString();
    list->clear();
    for (const Entry& entry : entries_) {
        auto* item = new QListWidgetItem(Utf8(AdapterRowText(entry.adapter, entry.present)), list);
        item->setData(Qt::UserRole, Utf8(entry.adapter.device));
        if (!entry.present) {
            item->setForeground(Qt::gray);
        }
    }
    int row = -1;
    for (int n = 0; n < list->count(); ++n) {
        if (!before.isEmpty() && list->item(n)->data(Qt::UserRole).toString() == before) {
            row = n;
        }
    }
    list->setCurrentRow(row);
    // With the list's signals blocked, nothing else would bring the note in line with the new
    // selection.
    ShowNote(row);
}

void SerialAdapterPanel::ShowNote(int row) {
    std::string note;
    if (entries_.empty()) {
        note = StringText(StringId::kAdapterNoneFound);
    } else if (row >= 0 && row < static_cast<int>(entries_.size())) {
        const Entry& entry = entries_[static_cast<size_t>(row)];
        note = AdapterNoteText(entry.adapter, entry.present, CurrentUserName());
    }
    dialog_.SetControlText(kAdapterNote, Utf8(note));
}

std::optional<int> SerialAdapterPanel::Choose(int row) {
    // The note comes before the checks, so a gone port still explains itself although it yields no
    // number.
    ShowNote(row);
    if (row < 0 || row >= static_cast<int>(entries_.size()) ||
        !entries_[static_cast<size_t>(row)].present) {
        return std::nullopt;
    }
    const SerialAdapter& adapter = entries_[static_cast<size_t>(row)].adapter;
    const std::string path = adapter.stablePath.empty() ? adapter.device : adapter.stablePath;
    std::vector<std::string> present;
    for (const Entry& entry : entries_) {
        present.push_back(entry.adapter.device);
    }
    const int port = PortNumberFor(store_, path, present);
    if (port < 1) {
        return std::nullopt;
    }
    choice_ = Choice{port, path};
    return port;
}

std::optional<std::string> SerialAdapterPanel::ChosenPath(int port) const {
    // The path holds only for the number it was chosen with: after a choice for port 5, asking
    // about port 3 gives nothing.
    if (!choice_ || choice_->port != port) {
        return std::nullopt;
    }
    return choice_->path;
}

bool SerialAdapterPanel::StoreChoice(int port) {
    // The resolver tells what the port number leads to now; if that is already the chosen path,
    // nothing is written.
    if (!choice_ || choice_->port != port ||
        MakeSerialPortResolver(store_)(port) == choice_->path) {
        return false;
    }
    AssignPort(store_, port, choice_->path);
    return true;
}
