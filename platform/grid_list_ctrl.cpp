#include "platform/grid_list_ctrl.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <cmath>
#include <map>

#include "platform/number_field.h"
#include "platform/prompts.h"
#include "platform/utf8_text.h"
#include "platform/window_handles.h"
#include "resources/string_table.h"

namespace {

// Rows are the font's height widened by this factor, as the tool's tables are drawn.
constexpr double kCellMarginFactor = 1.2;
constexpr int kImageSize = 16;

QPixmap CheckBoxPixmap(const QWidget& widget, bool checked) {
    QPixmap pixmap(kImageSize, kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.rect = QRect(1, 1, kImageSize - 2, kImageSize - 2);
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    widget.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, &widget);
    return pixmap;
}

// Hands every edit to the trait of its cell and the result to the grid's hook.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(GridListCtrl& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                          const QModelIndex& index) const override {
        const GridColumnTrait* trait = grid_.CellTrait(index.row(), index.column());
        QWidget* editor = trait == nullptr ? nullptr : trait->CreateEditor(parent);
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A choice from the list ends the edit, once the list's own signal is over.
            auto* self = const_cast<GridDelegate*>(this);
            connect(
                combo, &QComboBox::activated, self,
                [self, combo] {
                    emit self->commitData(combo);
                    emit self->closeEditor(combo);
                },
                Qt::QueuedConnection);
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (const GridColumnTrait* trait = grid_.CellTrait(index.row(), index.column())) {
            trait->SetEditorText(editor, grid_.ItemText(index.row(), index.column()));
            opened_[editor] = trait->EditorResult(editor);
        }
    }

    // An editor closed with what it showed when it opened (nothing typed or chosen, as when
    // the user clicks into a cell and away) is no edit: the cell and the grid stay as they
    // were, however the editor showed the cell's text.
    void setModelData(QWidget* editor, QAbstractItemModel* /*model*/,
                      const QModelIndex& index) const override {
        const GridColumnTrait* trait = grid_.CellTrait(index.row(), index.column());
        if (trait == nullptr) {
            return;
        }
        GridEditResult result = trait->EditorResult(editor);
        const auto opened = opened_.find(editor);
        if (opened != opened_.end() && opened->second == result) {
            return;
        }
        if (const std::optional<NumberKind> kind = trait->Number()) {
            const std::optional<std::string> number = CellNumber(index, result.text, *kind);
            if (!number) {
                return;
            }
            result.text = Utf8(*number);
        }
        const QString previous = grid_.ItemText(index.row(), index.column());
        grid_.SetItemText(index.row(), index.column(), result.text);
        if (!grid_.OnEditComplete(index.row(), index.column(), result)) {
            grid_.SetItemText(index.row(), index.column(), previous);
        }
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && ToggleCheckBox(index)) {
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    // A line edit ends its edit with whatever it holds, also with a text its validator calls
    // unfinished: the grid judges that text and says why it refuses it, where the view would
    // keep the edit open on Enter and drop the text unseen when the edit loses the focus.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* edit = qobject_cast<QLineEdit*>(object);
        if (edit == nullptr || edit->hasAcceptableInput() || !EndsEdit(*edit, *event)) {
            return QStyledItemDelegate::eventFilter(object, event);
        }
        if (event->type() == QEvent::FocusOut) {
            EndEdit(edit);
            return false;
        }
        // As the view ends an edit on Enter: on the next turn, once the key is handled.
        QMetaObject::invokeMethod(
            this, [this, open = QPointer<QLineEdit>(edit)] { EndEdit(open); },
            Qt::QueuedConnection);
        return true;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        opened_.erase(editor);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    // Ends every open editor as Enter does; false when a number typed there was refused.
    bool CommitOpenEditors() {
        refused_ = false;
        std::vector<QWidget*> open;
        for (const auto& [editor, shown] : opened_) {
            open.push_back(const_cast<QWidget*>(editor));
        }
        for (QWidget* editor : open) {
            emit commitData(editor);
            emit closeEditor(editor, NoHint);
        }
        return !refused_;
    }

private:
    static bool EndsEdit(const QLineEdit& edit, const QEvent& event) {
        if (event.type() == QEvent::FocusOut) {
            return QApplication::focusWidget() != &edit;
        }
        if (event.type() != QEvent::KeyPress) {
            return false;
        }
        const int key = static_cast<const QKeyEvent&>(event).key();
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
               key == Qt::Key_Backtab;
    }

    void EndEdit(QLineEdit* edit) {
        if (edit != nullptr) {
            emit commitData(edit);
            emit closeEditor(edit, NoHint);
        }
    }

    // The number typed as it goes on, checked by its kind and the cell's quantity; nothing
    // when it is refused.
    std::optional<std::string> CellNumber(const QModelIndex& index, const QString& text,
                                          NumberKind kind) const {
        const std::string typed = text.toStdString();
        const std::optional<Quantity> quantity = grid_.CellQuantity(index.row(), index.column());
        if (quantity) {
            QuantityCheck check = CheckQuantityText(*quantity, typed);
            if (!check) {
                RefuseNumber(index.row(), index.column(), check.refusal);
            }
            return check ? std::optional(std::move(check.text)) : std::nullopt;
        }
        std::optional<std::string> number = TypedNumberText(typed, kind);
        if (!number) {
            RefuseNumber(index.row(), index.column(), ExpectedNumberText(kind));
        }
        return number;
    }

    // The cell keeps its text and the grid hears of the refusal; the message waits for the
    // edit to be over.
    void RefuseNumber(int row, int column, std::string message) const {
        refused_ = true;
        grid_.OnNumberRefused(row, column);
        QMetaObject::invokeMethod(
            &grid_,
            [grid = &grid_, message = std::move(message)] {
                ShowMessage(grid, message, StringText(StringId::kCaptionWarning),
                            PromptIcon::Warning);
            },
            Qt::QueuedConnection);
    }

    bool ToggleCheckBox(const QModelIndex& index) const {
        const GridColumnTrait* trait = grid_.CellTrait(index.row(), index.column());
        const int image = grid_.CellImage(index.row(), index.column());
        if (trait == nullptr || !trait->TogglesCheckBox() || !grid_.IsCheckBoxImage(image)) {
            return false;
        }
        const int toggled = grid_.CheckBoxImage(image != grid_.CheckBoxImage(true));
        if (grid_.OnEditComplete(index.row(), index.column(), {{}, toggled})) {
            grid_.SetCellImage(index.row(), index.column(), toggled);
        }
        return true;
    }

    GridListCtrl& grid_;
    // What each open editor showed when it was given its cell.
    mutable std::map<const QWidget*, GridEditResult> opened_;
    mutable bool refused_ = false;
};

}  // namespace

GridListCtrl::GridListCtrl(QWidget* parent)
    : QTableView(parent), model_(new GridModel(this, *this)), handle_(window_handles::Add(this)) {
    setModel(model_);
    setItemDelegate(new GridDelegate(*this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(CurrentChanged | DoubleClicked | SelectedClicked | EditKeyPressed);
    setWordWrap(false);
    setShowGrid(true);
    setIconSize({kImageSize, kImageSize});
    setHorizontalScrollMode(ScrollPerPixel);
    // Fixed, uniform rows keep tens of thousands of rows cheap to lay out.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(std::max(
        kImageSize + 2, static_cast<int>(std::ceil(fontMetrics().height() * kCellMarginFactor))));
    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { OnHeaderClicked(column); });
    // The hidden label column.
    model_->AddColumn({});
    traits_.emplace_back();
    sortable_.push_back(false);
    setColumnHidden(0, true);
}

GridListCtrl::~GridListCtrl() {
    window_handles::Remove(handle_);
}

bool GridListCtrl::CommitEdit() {
    const bool taken = static_cast<GridDelegate*>(itemDelegate())->CommitOpenEditors();
    // The edit reaches the grid's hooks as messages posted to the grid: take them now.
    QCoreApplication::sendPostedEvents(this, PostedMessageEvent::EventType());
    return taken;
}

int GridListCtrl::InsertColumn(const QString& title, int width,
                               std::shared_ptr<const GridColumnTrait> trait) {
    model_->AddColumn(title);
    traits_.push_back(std::move(trait));
    sortable_.push_back(false);
    const int column = ColumnCount() - 1;
    setColumnWidth(column, width);
    return column;
}

int GridListCtrl::ColumnCount() const {
    return model_->columnCount();
}

void GridListCtrl::SetColumnTitle(int column, const QString& title) {
    model_->SetTitle(column, title);
}

QString GridListCtrl::ColumnTitle(int column) const {
    return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int GridListCtrl::ClientWidth() const {
    // From the frame, not the viewport: a grid not shown yet has no laid-out viewport.
    return width() - 2 * frameWidth();
}

void GridListCtrl::SetImageList(std::vector<QPixmap> images) {
    images_ = std::move(images);
    images_.push_back(CheckBoxPixmap(*this, false));
    images_.push_back(CheckBoxPixmap(*this, true));
}

int GridListCtrl::CheckBoxImage(bool checked) const {
    return static_cast<int>(images_.size()) - (checked ? 1 : 2);
}

bool GridListCtrl::IsCheckBoxImage(int image) const {
    return images_.size() >= 2 && (image == CheckBoxImage(false) || image == CheckBoxImage(true));
}

QPixmap GridListCtrl::ImageAt(int image) const {
    if (image < 0 || image >= static_cast<int>(images_.size())) {
        return {};
    }
    return images_[static_cast<size_t>(image)];
}

int GridListCtrl::InsertItem(int row, const QString& label) {
    return model_->InsertRow(row, label);
}

void GridListCtrl::DeleteAllItems() {
    model_->RemoveAll();
}

int GridListCtrl::ItemCount() const {
    return model_->rowCount();
}

void GridListCtrl::SetItemText(int row, int column, const QString& text) {
    model_->SetText(row, column, text);
}

QString GridListCtrl::ItemText(int row, int column) const {
    return model_->Text(row, column);
}

void GridListCtrl::SetCellImage(int row, int column, int image) {
    model_->SetImage(row, column, image);
}

int GridListCtrl::CellImage(int row, int column) const {
    return model_->Image(row, column);
}

void GridListCtrl::SetItemData(int row, intptr_t value) {
    model_->SetUserData(row, value);
}

intptr_t GridListCtrl::ItemData(int row) const {
    return model_->UserData(row);
}

void GridListCtrl::SetEmptyText(const QString& text) {
    emptyText_ = text;
    viewport()->update();
}

void GridListCtrl::SetSortable(int column, bool sortable) {
    if (column > 0 && column < ColumnCount()) {
        sortable_[static_cast<size_t>(column)] = sortable;
    }
}

void GridListCtrl::SortBy(int column) {
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    model_->SortByText(column, sortAscending_);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column,
                                         sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void GridListCtrl::SortAddedRows(int firstAdded) {
    if (sortColumn_ >= 0) {
        model_->SortByText(sortColumn_, sortAscending_, firstAdded);
    }
}

void GridListCtrl::OnHeaderClicked(int column) {
    if (column > 0 && column < ColumnCount() && sortable_[static_cast<size_t>(column)]) {
        SortBy(column);
    }
}

void GridListCtrl::SetSelectionRefused(bool refused) {
    clearSelection();
    setSelectionMode(refused ? NoSelection : SingleSelection);
}

void GridListCtrl::SetRedraw(bool redraw) {
    if (!redraw) {
        if (redrawSuspended_++ == 0) {
            setUpdatesEnabled(false);
            model_->BeginBulk();
        }
    } else if (redrawSuspended_ > 0 && --redrawSuspended_ == 0) {
        model_->EndBulk();
        setUpdatesEnabled(true);
    }
}

void GridListCtrl::EditCell(int row, int column) {
    const QModelIndex cell = model_->index(row, column);
    if (!cell.isValid()) {
        return;
    }
    if (currentIndex() != cell) {
        setCurrentIndex(cell);  // may open the editor already
    }
    if (state() != EditingState) {
        edit(cell);
    }
}

const GridColumnTrait* GridListCtrl::CellTrait(int /*row*/, int column) const {
    if (column < 0 || column >= static_cast<int>(traits_.size())) {
        return nullptr;
    }
    return traits_[static_cast<size_t>(column)].get();
}

bool GridListCtrl::event(QEvent* event) {
    if (event->type() == PostedMessageEvent::EventType()) {
        const auto* posted = static_cast<PostedMessageEvent*>(event);
        OnMessage(posted->message, posted->wParam, posted->lParam);
        return true;
    }
    return QTableView::event(event);
}

void GridListCtrl::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (ItemCount() == 0 && !emptyText_.isEmpty()) {
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        const QRect area =
            viewport()->rect().adjusted(0, verticalHeader()->defaultSectionSize(), 0, 0);
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop, emptyText_);
    }
}
