#pragma once

#include <QPoint>
#include <QPointer>
#include <array>
#include <optional>
#include <vector>

#include "device/loop_settings.h"
#include "platform/window_handles.h"

class DialogWindow;
class Engine;
class QWidget;

// The additional-parameters dialogs, in the order in which the calibration page takes the
// options of the first open one.
enum class MoreloopKind { Elchem, TCatBrdg, Semi, TCatpwr };
inline constexpr size_t kMoreloopKinds = 4;

// The calibration page's four additional-parameters dialogs: each opened on demand as a
// modeless pop-up, its check boxes kept while the page lives, also while it is closed. A
// dialog posts MSG_LOOP_OPTIONS to the page when a box changes, when it opens and when it
// closes.
class MoreloopSet {
public:
    MoreloopSet(Engine& engine, WindowHandle page);
    ~MoreloopSet();
    MoreloopSet(const MoreloopSet&) = delete;
    MoreloopSet& operator=(const MoreloopSet&) = delete;

    // Opens the dialog of a kind with its top-left corner at a screen point, unless open.
    void Open(MoreloopKind kind, QPoint screenTopLeft, QWidget* parent);
    void Close(MoreloopKind kind);
    void CloseAll();
    bool IsOpen(MoreloopKind kind) const;
    bool AnyOpen() const;
    // The first open dialog in the page's order.
    std::optional<MoreloopKind> FirstOpen() const;

    // Sets the loop's poll options of the dialog of a kind from its poll boxes.
    void ApplyPollOptions(MoreloopKind kind, LoopSettings& settings) const;
    // The graph value indices the dialog of a kind polls and marks for the graph, in its
    // rows' order.
    std::vector<int> GraphValues(MoreloopKind kind) const;
    // Clears the poll boxes of all four; an open dialog shows it.
    void ClearPollFlags();
    // The open dialog of a kind, or nullptr.
    DialogWindow* OpenDialog(MoreloopKind kind) const;

private:
    class Dialog;
    // The boxes of a dialog: one poll flag per row, one graph flag per quantity, in the rows'
    // order.
    struct Flags {
        std::vector<int> poll;
        std::vector<int> graph;
    };

    Engine& engine_;
    WindowHandle page_;
    std::array<Flags, kMoreloopKinds> flags_;
    // A dialog the user closes deletes itself, and a Qt parent may take an open one with it:
    // the pointers notice both.
    std::array<QPointer<Dialog>, kMoreloopKinds> dialogs_;
};
