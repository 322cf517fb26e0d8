// Reading a query into the grid in blocks, and the cached edits.
#include "ui/UQueryTableModel.h"

#include "dac/UUniError.h"
#include "dac/UUniQuery.h"

namespace {

// Binary cells show at most 128 bytes, which is 256 hex digits, followed by "..." when the value
// is longer.
constexpr int MaxDisplayedBytes = 128;

}  // namespace

TQueryTableModel::TQueryTableModel(QObject* parent) : QAbstractTableModel(parent) {}

TQueryTableModel::~TQueryTableModel() = default;

bool TQueryTableModel::IsMemo(TFieldType type) {
  return type == ftMemo || type == ftWideMemo || type == ftFmtMemo || type == ftOraClob;
}

bool TQueryTableModel::IsBinary(TFieldType type) {
  return type == ftBytes || type == ftVarBytes || type == ftBlob || type == ftGraphic ||
         type == ftOraBlob || type == ftTypedBinary;
}

std::string TQueryTableModel::HexText(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  // Each byte becomes two digits, high nibble first; bytes 0x0A and 0xFF give "0AFF".
  for (unsigned char b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 0x0F];
  }
  return text;
}

void TQueryTableModel::SetQuery(TUniQuery* query) {
  // The reset drops every cached edit and deletion of the previous result. Columns are read only
  // from an active query, so nullptr or a closed query leaves an empty model.
  beginResetModel();
  FQuery = query;
  FColumns.clear();
  FRows.clear();
  FDeleted.clear();
  FEditRow = -1;
  FBeforeEdit.reset();
  FInserting = false;
  if (FQuery != nullptr && FQuery->Active()) {
    for (int i = 0; i < FQuery->FieldCount(); ++i)
      FColumns.push_back({FQuery->Fields(i).GetFieldName(), FQuery->Fields(i).GetDataType()});
  }
  endResetModel();
  // The first block is fetched straight after the reset, so the view has rows without waiting to
  // scroll.
  if (canFetchMore()) fetchMore();
}

std::vector<TQueryTableModel::TValue> TQueryTableModel::ReadCurrentRow() const {
  std::vector<TValue> values;
  values.reserve(FColumns.size());
  for (int i = 0; i < static_cast<int>(FColumns.size()); ++i) {
    TUniField& field = FQuery->Fields(i);
    // A NULL field becomes nullopt, so NULL stays distinct from an empty string.
    if (field.IsNull())
      values.emplace_back(std::nullopt);
    else
      values.emplace_back(std::string(field.AsStringView()));
  }
  return values;
}

bool TQueryTableModel::canFetchMore(const QModelIndex& parent) const {
  return !parent.isValid() && FQuery != nullptr && FQuery->Active() && !FQuery->Eof();
}

void TQueryTableModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  std::vector<TRow> block;
  // At most FetchBlock rows are read per call: a 120-row result arrives as 50, 50 and 20, after
  // which Eof stops canFetchMore.
  while (static_cast<int>(block.size()) < FetchBlock && !FQuery->Eof()) {
    block.push_back({ReadCurrentRow(), std::nullopt, TRowState::Unchanged});
    FQuery->Next();
  }
  // An empty block sends no insert notification, because beginInsertRows would get an end before
  // its start.
  if (block.empty()) return;
  int first = static_cast<int>(FRows.size());
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(block.size()) - 1);
  for (TRow& row : block) FRows.push_back(std::move(row));
  endInsertRows();
}

void TQueryTableModel::FetchAll() {
  while (canFetchMore()) fetchMore();
}

TQueryTableModel::TValue TQueryTableModel::Value(int row, int column) const {
  // An out-of-range row or column gives nullopt, the same as a NULL cell.
  if (row < 0 || row >= static_cast<int>(FRows.size())) return std::nullopt;
  if (column < 0 || column >= static_cast<int>(FColumns.size())) return std::nullopt;
  return FRows[row].Values[column];
}

int TQueryTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TQueryTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TQueryTableModel::data(const QModelIndex& index, int role) const {
  // The alignment role is answered before the role filter below: numeric columns align right and
  // all others align left.
  if (index.isValid() && role == Qt::TextAlignmentRole)
    return IsNumericType(FColumns[index.column()].Type)
               ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
               : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const TValue& value = FRows[index.row()].Values[index.column()];
  // A NULL shows as an empty cell, but the editor gets an empty string so it opens blank.
  if (!value) return role == Qt::EditRole ? QVariant(QString()) : QVariant();
  TFieldType type = FColumns[index.column()].Type;
  if (IsBinary(type)) {
    std::string shown = HexText(value->substr(0, MaxDisplayedBytes));
    if (value->size() > MaxDisplayedBytes) shown += "...";
    return QString::fromStdString(shown);
  }
  QString text = QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size()));
  // Only the display role is shortened to 1000 characters and flattened onto one line; the edit
  // role keeps the full text.
  if (role == Qt::DisplayRole && IsMemo(type)) {
    text.truncate(1000);
    text.replace('\n', ' ').replace('\r', ' ');
  }
  return text;
}

QVariant TQueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= static_cast<int>(FColumns.size())) return {};
    return QString::fromStdString(FColumns[section].Name);
  }
  // Row headers are 1-based record numbers.
  return section + 1;
}

Qt::ItemFlags TQueryTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // Binary columns are not editable, so the hex text from data() never returns through setData.
  if (index.isValid() && !IsBinary(FColumns[index.column()].Type)) flags |= Qt::ItemIsEditable;
  return flags;
}

bool TQueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  // Editing a cell in another row first moves editing to that row, and Edit posts the row edited
  // before.
  if (FEditRow != index.row()) Edit(index.row());
  // The editor's text is always stored as a string, so clearing a cell yields an empty string, not
  // NULL.
  SetFieldValue(index.row(), index.column(), value.toString().toStdString());
  return true;
}

void TQueryTableModel::Edit(int row) {
  if (row < 0 || row >= static_cast<int>(FRows.size())) return;
  if (FEditRow == row) return;
  Post();
  FEditRow = row;
  // This snapshot, including State and Original, is what Cancel restores.
  FBeforeEdit = FRows[row];
  // The row's header is told to redraw because that row's edit state has changed.
  emit headerDataChanged(Qt::Vertical, row, row);
}

void TQueryTableModel::Post() {
  if (FEditRow < 0) return;
  int row = FEditRow;
  // Posting only ends the edit; the row keeps its Modified or Inserted state until ChangesWritten.
  FEditRow = -1;
  FBeforeEdit.reset();
  FInserting = false;
  emit headerDataChanged(Qt::Vertical, row, row);
}

void TQueryTableModel::Cancel() {
  if (FEditRow < 0) return;
  int row = FEditRow;
  // The snapshot is moved out before the fields are reset, because it lives in FBeforeEdit.
  TRow before = std::move(*FBeforeEdit);
  bool inserting = FInserting;
  FEditRow = -1;
  FBeforeEdit.reset();
  FInserting = false;
  if (inserting) {
    // An inserted row that was never posted goes away again.
    beginRemoveRows(QModelIndex(), row, row);
    FRows.erase(FRows.begin() + row);
    endRemoveRows();
    return;
  }
  // Restoring the whole row also restores State and Original, so a row first changed during this
  // edit returns to Unchanged.
  FRows[row] = std::move(before);
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int TQueryTableModel::Insert(int row) {
  Post();
  // An out-of-range position appends: with 10 rows, both Insert(-1) and Insert(12) insert at row
  // 10.
  if (row < 0 || row > static_cast<int>(FRows.size())) row = static_cast<int>(FRows.size());
  beginInsertRows(QModelIndex(), row, row);
  // Every value starts as nullopt, which Apply later leaves to the column's default.
  FRows.insert(FRows.begin() + row,
               TRow{std::vector<TValue>(FColumns.size()), std::nullopt, TRowState::Inserted});
  endInsertRows();
  FEditRow = row;
  FBeforeEdit = FRows[row];
  FInserting = true;
  return row;
}

void TQueryTableModel::Delete(int row) {
  if (row < 0 || row >= static_cast<int>(FRows.size())) return;
  // Deleting the row being edited discards its edit instead of posting it.
  if (FEditRow == row) {
    FEditRow = -1;
    FBeforeEdit.reset();
    FInserting = false;
  } else {
    Post();
  }
  TRow& doomed = FRows[row];
  // An inserted row never reached the database, so only other rows are queued, using their values
  // as read so the row can still be found.
  if (doomed.State != TRowState::Inserted)
    FDeleted.push_back(doomed.Original ? *doomed.Original : doomed.Values);
  beginRemoveRows(QModelIndex(), row, row);
  FRows.erase(FRows.begin() + row);
  endRemoveRows();
}

void TQueryTableModel::SetFieldValue(int row, int column, const TValue& value) {
  // Raises unless `row` is the row currently being edited.
  if (FEditRow < 0 || FEditRow != row) throw EUniError("Dataset not in edit or insert mode");
  if (column < 0 || column >= static_cast<int>(FColumns.size())) return;
  // Setting a cell to its current value marks nothing, so the row stays Unchanged.
  if (FRows[row].Values[column] == value) return;
  // MarkChanged runs before the assignment so that Original captures the values as read.
  MarkChanged(row);
  FRows[row].Values[column] = value;
  emit dataChanged(index(row, column), index(row, column));
}

void TQueryTableModel::MarkChanged(int row) {
  TRow& changed = FRows[row];
  // Only the first change of an Unchanged row saves Original; Modified and Inserted rows keep
  // their state.
  if (changed.State == TRowState::Unchanged) {
    changed.Original = changed.Values;
    changed.State = TRowState::Modified;
  }
}

bool TQueryTableModel::HasChanges() const {
  if (!FDeleted.empty()) return true;
  for (const TRow& row : FRows)
    if (row.State != TRowState::Unchanged) return true;
  return false;
}

std::vector<TQueryTableModel::TChange> TQueryTableModel::Changes() const {
  // Deletions come first, then modified and inserted rows in grid order. ChangesWritten depends on
  // this order.
  std::vector<TChange> changes;
  for (const auto& values : FDeleted) changes.push_back({TChange::TKind::Delete, {}, values});
  for (const TRow& row : FRows) {
    if (row.State == TRowState::Modified)
      changes.push_back({TChange::TKind::Update, row.Values, *row.Original});
    else if (row.State == TRowState::Inserted)
      changes.push_back({TChange::TKind::Insert, row.Values, {}});
  }
  return changes;
}

void TQueryTableModel::ChangesWritten(size_t count) {
  // `count` is consumed in the order of Changes(): with 2 deletions and count 3, both deletions
  // are erased and then the first changed row becomes Unchanged.
  size_t deleted = std::min(count, FDeleted.size());
  FDeleted.erase(FDeleted.begin(), FDeleted.begin() + static_cast<std::ptrdiff_t>(deleted));
  count -= deleted;
  for (TRow& row : FRows) {
    if (count == 0) break;
    if (row.State == TRowState::Unchanged) continue;
    row.State = TRowState::Unchanged;
    row.Original.reset();
    --count;
  }
}
