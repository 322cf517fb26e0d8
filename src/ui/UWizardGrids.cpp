// Cell helpers of the wizard grids.
#include "ui/UWizardGrids.h"

#include <QHeaderView>
#include <QTableWidget>

void SetCheckCell(QTableWidget& grid, int row, int column, bool checked) {
  QTableWidgetItem* item = grid.item(row, column);
  if (item == nullptr) {
    item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    grid.setItem(row, column, item);
  }
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool IsCellChecked(const QTableWidget& grid, int row, int column) {
  const QTableWidgetItem* item = grid.item(row, column);
  return item != nullptr && item->checkState() == Qt::Checked;
}

void SetTextCell(QTableWidget& grid, int row, int column, const std::string& text, bool editable) {
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editable) flags |= Qt::ItemIsEditable;
  item->setFlags(flags);
  grid.setItem(row, column, item);
}

std::string CellText(const QTableWidget& grid, int row, int column) {
  const QTableWidgetItem* item = grid.item(row, column);
  return item != nullptr ? item->text().toStdString() : std::string();
}

void FitColumnToText(QTableWidget& grid, int column, const QString& text) {
  int width = grid.columnWidth(column);
  if (width > MaxSampleColumnWidth) {
    grid.setColumnWidth(column, MaxSampleColumnWidth);
    return;
  }
  int fontSize = grid.font().pointSize() > 0 ? grid.font().pointSize() : grid.font().pixelSize();
  int wanted = fontSize * static_cast<int>(text.size());
  if (width < wanted) grid.setColumnWidth(column, wanted);
}
