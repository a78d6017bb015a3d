#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Dialog layouts as plain data: sizes and positions in dialog units, texts in UTF-8. The
// desktop layer turns a template into widgets; code finds each control by its id.

enum class ControlKind {
    Static,         // text label
    Frame,          // group box with a caption
    Button,         // push button
    DefaultButton,  // push button answering Enter
    CheckBox,
    Radio,
    Edit,
    DropDownList,  // drop-down list without editing
    ComboBox,      // drop-down list with an editable field
    ListBox,
    ListView,   // report-style grid
    Tab,        // tab control
    IpAddress,  // four octet fields
    Progress,   // progress bar
    Canvas,     // area a window draws itself
};

// Style flags of a control; several may be combined.
namespace control_style {
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kDigits = 1U << 0;      // edit of a whole number
inline constexpr uint32_t kPassword = 1U << 1;    // edit shows its text masked
inline constexpr uint32_t kReadOnly = 1U << 2;    // edit shows but does not take input
inline constexpr uint32_t kMultiline = 1U << 3;   // edit or static of several lines
inline constexpr uint32_t kGroup = 1U << 4;       // first radio button of a group
inline constexpr uint32_t kDisabled = 1U << 5;    // created disabled
inline constexpr uint32_t kHidden = 1U << 6;      // created hidden
inline constexpr uint32_t kAlignRight = 1U << 7;  // static or edit text to the right
inline constexpr uint32_t kCenter = 1U << 8;      // static text centred
inline constexpr uint32_t kBorder = 1U << 9;      // sunken frame around the control
inline constexpr uint32_t kSorted = 1U << 10;     // list entries kept sorted
inline constexpr uint32_t kFraction = 1U << 11;   // edit of a number with a fraction
}  // namespace control_style

struct ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    std::string_view text;
    int x = 0;
    int y = 0;
    int cx = 0;  // width and height; 0 takes the control's natural size
    int cy = 0;
    uint32_t style = control_style::kNone;
};

struct DialogTemplate {
    int id = 0;
    std::string_view caption;
    int cx = 0;
    int cy = 0;
    std::string_view fontFamily = "MS Shell Dlg";
    int fontPoints = 8;
    std::span<const ControlTemplate> controls;
};
