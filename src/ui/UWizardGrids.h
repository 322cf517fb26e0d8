// Small helpers the wizard grids share: check-box cells, texts of cells, and fitting a column to a
// text the way the sample grids do (as wide as the font size times the characters, but a column
// that has grown beyond 200 pixels is cut back to 200 when its next cell is written).
#pragma once

#include <QString>
#include <string>

class QTableWidget;

void SetCheckCell(QTableWidget& grid, int row, int column, bool checked);
bool IsCellChecked(const QTableWidget& grid, int row, int column);
void SetTextCell(QTableWidget& grid, int row, int column, const std::string& text,
                 bool editable = false);
std::string CellText(const QTableWidget& grid, int row, int column);
void FitColumnToText(QTableWidget& grid, int column, const QString& text);
// The widest a sample column grows before it is cut back.
inline constexpr int MaxSampleColumnWidth = 200;
