#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <string_view>

#include "platform/grid_list_ctrl.h"
#include "platform/utf8_text.h"
#include "resources/string_table.h"

// What the measurement page's tables draw with.

inline const QColor kAlarmBackground(255, 200, 200);
inline const QColor kOffBackground(200, 200, 200);

// The font with weight 700.
inline QFont BoldOf(QFont font) {
    font.setWeight(QFont::Bold);
    return font;
}

// Sets a cell's text only when it differs, so that an unchanged reading costs no repaint.
inline void SetCellText(GridListCtrl& grid, int row, int column, const QString& text) {
    if (grid.ItemText(row, column) != text) {
        grid.SetItemText(row, column, text);
    }
}
