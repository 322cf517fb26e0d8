// The bulk-load strategy: rows go to the table through the data-access layer's loader (COPY on
// PostgreSQL) in loads of 20,000 rows (fewer when their values are large): each load is a COPY
// of its own inside a savepoint, and at 2,000 rows a load the server spent about a sixth of its
// time starting and ending them. Every value is converted by its field's type into the text the
// server reads (or the bytes of a binary column) as it arrives, and each row streams to the server
// at once. The load is binary where every column's type reads the same in binary as in text, text
// otherwise. When the server refuses a load, its rows are loaded again in halves, a refused half in
// halves again, so that only the rows that fail on their own are lost; the load then raises
// ERowsRefused naming each of them. Rows move without an allocation per value.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dac/UDacConnection.h"
#include "writers/UDBWriteExecutor.h"
#include "writers/UPendingRows.h"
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
  // The loads of this run went in binary form (for tests and benchmarks).
  bool SendsBinary() const { return FSentBinary; }

 protected:
  // The table the rows are loaded into and its columns, in value order; the statement a refused
  // row is written with on its own.
  virtual std::string LoadTable();
  virtual std::vector<std::string> LoadColumns();
  virtual TSqlTemplate RowStatement();
  // Rows a load takes at most.
  virtual int RowsPerLoad() const { return 20000; }
  // Ends the current load (the server stores its rows); when the server refused it, its rows are
  // sought out in halves, a single row written with RowStatement.
  virtual void Load();
  // The loader's value for a write field's text: NULL, the server's text, or a binary column's
  // bytes.
  void Convert(int valueIndex, const TValueText& text, TLoaderValue& out);
  // Rows written since the last load and not yet confirmed by the server.
  const TPendingRows& Pending() const { return FPending; }
  // Values the loader puts before the write fields of every row (none here).
  virtual size_t LeadingColumns() const { return 0; }
  virtual void SetLeadingValues(std::vector<TLoaderValue>& row, int recordIndex) {}
  // Runs before each load opens; a failure fails the load.
  virtual void BeforeLoadOpens() {}
  // Ends the open load; false when the server refused it (the load is then aborted and
  // LoadError says why).
  bool FinishLoad();
  const std::string& LoadError() const { return FLoadError; }
  void SetLoadError(const std::string& error) { FLoadError = error; }
  // Loads rows [first, first + count) of the pending rows again, in a load of their own.
  void LoadRows(size_t first, size_t count);
  // The pending rows were refused: they are sought out in halves, each send of several rows made
  // by sendRows (a single row goes by RowStatement).
  void FindPendingRefused(const TSendRows& sendRows, bool stopAtLimit = false);
  void ForgetPending();

 private:
  // Writes the current row into the open load (opening one when none is open).
  void SendCurrentRow();
  // A value the binary form cannot carry: the load starts again in text with the rows so far.
  void ResendInText(const std::string& reason);
  void PostRow(std::vector<TLoaderValue>& row);

  std::unique_ptr<TUniLoader> FLoader;
  TPendingRows FPending;
  std::vector<TValueSlot> FCurrentValues;  // the current row as it came
  std::vector<char> FCurrentSet;
  std::vector<TLoaderValue> FCurrent;  // the current row converted (leading values first)
  bool FLoadOpen = false;              // a load has been opened and takes rows
  bool FLoadFailed = false;  // the current load failed on the client side: rows wait for the retry
  std::string FLoadError;    // why the current load failed
  bool FSentBinary = false;
  TSqlTemplate FRowStatement;

 protected:
  int FLoadsSent = 0;
};
