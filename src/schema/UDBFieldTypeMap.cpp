// Column type translation between database kinds through the generic type vocabulary.
#include "schema/UDBFieldTypeMap.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "dac/UUniConnection.h"
#include "database/UDBFactoryStore.h"
#include "database/UDBObjectFactory.h"
#include "database/UDBTypeNames.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"

namespace {

using TEntries = std::vector<std::pair<const char*, const char*>>;

// Entries keep the table's order.
TNameValueList ListOf(const TEntries& entries) {
  TNameValueList list;
  for (const auto& [name, value] : entries) list.Add(name, value);
  return list;
}

// SQL Server types to generic types. The "(MAX)" entries are keys of their own because ConvertType
// keeps the bracket for max types.
const TEntries kMsSqlSource = {{"bigint", "bigint"},
                               {"binary", "raw"},
                               {"bit", "bit"},
                               {"char", "char"},
                               {"date", "date"},
                               {"datetime", "datetime"},
                               {"datetime2", "timestamp"},
                               {"datetimeoffset", "timestamptz"},
                               {"decimal", "decimal"},
                               {"float", "float"},
                               {"image", "blob"},
                               {"int", "int"},
                               {"money", "money"},
                               {"nchar", "nchar"},
                               {"ntext", "nclob"},
                               {"numeric", "numeric"},
                               {"nvarchar", "nvarchar"},
                               {"nvarchar(MAX)", "nclob"},
                               {"real", "real"},
                               {"rowversion", "raw"},
                               {"smalldatetime", "datetime"},
                               {"smallint", "int"},
                               {"smallmoney", "money"},
                               {"sql_variant", "other"},
                               {"text", "clob"},
                               {"time", "time"},
                               {"timestamp", "raw"},
                               {"tinyint", "int"},
                               {"uniqueidentifier", "varchar"},
                               {"varbinary", "blob"},
                               {"varbinary(MAX)", "blob"},
                               {"varchar", "varchar"},
                               {"varchar(MAX)", "clob"},
                               {"xml", "xml"}};

// PostgreSQL types to generic types. Lookups use the lower-cased name without its bracketed
// parameters.
const TEntries kPostgresSource = {{"smallint", "int"},
                                  {"integer", "int"},
                                  {"bigint", "bigint"},
                                  {"serial", "int"},
                                  {"bigserial", "bigint"},
                                  {"decimal", "decimal"},
                                  {"numeric", "numeric"},
                                  {"real", "real"},
                                  {"double", "double"},
                                  {"char", "nchar"},
                                  {"varchar", "nvarchar"},
                                  {"character varying", "nvarchar"},
                                  {"interval", "varchar"},
                                  {"date", "date"},
                                  {"time", "time"},
                                  {"timestamp", "timestamp"},
                                  {"timestamp without time zone", "timestamp"},
                                  {"timestamp with time zone", "timestamp"},
                                  {"boolean", "bit"},
                                  {"bit", "raw"},
                                  {"bit varying", "raw"},
                                  {"xml", "xml"},
                                  {"text", "clob"},
                                  {"bytea", "blob"},
                                  {"cidr", "varchar"},
                                  {"inet", "varchar"},
                                  {"macaddr", "varchar"}};

const TEntries kAccessSource = {
    {"varchar", "nvarchar"}, {"longchar", "nclob"},      {"byte", "int"},
    {"integer", "bigint"},   {"counter", "bigint"},      {"real", "real"},
    {"double", "double"},    {"numeric", "numeric"},     {"currency", "money"},
    {"guid", "varchar"},     {"datetime", "datetime"},   {"date", "date"},
    {"time", "time"},        {"timestamp", "timestamp"}, {"bit", "bit"},
    {"longbinary", "blob"},  {"binary", "raw"}};

// Oracle types to generic types. ConvertType turns "number" with scale 0 or no precision into
// bigint before this table is used.
const TEntries kOracleSource = {
    {"binary_double", "double"}, {"binary_float", "float"}, {"long", "blob"},
    {"long raw", "clob"},        {"blob", "blob"},          {"clob", "clob"},
    {"nclob", "nclob"},          {"char", "char"},          {"nchar", "nchar"},
    {"varchar2", "varchar"},     {"nvarchar2", "nvarchar"}, {"date", "datetime"},
    {"timestamp", "timestamp"},  {"number", "decimal"},     {"raw", "raw"}};

const TEntries kMySqlSource = {{"bigint", "bigint"},     {"binary", "raw"},
                               {"bit", "bit"},           {"blob", "blob"},
                               {"bool", "bit"},          {"boolean", "bit"},
                               {"char", "nchar"},        {"date", "date"},
                               {"datetime", "datetime"}, {"decimal", "decimal"},
                               {"double", "double"},     {"enum", "nvarchar"},
                               {"float", "float"},       {"int", "int"},
                               {"longblob", "blob"},     {"longtext", "nclob"},
                               {"mediumblob", "blob"},   {"mediumint", "int"},
                               {"mediumtext", "nclob"},  {"numeric", "numeric"},
                               {"real", "real"},         {"set", "int"},
                               {"smallint", "int"},      {"text", "nclob"},
                               {"time", "time"},         {"timestamp", "timestamp"},
                               {"tinyblob", "blob"},     {"tinyint", "int"},
                               {"tinytext", "nclob"},    {"varbinary", "raw"},
                               {"varchar", "nvarchar"},  {"year", "int"}};

const TEntries kDb2Source = {
    {"smallint", "int"},        {"integer", "int"},        {"bigint", "bigint"},
    {"decimal", "decimal"},     {"real", "real"},          {"double", "double"},
    {"character", "char"},      {"varchar", "varchar"},    {"graphic", "nvarchar"},
    {"vargraphic", "nvarchar"}, {"date", "date"},          {"time", "time"},
    {"timestamp", "timestamp"}, {"blob", "blob"},          {"clob", "clob"},
    {"dbclob", "nclob"},        {"long varchar", "nclob"}, {"long vargraphic", "nclob"}};

// SQLite types to generic types. The constructor uses this table for dbf sources as well.
const TEntries kSqliteSource = {{"integer", "bigint"},
                                {"int", "bigint"},
                                {"tinyint", "int"},
                                {"numeric", "numeric"},
                                {"real", "real"},
                                {"float", "float"},
                                {"decimal", "decimal"},
                                {"nvarchar", "nvarchar"},
                                {"nchar", "nchar"},
                                {"varchar", "varchar"},
                                {"char", "char"},
                                {"date", "date"},
                                {"datetime", "datetime"},
                                {"text", "clob"},
                                {"ntext", "nclob"},
                                {"clob", "clob"},
                                {"blob", "blob"},
                                {"boolean", "bit"},
                                {"bit", "bit"}};

// Destination kinds in the column order of kDestRows.
const char* const kDestKinds[] = {"postgres", "mssql", "access", "oracle",
                                  "mysql",    "db2",   "sqlite", "dbf"};

// One generic type and its type in each destination kind. Types[i] belongs to kDestKinds[i], so
// both arrays must keep the same order and the count of 8.
struct TDestRow {
  const char* Generic;
  const char* Types[8];
};

// SQL Server float and the other sources' float carry up to double precision: PostgreSQL real
// would lose digits, so the generic float becomes double precision there.
const TDestRow kDestRows[] = {
    {"char", {"char", "char", "varchar", "char", "char", "character", "char", "char"}},
    {"nchar", {"char", "nchar", "varchar", "nchar", "char", "character", "nchar", "char"}},
    {"varchar",
     {"varchar", "varchar", "varchar", "varchar2", "varchar", "varchar", "varchar", "varchar"}},
    {"nvarchar",
     {"varchar", "nvarchar", "varchar", "nvarchar2", "nvarchar", "vargraphic", "nvarchar",
      "varchar"}},
    {"blob", {"bytea", "varbinary(MAX)", "longbinary", "blob", "longblob", "blob", "blob", "blob"}},
    {"clob", {"text", "varchar(MAX)", "longchar", "clob", "longtext", "clob", "clob", "memo"}},
    {"nclob",
     {"text", "nvarchar(MAX)", "longchar", "nclob", "longtext", "dbclob", "ntext", "memo"}},
    {"raw", {"bytea", "binary", "binary", "raw", "binary", "blob", "bit varying", "blob"}},
    {"bigint", {"bigint", "bigint", "integer", "number", "bigint", "bigint", "integer", "integer"}},
    {"int", {"bigint", "int", "integer", "number", "int", "integer", "integer", "integer"}},
    {"bit", {"boolean", "bit", "bit", "number(1)", "boolean", "smallint", "boolean", "logical"}},
    {"xml", {"xml", "xml", "longchar", "nclob", "longtext", "clob", "xml", "memo"}},
    {"date", {"date", "datetime", "date", "date", "date", "date", "date", "date"}},
    {"time", {"time", "datetime", "time", "date", "time", "time", "datetime", "datetime"}},
    {"datetime",
     {"timestamp", "datetime", "datetime", "date", "datetime", "timestamp", "datetime",
      "datetime"}},
    {"timestamp",
     {"timestamp", "datetime", "timestamp", "timestamp", "timestamp", "timestamp", "datetime",
      "datetime"}},
    // A date and time with its offset (SQL Server's datetimeoffset).
    {"timestamptz",
     {"timestamptz", "datetimeoffset", "datetime", "timestamp with time zone", "datetime",
      "timestamp", "datetime", "datetime"}},
    {"real", {"real", "real", "real", "number", "real", "real", "real", "double"}},
    {"double", {"decimal", "real", "double", "number", "double", "double", "real", "double"}},
    {"decimal",
     {"decimal", "decimal", "numeric", "number", "decimal", "decimal", "numeric", "numeric"}},
    {"float", {"double precision", "float", "numeric", "number", "float", "real", "real", "float"}},
    {"numeric",
     {"numeric", "numeric", "numeric", "number", "numeric", "decimal", "numeric", "numeric"}},
    {"money",
     {"decimal", "money", "currency", "number", "decimal", "decimal", "numeric", "currency"}},
    {"other",
     {"varchar", "varchar", "varchar", "varchar2", "varchar", "varchar", "varchar", "varchar"}},
};

bool IsDigits(const std::string& text) {
  // Empty text is not digits, so "()" yields no number.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The integer between the first "(" and the following ")", 0 when there is none.
long long NumberInBrackets(const std::string& text, bool* isNumber = nullptr) {
  // "(7)" gives 7 and sets the flag. "(18,2)" gives 0 without the flag because of the comma, and
  // so does a text with no brackets.
  if (isNumber) *isNumber = false;
  size_t open = text.find('(');
  if (open == std::string::npos) return 0;
  size_t close = text.find(')', open + 1);
  if (close == std::string::npos) return 0;
  std::string inside = text.substr(open + 1, close - open - 1);
  if (!IsDigits(inside)) return 0;
  long long value = 0;
  auto [ptr, ec] = std::from_chars(inside.data(), inside.data() + inside.size(), value);
  // Too many digits saturate to INT64_MAX, so length limits still see a huge value, as in
  // "varchar(99999999999999999999)".
  if (ec == std::errc::result_out_of_range) value = INT64_MAX;
  if (isNumber) *isNumber = true;
  return value;
}

// SQL Server's date/time types that declare their fraction digits.
bool IsScaledTimeType(const std::string& base) {
  return base == "datetime2" || base == "datetimeoffset" || base == "time";
}

// Destination types that take a number of fraction digits in brackets.
bool TakesFractionDigits(const std::string& destType) {
  for (const char* type : {"timestamp", "timestamptz", "time", "datetime2", "datetimeoffset"})
    if (destType == type) return true;
  return false;
}

// Returns the text between the brackets whatever it holds, so "varchar(MAX)" gives "MAX". It is
// empty when there is no complete pair.
std::string BracketText(const std::string& text) {
  size_t open = text.find('(');
  if (open == std::string::npos) return {};
  size_t close = text.find(')', open + 1);
  if (close == std::string::npos) return {};
  return text.substr(open + 1, close - open - 1);
}

}  // namespace

// The normalised kind in lower case is the key of both map sets; "MsSql" becomes "mssql".
std::string DBTypeSelector(const std::string& kind) { return LowerCase(NormalizeDBType(kind)); }

// The destination maps are kDestRows turned sideways: the map of kind i gets every generic name
// paired with Types[i].
TDBFieldTypeMap::TDBFieldTypeMap() {
  FSourceMaps["mssql"] = ListOf(kMsSqlSource);
  FSourceMaps["postgres"] = ListOf(kPostgresSource);
  FSourceMaps["access"] = ListOf(kAccessSource);
  FSourceMaps["oracle"] = ListOf(kOracleSource);
  FSourceMaps["mysql"] = ListOf(kMySqlSource);
  FSourceMaps["db2"] = ListOf(kDb2Source);
  FSourceMaps["sqlite"] = ListOf(kSqliteSource);
  FSourceMaps["dbf"] = ListOf(kSqliteSource);
  for (size_t kind = 0; kind < std::size(kDestKinds); ++kind) {
    TNameValueList& map = FDestMaps[kDestKinds[kind]];
    for (const TDestRow& row : kDestRows) map.Add(row.Generic, row.Types[kind]);
  }
}

TDBFieldTypeMap::~TDBFieldTypeMap() = default;

void TDBFieldTypeMap::SetSourceDBType(const std::string& kind) {
  FSourceDBType = kind;
  FSourceSelector = DBTypeSelector(kind);
  auto found = FSourceMaps.find(FSourceSelector);
  // An unknown kind leaves the earlier map, or none, in place. ConvertType returns empty text
  // while either map is missing.
  if (found != FSourceMaps.end()) FSourceMap = &found->second;
}

void TDBFieldTypeMap::SetDestDBType(const std::string& kind) {
  FDestDBType = kind;
  FDestSelector = DBTypeSelector(kind);
  auto found = FDestMaps.find(FDestSelector);
  if (found != FDestMaps.end()) FDestMap = &found->second;
}

std::string TDBFieldTypeMap::ConvertType(const std::string& typeText) const {
  if (FSourceMap == nullptr || FDestMap == nullptr) return {};
  const std::string& t = typeText;

  // base is the trimmed, lower-cased name without its bracketed part, unless the bracket holds
  // max. "varchar(50)" gives "varchar", and "nvarchar(MAX)" gives "nvarchar(max)".
  std::string base = LowerCase(TrimBlanks(t));
  if (base.find('(') != std::string::npos && base.find("(max)") == std::string::npos)
    base = base.substr(0, base.find('('));
  std::string params;
  // params is whatever follows base in the original text, so "varchar(50)" gives "(50)".
  size_t at = base.empty() ? std::string::npos : t.find(base);
  if (at != std::string::npos) params = t.substr(at + base.size());

  std::string generic;
  // Types unknown to the source table become generic "other". Its destination entry is a varchar
  // type in every kind.
  if (!FSourceMap->Contains(base)) {
    generic = "other";
  } else if (FSourceSelector == "postgres" && t == "numeric(,)") {
    generic = "numeric";
    params.clear();
  } else if (FSourceSelector == "mssql" && t == "decimal(18,0)") {
    generic = "bigint";
    params.clear();
  } else if (FSourceSelector == "sqlite" && t.find("varchar") != std::string::npos) {
    // A SQLite varchar of 256 or more becomes clob without a length. A shorter one takes "other"
    // with its length: "varchar(100)" to postgres gives "varchar(100)".
    if (NumberInBrackets(params) >= 256) {
      generic = "clob";
      params.clear();
    } else {
      generic = "other";
    }
  } else if (FSourceSelector == "oracle" && base == "number" &&
             (params.find(",0") != std::string::npos || params == "(,)")) {
    // For example, "number(10,0)" and "number(,)" from Oracle become bigint.
    generic = "bigint";
    params.clear();
  } else if (FSourceSelector == "oracle" && base == "timestamp") {
    generic = FSourceMap->Value(base);
    // An Oracle timestamp loses its fraction digits.
    params.clear();
  } else {
    generic = FSourceMap->Value(base);
  }

  std::string result = FDestMap->Value(generic);
  // A generic type the destination table lacks takes the destination's "other" entry.
  if (result.empty()) result = FDestMap->Value("other");
  if (FSourceSelector == "mssql" && IsScaledTimeType(base)) {
    // The fraction digits go along where the destination type takes them, at most as many as it
    // holds (PostgreSQL and MySQL: microseconds). Zero digits are zero digits, not a length.
    bool isNumber = false;
    // Example: datetime2(7) to postgres gives "timestamp" capped at 6 digits, so "timestamp(6)".
    // To oracle it gives "timestamp(7)". time(0) keeps "(0)". A bare datetime2 and datetimeoffset
    // to oracle get no digits.
    long long digits = NumberInBrackets(params, &isNumber);
    long long most = FDestSelector == "postgres" || FDestSelector == "mysql" ? 6 : 7;
    params = isNumber && TakesFractionDigits(result)
                 ? "(" + std::to_string(std::min(digits, most)) + ")"
                 : std::string();
  } else {
    // Empty precision is dropped, and a zero length becomes 255, so "varchar(0)" turns into
    // "varchar(255)".
    if (params == "(,)") params.clear();
    if (params == "(0)") params = "(255)";
  }
  result = AdjustLength(TrimBlanks(result + params));

  TLog::Global().Info("TDBFieldTypeMap.ConvertType: " + FSourceDBType + " " + t + " => " +
                      FDestDBType + " " + result);

  // The SQL Server downgrade runs after the main log line and is logged on its own.
  if (FDestSelector == "mssql") {
    int version = GetSqlServerVersion();
    if (version <= 8) {
      result = SqlServer2000Type(result);
      TLog::Global().Info("For SQL Server version : " + std::to_string(version) + " => " + result);
    }
  }
  return result;
}

std::string TDBFieldTypeMap::AdjustLength(const std::string& typeText) const {
  const std::string& r = typeText;
  // A char type without a length gets (255), for example "nvarchar2" gives "nvarchar2(255)".
  for (const char* bare : {"varchar", "varchar2", "nvarchar", "nvarchar2", "char", "nchar"})
    if (r == bare) return r + "(255)";

  // The substring test also matches nvarchar and varchar2.
  bool hasVarchar = r.find("varchar") != std::string::npos && r.find('(') != std::string::npos &&
                    r.find(')') != std::string::npos;
  bool isNumber = false;
  long long n = NumberInBrackets(r, &isNumber);
  // A varchar whose bracket holds neither digits nor max gets length 255, so "varchar(abc)"
  // becomes "varchar(255)". A "(MAX)" type passes every later length rule unchanged, because it
  // has no number.
  if (hasVarchar && !isNumber && !SameText(BracketText(r), "max"))
    return r.substr(0, r.find('(')) + "(255)";

  // Per-destination limits follow. "nvarchar(5000)" to mssql becomes "nvarchar(MAX)", to oracle
  // "nclob", and to access "longchar".
  if (FDestSelector == "postgres") {
    if (r.find("bytea") != std::string::npos) return "bytea";
  } else if (FDestSelector == "mssql") {
    if (hasVarchar && n > 4000) return r.substr(0, r.find('(')) + "(MAX)";
  } else if (FDestSelector == "access") {
    if (r.find("numeric") != std::string::npos) return "numeric";
    if (hasVarchar && n >= 256) return "longchar";
  } else if (FDestSelector == "db2") {
    if (hasVarchar && n > 4000) return "clob";
  } else if (FDestSelector == "mysql") {
    if (hasVarchar && n > 21845) return "text";
  } else if (FDestSelector == "oracle") {
    if (hasVarchar && n > 2000) return r.find("nvarchar2") != std::string::npos ? "nclob" : "clob";
  }
  return r;
}

std::string TDBFieldTypeMap::SqlServer2000Type(const std::string& typeText) const {
  // The test ignores letter case, so "nvarchar(max)" also becomes "NTEXT". Other texts come back
  // unchanged in their own spelling.
  std::string upper = UpperCase(typeText);
  if (upper == "VARCHAR(MAX)") return "TEXT";
  if (upper == "NVARCHAR(MAX)") return "NTEXT";
  if (upper == "VARBINARY(MAX)") return "IMAGE";
  return typeText;
}

TNameValueList TDBFieldTypeMap::ConvertTypes(const TNameValueList& list) const {
  TNameValueList converted;
  // The raw kind texts are compared, not their selectors, so "MsSql" and "mssql" count as
  // different kinds and go through ConvertType.
  if (FSourceDBType != FDestDBType) {
    for (const auto& [column, type] : list) converted.Add(column, ConvertType(type));
    return converted;
  }
  // Same kind: the type is copied and only a few texts are patched for the destination.
  for (auto [column, type] : list) {
    if (FDestSelector == "mysql") {
      // Every occurrence of "enum" in the type text is replaced, not just a leading one.
      type = ReplaceAll(type, "enum", "varchar");
    } else if (FDestSelector == "mssql") {
      if (GetSqlServerVersion() <= 8) type = SqlServer2000Type(type);
    } else if (FDestSelector == "oracle") {
      if (type == "number(,)") type = "number";
    } else if (FDestSelector == "postgres") {
      // PostgreSQL: an empty numeric precision is dropped. An empty "character varying()" and a
      // bare "character" get length 255.
      if (type == "numeric(,)")
        type = "numeric";
      else if (type == "character varying()")
        type = "character varying(255)";
      else if (type == "character")
        type = "character(255)";
    }
    converted.Add(column, type);
  }
  return converted;
}

int TDBFieldTypeMap::GetSqlServerVersion() const {
  // The factory given to the map is used first, else the application's target factory.
  TDBObjectFactory* factory = FDestDBFactory != nullptr ? FDestDBFactory : TargetDBFactory();
  // Another kind's connection has no SQL Server version; an unconnected one tells nothing.
  if (factory == nullptr || NormalizeDBType(factory->GetDBType()) != "MsSql") return 12;
  std::string text = factory->GetConnection().GetServerVersionFull();
  if (text.empty()) return 12;
  return SqlServerMajorVersion(text);
}

int SqlServerMajorVersion(const std::string& versionText) {
  // "Microsoft SQL Server 8.00.194" has no dash and gives "8". "Microsoft SQL Server Express (RTM)
  // - 16.0.1000.6" gives "16".
  std::string version = TextAfter(versionText, "Microsoft SQL Server");
  // The server's own text names the release first ("2019 (RTM)"), then " - " and the version.
  size_t dash = version.find(" - ");
  // The dash counts only before the first dot, so a dash after the version number leaves the text
  // as it is. Text without any dot also takes the dash rule.
  if (dash != std::string::npos && dash < version.find('.')) version = version.substr(dash + 3);
  std::string number = TextBefore(TrimBlanks(version), ".");
  long long value = 0;
  auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Empty, partly numeric or too large text raises, for example "'X' is not a valid integer
  // value".
  if (number.empty() || ec != std::errc() || ptr != number.data() + number.size() ||
      value > INT32_MAX)
    throw EQuillmoorError("'" + number + "' is not a valid integer value");
  return static_cast<int>(value);
}
