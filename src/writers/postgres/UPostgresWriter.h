// The PostgreSQL writer: multi-row inserts (or COPY, when the settings file asks for the loader)
// for Append and Replace, batches staged by COPY and applied set-based for Update and Upsert. It
// writes with the session's time zone set to UTC, so that to_timestamp, which reads texts in the
// session's zone, hands a timestamp column exactly the time the text says, also on days of a clock
// change.
#pragma once

#include <optional>
#include <string>

#include "writers/UUniDBWriter.h"

class TPostgresWriter : public TUniDBWriter {
 public:
  ~TPostgresWriter() override;

  void BeforeWork() override;
  void AfterWork() override;
  std::string ClassName() const override { return "TPostgresWriter"; }
  // Append and Replace: the settings file's mode ("values_array" unless it says "loader"), but
  // rows one by one when a binary large object column is written without the loader. Update, and
  // Upsert into a table with a unique index or primary key on its key: "staged" (set-based);
  // Upsert without one: one by one, with a notice saying why.
  void SetWriteMode() override;
  std::unique_ptr<TDBWriteExecutor> NewExecutor() override;

 private:
  void UseUtcTimeZone();
  void RestoreTimeZone();
  std::optional<std::string> FSavedTimeZone;
};
