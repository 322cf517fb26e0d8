// The result grid's record numbers, selection modes and clipboard.
#include "ui/UPanDBGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/UQueryTableModel.h"

namespace {

// This width is kept free at the right of each record-number section for the current-record
// marker, and the number is drawn to the left of it.
constexpr int MarkerWidth = 13;
// Smallest width of the record-number column, used while few digits are needed.
constexpr int StartWidth = 30;

// The record-number column: numbers on the button face and a marker for the current record.
class TIndicatorHeader : public QHeaderView {
 public:
  explicit TIndicatorHeader(TPanDBGrid* grid) : QHeaderView(Qt::Vertical, grid), FGrid(grid) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultSectionSize(fontMetrics().height() + 6);
    setSectionResizeMode(QHeaderView::Fixed);
  }

  // The width grows with the digit count of the rows the model reports, taking the larger of the
  // font's point size and the width of '0' per digit. With a digit width of 8, 12345 rows give
  // 5*8+11 = 51, 100 rows give 35, and counts up to 99 stay at 30.
  QSize sizeHint() const override {
    QSize size = QHeaderView::sizeHint();
    // An empty or missing model counts as one row, so the digit count is never zero.
    int digits = QString::number(std::max(1, model() ? model()->rowCount() : 1)).size();
    int pointSize = std::max(font().pointSize(), fontMetrics().horizontalAdvance('0'));
    size.setWidth(std::max(StartWidth, digits * pointSize + 11));
    return size;
  }

 protected:
  // Draws a flat button face with a right and a bottom line, then the 1-based record number, then
  // the marker when this section is the current row.
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->setPen(palette().color(QPalette::ButtonText));
    // The number's rectangle leaves 2 pixels on the left and MarkerWidth on the right, so the
    // number never runs into the marker.
    QRect numberRect = rect.adjusted(2, 0, -MarkerWidth, 0);
    painter->drawText(numberRect, Qt::AlignRight | Qt::AlignVCenter,
                      QString::number(logicalIndex + 1));
    // CurrentRow is -1 when there is no current index, so then no section gets the marker. The
    // header is repainted on each change of the current index (see SetQueryModel).
    if (logicalIndex == FGrid->CurrentRow()) {
      // The current record's marker: a small triangle in the space kept for it.
      QRect marker(rect.right() - MarkerWidth + 3, rect.center().y() - 4, 6, 8);
      QPolygon triangle(
          {marker.topLeft(), QPoint(marker.right(), marker.center().y()), marker.bottomLeft()});
      painter->setBrush(palette().color(QPalette::ButtonText));
      painter->drawPolygon(triangle);
    }
    painter->restore();
  }

 private:
  TPanDBGrid* FGrid;
};

// Paints the cells of highlighted columns blue.
class TColumnColorDelegate : public QStyledItemDelegate {
 public:
  explicit TColumnColorDelegate(TPanDBGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Selection wins over the highlight, so a selected cell in a highlighted column keeps the
    // selection colour.
    if (FGrid->ColumnHighlighted(index.column()) && !(option->state & QStyle::State_Selected)) {
      option->backgroundBrush = QColor(0x9C, 0xC3, 0xF5);
    }
  }

 private:
  TPanDBGrid* FGrid;
};

}  // namespace

// Header clicks, the corner button and cell clicks each switch the selection mode that
// SelectionText later reads. The view's own selection stays at single items in every mode but Row.
TPanDBGrid::TPanDBGrid(QWidget* parent) : QTableView(parent) {
  setVerticalHeader(new TIndicatorHeader(this));
  setItemDelegate(new TColumnColorDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  setCornerButtonEnabled(true);
  // The corner button is looked up as a child button of the view. If none is found, only selectAll
  // enters All mode.
  if (auto* corner = findChild<QAbstractButton*>())
    connect(corner, &QAbstractButton::clicked, this, [this] { SelectAllMode(); });
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { SelectColumnMode(column); });
  connect(verticalHeader(), &QHeaderView::sectionClicked, this,
          [this](int row) { SelectRowMode(row); });
  // The mode is set before OnCellClicked runs, so the callback sees Cell mode with this row and
  // column.
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    SelectCellMode(index.row(), index.column());
    if (OnCellClicked) OnCellClicked(index.row(), index.column());
  });
}

// The selection model exists only after setModel, so the currentChanged connection has to come
// after it.
void TPanDBGrid::SetQueryModel(TQueryTableModel* model) {
  FModel = model;
  setModel(model);
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            // Repaints the record-number column so the marker follows the current row.
            verticalHeader()->viewport()->update();
            // A move of the current cell counts as a cell selection only from Cell or None mode.
            // Column and All keep their highlight, and Row mode just follows the new row.
            if (current.isValid() && (FSelect.Mode == TDBGridSelectOptions::TMode::Cell ||
                                      FSelect.Mode == TDBGridSelectOptions::TMode::None)) {
              FSelect.Mode = TDBGridSelectOptions::TMode::Cell;
              FSelect.Column = current.column();
              FSelect.Row = current.row();
            }
            if (FSelect.Mode == TDBGridSelectOptions::TMode::Row) FSelect.Row = current.row();
            (void)previous;
          });
  // New rows can add a digit to the record numbers, so the header's size hint and the view's
  // geometry are refreshed.
  connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
    verticalHeader()->updateGeometry();
    updateGeometries();
  });
  // A new result drops the selection mode and highlight left from the previous one.
  connect(model, &QAbstractItemModel::modelReset, this, [this] { ResetSelectMode(); });
}

bool TPanDBGrid::ColumnHighlighted(int column) const { return FHighlighted.count(column) > 0; }

int TPanDBGrid::CurrentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

int TPanDBGrid::CurrentColumn() const {
  return currentIndex().isValid() ? currentIndex().column() : -1;
}

void TPanDBGrid::ResetSelectMode() {
  // Resets FSelect to its default values and removes every highlight.
  FSelect = {};
  FHighlighted.clear();
  setSelectionBehavior(QAbstractItemView::SelectItems);
  viewport()->update();
}

void TPanDBGrid::SelectColumnMode(int column) {
  FSelect.Mode = TDBGridSelectOptions::TMode::Column;
  FSelect.Column = column;
  // Only the clicked column is highlighted; columns highlighted before are dropped.
  FHighlighted = {column};
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // With rows present, the current cell moves into the column on the current row, or on row 0 when
  // there is none. The currentChanged handler leaves Column mode as it is.
  if (FModel != nullptr && FModel->rowCount() > 0) {
    int row = std::max(0, CurrentRow());
    setCurrentIndex(FModel->index(row, column));
  }
  viewport()->update();
}

void TPanDBGrid::SelectRowMode(int row) {
  FSelect.Mode = TDBGridSelectOptions::TMode::Row;
  FSelect.Row = row;
  FHighlighted.clear();
  // Row mode is the only mode that selects whole rows; every other mode switches back to single
  // items.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // A row outside the model's rows only changes the mode. A valid row becomes current, keeping the
  // current column or taking column 0, and is selected.
  if (FModel != nullptr && row >= 0 && row < FModel->rowCount()) {
    setCurrentIndex(FModel->index(row, std::max(0, CurrentColumn())));
    selectRow(row);
  }
  viewport()->update();
}

void TPanDBGrid::SelectCellMode(int row, int column) {
  FSelect.Mode = TDBGridSelectOptions::TMode::Cell;
  FSelect.Row = row;
  FSelect.Column = column;
  FHighlighted.clear();
  setSelectionBehavior(QAbstractItemView::SelectItems);
  viewport()->update();
}

void TPanDBGrid::SelectAllMode() {
  FSelect.Mode = TDBGridSelectOptions::TMode::All;
  FHighlighted.clear();
  // All mode highlights every column the model has. With no model nothing is highlighted, though
  // the mode is still All.
  if (FModel != nullptr)
    for (int i = 0; i < FModel->columnCount(); ++i) FHighlighted.insert(i);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  viewport()->update();
}

// The view's own select-all, as reached by its keyboard shortcut, enters All mode instead of
// selecting every item.
void TPanDBGrid::selectAll() { SelectAllMode(); }

// A null value gives an empty string and a binary column gives the model's hex text. Any other
// value is read as UTF-8 bytes.
QString TPanDBGrid::CopyValue(int row, int column) const {
  TQueryTableModel::TValue value = FModel->Value(row, column);
  if (!value) return {};
  if (TQueryTableModel::IsBinary(FModel->Columns()[column].Type))
    return QString::fromStdString(TQueryTableModel::HexText(*value));
  return QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size()));
}

// Builds the text for the current mode. Column gives the title and one value per line, and Row
// gives the current record's values joined by tabs with no newline. Cell gives one value, and All
// gives a title line and one tab-joined line per record, so a 3-row result yields 4 lines.
QString TPanDBGrid::SelectionText() {
  using TMode = TDBGridSelectOptions::TMode;
  if (FModel == nullptr || FSelect.Mode == TMode::None || FModel->rowCount() == 0) return {};
  // Row and Cell use the current row, or row 0 when there is no current index.
  int current = std::max(0, CurrentRow());
  int columns = FModel->columnCount();
  QString text;
  switch (FSelect.Mode) {
    case TMode::Column: {
      if (FSelect.Column < 0 || FSelect.Column >= columns) return {};
      // Every record of the result, not only those read so far.
      FModel->FetchAll();
      text += FModel->headerData(FSelect.Column, Qt::Horizontal).toString() + "\n";
      for (int row = 0; row < FModel->rowCount(); ++row)
        text += CopyValue(row, FSelect.Column) + "\n";
      break;
    }
    case TMode::Row: {
      QStringList values;
      for (int column = 0; column < columns; ++column) values << CopyValue(current, column);
      text = values.join('\t');
      break;
    }
    case TMode::Cell: {
      // The current cell's column is preferred, and FSelect.Column is used only when there is no
      // current index.
      int column = CurrentColumn() >= 0 ? CurrentColumn() : FSelect.Column;
      if (column < 0) return {};
      text = CopyValue(current, column);
      break;
    }
    case TMode::All: {
      // All mode also reads every remaining record first, so the text covers the whole result.
      FModel->FetchAll();
      QStringList titles;
      for (int column = 0; column < columns; ++column)
        titles << FModel->headerData(column, Qt::Horizontal).toString();
      text = titles.join('\t') + "\n";
      for (int row = 0; row < FModel->rowCount(); ++row) {
        QStringList values;
        for (int column = 0; column < columns; ++column) values << CopyValue(row, column);
        text += values.join('\t') + "\n";
      }
      break;
    }
    case TMode::None:
      break;
  }
  return text;
}

// In None mode or with no rows the clipboard is left untouched, so its earlier text stays.
void TPanDBGrid::CopySelection() {
  QString text = SelectionText();
  if (FSelect.Mode == TDBGridSelectOptions::TMode::None || FModel == nullptr ||
      FModel->rowCount() == 0)
    return;
  QApplication::clipboard()->setText(text);
}

// Writes the clipboard text into the current row's field, picking the column as Cell copying does.
// Without a current row or column nothing is written.
void TPanDBGrid::PasteIntoCurrentField() {
  if (FModel == nullptr) return;
  int row = CurrentRow();
  int column = CurrentColumn() >= 0 ? CurrentColumn() : FSelect.Column;
  if (row < 0 || column < 0) return;
  FModel->SetFieldValue(row, column, QApplication::clipboard()->text().toStdString());
}

// Acts only on an open editor inside this grid that has focus. Its pending text reaches the model
// before the editor closes.
void TPanDBGrid::CommitEdits() {
  if (state() != QAbstractItemView::EditingState) return;
  QWidget* editor = QApplication::focusWidget();
  if (editor == nullptr || !isAncestorOf(editor)) return;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Only narrows: columns already at or below the limit keep their width.
void TPanDBGrid::LimitColumnWidths(int limit) {
  for (int column = 0; column < horizontalHeader()->count(); ++column)
    if (columnWidth(column) > limit) setColumnWidth(column, limit);
}

// Each column first fits its contents, then gets 16 pixels of padding with a floor of 64, then is
// capped at the limit. A 30-pixel column becomes 64, and a 100-pixel one becomes 116, which a
// limit of 100 cuts back to 100.
void TPanDBGrid::FitColumns(int limit) {
  resizeColumnsToContents();
  for (int column = 0; column < horizontalHeader()->count(); ++column)
    setColumnWidth(column, std::max(64, columnWidth(column) + 16));
  LimitColumnWidths(limit);
}
