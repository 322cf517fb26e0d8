// The statement side of the SQL creator: the write fields, their parameter names and expressions,
// and the insert, update, upsert, truncate and delete statements. Values are encoded in
// USqlCreatorValues.cpp.
#include "writers/USqlCreator.h"

#include <cctype>
#include <stdexcept>

#include "database/UDBHelper.h"
#include "database/UDBObjectFactory.h"
#include "parsing/UDateFormatParser.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "readers/UTableStruct.h"
#include "writers/UWriteValueText.h"

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; every other byte starts a character.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first n characters (code points) of a UTF-8 text.
std::string FirstCharacters(const std::string& text, size_t n) {
  size_t pos = 0;
  for (size_t count = 0; pos < text.size() && count < n; ++count) {
    // Each step moves past one lead byte and all its continuation bytes, so "é" (two bytes) counts
    // as one character and is never cut in half.
    ++pos;
    while (pos < text.size() && IsContinuationByte(text[pos])) ++pos;
  }
  return text.substr(0, pos);
}

size_t CharacterCount(const std::string& text) {
  size_t count = 0;
  // Counts lead bytes only, which is the number of characters for valid UTF-8.
  for (char c : text)
    if (!IsContinuationByte(c)) ++count;
  return count;
}

// A parameter name is letters, digits, "_" and non-ASCII characters; everything else (blanks, the
// punctuation of names such as Order-Date or Order.Date, quotes) becomes "_", line breaks go, and
// the name ends before its first "/".
std::string SanitizedName(const std::string& fieldName) {
  std::string name = TextBefore(fieldName, "/");
  std::string out;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '\r' || c == '\n') continue;
    // "Order Date" becomes "Order_Date"; bytes 0x80 and above are kept so non-ASCII characters
    // survive whole.
    out += std::isalnum(u) || c == '_' || u >= 0x80 ? c : '_';
  }
  return out;
}

bool IsTaken(const std::vector<std::string>& names, const std::string& name) {
  return IndexOfText(names, name) >= 0;
}

// The next name for one already taken: its first 26 characters, "_" and a counter of at least
// three digits, one more than the counter the name already ends with.
std::string NextFreeName(const std::string& name) {
  std::string kept = FirstCharacters(name, 26);
  int counter = 1;
  // Only a name longer than 26 characters has its counter read back. For a 30-character name
  // ending "_001", kept is its first 26 characters and rest "_001", so the next name ends "_002";
  // a shorter name such as "p_A_0" just gains "_001".
  if (CharacterCount(name) > 26) {
    std::string rest = name.substr(kept.size());
    int n = 0;
    if (rest.size() > 1 && rest[0] == '_' && TryStrToInt(rest.substr(1), n)) counter = n + 1;
  }
  char digits[16];
  // %03d pads to three digits; a counter of 1000 gives "1000".
  std::snprintf(digits, sizeof digits, "%03d", counter);
  return kept + "_" + digits;
}

std::string EscapeSqlText(const std::string& text) { return ReplaceAll(text, "'", "''"); }

}  // namespace

TSqlCreator::TSqlCreator() = default;
TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetTableStruct(TTableStruct* tableStruct) {
  FTableStruct = tableStruct;
  // Helper and PostgreSQL flag are reset first, so attaching null leaves no helper and Helper()
  // then throws.
  FHelper.reset();
  FIsPostgres = false;
  if (tableStruct == nullptr) return;
  FHelper = TDBObjectFactory::NewDBHelper(tableStruct->GetDBKind());
  // Any kind whose lower-case name contains "postgres" counts as PostgreSQL.
  FIsPostgres = LowerCase(tableStruct->GetDBKind()).find("postgres") != std::string::npos;
}

const TDBHelper& TSqlCreator::Helper() const {
  if (!FHelper) throw std::logic_error("TSqlCreator: no table structure is attached");
  return *FHelper;
}

void TSqlCreator::Prepare() {
  if (FTableStruct == nullptr)
    throw std::logic_error("TSqlCreator: no table structure is attached");
  FTableStruct->DateParser().ClearTranslationCaches();
  FFields.clear();
  for (const auto& name : FTableStruct->WriteFields) {
    TWriteField field;
    field.Name = name;
    field.DestType = FTableStruct->DBFieldTypes.Value(name);
    field.Type = FTableStruct->FieldTypes.Get(name);
    field.DateFormat = FTableStruct->DateFormats.Value(name);
    field.NullText = FTableStruct->NullTexts.Value(name);
    // An empty configured null text means the field has none.
    field.HasNullText = !field.NullText.empty();
    FFields.push_back(std::move(field));
  }
  // Names come first because expressions embed them; classification comes before expressions
  // because BuildExpression reads IsDate and IsLob.
  BuildParamNames();
  ClassifyFields();
  // Reset on each Prepare so the first value of this run fixes every numeric column's kind again.
  for (auto& field : FFields) field.NumberKind = nfUndefined;
  BuildParamExpressions();
}

void TSqlCreator::BuildParamNames() {
  std::vector<std::string> taken;
  for (auto& field : FFields) {
    // "p_" plus the sanitized name, cut to 28 characters, plus "_0": "Order Date" gives
    // "p_Order_Date_0". Names that sanitize alike, such as "A-B" and "A.B", both give "p_A_B_0"
    // and the second gets a counter.
    std::string name = FirstCharacters("p_" + SanitizedName(field.Name), 28) + "_0";
    while (IsTaken(taken, name)) name = NextFreeName(name);
    taken.push_back(name);
    field.ParamName = name;
  }
}

void TSqlCreator::ClassifyFields() {
  FDateFields.clear();
  FNumericFields.clear();
  FLobFields.clear();
  FHasBinaryLob = false;
  // Without field types, date fields come from the configured date formats, numeric fields from
  // SetNumericFieldsFromTypes when it was given any, else from the structure; no field counts as a
  // LOB then.
  if (FTableStruct->FieldTypes.Empty()) {
    for (const auto& [name, format] : FTableStruct->DateFormats) FDateFields.push_back(name);
    FNumericFields =
        !FNumericFieldsFromTypes.empty() ? FNumericFieldsFromTypes : FTableStruct->NumericFields;
  } else {
    for (const auto& field : FFields) {
      if (IsDateTimeType(field.Type)) {
        FDateFields.push_back(field.Name);
      } else if (IsNumericType(field.Type)) {
        FNumericFields.push_back(field.Name);
      } else if (IsLobType(field.Type)) {
        FLobFields.push_back(field.Name);
        if (IsBinaryLobType(field.Type)) FHasBinaryLob = true;
      }
    }
  }
  for (auto& field : FFields) {
    field.IsDate = IsTaken(FDateFields, field.Name);
    field.IsNumeric = IsTaken(FNumericFields, field.Name);
    field.IsLob = IsTaken(FLobFields, field.Name);
    field.IsBinary = IsBinaryFieldType(field.Type);
  }
}

void TSqlCreator::BuildExpression(TWriteField& field) {
  field.ExprPrefix.clear();
  field.ExprSuffix.clear();
  field.CutMicroseconds = false;
  // A date field whose format no sample settled (the sample held no value, or none was read)
  // gets its values as ISO texts, which the server reads exactly, fractions and offset included.
  std::string format = TrimBlanks(field.DateFormat);
  // "auto detect" is compared with letter case ignored; blanks around the format do not count.
  field.SendsIsoDate = field.IsDate && (format.empty() || SameText(format, "auto detect"));
  // A configured cast type wraps the parameter (SQL Server's convert); PostgreSQL has none.
  auto plain = [&] {
    // Without a destination type the prefix and suffix stay empty and the expression is the bare
    // parameter.
    if (field.DestType.empty()) return;
    std::string expression = field.IsLob
                                 ? Helper().GetBlobParamExpression(field.ParamName, field.DestType)
                                 : Helper().GetParamExpression(field.ParamName, field.DestType);
    std::string marker = ":" + field.ParamName;
    size_t at = expression.find(marker);
    // A helper expression that lacks the parameter marker is ignored and the bare parameter is
    // kept.
    if (at == std::string::npos) return;
    // An expression such as "convert(int,:p_A_0)" splits into the prefix "convert(int," and the
    // suffix ")".
    field.ExprPrefix = expression.substr(0, at);
    field.ExprSuffix = expression.substr(at + marker.size());
  };
  // Non-date fields and dialects without a string-to-date function take the plain path.
  if (!field.IsDate || !Helper().NeedsStringToDateFunction()) {
    plain();
    return;
  }
  // Without field types a date field is treated as ftDateTime when choosing the function.
  TFieldType type = FTableStruct->FieldTypes.Empty() ? ftDateTime : field.Type;
  std::string pattern = FTableStruct->DateParser().GetDBFormat(field.DateFormat);
  std::string trimmed = TrimBlanks(pattern);
  if (trimmed.empty() || LowerCase(trimmed) == "auto detect") {
    plain();
    return;
  }
  // The 9 skipped below is the length of "ParamName"; "to_date(ParamName,'YYYY')" gives the prefix
  // "to_date(" and the suffix ",'YYYY')".
  size_t user = PosText("ParamName", pattern);
  if (user != std::string::npos) {
    // A user-written expression: the parameter goes where it says ParamName.
    field.ExprPrefix = pattern.substr(0, user);
    field.ExprSuffix = pattern.substr(user + 9);
    return;
  }
  field.ExprPrefix = Helper().GetStringToDateFunction(type) + "(";
  // The pattern becomes a SQL literal with its quotes doubled: function F and pattern YYYY-MM-DD
  // give F(:p_X_0,'YYYY-MM-DD').
  field.ExprSuffix = ",'" + EscapeSqlText(pattern) + "')";
  // The search for "US" is case-sensitive; only such patterns get their values cut to
  // microseconds.
  field.CutMicroseconds = pattern.find("US") != std::string::npos;
}

void TSqlCreator::BuildParamExpressions() {
  for (auto& field : FFields) {
    BuildExpression(field);
    // The stored expression always contains ":" plus the parameter name, which
    // ReplaceParamWithValue later finds.
    field.Expression = field.ExprPrefix + ":" + field.ParamName + field.ExprSuffix;
  }
}

const TSqlCreator::TWriteField& TSqlCreator::Field(int index) const {
  // Both overloads share this bounds check; an index outside the write fields is a logic error,
  // not a bad value.
  if (index < 0 || index >= static_cast<int>(FFields.size()))
    throw std::logic_error("Value index out of range: " + std::to_string(index));
  return FFields[index];
}

TSqlCreator::TWriteField& TSqlCreator::Field(int index) {
  return const_cast<TWriteField&>(static_cast<const TSqlCreator*>(this)->Field(index));
}

const std::string& TSqlCreator::FieldName(int index) const { return Field(index).Name; }
const std::string& TSqlCreator::ParamName(int index) const { return Field(index).ParamName; }
TFieldType TSqlCreator::FieldType(int index) const { return Field(index).Type; }

const std::string& TSqlCreator::ParamExpression(int index) const { return Field(index).Expression; }

std::vector<std::string> TSqlCreator::Expressions() const {
  std::vector<std::string> expressions;
  for (const auto& field : FFields) expressions.push_back(field.Expression);
  return expressions;
}

std::string TSqlCreator::QualifiedTableName() const {
  return Helper().GetQualifiedTableName(FTableStruct->SchemaName, FTableStruct->TableName);
}

std::string TSqlCreator::LoadTypeLower() const { return LowerCase(FTableStruct->LoadType); }

std::string TSqlCreator::InsertSqlWith(const std::vector<std::string>& expressions) const {
  std::string names, values;
  for (size_t i = 0; i < FFields.size(); ++i) {
    if (i > 0) {
      names += ",";
      values += ",";
    }
    names += Helper().QuoteName(FFields[i].Name);
    // The expressions must be indexed like FFields, one per write field.
    values += expressions[i];
  }
  return "insert into " + QualifiedTableName() + " (" + names + ") " + "\r\n" + "  values (" +
         values + ") ";
}

std::string TSqlCreator::UpdateSqlWith(const std::vector<std::string>& expressions) const {
  const std::string& key = FTableStruct->UpdateKey;
  std::string sets, where;
  for (size_t i = 0; i < FFields.size(); ++i) {
    std::string assignment = Helper().QuoteName(FFields[i].Name) + "=" + expressions[i];
    // The key field's assignment becomes the WHERE clause; all other fields are SET.
    if (SameText(FFields[i].Name, key))
      where = "where " + assignment + " ";
    else
      sets += assignment + ",";
  }
  // An update without its key would change every row of the table: it is never built.
  if (where.empty())
    throw EQuillmoorError("The update key " + key + " is not among the fields to write");
  // Drops the trailing comma of the last assignment.
  if (!sets.empty()) sets.pop_back();
  // A row of the key alone still needs something to set; the key set to itself changes nothing.
  if (sets.empty() && !where.empty()) sets = where.substr(6, where.size() - 7);
  return "update " + QualifiedTableName() + " set " + sets + "\r\n" + where;
}

std::string TSqlCreator::UpsertSqlWith(const std::vector<std::string>& expressions) const {
  std::vector<std::string> fields;
  for (const auto& field : FFields) fields.push_back(field.Name);
  // The dialect helper builds the whole upsert from the names, expressions and key.
  return Helper().GetUpsertSql(FTableStruct->SchemaName, FTableStruct->TableName, expressions,
                               fields, FTableStruct->UpdateKey);
}

std::string TSqlCreator::InsertSql() { return InsertSqlWith(Expressions()); }

std::string TSqlCreator::InsertParamSql() {
  // Prepare runs here, so the parameter names match the current write fields.
  Prepare();
  std::vector<std::string> expressions;
  // Bare parameters only: no cast or string-to-date expression wraps them.
  for (const auto& field : FFields) expressions.push_back(":" + field.ParamName);
  return InsertSqlWith(expressions);
}

std::string TSqlCreator::UpdateSql() { return UpdateSqlWith(Expressions()); }

std::string TSqlCreator::UpsertSql() { return UpsertSqlWith(Expressions()); }

std::string TSqlCreator::TruncateSql() const { return "truncate table " + QualifiedTableName(); }

std::string TSqlCreator::DeleteSql() const { return "delete from " + QualifiedTableName(); }

std::string TSqlCreator::FieldsCheckSql() {
  Prepare();
  std::string names;
  for (const auto& field : FFields)
    names += (names.empty() ? "" : ",") + Helper().QuoteName(field.Name);
  // "where 1=0" returns no row, yet the server still resolves every named column.
  return "select " + names + " from " + QualifiedTableName() + " where 1=0";
}

std::string TSqlCreator::WriteSql() {
  // The load type is compared in lower case; an empty or unknown type writes inserts.
  Prepare();
  std::string loadType = LoadTypeLower();
  if (loadType == "update") return UpdateSql();
  if (loadType == "upsert") return UpsertSql();
  return InsertSql();
}

TSqlTemplate TSqlCreator::InsertTemplate() {
  // Unlike WriteTemplate, InsertTemplate and UpdateTemplate do not call Prepare; they use the
  // fields as last prepared.
  return TSqlTemplate::Build(FFields.size(), [this](const auto& e) { return InsertSqlWith(e); });
}

TSqlTemplate TSqlCreator::UpdateTemplate() {
  return TSqlTemplate::Build(FFields.size(), [this](const auto& e) { return UpdateSqlWith(e); });
}

TSqlTemplate TSqlCreator::WriteTemplate() {
  Prepare();
  std::string loadType = LoadTypeLower();
  if (loadType == "update") return UpdateTemplate();
  if (loadType == "upsert")
    return TSqlTemplate::Build(FFields.size(), [this](const auto& e) { return UpsertSqlWith(e); });
  return InsertTemplate();
}

bool TSqlCreator::IsDateField(const std::string& fieldName) const {
  // Reads the lists ClassifyFields builds, so before the first Prepare every field answers false.
  return IsTaken(FDateFields, fieldName);
}

bool TSqlCreator::IsNumericField(const std::string& fieldName) const {
  return IsTaken(FNumericFields, fieldName);
}

bool TSqlCreator::IsLobField(const std::string& fieldName) const {
  return IsTaken(FLobFields, fieldName);
}

bool TSqlCreator::HasDestinationType(const std::string& typeText) const {
  // Reads the structure directly, so it needs no Prepare.
  if (FTableStruct == nullptr) return false;
  for (const auto& name : FTableStruct->WriteFields)
    if (FTableStruct->DBFieldTypes.Value(name) == typeText) return true;
  return false;
}

void TSqlCreator::ReadSampleForFile(const TSampleRows& sample) {
  FTableStruct->ReadSourceSampleForToFile(sample);
}

void TSqlCreator::SetNumericFieldsFromTypes(const TFieldTypeMap& types) {
  // The list is replaced on each call and takes effect only at the next Prepare, and only when the
  // structure has no field types.
  FNumericFieldsFromTypes.clear();
  for (const auto& [name, type] : types.Items())
    if (IsNumericType(type)) FNumericFieldsFromTypes.push_back(name);
}
