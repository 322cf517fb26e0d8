// The result grid of the query window: a record-number column at the left, selection by column
// (click a title), by row (click a record number), by cell or all (click the corner), and copying
// the selection to the clipboard as tab-separated text or pasting into the edited record.
#pragma once

#include <QTableView>
#include <functional>
#include <set>

class TQueryTableModel;

struct TDBGridSelectOptions {
  enum class TMode { None, Column, Row, Cell, All };
  TMode Mode = TMode::None;
  int Column = -1;
  int Row = -1;
};

class TPanDBGrid : public QTableView {
 public:
  explicit TPanDBGrid(QWidget* parent = nullptr);

  void SetQueryModel(TQueryTableModel* model);
  TQueryTableModel* QueryModel() const { return FModel; }
  const TDBGridSelectOptions& SelectOptions() const { return FSelect; }
  bool ColumnHighlighted(int column) const;
  int CurrentRow() const;
  int CurrentColumn() const;

  // The selection gestures, also reachable from the keyboard.
  void SelectColumnMode(int column);
  void SelectRowMode(int row);
  void SelectCellMode(int row, int column);
  void SelectAllMode();
  // Forgets the selection mode (a new result).
  void ResetSelectMode();

  // What "Copy" puts on the clipboard; empty with no mode or no records.
  QString SelectionText();
  void CopySelection();
  // Puts the clipboard's text into the selected field of the record being edited; raises
  // "Dataset not in edit or insert mode" when the record is not being edited.
  void PasteIntoCurrentField();
  // Ends the cell editor that is open, keeping what was typed.
  void CommitEdits();
  // Narrows every column wider than the limit.
  void LimitColumnWidths(int limit);
  // Sizes the columns to the rows read so far, with room for somewhat longer values, and no
  // column wider than the limit.
  void FitColumns(int limit);

  // A click on a data cell (after the cell selection), for opening long values.
  std::function<void(int row, int column)> OnCellClicked;

 protected:
  void selectAll() override;

 private:
  QString CopyValue(int row, int column) const;

  TQueryTableModel* FModel = nullptr;
  TDBGridSelectOptions FSelect;
  std::set<int> FHighlighted;
};
