// Database object factories whose dictionary, and on request SQL executor, stand in for a server:
// table descriptions come from a function the test gives, so that table creation can be tested
// from descriptions a catalog would be hard to produce.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/UDBDictionary.h"
#include "database/UDBObjectFactory.h"
#include "database/USqlExecutor.h"

// A dictionary that describes tables by calling Describe; the other questions get empty answers.
class TDescribingDictionary : public TDBDictionary {
 public:
  std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema,
                                           const std::string& table) override {
    return Describe(schema, table);
  }
  std::string GetConnectionName() const override { return {}; }
  std::vector<std::string> GetSchemas() override { return {}; }
  std::string GetDefaultSchema() override { return {}; }
  std::vector<std::string> GetTables(const std::string&) override { return {}; }
  std::vector<std::string> GetViews(const std::string&) override { return {}; }
  TNameValueList GetDBFieldTypes(const std::string&, const std::string&) override { return {}; }

  std::function<std::unique_ptr<TTableInfo>(const std::string& schema, const std::string& table)>
      Describe;
};

// A factory of a kind (with its own logon and connection) whose dictionary is a describing one;
// statements run on Executor when one is set, else on the factory's own SQL executor.
class TStandInDBFactory : public TDBObjectFactory {
 public:
  explicit TStandInDBFactory(const std::string& kind) : TDBObjectFactory(kind) {}
  TDBDictionary& GetDBDictionary() override { return Dictionary; }
  TSqlExecutor& GetSqlExecutor() override {
    return Executor != nullptr ? *Executor : TDBObjectFactory::GetSqlExecutor();
  }

  TDescribingDictionary Dictionary;
  TSqlExecutor* Executor = nullptr;  // not owned
};
