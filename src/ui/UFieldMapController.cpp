// The field map grid and its auto-mapping.
#include "ui/UFieldMapController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include "engine/UConvertSessionObjectFactory.h"
#include "platform/UStrings.h"
#include "readers/UDateFormatMatcher.h"
#include "readers/UTableStruct.h"
#include "sessions/UDestTableOptions.h"
#include "sessions/USourceOptions.h"
#include "sessions/UTableDestOptions.h"
#include "sessions/UTableMapsText.h"
#include "ui/UQString.h"
#include "ui/UWizardGrids.h"

namespace {

// Returns the position of the first entry that SameText matches with name, or -1, so of duplicate
// names the earliest wins.
int FindName(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (SameText(names[i], name)) return static_cast<int>(i);
  return -1;
}

// Works on a copy and turns each '.', ':', '\' and '/' into '_': "order.id" becomes "order_id" and
// "a:b/c" becomes "a_b_c".
std::string Underscored(std::string name) {
  for (char& c : name)
    if (c == '.' || c == ':' || c == '\\' || c == '/') c = '_';
  return name;
}

}  // namespace

// Each source column gets up to three tries, in order: its trimmed name, the same name
// underscored, and, only when both lists have the same length, the destination field at its own
// row. For example, sources {"a.b", "x"} and fields {"a_b", "y"} give row 0 the field at 0 by the
// underscored name, and row 1 the field at 1 by position. The positional try does not check
// whether another row already took that field, so two rows can get the same position; ValidateOwn
// reports such a pair.
std::vector<int> AutoMapFields(const std::vector<std::string>& sourceColumns,
                               const std::vector<std::string>& destFields) {
  // -1 marks an unmapped row; with no fields every entry stays -1, and with no columns the result
  // is empty.
  std::vector<int> mapped(sourceColumns.size(), -1);
  if (destFields.empty() || sourceColumns.empty()) return mapped;
  for (size_t row = 0; row < sourceColumns.size(); ++row) {
    std::string name = TrimBlanks(sourceColumns[row]);
    int found = FindName(destFields, name);
    if (found < 0) found = FindName(destFields, Underscored(name));
    if (found < 0 && destFields.size() == sourceColumns.size()) found = static_cast<int>(row);
    mapped[row] = found;
  }
  return mapped;
}

// MapColumns may be missing from the page and then stays null; MappingOn, CreateView and ShowModel
// test it before use.
void TFieldMapUIPackage::Bind(QWidget* page) {
  Page = page;
  MapColumns = Optional<QCheckBox>(page, "cbMapColumns");
  Fields = Require<QTableWidget>(page, "grdFields");
  SelectAll = Require<QPushButton>(page, "btnSelectAll");
  SelectNone = Require<QPushButton>(page, "btnSelectNone");
}

TTableFieldMapController::TTableFieldMapController() = default;
TTableFieldMapController::~TTableFieldMapController() = default;

// Both pointers are kept, not owned, and dest is dereferenced here, so it must not be null. The
// date format matcher is rebuilt over dest's table structure on each call, so this must run before
// FillDestList or MatchFormat need it.
void TTableFieldMapController::SetOptions(TSourceOptions* source, TTableDestOptions* dest) {
  FSource = source;
  FDest = dest;
  FMatcher = std::make_unique<TTableDateFormatMatcher>(&dest->TableStruct());
  SetModel(dest);
}

void TTableFieldMapController::CreateView() {
  TDataConvertController::CreateView();
  TFieldMapUIPackage& ui = UI();
  View->RegisterEvent(ui.Fields, "OnCellChange");
  if (ui.MapColumns != nullptr) View->RegisterEvent(ui.MapColumns, "OnClick");
  // Any edit of a grid item marks the page changed.
  QObject::connect(ui.Fields, &QTableWidget::itemChanged, ui.Page, [this] { View->Changed(); });
  // Ticking or clearing every row runs with events off, so the per-cell changes are not reported
  // one by one; the block closes before View->Changed(), so one change is reported after all rows
  // are set.
  auto tickAll = [this](bool on) {
    {
      TEventsOff off(View.get());
      for (int row = 0; row < UI().Fields->rowCount(); ++row)
        SetCheckCell(*UI().Fields, row, colInclude, on);
    }
    View->Changed();
  };
  QObject::connect(ui.SelectAll, &QPushButton::clicked, ui.Page, [tickAll] { tickAll(true); });
  QObject::connect(ui.SelectNone, &QPushButton::clicked, ui.Page, [tickAll] { tickAll(false); });
  // At creation FFormats is still empty unless FillDestList already ran, so the format column
  // starts hidden.
  ApplyColumnVisibility();
}

// Without the checkbox on the page, mapping counts as always on.
bool TTableFieldMapController::MappingOn() const {
  return UI().MapColumns == nullptr || UI().MapColumns->isChecked();
}

// The cast takes for granted that SetUpRow put a combo box in this cell; a row without one gives
// null.
QComboBox* TTableFieldMapController::DestBox(int row) const {
  return static_cast<QComboBox*>(UI().Fields->cellWidget(row, colDest));
}

QComboBox* TTableFieldMapController::FormatBox(int row) const {
  return static_cast<QComboBox*>(UI().Fields->cellWidget(row, colFormat));
}

std::string TTableFieldMapController::RowDest(int row) const {
  return DestBox(row)->currentText().toStdString();
}

std::string TTableFieldMapController::RowFormat(int row) const {
  return FormatBox(row)->currentText().toStdString();
}

// MatchFixedString matches case-insensitively. A field not in the list gives -1, which leaves no
// current item, so RowDest reads "" afterwards; "" itself selects the blank first item.
void TTableFieldMapController::SetRowDest(int row, const std::string& field) {
  DestBox(row)->setCurrentIndex(DestBox(row)->findText(Q(field), Qt::MatchFixedString));
}

void TTableFieldMapController::ApplyColumnVisibility() {
  QTableWidget& grid = *UI().Fields;
  // This program's session factory keeps the NULLIF column out of sight; a destination without
  // date formats hides that column too, and the name columns take the room.
  bool showNullIf =
      SessionObjectFactory() == nullptr || SessionObjectFactory()->ShowsNullIfColumn();
  grid.setColumnHidden(colNullIf, !showNullIf);
  grid.setColumnHidden(colFormat, FFormats.empty());
  // Width left over by hidden columns goes to the two name columns. With no formats and NULLIF
  // hidden, wide is 2 * 110 + 60 = 280, so source and destination are 340 each; with formats and
  // NULLIF shown, wide is 110 and each is 170.
  int wide = (FFormats.empty() ? 2 : 1) * 110 + (showNullIf ? 0 : 60);
  grid.setColumnWidth(colInclude, 60);
  grid.setColumnWidth(colSource, wide + 60);
  grid.setColumnWidth(colDest, wide + 60);
  grid.setColumnWidth(colFormat, 200);
}

// Events are off so building the rows reports no changes and does not trigger the destination
// combos' format matching.
void TTableFieldMapController::FillRows() {
  TEventsOff off(View.get());
  QTableWidget& grid = *UI().Fields;
  // Emptying the grid first means every row's cell widgets are made anew. A missing source leaves
  // the grid empty, and each row's destination list comes from FDestFields as they are at this
  // point.
  grid.setRowCount(0);
  if (FSource == nullptr) return;
  int rows = static_cast<int>(FSource->AllColumnNames.size());
  grid.setRowCount(rows);
  for (int row = 0; row < rows; ++row) SetUpRow(row, FSource->AllColumnNames[row]);
}

// Every row gets the same cells and the same wiring, whoever adds it: picking a field matches its
// date format and is a change of the map, and so is editing the format.
void TTableFieldMapController::SetUpRow(int row, const std::string& sourceColumn) {
  QTableWidget& grid = *UI().Fields;
  SetCheckCell(grid, row, colInclude, true);
  SetTextCell(grid, row, colSource, sourceColumn);
  // The blank first item means "not mapped"; each row starts there.
  auto* dest = new QComboBox;
  dest->setObjectName(QString("cbbDestField%1").arg(row));
  dest->addItem(QString());
  for (const std::string& field : FDestFields) dest->addItem(Q(field));
  dest->setCurrentIndex(0);
  grid.setCellWidget(row, colDest, dest);
  // The row is captured by value when the row is set up. Programmatic changes made while events
  // are off, from FillDestList, AutoMap or SetRow, skip the format match; a pick by the user
  // matches the format with events off and then reports a single change.
  QObject::connect(dest, &QComboBox::currentIndexChanged, UI().Page, [this, row] {
    if (View->EventsDisabled()) return;
    {
      TEventsOff off(View.get());
      MatchFormat(row);
    }
    View->Changed();
  });
  // The format box is editable, so a format outside FFormats can be typed in; it starts blank.
  auto* format = new QComboBox;
  format->setEditable(true);
  for (const std::string& f : FFormats) format->addItem(Q(f));
  format->setCurrentText(QString());
  grid.setCellWidget(row, colFormat, format);
  QObject::connect(format, &QComboBox::currentTextChanged, UI().Page, [this] { View->Changed(); });
  SetTextCell(grid, row, colNullIf, "NULL", true);
}

// Reloads the field names and formats, then refills every row's boxes while keeping the current
// choice where possible.
void TTableFieldMapController::FillDestList() {
  TEventsOff off(View.get());
  // With no destination the list is empty, so every row falls back to the blank item.
  FDestFields = FDest != nullptr ? FDest->GetTableFieldNames() : std::vector<std::string>{};
  FFormats = FMatcher ? FMatcher->GetFormatList() : std::vector<std::string>{};
  for (int row = 0; row < UI().Fields->rowCount(); ++row) {
    QComboBox* dest = DestBox(row);
    std::string keep = dest->currentText().toStdString();
    dest->clear();
    dest->addItem(QString());
    for (const std::string& field : FDestFields) dest->addItem(Q(field));
    // A previous field that is still listed, matched case-insensitively, is kept; otherwise the
    // row goes back to blank (index 0).
    int index = dest->findText(Q(keep), Qt::MatchFixedString);
    dest->setCurrentIndex(index < 0 ? 0 : index);
    QComboBox* format = FormatBox(row);
    std::string keepFormat = format->currentText().toStdString();
    format->clear();
    for (const std::string& f : FFormats) format->addItem(Q(f));
    // Because the box is editable, the previous format text survives even when the new list lacks
    // it.
    format->setCurrentText(Q(keepFormat));
  }
  ApplyColumnVisibility();
}

// The row number is passed as the column position in the sample rows, which relies on grid rows
// following AllColumnNames order as FillRows lays them out.
void TTableFieldMapController::MatchFormat(int row) {
  std::string field = RowDest(row);
  std::string format;
  // A blank field, a missing matcher or a missing source leaves format empty, which clears the
  // format box.
  if (!field.empty() && FMatcher && FSource != nullptr)
    format = FMatcher->MatchColumnFormat(field, static_cast<size_t>(row), FSource->SampleRows);
  FormatBox(row)->setCurrentText(Q(format));
}

void TTableFieldMapController::SetRow(int row, bool include, const std::string& dest,
                                      const std::string& format, const std::string& nullIf) {
  QTableWidget& grid = *UI().Fields;
  SetCheckCell(grid, row, colInclude, include);
  SetRowDest(row, dest);
  FormatBox(row)->setCurrentText(Q(format));
  SetTextCell(grid, row, colNullIf, nullIf, true);
}

// Every row first keeps only its Include tick and has its field, format and NULLIF cleared; mapped
// rows then get their field, "NULL" and a matched format. Unmapped rows are left with an empty
// NULLIF. Events are off, so the destination combos' handlers do not match formats, and
// MatchFormat is called directly instead.
void TTableFieldMapController::AutoMap() {
  TEventsOff off(View.get());
  int rows = UI().Fields->rowCount();
  // Nothing changes when there are no fields or rows, or when the source has fewer columns than
  // the grid has rows.
  if (FDestFields.empty() || rows == 0 || FSource == nullptr ||
      static_cast<int>(FSource->AllColumnNames.size()) < rows)
    return;
  // Only the first rowCount names are taken, so positions in mapped line up with grid rows.
  std::vector<std::string> names(FSource->AllColumnNames.begin(),
                                 FSource->AllColumnNames.begin() + rows);
  std::vector<int> mapped = AutoMapFields(names, FDestFields);
  for (int row = 0; row < rows; ++row) {
    SetRow(row, IsCellChecked(*UI().Fields, row, colInclude), "", "", "");
    if (mapped[row] < 0) continue;
    SetRowDest(row, FDestFields[mapped[row]]);
    SetTextCell(*UI().Fields, row, colNullIf, "NULL", true);
    MatchFormat(row);
  }
}

void TTableFieldMapController::SourceChanged() {
  // Uses the destination fields already loaded; only the rows are rebuilt.
  FillRows();
  AutoMap();
}

void TTableFieldMapController::DestChanged() {
  // FillDestList must come before AutoMap, so the rows built by FillRows get the new field list
  // before names are matched against it.
  FillRows();
  FillDestList();
  AutoMap();
}

// FSource and FDest are dereferenced unchecked, so SetOptions must have run. With mapping off the
// grid is left as it is.
void TTableFieldMapController::ShowModel() {
  TFieldMapUIPackage& ui = UI();
  if (ui.MapColumns != nullptr) ui.MapColumns->setChecked(FSource->MapColumns);
  if (!MappingOn()) return;
  FillRows();
  FillDestList();
  // When none of the stored selected names is found among the columns, anySelected stays false and
  // every row is included.
  std::vector<bool> selected(FSource->AllColumnNames.size(), false);
  bool anySelected = false;
  for (const std::string& name : FSource->SelectedColumnNames) {
    int position = FindName(FSource->AllColumnNames, name);
    if (position >= 0) selected[position] = anySelected = true;
  }
  // k counts included rows, so the k-th included row gets the k-th stored field. With columns {a,
  // b, c}, selected {a, c} and stored fields {X, Y}: a gets X, b is unticked, c gets Y.
  int k = 0;
  for (int row = 0; row < ui.Fields->rowCount(); ++row) {
    if (anySelected && !selected[row]) {
      SetRow(row, false, "", "", "NULL");
      continue;
    }
    SetCheckCell(*ui.Fields, row, colInclude, true);
    // Included rows past the stored field count stay ticked, with the blank destination that
    // FillDestList left them.
    if (FDest->FieldCount() > 0 && k < FDest->FieldCount()) {
      SetRow(row, true, FDest->FieldName(k), FDest->FieldDateFormat(k), FDest->FieldNullIf(k));
    }
    ++k;
  }
}

// The source selection and the destination fields are replaced by the ticked rows in grid order,
// with the row number as the column index. With mapping off only the MapColumns flag is written.
void TTableFieldMapController::StoreModel() {
  TFieldMapUIPackage& ui = UI();
  FSource->MapColumns = MappingOn();
  if (!FSource->MapColumns) return;
  FSource->ClearSelection();
  FDest->ClearFields();
  for (int row = 0; row < ui.Fields->rowCount(); ++row) {
    if (!IsCellChecked(*ui.Fields, row, colInclude)) continue;
    FSource->SelectedColumns.push_back(row);
    FSource->SelectedColumnNames.push_back(CellText(*ui.Fields, row, colSource));
    FDest->AddField(
        TDestItemInfo{RowDest(row), RowFormat(row), CellText(*ui.Fields, row, colNullIf), false});
  }
}

// Checks run in this order, and the first failure puts focus on the offending cell: at least one
// ticked row, a destination on each ticked row, no destination used twice, and the update key
// mapped. Messages count rows from 1.
bool TTableFieldMapController::ValidateOwn() {
  TFieldMapUIPackage& ui = UI();
  if (!MappingOn()) return true;
  QTableWidget& grid = *ui.Fields;
  std::vector<int> ticked;
  for (int row = 0; row < grid.rowCount(); ++row)
    if (IsCellChecked(grid, row, colInclude)) ticked.push_back(row);
  if (ticked.empty()) {
    grid.setFocus();
    return Fail("please select table fields.");
  }
  for (int row : ticked)
    if (TrimBlanks(RowDest(row)).empty()) {
      grid.setCurrentCell(row, colDest);
      return Fail("please config field #" + std::to_string(row + 1));
    }
  // Each pair of ticked rows is compared once. If rows 1 and 4 (0-based) both map to "id", the
  // message is "field #5 should not same as field #2".
  for (size_t later = 0; later < ticked.size(); ++later)
    for (size_t earlier = 0; earlier < later; ++earlier)
      if (SameText(RowDest(ticked[later]), RowDest(ticked[earlier]))) {
        grid.setCurrentCell(ticked[later], colDest);
        return Fail("field #" + std::to_string(ticked[later] + 1) + " should not same as field #" +
                    std::to_string(ticked[earlier] + 1) + " please change it.");
      }
  // Only checked when the destination has an update key and its table options use one.
  std::string key = FDest->GetUpdateKey();
  if (!key.empty() && FDest->TableOptions().UsesUpdateKey()) {
    bool mapped = false;
    for (int row : ticked) mapped = mapped || SameText(RowDest(row), key);
    if (!mapped) return Fail("Please check Update Key: " + key);
  }
  return true;
}

// Every row, ticked or not, goes into the text; the NULLIF cells are not part of it.
std::string TTableFieldMapController::ToText() const {
  std::vector<TFieldMapRecord> records;
  for (int row = 0; row < UI().Fields->rowCount(); ++row) {
    TFieldMapRecord record;
    record.Include = IsCellChecked(*UI().Fields, row, colInclude);
    record.SourceColumn = CellText(*UI().Fields, row, colSource);
    record.DestField = RowDest(row);
    record.DateFormat = RowFormat(row);
    records.push_back(record);
  }
  return FieldMapText(records);
}

// Rows are first rebuilt from the source, then the grid is resized to the record count. Rows past
// the source's columns are set up new, and source rows beyond the records are dropped. Every row
// gets the record's source name, and its NULLIF becomes "NULL".
void TTableFieldMapController::FromText(const std::string& text) {
  std::vector<TFieldMapRecord> records = ParseFieldMap(text);
  FillRows();
  FillDestList();
  TEventsOff off(View.get());
  QTableWidget& grid = *UI().Fields;
  int before = grid.rowCount();
  grid.setRowCount(static_cast<int>(records.size()));
  for (int row = 0; row < static_cast<int>(records.size()); ++row) {
    if (row >= before) SetUpRow(row, records[row].SourceColumn);
    SetTextCell(grid, row, colSource, records[row].SourceColumn);
    SetRow(row, records[row].Include, records[row].DestField, records[row].DateFormat, "NULL");
  }
}
