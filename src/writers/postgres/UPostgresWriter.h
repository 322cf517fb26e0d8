// The PostgreSQL writer: multi-row inserts (or COPY, when the settings file asks for the loader)
// for Append and Replace, batches staged by COPY and applied set-based for Update and Upsert, each
// item in a transaction of its own. The transaction's time zone is UTC (set local: it ends with
// the transaction, and a lost connection cannot leave a later one without it), so that
// to_timestamp, which reads texts in the session's zone, hands a timestamp column exactly the
// time the text says, also on days of a clock change.
#pragma once

#include <string>

#include "writers/UUniDBWriter.h"

class TPostgresWriter : public TUniDBWriter {
 public:
  std::string ClassName() const override { return "TPostgresWriter"; }
  // Append and Replace: the settings file's mode ("values_array" unless it says "loader"), but
  // rows one by one when a binary large object column is written without the loader. Update, and
  // Upsert into a table with a unique index or primary key on its key: "staged" (set-based);
  // Upsert without one: one by one, with a notice saying why.
  void SetWriteMode() override;
  bool UsesItemTransaction() const override { return true; }
  void AfterBegin() override;
  std::unique_ptr<TDBWriteExecutor> NewExecutor() override;
};
