// copy-check: prints, for each table pair, the rows on each side and whether every value of the
// copy equals the source's. The comparison is the program's own verification (engine/
// UCopyVerifier.h): canonical forms of database/UValueCanon.h, order-independent digests of both
// sides streamed with flat memory, and, when the target table has a primary key, the first
// differing key and column. Columns are paired by position.
//
//   copy-check --mssql-database DB --pg-database DB [--mssql-host H --mssql-port P ...]
//              source_schema.table=target_schema.table ...
// Server addresses default to the QM_TDS_* and QM_PG_* environment variables of the test services.
// Exit code 0 when every pair matches, 1 when some value or row count differs, 2 on errors.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dac/UUniConnection.h"
#include "dac/UUniField.h"
#include "dac/UUniQuery.h"
#include "database/UDBDictionary.h"
#include "database/UDBHelper.h"
#include "database/UDBObjectFactory.h"
#include "engine/UCopyVerifier.h"
#include "platform/UStrings.h"

namespace {

struct TSide {
  std::string Kind;  // "MsSql" or "Postgres"
  std::map<std::string, std::string> Settings;
};

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::unique_ptr<TUniConnection> Connect(const TSide& side) {
  auto connection = TDBObjectFactory::NewConnection(side.Kind);
  connection->SetServer(side.Settings.at("host"));
  connection->SetPort(std::atoi(side.Settings.at("port").c_str()));
  connection->SetUsername(side.Settings.at("user"));
  connection->SetPassword(side.Settings.at("password"));
  connection->SetDatabase(side.Settings.at("database"));
  connection->SpecificOptions().SetValue("Authentication", "auServer");
  connection->SpecificOptions().SetValue("TimeZone", "UTC");
  connection->Open();
  return connection;
}

// "schema.table" as its parts; a name without a schema is the table alone.
std::pair<std::string, std::string> SchemaAndTable(const std::string& qualified) {
  if (qualified.find('.') == std::string::npos) return {"", qualified};
  return {TextBefore(qualified, "."), TextAfter(qualified, ".")};
}

// The column names of a table, from an empty select.
std::vector<std::string> ColumnNames(TUniConnection& connection, const std::string& kind,
                                     const std::string& schema, const std::string& table) {
  auto helper = TDBObjectFactory::NewDBHelper(kind);
  TUniQuery query(&connection);
  query.SetParamCheck(false);
  query.SetSQL("select * from " + helper->GetQualifiedTableName(schema, table) + " where 1=0");
  query.Open();
  return query.FieldNames();
}

int Usage() {
  std::fprintf(stderr,
               "usage: copy-check --mssql-database DB --pg-database DB [--mssql-host H] "
               "[--mssql-port P] [--mssql-user U] [--mssql-password W] [--pg-host H] ... "
               "schema.table=schema.table ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  TSide source{"MsSql",
               {{"host", Env("QM_TDS_HOST")},
                {"port", Env("QM_TDS_PORT")},
                {"user", Env("QM_TDS_USER")},
                {"password", Env("QM_TDS_PASSWORD")},
                {"database", Env("QM_TDS_DATABASE")}}};
  TSide target{"Postgres",
               {{"host", Env("QM_PG_HOST")},
                {"port", Env("QM_PG_PORT")},
                {"user", Env("QM_PG_USER")},
                {"password", Env("QM_PG_PASSWORD")},
                {"database", Env("QM_PG_DATABASE")}}};
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (StartsText("--mssql-", arg) && i + 1 < argc) {
      source.Settings[arg.substr(8)] = argv[++i];
    } else if (StartsText("--pg-", arg) && i + 1 < argc) {
      target.Settings[arg.substr(5)] = argv[++i];
    } else if (arg.find('=') != std::string::npos) {
      pairs.emplace_back(TextBefore(arg, "="), TextAfter(arg, "="));
    } else {
      return Usage();
    }
  }
  if (pairs.empty()) return Usage();

  int result = 0;
  try {
    auto sourceConnection = Connect(source);
    auto targetConnection = Connect(target);
    auto dictionary = TDBObjectFactory::NewDBDictionary(targetConnection.get());
    auto sourceHelper = TDBObjectFactory::NewDBHelper("MsSql");
    std::printf("%-34s %-30s %12s %12s  %s\n", "Source table", "Target table", "Source rows",
                "Target rows", "Values");
    for (const auto& [sourceTable, targetTable] : pairs) {
      auto [sourceSchema, sourceName] = SchemaAndTable(sourceTable);
      auto [targetSchema, targetName] = SchemaAndTable(targetTable);
      std::vector<std::string> left =
          ColumnNames(*sourceConnection, "MsSql", sourceSchema, sourceName);
      std::vector<std::string> right =
          ColumnNames(*targetConnection, "Postgres", targetSchema, targetName);
      TCopyVerifyPlan plan;
      plan.SourceConnection = sourceConnection.get();
      plan.SourceSql =
          "select * from " + sourceHelper->GetQualifiedTableName(sourceSchema, sourceName);
      plan.TargetConnection = targetConnection.get();
      plan.TargetSchema = targetSchema;
      plan.TargetTable = targetName;
      for (size_t c = 0; c < std::min(left.size(), right.size()); ++c)
        plan.Columns.push_back({static_cast<int>(c), right[c], "", ""});
      if (auto info = dictionary->GetTableInfo(targetSchema, targetName))
        for (const auto& [column, flag] : info->PrimaryKey) plan.KeyColumns.push_back(column);
      TCopyVerifyResult verified = TCopyVerifier::Verify(plan);
      std::string verdict = "every value equal";
      bool different = !verified.Equal || left.size() != right.size();
      if (left.size() != right.size())
        verdict = "DIFFERENT column count (" + std::to_string(left.size()) + " / " +
                  std::to_string(right.size()) + ")";
      else if (!verified.Equal)
        verdict = "DIFFERENT";
      if (different) result = 1;
      std::printf("%-34s %-30s %12lld %12lld  %s\n", sourceTable.c_str(), targetTable.c_str(),
                  verified.SourceRows, verified.TargetRows, verdict.c_str());
      if (!verified.Equal) std::printf("    %s\n", verified.Text.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "copy-check: %s\n", e.what());
    return 2;
  }
  return result;
}
