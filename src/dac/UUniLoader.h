// Bulk loading of rows into one table. Open starts the load, PutColumnData fills the values of the
// current row (unset values are NULL), PostRow hands the row on, Finish ends the load and reports
// the rows the server took. Rows are streamed to the server as they come. On PostgreSQL the load
// is one COPY ... FROM STDIN in text format, or in binary format when BinaryFormat is set; a
// failing row (a constraint, a bad value) fails the whole load at Finish.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dac/UDacConnection.h"
#include "dac/UUniConnection.h"
#include "platform/UValueText.h"

class TUniLoader : public TUniConnectionClient {
 public:
  explicit TUniLoader(TUniConnection* connection = nullptr) { SetConnection(connection); }
  ~TUniLoader() override;

  void SetConnection(TUniConnection* connection);
  void ConnectionClosing() override { Abort(); }
  void ConnectionDestroyed() override {
    Abort();
    FConnection = nullptr;
  }
  void SetTableName(const std::string& name) { FTableName = name; }  // as written in SQL
  const std::string& GetTableName() const { return FTableName; }
  // Column names to load, in value order; empty loads every column of the table in table order.
  void SetColumns(std::vector<std::string> columns) { FColumns = std::move(columns); }
  void SetBinaryFormat(bool value) { FBinaryFormat = value; }
  // Each load is binary when every column's type reads the same in binary as in text, text
  // otherwise; a value binary cannot carry fails the row with ELoaderFormatError.
  void SetBinaryWhereExact(bool value) { FBinaryWhereExact = value; }
  // The open load sends binary values.
  bool Binary() const { return FLoader && FLoader->IsBinary(); }

  void Open();
  bool Active() const { return FLoader != nullptr; }
  const std::vector<std::string>& ColumnNames() const { return FColumnNames; }
  void PutColumnData(int column, const TValueText& value);
  void PutColumnBytes(int column, std::string bytes);  // raw bytes for a binary column
  void PostRow();
  // Writes a whole row as given (one value per column), bypassing PutColumnData.
  void WriteRow(const std::vector<TLoaderValue>& values);
  long long Finish();
  void Abort();

 private:
  TLoaderValue& Value(int column);

  TUniConnection* FConnection = nullptr;
  std::string FTableName;
  std::vector<std::string> FColumns;
  bool FBinaryFormat = false;
  bool FBinaryWhereExact = false;
  std::unique_ptr<TDacLoader> FLoader;
  std::vector<std::string> FColumnNames;
  std::vector<TLoaderValue> FRow;
};
