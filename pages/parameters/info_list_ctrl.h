#pragma once

#include <span>
#include <string_view>

#include "platform/grid_list_ctrl.h"
#include "resources/string_ids.h"

// The information grid of a parameters page: the names in column 1 under a bold heading
// row, the values read in column 2.
class InfoListCtrl : public GridListCtrl {
public:
    static constexpr int kNameColumn = 1;
    static constexpr int kValueColumn = 2;

    explicit InfoListCtrl(QWidget* parent) : GridListCtrl(parent) {}

    void Clear();

    std::optional<QFont> OnCellFont(int row, int column) const override;

protected:
    // Two columns, the names two thirds of the width; one row per name.
    void BuildRows(std::span<const StringId> names);
    void SetValue(int row, std::string_view text);
};
