// Table structures and source sampling.
#include "readers/UTableStruct.h"

#include <regex>
#include <stdexcept>

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "database/UClassRegistry.h"
#include "database/UDBDictionary.h"
#include "database/UDBObjectFactory.h"
#include "database/UDBTypeNames.h"
#include "logging/ULogger.h"
#include "parsing/UDateFormatParser.h"
#include "parsing/UPlainNumberText.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"

namespace {

bool IsAutoDetect(const std::string& format) { return SameText(format, "auto detect"); }

// Builds the message for a field index past the last sample column; index 5 with 3 columns gives
// "TTableStruct.<op>, FieldName: <name> FieldIndex: 5 >  Source Column Count: 3 - 1".
std::string ColumnCountError(const std::string& operation, const std::string& name, size_t index,
                             size_t columns) {
  return "TTableStruct." + operation + ", FieldName: " + name +
         " FieldIndex: " + std::to_string(index) + " > " +
         " Source Column Count: " + std::to_string(columns) + " - 1";
}

// A value counts as empty when it is absent (NULL), the empty text, or "N/A" in any letter case.
bool IsEmptyOrNotAvailable(const TValueText& value) {
  return !value || value->empty() || UpperCase(*value) == "N/A";
}

}  // namespace

// For a named kind the factory classes are registered first, so the registry can find that kind's
// DateFormatParser class by its qualified name.
std::unique_ptr<TDateFormatParser> NewDateFormatParser(const std::string& kind) {
  if (kind.empty()) return std::make_unique<TDateFormatParser>();
  TDBObjectFactory::RegisterClasses();
  return TClassRegistry::CreateByName<TDateFormatParser>(
      TClassRegistry::QualifiedClassName(kind, "DateFormatParser"), "TDateFormatParser");
}

// A linear search keeps the insertion order. Setting a known name in another letter case replaces
// its type but keeps the first spelling.
void TFieldTypeMap::Set(const std::string& name, TFieldType type) {
  for (auto& item : FItems)
    if (SameText(item.first, name)) {
      item.second = type;
      return;
    }
  FItems.emplace_back(name, type);
}

TFieldType TFieldTypeMap::Get(const std::string& name) const {
  for (const auto& item : FItems)
    if (SameText(item.first, name)) return item.second;
  return ftUnknown;
}

bool TFieldTypeMap::Contains(const std::string& name) const {
  for (const auto& item : FItems)
    if (SameText(item.first, name)) return true;
  return false;
}

// Starts with the base parser and an empty kind, so a later SetDBKind("") changes nothing.
TTableStruct::TTableStruct() : FDateParser(std::make_unique<TDateFormatParser>()) {}

TTableStruct::~TTableStruct() = default;

void TTableStruct::Clear() {
  SchemaName.clear();
  TableName.clear();
  UpdateKey.clear();
  LoadType = "Replace";
  FieldNames.clear();
  WriteFields.clear();
  DBFieldTypes.Clear();
  FieldTypes.Clear();
  DateFormats.Clear();
  NullTexts.Clear();
  NumericFields.clear();
}

void TTableStruct::SetDBKind(const std::string& kind) {
  // The kind is compared exactly, so the same kind keeps the current parser and any state it
  // holds.
  if (kind == FDBKind) return;
  FDateParser = NewDateFormatParser(kind);
  FDBKind = kind;
}

std::vector<std::string> TTableStruct::GetFieldTypeNames() const {
  std::vector<std::string> names;
  for (const auto& field : WriteFields)
    names.push_back(field + "=" + FieldTypeName(FieldTypes.Get(field)));
  return names;
}

bool TTableStruct::IsDateField(const std::string& name) const {
  return IsDateTimeType(FieldTypes.Get(name));
}

int TTableStruct::IndexOfWriteField(const std::string& name) const {
  return IndexOfText(WriteFields, name);
}

bool TTableStruct::NeedSourceSample() const {
  for (const auto& [name, format] : DateFormats)
    if (IsAutoDetect(format)) return true;
  return false;
}

void TTableStruct::CheckUpdateKey() {
  // The load type is trimmed and lower-cased, so " UPSERT " is checked too. Every other load type
  // returns without any check.
  std::string loadType = LowerCase(TrimBlanks(LoadType));
  if (loadType != "update" && loadType != "upsert") return;
  // The table name in messages is schema-qualified unless the schema is blank.
  std::string table = TrimBlanks(SchemaName).empty() ? TableName : SchemaName + "." + TableName;
  std::string loadName = loadType == "update" ? "Update" : "Upsert";
  if (TrimBlanks(UpdateKey).empty())
    throw EQuillmoorError("Table " + table + ": load type " + loadName +
                          " needs an update key, and none is set. Nothing was written.");
  int index = IndexOfWriteField(UpdateKey);
  if (index < 0)
    throw EQuillmoorError("Table " + table + ": the update key " + UpdateKey +
                          " is not among the written fields (" + JoinText(WriteFields, ", ") +
                          "), so load type " + loadName +
                          " would change every row. Nothing was written.");
  // Takes the write field's spelling, so key "id" with write field "ID" becomes "ID".
  UpdateKey = WriteFields[static_cast<size_t>(index)];
}

std::string TTableStruct::TimeWithFractionFormat(const TSampleRows& sample, size_t column) const {
  // Matches one or two hour digits, minutes, seconds, a dot and at least one fraction digit, with
  // blanks around allowed, for example " 08:15:30.1234567 ".
  static const std::regex timeOfDay(R"(^\s*\d{1,2}:\d{2}:\d{2}\.\d+\s*$)");
  bool any = false;
  for (const auto& row : sample) {
    // Short rows and empty or N/A values are skipped. Any other value that fails the pattern rules
    // the whole column out.
    if (column >= row.size() || IsEmptyOrNotAvailable(row[column])) continue;
    if (!std::regex_match(*row[column], timeOfDay)) return {};
    any = true;
  }
  // Empty unless at least one value matched, so a column holding only empties gives no format.
  return any ? FDateParser->TranslateFormat("hh24:mi:ss.ffffff") : std::string();
}

void TTableStruct::ReadSourceSample(const TSampleRows& sample) {
  // With no date formats or no sample rows there is nothing to detect, and "auto detect" entries
  // stay as they are.
  if (DateFormats.Empty() || sample.empty()) return;
  size_t columns = sample.front().size();
  // Results go into a copy so DateFormats is not changed while it is iterated. The copy replaces
  // it at the end.
  TNameValueList formats = DateFormats;
  for (const auto& [name, format] : DateFormats) {
    if (!IsAutoDetect(format)) continue;
    int index = IndexOfWriteField(name);
    // A field that receives no values has no sample column; it keeps "auto detect".
    if (index < 0) continue;
    // The columns == 0 test must come first, because columns - 1 wraps around for an unsigned
    // zero.
    if (columns == 0 || static_cast<size_t>(index) > columns - 1)
      throw EQuillmoorError(ColumnCountError("ReadSourceSample", name, index, columns));
    // A column whose sample rows hold no value keeps "auto detect": its values then go as the
    // ISO texts the reader gives, which lose nothing, instead of through a guessed pattern that
    // would drop fractions and offsets (or fail for a time of day).
    if (!TDateFormatParser::HasColumnValues(sample, index)) continue;
    std::string detected = FDateParser->DetectColumnFormat(sample, index);
    // Times of day with fractions of a second (SQL Server's time(n)) have no entry in the format
    // table; without this they would fall back to the date-time default and fail to convert.
    if (SameText(FDateParser->DetectColumnFormatRaw(sample, index), "Cannot Detect")) {
      std::string time = TimeWithFractionFormat(sample, index);
      if (!time.empty()) detected = time;
    }
    formats.SetValue(name, detected);
  }
  DateFormats = formats;
}

void TTableStruct::ReadSourceSampleForToFile(const TSampleRows& sample) {
  if (sample.empty()) return;
  // Earlier results are discarded, so formats and numeric fields come from this sample only.
  DateFormats.Clear();
  NumericFields.clear();
  size_t columns = sample.front().size();
  for (size_t i = 0; i < WriteFields.size(); ++i) {
    const std::string& name = WriteFields[i];
    if (columns == 0 || i > columns - 1)
      throw EQuillmoorError(ColumnCountError("ReadSourceSampleForToFile", name, i, columns));
    std::string format = FDateParser->DetectColumnFormatRaw(sample, i);
    std::string upper = UpperCase(format);
    // A raw format that is found and is not Excel-like, yyyymm or yymmdd becomes a date format.
    // Every other column is tested for holding plain numbers.
    if (upper != "CANNOT DETECT" && upper.find("EXCEL") == std::string::npos &&
        format != "yyyymm" && format != "yymmdd") {
      DateFormats.SetValue(name, FDateParser->TranslateFormat(format));
      continue;
    }
    bool anyValue = false, allNumbers = true;
    for (const auto& row : sample) {
      if (i >= row.size() || IsEmptyOrNotAvailable(row[i])) continue;
      anyValue = true;
      if (!IsPlainNumberText(*row[i])) allNumbers = false;
    }
    // A column whose values are all empty is not counted as numeric.
    if (anyValue && allNumbers) NumericFields.push_back(name);
  }
}

void TDBTableStruct::SetFactory(TDBObjectFactory* factory) {
  FFactory = factory;
  // A null factory gives an empty kind and so the base date parser.
  SetDBKind(factory ? NormalizeDBType(factory->GetDBType()) : std::string());
}

void TDBTableStruct::FillStruct() {
  if (FFactory == nullptr) throw std::logic_error("TDBTableStruct.FillStruct: no database factory");
  TLogger& log = TLog::Global();
  log.Info("TDBTableStruct.FillStruct, DBType: " + FDBKind);
  TDBDictionary& dictionary = FFactory->GetDBDictionary();
  DBFieldTypes = dictionary.GetDBFieldTypes(SchemaName, TableName);
  log.Info("TDBTableStruct.FillStruct, GetFieldDBTypes: " + SchemaName + "." + TableName);
  // "where 1=0" returns no rows, so opening the statement gives only the column description.
  std::string sql = dictionary.GetSelectAllSql(SchemaName, TableName) + " where 1=0";
  FetchFieldNamesAndTypes(sql);
  log.Info("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
}

void TDBTableStruct::FetchFieldNamesAndTypes(const std::string& sql) {
  if (FFactory == nullptr)
    throw std::logic_error("TDBTableStruct.FetchFieldNamesAndTypes: no database factory");
  FieldNames.clear();
  WriteFields.clear();
  FieldTypes.Clear();
  TUniQuery query(&FFactory->GetConnection());
  // No record count and one row per fetch without fetch-all: only the column list is read.
  query.Options.QueryRecCount = false;
  query.SetUniDirectional(true);
  query.SetFetchRows(1);
  query.SpecificOptions().SetValue("FetchAll", "False");
  query.SetParamCheck(false);
  query.SetSQL(sql);
  query.Open();
  for (int i = 0; i < query.FieldCount(); ++i) {
    const TUniField& field = query.Fields(i);
    FieldNames.push_back(field.GetFieldName());
    // Every fetched column also becomes a write field until SetWriteFields replaces the list.
    WriteFields.push_back(field.GetFieldName());
    FieldTypes.Set(field.GetFieldName(), field.GetDataType());
  }
  query.Close();
}
