#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/profile.h"
#include "device/device_data.h"
#include "platform/grid_list_ctrl.h"
#include "resources/string_ids.h"

// The write grid of a parameters page: column 1 the row names with a status image on every
// value row and a check box on every group header, column 2 the values to write with an
// editor per row, column 3 the values read. Row 1 is the serial number to write. Edits
// arrive as posted MSG_GRID_VALUE and MSG_GRID_CHECK; each is taken by the derived grid and
// told to the page by MSG_GRID_CHANGED. The grids of both pages edit the one profile record
// of the settings, each its own part of it, so that neither undoes the other's edits.
class ParameterListCtrl : public GridListCtrl {
public:
    static constexpr int kNameColumn = 1;
    static constexpr int kWriteColumn = 2;
    static constexpr int kReadColumn = 3;
    static constexpr int kSerialRow = 1;

    ProfileRecord& profile;
    int serial = 0;

    // Column 2 from the profile and the serial; the dates keep their texts.
    virtual void FillWriteColumn() = 0;
    void ShowSerial();
    void ResetStatusImages();
    // Notes the values to write and the serial as a write takes them: a row edited while the
    // write runs is not marked written for a value that did not go out.
    void NoteSent();
    int SentSerial() const { return sentSerial_; }

    std::optional<QColor> OnCellBackground(int row, int column) const override;
    std::optional<QFont> OnCellFont(int row, int column) const override;
    bool OnEditComplete(int row, int column, const GridEditResult& result) override;
    void OnNumberRefused(int row, int column) override;
    const GridColumnTrait* CellTrait(int row, int column) const override;
    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;

protected:
    // The background of values that are not written, and of values read that differ from
    // the values to write (what a write would change, shown at all times).
    static const QColor kNotWrittenColour;
    static const QColor kDiffersColour;

    ParameterListCtrl(QWidget* parent, WindowHandle page, ProfileRecord& edited);

    // The three columns, sized to the grid's width, and one row per name.
    void BuildRows(std::span<const StringId> names);
    void SetRowTrait(int row, std::shared_ptr<const GridColumnTrait> trait);
    void SetText(int row, int column, std::string_view text);
    void EmptyReadColumn();
    // The status image of a value row: neutral, written or failed.
    void ShowStatus(int row, WriteStatus status);

    static std::shared_ptr<const GridColumnTrait> SerialTrait();
    static std::shared_ptr<const GridColumnTrait> ListTrait(const std::vector<std::string>& texts);

    // The check box of a group header row, or nothing for a value row.
    virtual std::optional<bool> HeaderChecked(int row) const = 0;
    virtual void SetHeaderChecked(int row, bool checked) = 0;
    // Whether the group of a value row is written.
    virtual bool RowWritten(int row) const = 0;
    // A value other than the serial number was edited; entry is the chosen list entry.
    virtual void OnValue(int row, int entry) = 0;
    // The instrument was read and holds the row's value otherwise than it is to be written.
    virtual bool RowDiffers(int row) const = 0;

private:
    void SetRowImage(int row, int image);
    void OnCheck(int row, int image);

    WindowHandle page_;
    std::vector<QString> sentTexts_;
    int sentSerial_ = 0;
    std::vector<std::shared_ptr<const GridColumnTrait>> rowTraits_;
};
