// copy-check: prints, for each table pair, the rows on each side and whether every value of the
// copy equals the source's, comparing value by value in canonical form (see ValueCanon.h). Rows
// are matched after sorting both sides by their canonical texts, so no key is needed.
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

#include "ValueCanon.h"
#include "dac/UUniConnection.h"
#include "dac/UUniField.h"
#include "dac/UUniQuery.h"
#include "database/UDBHelper.h"
#include "database/UDBObjectFactory.h"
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

struct TTableRows {
  std::vector<std::string> Columns;
  std::vector<std::vector<std::string>> Rows;
};

// Every row of the table, canonical against the other side's column types.
std::unique_ptr<TUniQuery> OpenTable(TUniConnection& connection, const std::string& kind,
                                     const std::string& qualified) {
  auto helper = TDBObjectFactory::NewDBHelper(kind);
  std::string schema = TextBefore(qualified, ".");
  std::string table = qualified.find('.') != std::string::npos ? TextAfter(qualified, ".") : "";
  if (table.empty()) std::swap(schema, table);
  auto query = std::make_unique<TUniQuery>(&connection);
  query->SetParamCheck(false);
  // Values are compared as stored: the blanks that pad a fixed-length text are part of it.
  query->Options.TrimFixedChar = false;
  query->SetSQL("select * from " + helper->GetQualifiedTableName(schema, table));
  query->Open();
  return query;
}

std::string Shown(const std::string& value) {
  std::string text;
  for (char c : value.substr(0, 70)) {
    if (c == '\r')
      text += "\\r";
    else if (c == '\n')
      text += "\\n";
    else if (c == '\t')
      text += "\\t";
    else
      text += c;
  }
  return value.size() > 70 ? text + "..." : text;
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
    std::printf("%-34s %-30s %12s %12s  %s\n", "Source table", "Target table", "Source rows",
                "Target rows", "Values");
    for (const auto& [sourceTable, targetTable] : pairs) {
      auto left = OpenTable(*sourceConnection, "MsSql", sourceTable);
      auto right = OpenTable(*targetConnection, "Postgres", targetTable);
      int columns = std::min(left->FieldCount(), right->FieldCount());
      std::vector<TColumnPair> kinds;
      for (int c = 0; c < columns; ++c)
        kinds.push_back(PairColumns(left->Fields(c), right->Fields(c)));
      auto readAll = [&](TUniQuery& query) {
        std::vector<std::vector<std::string>> rows;
        for (; !query.Eof(); query.Next()) {
          std::vector<std::string> row;
          for (int c = 0; c < columns; ++c) row.push_back(Canonical(query.Fields(c), kinds[c]));
          rows.push_back(std::move(row));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
      };
      auto leftRows = readAll(*left);
      auto rightRows = readAll(*right);
      std::string verdict = "every value equal";
      std::string detail;
      bool different = true;
      if (left->FieldCount() != right->FieldCount()) {
        verdict = "DIFFERENT column count (" + std::to_string(left->FieldCount()) + " / " +
                  std::to_string(right->FieldCount()) + ")";
      } else if (leftRows.size() != rightRows.size()) {
        verdict = "DIFFERENT row count";
      } else {
        size_t differing = 0;
        for (size_t r = 0; r < leftRows.size(); ++r)
          for (int c = 0; c < columns; ++c) {
            if (leftRows[r][c] != rightRows[r][c]) {
              if (++differing == 1)
                detail = "    first difference: column " + left->Fields(c).GetFieldName() +
                         ": source " + Shown(leftRows[r][c]) + " | target " +
                         Shown(rightRows[r][c]) + "\n";
            }
          }
        different = differing > 0;
        if (different) verdict = "DIFFERENT: " + std::to_string(differing) + " values";
      }
      if (different) result = 1;
      std::printf("%-34s %-30s %12zu %12zu  %s\n%s", sourceTable.c_str(), targetTable.c_str(),
                  leftRows.size(), rightRows.size(), verdict.c_str(), detail.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "copy-check: %s\n", e.what());
    return 2;
  }
  return result;
}
