/*
 * Edits a grid through its real cell editors, clicks, header signals and posted messages, and
 * checks the cells together with what the hooks were told. GridTest shows a grid with a column for
 * each kind of trait. A test opens an editor with OpenEditor, changes it and ends it with Commit,
 * or leaves it by clicking another cell; Commit runs the event loop until the editor is destroyed,
 * so the next OpenEditor cannot find the old one. ProbeGrid keeps the reported edits, refused
 * numbers and messages, and can turn down the edits of one row.
 */
#include "platform/grid_list_ctrl.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "platform/icons.h"
#include "platform/window_handles.h"
#include "tests/platform/gui_wait.h"
#include "tests/platform/scripted_prompts.h"

namespace {

constexpr uint32_t kProbeMessage = 7001;

// Records what the hooks are told and refuses edits of one row.
class ProbeGrid : public GridListCtrl {
public:
    // The edit is recorded before it is judged, so edits also holds the refused ones. Returning
    // false makes the grid keep the old cell.
    bool OnEditComplete(int row, int column, const GridEditResult& result) override {
        edits.push_back({row, column, result});
        return row != refusedRow;
    }
    // Only records the place. The message to the user still comes from the grid, as the number
    // test finds it in the prompts.
    void OnNumberRefused(int row, int column) override { refusedNumbers.emplace_back(row, column); }
    bool OnMessage(uint32_t message, intptr_t wParam, intptr_t /*lParam*/) override {
        received.emplace_back(message, wParam);
        return true;
    }

    struct Edit {
        int row;
        int column;
        GridEditResult result;
    };
    std::vector<Edit> edits;
    std::vector<std::pair<uint32_t, intptr_t>> received;
    std::vector<std::pair<int, int>> refusedNumbers;
    // -1 equals no row, so edits are accepted until a test names a row.
    int refusedRow = -1;
};

class GridTest : public testing::Test {
protected:
    // The tests address these columns from 1: 1 holds images, 2 decimal numbers, 3 whole numbers,
    // 4 the list and 5 dates. Column 0 exists before the first InsertColumn.
    GridTest() {
        // Size and show() give the cells real rectangles, without which ClickCell would have
        // nothing to aim at.
        grid.resize(500, 300);
        grid.SetImageList({StatusImage(0), StatusImage(1), StatusImage(2)});
        grid.InsertColumn("a", 100, std::make_shared<GridColumnTraitImage>());
        grid.InsertColumn("b", 100, std::make_shared<CGridColumnTraitEditFloat>());
        // The 8 is the longest text the editor takes: of "12345678901" it holds "12345678".
        grid.InsertColumn("c", 100, std::make_shared<GridColumnTraitNumber>(NumberKind::kWhole, 8));
        grid.InsertColumn("d", 100,
                          std::make_shared<GridColumnTraitCombo>(QStringList{"x", "y", "z"}));
        grid.InsertColumn("e", 100, std::make_shared<GridColumnTraitDate>());
        grid.show();
    }

    // Opens the cell's editor and looks it up by type among the viewport's children. It gives null
    // when no such widget is there, so callers check it before use.
    template <class Editor>
    Editor* OpenEditor(int row, int column) {
        grid.EditCell(row, column);
        return grid.viewport()->findChild<Editor*>();
    }

    // Ends an edit as Enter does; the view commits and closes its editor on its next turn.
    static void Commit(QWidget* editor) {
        // QPointer turns null when the widget is deleted, which makes the end of the edit
        // observable without touching a dead pointer.
        QPointer<QWidget> open(editor);
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // setCurrentIndex does not emit activated, the signal of a user's choice, so it is
            // emitted here by hand.
            emit combo->activated(combo->currentIndex());
        } else {
            QTest::keyClick(editor, Qt::Key_Return);
        }
        ASSERT_TRUE(ProcessEventsUntil([&] { return open.isNull(); }));
    }

    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the
    // grid, whose origin lies at its headers.
    void ClickCell(int row, int column) {
        const QRect cell = grid.visualRect(grid.model()->index(row, column));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    }

    ProbeGrid grid;
};

// A number editor keeps every character typed. Its cell takes the number with a point; a
// text that is no number of the column's kind leaves the cell as it was, and the grid hears
// of it and says what the cell expects.
TEST_F(GridTest, NumberEditorsKeepWhatIsTypedAndRefuseNoNumber) {
    const std::string number = "Введите число, например 12,5";
    const std::string whole = "Введите целое число, например 15";
    struct Case {
        int column;
        const char* typed;
        const char* cell;  // nullptr: refused
        const std::string* message = nullptr;
        const char* held = nullptr;  // what the editor holds, when not all that was typed
    };
    // Blanks around a number are dropped and a comma becomes a point, so " -0.25 " gives "-0.25"
    // and "12,5" gives "12.5". An exponent, as in "-0.25e3", is refused, and so is a fraction in
    // the whole number column.
    const Case cases[] = {
        {2, "12,5", "12.5"},
        {2, " -0.25 ", "-0.25"},
        {2, "1a2.b-5x", nullptr, &number},
        {2, "-0.25e3", nullptr, &number},
        {3, "15.6", nullptr, &whole},
        {3, "12345678901", "12345678", nullptr, "12345678"},  // eight at most
    };
    ScriptedPrompts prompts;
    // Declared after prompts, so it is destroyed first and the previous prompts are back before
    // this object goes.
    PromptsGuard guard(prompts);
    grid.InsertItem(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Every case starts from the same valid cell, so a "7" found afterwards means that the
        // edit was refused. The row is shared by the cases, hence the counts taken before the
        // edit.
        grid.SetItemText(0, c.column, "7");
        grid.refusedNumbers.clear();
        const size_t edits = grid.edits.size();
        const size_t messages = prompts.messages.size();
        auto* edit = OpenEditor<QLineEdit>(0, c.column);
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text().toStdString(), c.held != nullptr ? c.held : c.typed);
        Commit(edit);
        // Runs whatever closing the editor may have queued, so that a late edit or message is
        // counted too.
        QCoreApplication::processEvents();
        if (c.cell != nullptr) {
            EXPECT_EQ(grid.ItemText(0, c.column).toStdString(), c.cell);
            ASSERT_EQ(grid.edits.size(), edits + 1);
            EXPECT_EQ(grid.edits.back().result.text.toStdString(), c.cell);
            EXPECT_EQ(prompts.messages.size(), messages);
            continue;
        }
        // A refusal keeps the cell, skips OnEditComplete, calls OnNumberRefused once and shows one
        // message.
        EXPECT_EQ(grid.ItemText(0, c.column), "7");
        EXPECT_EQ(grid.edits.size(), edits);
        EXPECT_EQ(grid.refusedNumbers, (std::vector<std::pair<int, int>>{{0, c.column}}));
        ASSERT_EQ(prompts.messages.size(), messages + 1);
        EXPECT_EQ(prompts.messages.back().text, *c.message);
    }
}

TEST_F(GridTest, ListChoiceGivesItsIndexAndARefusedEditKeepsTheCell) {
    grid.InsertItem(0);
    grid.InsertItem(1);
    grid.SetItemText(1, 4, "x");
    // Row 1 says no to the same choice that row 0 accepts, so the two differ only in the hook's
    // answer.
    grid.refusedRow = 1;
    for (const int row : {0, 1}) {
        auto* combo = OpenEditor<QComboBox>(row, 4);
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(2);
        Commit(combo);
    }
    // Both edits reached the hook. Index 2 is "z", which row 0 takes, while row 1 keeps its "x".
    ASSERT_EQ(grid.edits.size(), 2U);
    EXPECT_EQ(grid.edits[0].result.index, 2);
    EXPECT_EQ(grid.ItemText(0, 4), "z");
    EXPECT_EQ(grid.ItemText(1, 4), "x");
}

// An editor left by a click elsewhere, with nothing typed or chosen, reports no edit and
// leaves its cell as it was, whatever the editor could make of the cell's text.
TEST_F(GridTest, EditorLeftWithoutAChoiceChangesNothing) {
    struct Case {
        int column;
        const char* text;
    };
    const Case cases[] = {
        {2, "151"},        {2, "не установлен"},  // no number, as a cell may show
        {3, "123456789"},                         // longer than the editor takes
        {4, "30"},                                // not in the list
        {4, "y"},          {4, ""},
        {5, "31.02.2024"},  // no date: the picker opens at today
        {5, "05.03.2024"},
    };
    grid.InsertItem(0);
    grid.InsertItem(1);
    for (const Case& c : cases) {
        grid.SetItemText(0, c.column, QString::fromUtf8(c.text));
        const QModelIndex cell = grid.model()->index(0, c.column);
        grid.EditCell(0, c.column);
        // Asks for the widget at the cell, whatever its type, because the cases open different
        // editors.
        ASSERT_NE(grid.indexWidget(cell), nullptr) << c.text;
        // Cell (1, 1) carries no check box image, so the click moves the focus but makes no edit
        // of its own.
        ClickCell(1, 1);
        EXPECT_EQ(grid.indexWidget(cell), nullptr) << c.text;  // the editor was closed
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.ItemText(0, c.column).toStdString(), c.text);
    }
    // Checked once after the loop: a single edit reported by one of the cases would show here.
    EXPECT_TRUE(grid.edits.empty());
}

TEST_F(GridTest, ListOpensWithoutAChoiceForATextNotInIt) {
    grid.InsertItem(0);
    grid.SetItemText(0, 4, "30");
    auto* combo = OpenEditor<QComboBox>(0, 4);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), -1);
    // Choosing the first entry counts as a change only because the list opened at -1. Had it
    // opened at 0, the same choice would look like none.
    combo->setCurrentIndex(0);
    Commit(combo);
    ASSERT_EQ(grid.edits.size(), 1U);
    EXPECT_EQ(grid.edits[0].result.index, 0);
    EXPECT_EQ(grid.ItemText(0, 4), "x");
}

TEST_F(GridTest, DatePickerReadsAndGivesDayMonthYear) {
    grid.InsertItem(0);
    grid.InsertItem(1);
    grid.SetItemText(0, 5, "05.03.2024");
    grid.SetItemText(1, 5, "31.02.2024");
    auto* picker = OpenEditor<QDateEdit>(0, 5);
    ASSERT_NE(picker, nullptr);
    // The day comes first: "05.03.2024" is the fifth of March, not the third of May.
    EXPECT_EQ(picker->date(), QDate(2024, 3, 5));
    picker->setDate(QDate(2025, 12, 1));
    Commit(picker);
    EXPECT_EQ(grid.ItemText(0, 5), "01.12.2025");

    // No date: today's, taken around the opening so that midnight cannot come between.
    const QDate before = QDate::currentDate();
    // "31.02.2024" has the right form but names no day, so the picker falls back to the current
    // date.
    picker = OpenEditor<QDateEdit>(1, 5);
    ASSERT_NE(picker, nullptr);
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(picker->date() == before || picker->date() == after)
        << picker->date().toString().toStdString();
}

TEST_F(GridTest, ClickTogglesCheckBoxImagesOnly) {
    grid.InsertItem(0);
    grid.InsertItem(1);
    grid.SetCellImage(0, 1, grid.CheckBoxImage(false));
    grid.SetCellImage(1, 1, 2);
    ClickCell(0, 1);
    EXPECT_EQ(grid.CellImage(0, 1), grid.CheckBoxImage(true));
    // One click makes one edit, whose index is the new image. The second click turns the box back
    // and brings the count to two, and the click on the status image must leave it there.
    ASSERT_EQ(grid.edits.size(), 1U);
    EXPECT_EQ(grid.edits[0].result.index, grid.CheckBoxImage(true));
    ClickCell(0, 1);
    EXPECT_EQ(grid.CellImage(0, 1), grid.CheckBoxImage(false));
    ClickCell(1, 1);  // a status image is no check box
    EXPECT_EQ(grid.CellImage(1, 1), 2);
    EXPECT_EQ(grid.edits.size(), 2U);
}

TEST_F(GridTest, HeaderClickSortsSortableColumnsTogglingDirection) {
    // With the year first and fixed widths, comparing these as text gives the order of the dates.
    // Column 3 and the item data carry the original row number, which shows whether whole rows
    // move.
    const QStringList texts{"2024.01.02", "2023.05.01", "2024.11.30"};
    for (int i = 0; i < texts.size(); ++i) {
        grid.InsertItem(i);
        grid.SetItemText(i, 2, texts[i]);
        grid.SetItemText(i, 3, QString::number(i));
        grid.SetItemData(i, 100 + i);
    }
    const auto column = [&](int c) {
        QStringList out;
        for (int row = 0; row < grid.ItemCount(); ++row) {
            out << grid.ItemText(row, c);
        }
        return out;
    };
    grid.SetSortable(2, true);
    QHeaderView* header = grid.horizontalHeader();
    emit header->sectionClicked(3);  // not sortable
    EXPECT_EQ(column(3), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(grid.SortColumn(), -1);

    emit header->sectionClicked(2);
    // The first click sorts upwards. Row 1 held the earliest date, so its data 101 is now at the
    // top; the second click turns the order round and brings up 102.
    EXPECT_EQ(column(2), (QStringList{"2023.05.01", "2024.01.02", "2024.11.30"}));
    EXPECT_EQ(grid.ItemData(0), 101);  // user data moves with its row
    emit header->sectionClicked(2);
    EXPECT_EQ(column(2), (QStringList{"2024.11.30", "2024.01.02", "2023.05.01"}));
    EXPECT_FALSE(grid.SortAscending());
    EXPECT_EQ(grid.ItemData(0), 102);
}

// Compares rendered pictures of the grid, as the text is only painted and is no cell content. With
// a row present, removing the text must not change a single pixel.
TEST_F(GridTest, EmptyTextIsDrawnOnlyWithoutRows) {
    const auto picture = [&] { return grid.grab().toImage(); };
    const QImage blank = picture();
    grid.SetEmptyText("Журнал пуст");
    const QImage withText = picture();
    EXPECT_NE(blank, withText);
    grid.InsertItem(0);
    const QImage withRow = picture();
    grid.SetEmptyText("");
    EXPECT_EQ(picture(), withRow);
}

TEST_F(GridTest, RefusedSelectionSelectsNothing) {
    grid.InsertItem(0);
    // Selecting first proves that selectRow works here, so the empty selection at the end comes
    // from the refusal.
    grid.selectRow(0);
    EXPECT_TRUE(grid.selectionModel()->hasSelection());
    grid.SetSelectionRefused(true);
    grid.selectRow(0);
    EXPECT_FALSE(grid.selectionModel()->hasSelection());
}

TEST_F(GridTest, RowsAddedWhileDrawingIsSuspendedArriveAsOneChange) {
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(grid.model(), &QAbstractItemModel::modelReset);
    grid.SetRedraw(false);
    for (int i = 0; i < 1000; ++i) {
        // InsertItem returns the row, which must take further texts at once, although the model
        // announces nothing until drawing resumes.
        grid.SetItemText(grid.InsertItem(i, QString::number(i)), 2, QString::number(i * 2));
    }
    grid.SetRedraw(true);
    EXPECT_EQ(inserted.count(), 0);
    // One reset stands for all 1000 rows. The last row holds 999 * 2, that is 1998.
    EXPECT_EQ(reset.count(), 1);
    ASSERT_EQ(grid.ItemCount(), 1000);
    EXPECT_EQ(grid.model()->rowCount(), 1000);
    EXPECT_EQ(grid.ItemText(999, 2), "1998");
}

TEST_F(GridTest, MessagesPostedToTheGridReachIt) {
    ASSERT_TRUE(window_handles::Post(grid.Handle(), kProbeMessage, 5, 0));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !grid.received.empty(); }));
    // intptr_t{5} gives the pair the element type of received, which the comparison needs.
    EXPECT_EQ(grid.received.front(), std::make_pair(kProbeMessage, intptr_t{5}));
}

}  // namespace
