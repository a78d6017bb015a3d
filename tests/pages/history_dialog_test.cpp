// A write on the device page reaches the service history, and "История обслуживания" lists
// the instrument with its change, old and new value.
#include "pages/history/history_dialog.h"

#include <gtest/gtest.h>

#include <QTableView>

#include "app/service_history.h"
#include "pages/parameters/modbus_dialog.h"
#include "pages/parameters/modbus_list_ctrl.h"
#include "resources/dialogs/history_layout.h"
#include "resources/dialogs/modbus_layout.h"
#include "tests/pages/parameter_page_fixture.h"
#include "tests/temp_dir.h"

namespace {

using namespace modbus_dialog;

constexpr int kSerialRow = 1;

class HistoryDialogTest : public ParameterPageTest<ModbusDialog> {
protected:
    bool ReadTaken() override { return Grid().deviceDataRead; }

    // The texts of a list's row, column by column.
    static QStringList RowOf(QTableView& view, int row) {
        QStringList texts;
        for (int column = 0; column < view.model()->columnCount(); ++column) {
            texts << view.model()->index(row, column).data().toString();
        }
        return texts;
    }

    TempDir dir;
    const std::filesystem::path file = dir / "history.sqlite";
};

TEST_F(HistoryDialogTest, ListsTheChangesOfADeviceWriteWithOldAndNewValues) {
    ServiceHistory history(file);
    Open();
    const std::string serial = Grid().ItemText(kSerialRow, kReadColumn).toStdString();
    Type(kSerialRow, "1234");
    SetOption(kClearJournals, false);
    SetOption(kSetClock, false);
    Write();
    history.Flush();

    HistoryDialog dialog(nullptr, file, std::nullopt);
    dialog.Create();
    QTableView& instruments = *dialog.View(history_dialog::kInstruments);
    ASSERT_EQ(instruments.model()->rowCount(), 1);
    const QStringList instrument = RowOf(instruments, 0);
    EXPECT_EQ(instrument[0].toStdString(), serial);  // recorded under the serial it had

    // Every item whose value the write changed, the serial number among them.
    QTableView& changes = *dialog.View(history_dialog::kChanges);
    ASSERT_GT(changes.model()->rowCount(), 0);
    EXPECT_EQ(QString::number(changes.model()->rowCount()), instrument[2]);
    QStringList change;
    for (int row = 0; row < changes.model()->rowCount(); ++row) {
        if (RowOf(changes, row)[2] == "serial") {
            change = RowOf(changes, row);
        }
    }
    ASSERT_FALSE(change.isEmpty());
    EXPECT_EQ(change[3].toStdString(), serial + " → 00001234");
    EXPECT_EQ(change[4], QStringLiteral("принято"));
    EXPECT_EQ(dialog.View(history_dialog::kCalibrations)->model()->rowCount(), 0);
}

// The lists load as they are scrolled: a long one shows its newest rows first.
TEST_F(HistoryDialogTest, ALongListLoadsInPages) {
    {
        HistoryStore history(file, HistoryStore::Mode::Write);
        std::vector<ChangeRow> rows(1000, ChangeRow{std::nullopt, "item", "1", "2", "written"});
        rows.back().newValue = "newest";
        ASSERT_TRUE(history.RecordChanges(std::nullopt, {"TM000001", "", 0, ""}, 1, rows, "test"));
    }
    HistoryDialog dialog(nullptr, file, "TM000001");
    dialog.Create();
    QTableView& changes = *dialog.View(history_dialog::kChanges);
    const int loaded = changes.model()->rowCount();
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 1000);
    EXPECT_EQ(RowOf(changes, 0)[3], "1 → newest");
    while (changes.model()->canFetchMore({})) {
        changes.model()->fetchMore({});
    }
    EXPECT_EQ(changes.model()->rowCount(), 1000);
}

}  // namespace
