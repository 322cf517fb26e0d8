// Kind selectors and name quoting for the schema layer (see USchemaDialect.h).
#include "schema/USchemaDialect.h"

#include "platform/UStrings.h"

// Matches substrings of the lower-cased text, and the first match wins, so any text containing
// "postgres" is PostgreSQL. An unmatched text is returned lower-cased, which is how "MsSql" still
// gives "mssql".
std::string DBTypeSelector(const std::string& kind) {
  std::string lower = LowerCase(kind);
  if (lower.find("postgres") != std::string::npos) return "postgres";
  if (lower.find("sql server") != std::string::npos) return "mssql";
  if (lower.find("mysql") != std::string::npos) return "mysql";
  if (lower.find("sqlite") != std::string::npos) return "sqlite";
  if (lower.find("dbf") != std::string::npos) return "dbf";
  return lower;
}

// Only doubles the quotes; the caller encloses the result, for example O'Hara becomes O''Hara.
std::string TSchemaDialect::EscapeString(const std::string& text) const {
  return ReplaceAll(text, "'", "''");
}

// Blanks are trimmed from both names. For SQL Server, (" dbo ", "T") gives [dbo].[T], and a blank
// schema gives just [T].
std::string TSchemaDialect::GetQualifiedTableName(const std::string& schema,
                                                  const std::string& table) const {
  std::string qualified = QuoteName(TrimBlanks(table));
  std::string trimmedSchema = TrimBlanks(schema);
  if (!trimmedSchema.empty()) qualified = QuoteName(trimmedSchema) + "." + qualified;
  return qualified;
}

namespace {

class TPlainDialect : public TSchemaDialect {
 public:
  std::string QuoteName(const std::string& name) const override { return name; }
  std::string GetClobTypeNames() const override { return "CLOB"; }
};

class TMsSqlDialect : public TSchemaDialect {
 public:
  std::string QuoteName(const std::string& name) const override {
    // A '[' anywhere in the name counts as already quoted.
    return name.find('[') != std::string::npos ? name : "[" + name + "]";
  }
  std::string GetClobTypeNames() const override { return "[N]TEXT, [N]VARCHAR(MAX)"; }
};

class TPostgresDialect : public TSchemaDialect {
 public:
  std::string QuoteName(const std::string& name) const override {
    // A '"' anywhere in the name counts as already quoted.
    return name.find('"') != std::string::npos ? name : "\"" + name + "\"";
  }
  std::string GetClobTypeNames() const override { return "TEXT"; }
};

}  // namespace

// MySQL, SQLite, DBF and any unknown kind all get the plain dialect: names unquoted, with CLOB as
// the long-text type.
std::unique_ptr<TSchemaDialect> NewSchemaDialect(const std::string& kind) {
  std::string selector = DBTypeSelector(kind);
  if (selector == "mssql") return std::make_unique<TMsSqlDialect>();
  if (selector == "postgres") return std::make_unique<TPostgresDialect>();
  return std::make_unique<TPlainDialect>();
}
