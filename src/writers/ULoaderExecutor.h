// The bulk-load strategy: rows go to the table through the data-access layer's loader (COPY on
// PostgreSQL) in loads of 2000 rows. Every value is converted by its field's type into the text
// the server reads (or the bytes of a binary column). When the server refuses a load, its rows
// are loaded again in halves, a refused half in halves again, so that only the rows that fail on
// their own are lost; the load then raises ERowsRefused naming each of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dac/UDacConnection.h"
#include "writers/UDBWriteExecutor.h"
#include "writers/UInlineRow.h"
#include "writers/USqlTemplate.h"

class TUniLoader;

class TLoaderExecutor : public TDBWriteExecutor {
 public:
  TLoaderExecutor();
  ~TLoaderExecutor() override;

  void Start() override;
  void Finish() override;
  void Execute(int recordIndex) override;
  void SetValue(int recordIndex, int valueIndex, const TValueText& text) override;
  void BeginRow() override;

  // Loads sent so far in this run (for tests and benchmarks).
  int LoadsSent() const { return FLoadsSent; }

 private:
  // The value as the loader takes it: NULL, the server's text, or a binary column's bytes.
  void Convert(int valueIndex, const TValueText& text, TLoaderValue& out);
  // Writes the current row into the open load (opening one when none is open).
  void SendCurrentRow();
  // Ends the current load; when the server refused it, its rows are sought out in halves.
  void Load();
  // Loads rows [first, first + count) of the current load again.
  void LoadRows(size_t first, size_t count);
  void FindRefusedRows();

  std::unique_ptr<TUniLoader> FLoader;
  std::vector<std::vector<TValueText>> FRowValues;  // the current load's rows as they came
  std::vector<int> FRowRecords;                     // their record indexes
  std::vector<TLoaderValue> FCurrent;
  std::vector<TValueText> FCurrentValues;
  size_t FPendingRows = 0;
  bool FLoadOpen = false;    // a load has been opened and takes rows
  bool FLoadFailed = false;  // the current load failed on the client side: rows wait for the retry
  std::string FLoadError;    // why the current load failed
  TSqlTemplate FInsert;
  int FLoadsSent = 0;
};
