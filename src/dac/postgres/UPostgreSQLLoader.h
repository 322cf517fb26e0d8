// Bulk loading into a PostgreSQL table with COPY ... FROM STDIN, text or binary format. Rows are
// encoded into a buffer that is sent whenever it passes 256 KB, so the table is never held whole.
#pragma once

#include <libpq-fe.h>

#include <string>
#include <vector>

#include "dac/UDacConnection.h"

class TPostgreSQLConnection;

class TPostgreSQLLoader : public TDacLoader {
 public:
  TPostgreSQLLoader(TPostgreSQLConnection& connection, const TLoaderSettings& settings);
  ~TPostgreSQLLoader() override;

  std::vector<std::string> ColumnNames() const override;
  void WriteRow(const std::vector<TLoaderValue>& values) override;
  long long Finish() override;
  void Abort() override;
  bool IsBinary() const override { return FBinary; }

 private:
  struct TColumn {
    std::string Name;
    Oid Type = 0;
  };
  void ReadColumns(const TLoaderSettings& settings);
  void Send(bool force);
  void AppendTextValue(const TLoaderValue& value, Oid type);
  void AppendBinaryRow(const std::vector<TLoaderValue>& values);

  TPostgreSQLConnection& FConnection;
  std::vector<TColumn> FColumns;
  bool FBinary = false;
  bool FActive = false;
  std::string FBuffer;
};
