// The database writer over the data-access layer: it carries out the load types (Append, Replace
// with the table emptied first, Update and Upsert on the update key), chooses a write mode and
// hands every row to the write strategy of that mode; where the destination has transactions an
// item writes all or nothing (UWriteTransaction.h).
#pragma once

#include <memory>
#include <string>

#include "writers/UDBWriter.h"

class TUniQuery;
class TDBWriteExecutor;
class TWriteTransaction;

class TUniDBWriter : public TDBWriter {
 public:
  TUniDBWriter();
  ~TUniDBWriter() override;

  // Begins the item's transaction (where the destination has them), empties the table for a
  // Replace (unless the run continues an earlier one), chooses the strategy and starts it. Fails
  // with "FieldNames is not init." when there are no write fields; a failure rolls back.
  void BeforeWork() override;
  // Finishes the strategy (the last batch), then AfterFinish, then commits (also when rows of the
  // last batch were refused: ERowsRefused is raised after the commit). Any other failure rolls
  // back.
  void AfterWork() override;
  // Finishes the strategy (the last batch); the transaction stays open for AfterWork.
  void FinishWork() override;
  bool AbortWork() override;
  void BeginRecord() override;
  void SetValue(int fieldIndex, const TValueText& value) override;
  void Write() override;
  // True unless rows are written one by one.
  bool HasFailedRowText() const override { return FWriteMode != "one_by_one"; }
  std::string GetFailedRowText() const override;
  // "To Table: " + the qualified table name.
  std::string GetDesc() const override;
  std::vector<std::string> TakeNotices() override;
  void SetRefusalsAllowed(int count) override;
  std::string ClassName() const override { return "TUniDBWriter"; }
  void SetConnection(TUniConnection* connection) override;

  // Sets the write mode for this run ("one_by_one" here).
  virtual void SetWriteMode() { FWriteMode = "one_by_one"; }
  // True when the items write in a transaction of their own (PostgreSQL).
  virtual bool UsesItemTransaction() const { return false; }
  // Settings of the transaction, made right after it began.
  virtual void AfterBegin() {}
  // The strategy of the write mode.
  virtual std::unique_ptr<TDBWriteExecutor> NewExecutor();
  virtual void BeforeClear() {}
  virtual void AfterClear() {}
  virtual void AfterFinish() {}

  const std::string& WriteMode() const { return FWriteMode; }
  // The strategy of the current run (none outside BeforeWork .. AfterWork).
  TDBWriteExecutor* Executor() const { return FExecutor.get(); }

 protected:
  // Truncates the table for a Replace, else deletes its rows; fails with the delete statement and
  // the server's message when both are refused.
  void ClearDestination();
  // Raises, naming the table, when the table lacks one of the written fields.
  void CheckFields(TUniConnection& connection);
  std::string LoadTypeLower() const;

  std::unique_ptr<TUniQuery> FQuery;
  std::string FWriteMode = "one_by_one";
  int FRecordCounter = 0;
  bool FStop = false;
  std::unique_ptr<TDBWriteExecutor> FExecutor;
  std::unique_ptr<TWriteTransaction> FTransaction;
  bool FUndoable = false;          // this work began a transaction that has not committed
  std::string FLastFailedRowText;  // of a last batch that failed in AfterWork
  std::vector<std::string> FNotices;
};
