// Mapping a source table's description to a destination table's description.
#include "schema/UTableInfoMapper.h"

#include "database/UDBDictionary.h"
#include "database/UDBFactoryStore.h"
#include "database/UDBObjectFactory.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "schema/UDefaultExpression.h"

namespace {

size_t FindOutsideQuotes(const std::string& text, const std::string& part) {
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') quoted = !quoted;
    if (!quoted && text.compare(i, part.size(), part) == 0) return i;
  }
  return std::string::npos;
}

}  // namespace

// Only the source factory is kept. The destination factory is handed straight to the owned type
// map, which keeps no link back to this object.
TTableInfoMapper::TTableInfoMapper(TDBObjectFactory* sourceFactory, TDBObjectFactory* destFactory)
    : FSourceFactory(sourceFactory), FFieldTypeMap(std::make_unique<TDBFieldTypeMap>()) {
  FFieldTypeMap->SetDestDBFactory(destFactory);
}

TTableInfoMapper::~TTableInfoMapper() = default;

std::unique_ptr<TTableInfo> TTableInfoMapper::Map(const std::string& sourceDBType,
                                                  const std::string& sourceSchema,
                                                  const std::string& sourceTable,
                                                  const std::string& destDBType,
                                                  const std::string& destSchema,
                                                  const std::string& destTable) {
  TLog::Global().Debug("TTableInfoMapper.Map: " + sourceDBType + " " + sourceSchema + "." +
                       sourceTable + " to " + destDBType + " " + destSchema + "." + destTable);
  // The fallback to the application's source factory is looked up on every call, not at
  // construction, so a mapper built without factories follows whatever SourceDBFactory() returns
  // at the time of Map.
  TDBObjectFactory* source = FSourceFactory != nullptr ? FSourceFactory : SourceDBFactory();
  if (source == nullptr)
    throw EQuillmoorError("TTableInfoMapper.Map: no source database to describe " + sourceSchema +
                          "." + sourceTable);
  // Failures of the dictionary are not caught and reach the caller; no destination name has been
  // applied yet at this point.
  std::unique_ptr<TTableInfo> info =
      source->GetDBDictionary().GetTableInfo(sourceSchema, sourceTable);
  return MapTableInfo(std::move(info), sourceDBType, destDBType, destSchema, destTable);
}

// The kinds and their selectors are stored in members that the private steps read, so each call
// replaces those of the previous call.
std::unique_ptr<TTableInfo> TTableInfoMapper::MapTableInfo(std::unique_ptr<TTableInfo> info,
                                                           const std::string& sourceDBType,
                                                           const std::string& destDBType,
                                                           const std::string& destSchema,
                                                           const std::string& destTable) {
  FSourceDBType = sourceDBType;
  FSourceSelector = DBTypeSelector(sourceDBType);
  FDestDBType = destDBType;
  FDestSelector = DBTypeSelector(destDBType);
  info->Schema = destSchema;
  info->TableName = destTable;
  // The classic style carries no CHECK constraint: their text is the source's dialect.
  info->CheckConstraints.clear();

  // The order matters: source-side default conversion looks up the source column types, so it must
  // run before ConvertTypes. Destination-side default conversion and AdjustIndexes read the
  // translated and adjusted types, so they come after AdjustTypes.
  ConvertDefaultValuesBySourceDBType(*info);
  FFieldTypeMap->SetSourceDBType(sourceDBType);
  FFieldTypeMap->SetDestDBType(destDBType);
  info->FieldTypes = FFieldTypeMap->ConvertTypes(info->FieldTypes);
  AdjustTypes(*info);
  ConvertDefaultValuesByDestDBType(*info);
  AdjustIndexes(*info);
  return info;
}

// Worked example: "N'it''s'" loses its N, then its outer quotes, and the doubled quote collapses,
// giving it's. "nextval('t_seq'::regclass)" has a "::" outside quotes and contains nextval(, so it
// becomes empty.
std::string TTableInfoMapper::SimplifyDefaultValue(const std::string& value) {
  std::string v = WithoutEnclosingBrackets(value);
  // A type cast such as 'abc'::character varying; a sequence default leaves no value.
  size_t cast = FindOutsideQuotes(v, "::");
  // The NULL test comes before the quotes are stripped, so only the bare keyword is cleared, and a
  // literal 'NULL' keeps its text.
  if (cast != std::string::npos)
    v = ContainsText(v, "nextval(") ? std::string() : TrimBlanks(v.substr(0, cast));
  // The keyword NULL is no default at all (a quoted 'NULL' is a text and stays).
  if (SameText(v, "null")) v.clear();
  // Only an upper-case N directly followed by a quote counts as the prefix.
  if (v.size() >= 2 && v[0] == 'N' && v[1] == '\'') v = v.substr(1);
  // A single quote character alone (size 1) is not treated as a quoted literal and is kept as it
  // is.
  if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'')
    v = ReplaceAll(v.substr(1, v.size() - 2), "''", "'");
  TLog::Global().Debug("TTableInfoMapper.SimplifyDefaultValue: " + value + " => " + v);
  return v;
}

void TTableInfoMapper::ConvertDefaultValuesBySourceDBType(TTableInfo& info) const {
  // Every default is written back in simplified form, even when source and destination selectors
  // match. The index walk runs from the last entry to the first.
  for (size_t i = info.Defaults.Count(); i-- > 0;) {
    const std::string column = info.Defaults[i].first;
    const std::string catalogValue = info.Defaults[i].second;
    std::string value = SimplifyDefaultValue(catalogValue);
    if (FSourceSelector != FDestSelector) {
      std::string type = info.FieldTypes.Value(column);
      std::string before = value;
      // For a MySQL source, a bit column takes "1" if its catalog text holds a 1 anywhere, else
      // "0" (b'1' gives 1, b'0' gives 0). An integer column loses surrounding double quotes ("5"
      // gives 5).
      if (FSourceSelector == "mysql") {
        if (type == "bit") {
          value = catalogValue.find('1') != std::string::npos ? "1" : "0";
        } else if (type.find("int") != std::string::npos) {
          if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        }
      } else if (FSourceSelector == "postgres") {
        // This catches sequence-backed integer defaults whose catalog text mentions seq but that
        // SimplifyDefaultValue did not already clear through nextval(.
        if (type.find("int") != std::string::npos && catalogValue.find("seq") != std::string::npos)
          value.clear();
      } else if (FSourceSelector == "sqlite") {
        // Any t in the lower-cased catalog text means true: TRUE and 't' give 1, while false and 0
        // give 0.
        if (type == "boolean")
          value = LowerCase(catalogValue).find('t') != std::string::npos ? "1" : "0";
      }
      if (value != before)
        TLog::Global().Debug("TTableInfoMapper.ConvertDefaultValuesBySourceDBType: " +
                             catalogValue + " => " + value);
    }
    info.Defaults.SetValue(column, value);
  }
}

// Types are copied into a fresh list in their original order and then swapped in. Nothing changes
// when both kinds share a selector.
void TTableInfoMapper::AdjustTypes(TTableInfo& info) const {
  if (FSourceSelector == FDestSelector) return;
  TNameValueList adjusted;
  for (auto [column, type] : info.FieldTypes) {
    if (FDestSelector == "db2") {
      size_t open = type.find("decimal(");
      if (open != std::string::npos) {
        // Worked example: "decimal(34,2)" gives from = 8 and comma = 10, so the precision is 34,
        // which is at least 32, and the type becomes double. "decimal(31,2)" stays, and
        // "decimal(40)" without a comma stays too.
        size_t from = open + 8;
        size_t comma = type.find(',', from);
        int precision = 0;
        if (comma != std::string::npos &&
            TryStrToInt(TrimBlanks(type.substr(from, comma - from)), precision) && precision >= 32)
          type = "double";
      }
    }
    // This applies for every destination kind, as long as the selectors differ.
    if (info.Identity.BoolValue(column) && type == "numeric(18,0)") type = "bigint";
    adjusted.Add(column, type);
  }
  info.FieldTypes = adjusted;
}

// Only changed values are written back, so unaffected defaults keep their entries untouched.
void TTableInfoMapper::ConvertDefaultValuesByDestDBType(TTableInfo& info) const {
  if (FSourceSelector == FDestSelector) return;
  for (size_t i = info.Defaults.Count(); i-- > 0;) {
    const std::string column = info.Defaults[i].first;
    const std::string before = info.Defaults[i].second;
    std::string type = info.FieldTypes.Value(column);
    std::string value = before;
    if (FDestSelector == "mysql" && (type.find("text") != std::string::npos || type == "datetime"))
      value.clear();
    if (value != before) {
      TLog::Global().Debug("TTableInfoMapper.ConvertDefaultValuesByDestDBType: " + before + " => " +
                           value);
      info.Defaults.SetValue(column, value);
    }
  }
  // When a MySQL table has two or more columns typed exactly timestamp, every one of them that has
  // a default gets its default emptied. A single timestamp column keeps its default.
  if (FDestSelector == "mysql") {
    int timestamps = 0;
    for (const auto& [column, type] : info.FieldTypes)
      if (type == "timestamp") ++timestamps;
    if (timestamps > 1)
      for (const auto& [column, type] : info.FieldTypes)
        if (type == "timestamp" && info.Defaults.Contains(column))
          info.Defaults.SetValue(column, "");
  }
}

// Unlike the other steps, this one runs even when source and destination selectors match.
void TTableInfoMapper::AdjustIndexes(TTableInfo& info) const {
  // The walk goes from the end, so removing the current index does not shift the entries still to
  // be visited.
  for (size_t i = info.IndexKinds.Count(); i-- > 0;) {
    const std::string index = info.IndexKinds[i].first;
    // The index's column text is used directly as a column name to find the type it indexes.
    const std::string column = info.IndexColumns.Value(index);
    const std::string type = info.FieldTypes.Value(column);
    const std::string lower = LowerCase(type);
    bool removed = false;
    if (FDestSelector == "db2") {
      bool longVarchar = false;
      if (lower.find("varchar(") != std::string::npos) {
        int length = 0;
        std::string inside = TextBefore(TextAfter(lower, "("), ")");
        // Worked example: "varchar(2000)" yields an inside text of 2000, which is at least 1023,
        // so the index is dropped. "varchar(255)" keeps it.
        longVarchar = TryStrToInt(inside, length) && length >= 1023;
      }
      removed = longVarchar || lower == "blob" || lower == "clob" || lower == "dbclob" ||
                lower == "long varchar" || lower == "long vargraphic";
    } else if (FDestSelector == "oracle") {
      removed = lower == "blob" || lower == "clob" || lower == "nclob";
    } else if (FDestSelector == "mssql") {
      removed = lower.find("(max)") != std::string::npos;
    } else if (FDestSelector == "mysql") {
      removed = lower.find("blob") != std::string::npos || lower.find("text") != std::string::npos;
    }
    if (removed) {
      info.IndexKinds.Remove(index);
      info.IndexColumns.Remove(index);
      // Dropping an index also takes its column out of the primary key.
      info.PrimaryKey.SetBoolValue(column, false);
    }
  }
  // This runs after the removals, so an identity column rejoins the primary key even when its
  // index was just dropped.
  for (const auto& [column, identity] : info.Identity)
    if (info.Identity.BoolValue(column)) info.PrimaryKey.SetBoolValue(column, true);
}
