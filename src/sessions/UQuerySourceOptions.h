// A query on the source database as the source of a conversion: the SQL text (which may be a
// script whose last statement gives the rows), its column selection, sample and reader.
#pragma once

#include <memory>
#include <string>

#include "sessions/USourceOptions.h"

class TSourceQueryOptions;
class TUniDBReader;

class TQuerySourceOptions : public TSourceOptions {
 public:
  TQuerySourceOptions();
  ~TQuerySourceOptions() override;

  // The column keys, then "Sql".
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
  std::string Describe() const override;
  std::string ClassName() const override { return "TQuerySourceOptions"; }

  void CreateTableStruct() override;
  void CreateReader() override;
  // Fills the structure by running the query text for its columns.
  void RefreshStruct() override;
  void PrepareReader() override;
  // The SQL text, or its first 80 characters and " ..." when it has 85 or more.
  std::string DescribeSource() const override;
  std::string SourceName() const override { return ItemName; }
  // A query is a single item.
  void SetItemName(const std::string&) override {}

  // The text given to the reader: trimmed, one trailing ";" removed.
  std::string ReaderSql() const;

  std::string GetSql() const;
  void SetSql(const std::string& sql);

 private:
  std::unique_ptr<TSourceQueryOptions> FQueryOptions;
  std::unique_ptr<TUniDBReader> FReader;
};
