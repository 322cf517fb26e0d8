// The PostgreSQL writer: multi-row inserts (or COPY, when the settings file asks for the loader)
// for Append and Replace, one statement per row for Update and Upsert. It writes with the
// session's time zone set to UTC, so that to_timestamp, which reads texts in the session's zone,
// hands a timestamp column exactly the time the text says, also on days of a clock change.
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
  // rows one by one when a binary large object column is written without the loader; anything
  // else one by one.
  void SetWriteMode() override;

 private:
  void UseUtcTimeZone();
  void RestoreTimeZone();
  std::optional<std::string> FSavedTimeZone;
};
