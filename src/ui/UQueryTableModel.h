// The rows of an open query as a Qt table model. The query is read forward: the model asks for
// the next 50 rows only when the view scrolls to the end of what it has (canFetchMore/fetchMore),
// so a large result is never read whole. Edits are kept in the model as cached changes (rows
// changed, inserted and deleted) until they are written to the database.
#pragma once

#include <QAbstractTableModel>
#include <optional>
#include <string>
#include <vector>

#include "parsing/UFieldTypes.h"

class TUniQuery;

class TQueryTableModel : public QAbstractTableModel {
 public:
  static constexpr int FetchBlock = 50;

  using TValue = std::optional<std::string>;  // nullopt is NULL
  struct TColumn {
    std::string Name;
    TFieldType Type = ftUnknown;
  };
  enum class TRowState { Unchanged, Modified, Inserted };
  struct TRow {
    std::vector<TValue> Values;
    std::optional<std::vector<TValue>> Original;  // the values as read, once the row changed
    TRowState State = TRowState::Unchanged;
  };
  // A cached change as the writer needs it.
  struct TChange {
    enum class TKind { Insert, Update, Delete } Kind;
    std::vector<TValue> Values;    // the new values (insert, update)
    std::vector<TValue> Original;  // the values as read (update, delete)
  };

  explicit TQueryTableModel(QObject* parent = nullptr);
  ~TQueryTableModel() override;

  // Shows an open query (not owned) and reads its first rows; nullptr shows nothing.
  void SetQuery(TUniQuery* query);
  const std::vector<TColumn>& Columns() const { return FColumns; }
  int FetchedRows() const { return static_cast<int>(FRows.size()); }
  // Reads every remaining row (for commands that need all of them, such as copying a column).
  void FetchAll();
  TValue Value(int row, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
  void fetchMore(const QModelIndex& parent = QModelIndex()) override;

  // The record being edited or inserted; -1 while browsing.
  int EditingRow() const { return FEditRow; }
  // Puts a row into editing (the row edited before is posted first).
  void Edit(int row);
  // Ends the editing of the row: its changes stay cached.
  void Post();
  // Drops the changes made since the row went into editing; an inserted row disappears.
  void Cancel();
  // Inserts an empty row before `row` (at the end when row is past the last) and edits it.
  int Insert(int row);
  // Removes the row; unless it was inserted and never written, its deletion is cached.
  void Delete(int row);
  // Sets a cell of the row being edited; raises "Dataset not in edit or insert mode" otherwise.
  void SetFieldValue(int row, int column, const TValue& value);

  bool HasChanges() const;
  // The cached changes in order: deletions first, then changed and inserted rows.
  std::vector<TChange> Changes() const;
  // The first `count` changes of Changes() are now in the database.
  void ChangesWritten(size_t count);

  static bool IsMemo(TFieldType type);
  static bool IsBinary(TFieldType type);
  // A binary value as uppercase hexadecimal pairs without separators.
  static std::string HexText(const std::string& bytes);

 private:
  std::vector<TValue> ReadCurrentRow() const;
  void MarkChanged(int row);

  TUniQuery* FQuery = nullptr;
  std::vector<TColumn> FColumns;
  std::vector<TRow> FRows;
  std::vector<std::vector<TValue>> FDeleted;  // values as read of deleted rows
  int FEditRow = -1;
  std::optional<TRow> FBeforeEdit;
  bool FInserting = false;  // the edited row was inserted and not posted yet
};
