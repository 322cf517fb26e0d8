// Building and running the statements that write a grid's edits.
#include "ui/UQueryUpdater.h"

#include <cctype>

#include "dac/UUniConnection.h"
#include "dac/UUniError.h"
#include "dac/UUniQuery.h"
#include "database/UDBDictionary.h"
#include "database/UDBHelper.h"
#include "platform/UPlatformError.h"
#include "platform/UScopeGuard.h"
#include "platform/UStrings.h"

namespace {

// Quoted is true for a name that was quoted, so such a name never matches a keyword.
struct TToken {
  std::string Text;
  bool Quoted = false;
};

// The words, quoted names and punctuation of a statement at the top level (parenthesised parts
// are one "(" token); string literals and comments are left out.
std::vector<TToken> TopLevelTokens(const std::string& sql, TSqlDialect dialect) {
  std::vector<TToken> tokens;
  size_t pos = 0;
  int depth = 0;
  while (pos < sql.size()) {
    char c = sql[pos];
    // A double quote, or a bracket in SQL Server, opens a quoted name. Only top-level names are
    // kept: the outer characters are stripped and doubled closers are halved, so "a""b" gives a"b.
    if (c == '"' || (c == '[' && dialect == TSqlDialect::SqlServer)) {
      size_t end = SkipQuotedOrComment(sql, pos, dialect);
      if (depth == 0) {
        std::string inner = sql.substr(pos + 1, end - pos - 2);
        inner = ReplaceAll(inner, c == '"' ? "\"\"" : "]]", c == '"' ? "\"" : "]");
        tokens.push_back({inner, true});
      }
      pos = end;
      continue;
    }
    // Any other quote or comment is skipped whole. If the position does not move, the character
    // starts neither.
    size_t skipped = SkipQuotedOrComment(sql, pos, dialect);
    if (skipped != pos) {
      pos = skipped;
      continue;
    }
    // Only the outermost parenthesis becomes a token: "from (select ...) t" gives "(" and then t.
    if (c == '(') {
      if (depth++ == 0) tokens.push_back({"(", false});
      ++pos;
    } else if (c == ')') {
      // A stray ")" leaves the depth at zero rather than negative.
      if (depth > 0) --depth;
      ++pos;
    } else if (depth > 0 || std::isspace(static_cast<unsigned char>(c))) {
      ++pos;
    } else if (IsNameChar(c, dialect)) {
      size_t end = pos;
      while (end < sql.size() && IsNameChar(sql[end], dialect)) ++end;
      tokens.push_back({sql.substr(pos, end - pos), false});
      pos = end;
    } else {
      // Anything else is a one-character token, such as ".", "," or ";".
      tokens.push_back({std::string(1, c), false});
      ++pos;
    }
  }
  return tokens;
}

std::string NamePart(const TToken& token, TSqlDialect dialect) {
  // Unquoted PostgreSQL names are folded to lower case, so MyTable gives mytable; SQL Server names
  // are kept as written.
  if (token.Quoted || dialect == TSqlDialect::SqlServer) return token.Text;
  return LowerCase(token.Text);
}

bool IsKeyword(const TToken& token, const char* word) {
  return !token.Quoted && SameText(token.Text, word);
}

}  // namespace

bool FindUpdatingTable(const std::string& sql, TSqlDialect dialect, std::string& schema,
                       std::string& table) {
  std::vector<TToken> tokens = TopLevelTokens(sql, dialect);
  size_t from = 0;
  while (from < tokens.size() && !IsKeyword(tokens[from], "from")) ++from;
  // There is no FROM, or FROM is the last token.
  if (from + 1 >= tokens.size()) return false;
  size_t pos = from + 1;
  const TToken& first = tokens[pos];
  // A derived table has no single table to write to.
  if (first.Text == "(" && !first.Quoted) return false;
  std::vector<std::string> parts = {NamePart(first, dialect)};
  ++pos;
  // Dotted parts are collected: db.sch.tab gives three parts, and a fourth part is rejected.
  while (pos + 1 < tokens.size() && tokens[pos].Text == "." && !tokens[pos].Quoted) {
    parts.push_back(NamePart(tokens[pos + 1], dialect));
    pos += 2;
  }
  if (parts.size() > 3) return false;
  // What may follow one table: an alias, then the end of the FROM clause.
  if (pos < tokens.size() && IsKeyword(tokens[pos], "as"))
    pos += 2;
  else if (pos < tokens.size() && !tokens[pos].Quoted && tokens[pos].Text != ";" &&
           !IsKeyword(tokens[pos], "where") && !IsKeyword(tokens[pos], "order") &&
           !IsKeyword(tokens[pos], "group") && !IsKeyword(tokens[pos], "limit") &&
           !IsKeyword(tokens[pos], "offset") && !IsKeyword(tokens[pos], "join") &&
           !IsKeyword(tokens[pos], "inner") && !IsKeyword(tokens[pos], "left") &&
           !IsKeyword(tokens[pos], "right") && !IsKeyword(tokens[pos], "full") &&
           !IsKeyword(tokens[pos], "cross") && tokens[pos].Text != ",")
    ++pos;
  // After the optional alias, a comma, a join, a union or a group means more than one table or an
  // aggregated result. For example, "from t a join u" skips the alias a, reaches join and returns
  // false.
  if (pos < tokens.size()) {
    const TToken& next = tokens[pos];
    if (next.Text == "," || IsKeyword(next, "join") || IsKeyword(next, "inner") ||
        IsKeyword(next, "left") || IsKeyword(next, "right") || IsKeyword(next, "full") ||
        IsKeyword(next, "cross") || IsKeyword(next, "union") || IsKeyword(next, "group"))
      return false;
  }
  // With three parts the first one is dropped, leaving the last two as schema and table.
  table = parts.back();
  schema = parts.size() >= 2 ? parts[parts.size() - 2] : std::string();
  return !table.empty();
}

TQueryUpdater::TQueryUpdater(TUniConnection& connection, TDBDictionary& dictionary,
                             const std::string& sql,
                             const std::vector<TQueryTableModel::TColumn>& columns)
    : FConnection(connection), FDictionary(dictionary), FColumns(columns) {
  // Any provider whose name does not contain "sql server" is parsed as PostgreSQL.
  TSqlDialect dialect = ContainsText(connection.GetProviderName(), "sql server")
                            ? TSqlDialect::SqlServer
                            : TSqlDialect::PostgreSQL;
  std::string schema, table;
  if (!FindUpdatingTable(sql, dialect, schema, table))
    throw EQuillmoorError(
        "The result cannot be written back: the statement does not read exactly "
        "one table.");
  // An unqualified table is looked up in the dictionary's default schema.
  if (schema.empty()) schema = FDictionary.GetDefaultSchema();
  FQualifiedTable = FDictionary.GetQualifiedTableName(schema, table);
  std::unique_ptr<TTableInfo> info = FDictionary.GetTableInfo(schema, table);
  // An empty field list is taken to mean that the table does not exist.
  if (info->FieldNames.empty())
    throw EQuillmoorError("The result cannot be written back: table " + FQualifiedTable +
                          " was not found.");
  bool wholeKey = !info->PrimaryKey.Empty();
  for (const auto& [name, value] : info->PrimaryKey) {
    // Only entries whose BoolValue is true count as key columns. Each must appear in the result
    // under the exact same name; a key of (id, part) with part missing makes wholeKey false.
    if (!info->PrimaryKey.BoolValue(name)) continue;
    int found = -1;
    for (size_t i = 0; i < FColumns.size(); ++i)
      if (FColumns[i].Name == name) found = static_cast<int>(i);
    if (found < 0)
      wholeKey = false;
    else
      FKeyColumns.push_back(found);
  }
  // Memo and binary columns are left out because they cannot be compared reliably with "=".
  if (!wholeKey) {
    // Without the key every column that can be compared finds the row.
    FKeyColumns.clear();
    for (size_t i = 0; i < FColumns.size(); ++i)
      if (!TQueryTableModel::IsMemo(FColumns[i].Type) &&
          !TQueryTableModel::IsBinary(FColumns[i].Type))
        FKeyColumns.push_back(static_cast<int>(i));
  }
  // The only way to reach this is a result that has just memo and binary columns and no complete
  // key.
  if (FKeyColumns.empty())
    throw EQuillmoorError("The result cannot be written back: no column identifies its rows.");
}

std::string TQueryUpdater::WhereClause(
    const std::vector<TQueryTableModel::TValue>& original,
    std::vector<std::pair<std::string, TQueryTableModel::TValue>>& params,
    std::vector<TFieldType>& types) const {
  const TDBHelper& helper = FDictionary.GetDBHelper();
  std::string where;
  for (int column : FKeyColumns) {
    if (!where.empty()) where += " and ";
    std::string name = helper.QuoteName(FColumns[column].Name);
    // A NULL original uses "is null" because "= NULL" matches no row; it takes no parameter.
    if (!original[column]) {
      where += name + " is null";
      continue;
    }
    // Key parameters are named k plus the column index, so they cannot clash with the v parameters
    // of the SET list.
    std::string param = "k" + std::to_string(column);
    where += name + " = :" + param;
    params.emplace_back(param, original[column]);
    types.push_back(FColumns[column].Type);
  }
  return where;
}

long long TQueryUpdater::Run(
    const std::string& sql,
    const std::vector<std::pair<std::string, TQueryTableModel::TValue>>& params,
    const std::vector<TFieldType>& types) {
  TUniQuery query(&FConnection);
  query.SetSQL(sql);
  for (size_t i = 0; i < params.size(); ++i) {
    TUniParam& param = query.ParamByName(params[i].first);
    // Binary parameters are bound as blob bytes, and a NULL binary value clears the parameter.
    // Every other value goes through SetAsValueText, which also receives nullopt.
    if (TQueryTableModel::IsBinary(types[i])) {
      param.SetDataType(ftBlob);
      if (params[i].second)
        param.SetAsBytes(*params[i].second);
      else
        param.Clear();
    } else {
      param.SetAsValueText(params[i].second);
    }
  }
  query.ExecSQL();
  // The affected-row count lets Apply check that exactly one row matched.
  return query.RowsAffected();
}

void TQueryUpdater::Apply(const TQueryTableModel::TChange& change) {
  const TDBHelper& helper = FDictionary.GetDBHelper();
  std::vector<std::pair<std::string, TQueryTableModel::TValue>> params;
  std::vector<TFieldType> types;
  std::string sql;
  using TKind = TQueryTableModel::TChange::TKind;
  if (change.Kind == TKind::Insert) {
    std::string names, values;
    for (size_t i = 0; i < FColumns.size(); ++i) {
      // When every value is NULL, the statement becomes "default values".
      if (!change.Values[i]) continue;  // left to the column's default
      if (!names.empty()) {
        names += ", ";
        values += ", ";
      }
      names += helper.QuoteName(FColumns[i].Name);
      values += ":v" + std::to_string(i);
      params.emplace_back("v" + std::to_string(i), change.Values[i]);
      types.push_back(FColumns[i].Type);
    }
    sql = names.empty()
              ? "insert into " + FQualifiedTable + " default values"
              : "insert into " + FQualifiedTable + " (" + names + ") values (" + values + ")";
    // Inserts run without their own transaction and without a row-count check.
    Run(sql, params, types);
    return;
  }
  if (change.Kind == TKind::Update) {
    std::string assignments;
    for (size_t i = 0; i < FColumns.size(); ++i) {
      // Only the columns that differ from the values as read are assigned. If none differ, nothing
      // is executed.
      if (change.Values[i] == change.Original[i]) continue;
      if (!assignments.empty()) assignments += ", ";
      assignments += helper.QuoteName(FColumns[i].Name) + " = :v" + std::to_string(i);
      params.emplace_back("v" + std::to_string(i), change.Values[i]);
      types.push_back(FColumns[i].Type);
    }
    if (assignments.empty()) return;
    sql = "update " + FQualifiedTable + " set " + assignments;
  } else {
    sql = "delete from " + FQualifiedTable;
  }
  // Rows are located by their values as read, so a row that someone else changed in between is not
  // found.
  sql += " where " + WhereClause(change.Original, params, types);
  // In a transaction of its own, so that a statement that would hit more than one row changes
  // nothing.
  const char* what = change.Kind == TKind::Update ? "Update" : "Delete";
  FConnection.StartTransaction();
  long long rows = 0;
  {
    // If Run throws, the transaction is rolled back and the database's error propagates.
    auto rollbackOnFailure = OnScopeFailure([this] { FConnection.Rollback(); });
    rows = Run(sql, params, types);
  }
  // Only an exact single-row hit is committed.
  if (rows == 1) {
    FConnection.Commit();
    return;
  }
  // Both zero rows and several rows roll back before the error is raised.
  FConnection.Rollback();
  if (rows == 0)
    throw EQuillmoorError(std::string(what) +
                          " failed: the row was not found (changed by another user?).");
  throw EQuillmoorError(std::string(what) + " would change " + std::to_string(rows) +
                        " rows: the columns of the result do not identify one row.");
}
