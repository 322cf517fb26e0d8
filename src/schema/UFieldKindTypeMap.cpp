// Field-type names to destination type texts, one table per destination kind.
#include "schema/UFieldKindTypeMap.h"

#include "platform/UStrings.h"
#include "schema/UDBFieldTypeMap.h"
#include "schema/UDBImportSettings.h"

namespace {

// The order of these kinds is the order of each row's Types columns: the constructor uses a kind's
// index here to pick its column.
const char* const kKinds[] = {"postgres", "mssql", "access", "oracle",
                              "mysql",    "db2",   "sqlite", "dbf"};

struct TRow {
  const char* FieldType;
  // One entry per kKinds element, in the same order.
  const char* Types[8];  // nullptr: the kind has no entry and falls back to "unknown"
};

// The "guid" row has only a SQL Server entry. For every other kind, "guid" is not in the list, so
// ConvertFieldType gives that kind's "unknown" text for it.
const TRow kRows[] = {
    {"integer", {"integer", "int", "integer", "number", "bigint", "integer", "integer", "integer"}},
    {"largeint", {"bigint", "bigint", "number", "number", "bigint", "bigint", "bigint", "numeric"}},
    {"bytes",
     {"bit(127)", "binary", "longbinary", "blob", "binary", "graphic(127)", "string",
      "varchar(254)"}},
    {"boolean",
     {"boolean", "bit", "yesno", "number(1)", "boolean", "smallint", "boolean", "logical"}},
    {"string",
     {"varchar(255)", "varchar(255)", "text(255)", "varchar2(255)", "varchar(255)", "varchar(255)",
      "varchar(255)", "varchar(254)"}},
    {"datetime",
     {"timestamp", "datetime", "datetime", "date", "datetime", "date", "datetime", "datetime"}},
    {"date", {"date", "datetime", "date", "date", "date", "date", "date", "date"}},
    {"time", {"time", "datetime", "time", "date", "time", "time", "time", "datetime"}},
    {"timestamp",
     {"timestamp", "datetime", "timestamp", "timestamp", "timestamp", "timestamp", "timestamp",
      "datetime"}},
    {"float", {"numeric", "float", "number", "number", "float", "double", "double", "float"}},
    {"blob", {"bytea", "varbinary(MAX)", "longbinary", "blob", "longblob", "blob", "blob", "blob"}},
    {"widestring",
     {"varchar(255)", "nvarchar(255)", "text(255)", "nvarchar2(255)", "varchar(255)",
      "vargraphic(255)", "vargraphic(255)", "varchar(254)"}},
    {"memo", {"text", "varchar(MAX)", "memo", "clob", "longtext", "blob", "text", "memo"}},
    {"unknown",
     {"varchar(255)", "varchar(255)", "text(255)", "varchar2(255)", "varchar(255)", "varchar(255)",
      "varchar(255)", "varchar(254)"}},
    {"guid", {nullptr, "uniqueidentifier", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
};

}  // namespace

// Builds one name-value list per kind, keyed by the kind's text. A nullptr entry is skipped rather
// than added, so Contains fails for it and the "unknown" fallback applies.
TFieldKindTypeMap::TFieldKindTypeMap() {
  for (size_t kind = 0; kind < std::size(kKinds); ++kind) {
    TNameValueList& map = FMaps[kKinds[kind]];
    for (const TRow& row : kRows)
      if (row.Types[kind] != nullptr) map.Add(row.FieldType, row.Types[kind]);
  }
}

// FMap points into FMaps, which is never changed after construction, so the pointer stays valid.
// When it is nullptr, ConvertFieldType returns an empty text.
void TFieldKindTypeMap::SetDestDBType(const std::string& kind) {
  auto found = FMaps.find(DBTypeSelector(kind));
  FMap = found == FMaps.end() ? nullptr : &found->second;
}

std::string TFieldKindTypeMap::ConvertFieldType(const std::string& fieldTypeName) const {
  if (FMap == nullptr) return {};
  // Every "ft" is removed after lowercasing. For example, "ftWideString" becomes "widestring" and
  // "ftDateTime" becomes "datetime".
  std::string name = ReplaceAll(LowerCase(fieldTypeName), "ft", "");
  // Only "string" takes the settings default; "widestring" and "memo" still come from the table.
  if (name == "string" && !TDBImportSettings::DefaultFieldType().empty())
    return TDBImportSettings::DefaultFieldType();
  if (FMap->Contains(name)) return FMap->Value(name);
  return FMap->Value("unknown");
}
