// Statements and value texts for writing rows.
#include "writers/USqlCreator.h"

#include <cctype>
#include <stdexcept>

#include "dac/UDacValueText.h"
#include "dac/UParamParser.h"
#include "database/UDBHelper.h"
#include "database/UDBObjectFactory.h"
#include "logging/ULogger.h"
#include "parsing/UDateFormatParser.h"
#include "parsing/UDateTimeText.h"
#include "parsing/UNullTexts.h"
#include "parsing/UPlainNumberText.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "readers/UTableStruct.h"
#include "writers/UNullRules.h"
#include "writers/UWriteValueText.h"

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first n characters (code points) of a UTF-8 text.
std::string FirstCharacters(const std::string& text, size_t n) {
  size_t pos = 0;
  for (size_t count = 0; pos < text.size() && count < n; ++count) {
    ++pos;
    while (pos < text.size() && IsContinuationByte(text[pos])) ++pos;
  }
  return text.substr(0, pos);
}

size_t CharacterCount(const std::string& text) {
  size_t count = 0;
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
  if (CharacterCount(name) > 26) {
    std::string rest = name.substr(kept.size());
    int n = 0;
    if (rest.size() > 1 && rest[0] == '_' && TryStrToInt(rest.substr(1), n)) counter = n + 1;
  }
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", counter);
  return kept + "_" + digits;
}

std::string EscapeSqlText(const std::string& text) { return ReplaceAll(text, "'", "''"); }

std::string LineBreaksToBlanks(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

// No line break and no blank or control character at either end.
bool IsCleanText(std::string_view text) {
  if (!text.empty() && (static_cast<unsigned char>(text.front()) <= ' ' ||
                        static_cast<unsigned char>(text.back()) <= ' '))
    return false;
  return text.find_first_of("\r\n") == std::string_view::npos;
}

bool IsHexDigits(std::string_view text) {
  if (text.size() % 2 != 0) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

TSqlCreator::TSqlCreator() = default;
TSqlCreator::~TSqlCreator() = default;

void TSqlCreator::SetTableStruct(TTableStruct* tableStruct) {
  FTableStruct = tableStruct;
  FHelper.reset();
  FIsPostgres = false;
  if (tableStruct == nullptr) return;
  FHelper = TDBObjectFactory::NewDBHelper(tableStruct->GetDBKind());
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
    field.HasNullText = !field.NullText.empty();
    FFields.push_back(std::move(field));
  }
  BuildParamNames();
  ClassifyFields();
  for (auto& field : FFields) field.NumberKind = nfUndefined;
  BuildParamExpressions();
}

void TSqlCreator::BuildParamNames() {
  std::vector<std::string> taken;
  for (auto& field : FFields) {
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
  field.SendsIsoDate = field.IsDate && (format.empty() || SameText(format, "auto detect"));
  // A configured cast type wraps the parameter (SQL Server's convert); PostgreSQL has none.
  auto plain = [&] {
    if (field.DestType.empty()) return;
    std::string expression = field.IsLob
                                 ? Helper().GetBlobParamExpression(field.ParamName, field.DestType)
                                 : Helper().GetParamExpression(field.ParamName, field.DestType);
    std::string marker = ":" + field.ParamName;
    size_t at = expression.find(marker);
    if (at == std::string::npos) return;
    field.ExprPrefix = expression.substr(0, at);
    field.ExprSuffix = expression.substr(at + marker.size());
  };
  if (!field.IsDate || !Helper().NeedsStringToDateFunction()) {
    plain();
    return;
  }
  TFieldType type = FTableStruct->FieldTypes.Empty() ? ftDateTime : field.Type;
  std::string pattern = FTableStruct->DateParser().GetDBFormat(field.DateFormat);
  std::string trimmed = TrimBlanks(pattern);
  if (trimmed.empty() || LowerCase(trimmed) == "auto detect") {
    plain();
    return;
  }
  size_t user = PosText("ParamName", pattern);
  if (user != std::string::npos) {
    // A user-written expression: the parameter goes where it says ParamName.
    field.ExprPrefix = pattern.substr(0, user);
    field.ExprSuffix = pattern.substr(user + 9);
    return;
  }
  field.ExprPrefix = Helper().GetStringToDateFunction(type) + "(";
  field.ExprSuffix = ",'" + EscapeSqlText(pattern) + "')";
  field.CutMicroseconds = pattern.find("US") != std::string::npos;
}

void TSqlCreator::BuildParamExpressions() {
  for (auto& field : FFields) {
    BuildExpression(field);
    field.Expression = field.ExprPrefix + ":" + field.ParamName + field.ExprSuffix;
  }
}

const TSqlCreator::TWriteField& TSqlCreator::Field(int index) const {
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
    if (SameText(FFields[i].Name, key))
      where = "where " + assignment + " ";
    else
      sets += assignment + ",";
  }
  // An update without its key would change every row of the table: it is never built.
  if (where.empty())
    throw EQuillmoorError("The update key " + key + " is not among the fields to write");
  if (!sets.empty()) sets.pop_back();
  // A row of the key alone still needs something to set; the key set to itself changes nothing.
  if (sets.empty() && !where.empty()) sets = where.substr(6, where.size() - 7);
  return "update " + QualifiedTableName() + " set " + sets + "\r\n" + where;
}

std::string TSqlCreator::UpsertSqlWith(const std::vector<std::string>& expressions) const {
  std::vector<std::string> fields;
  for (const auto& field : FFields) fields.push_back(field.Name);
  return Helper().GetUpsertSql(FTableStruct->SchemaName, FTableStruct->TableName, expressions,
                               fields, FTableStruct->UpdateKey);
}

std::string TSqlCreator::InsertSql() { return InsertSqlWith(Expressions()); }

std::string TSqlCreator::InsertParamSql() {
  Prepare();
  std::vector<std::string> expressions;
  for (const auto& field : FFields) expressions.push_back(":" + field.ParamName);
  return InsertSqlWith(expressions);
}

std::string TSqlCreator::UpdateSql() { return UpdateSqlWith(Expressions()); }

std::string TSqlCreator::UpsertSql() { return UpsertSqlWith(Expressions()); }

std::string TSqlCreator::TruncateSql() const { return "truncate table " + QualifiedTableName(); }

std::string TSqlCreator::DeleteSql() const { return "delete from " + QualifiedTableName(); }

std::string TSqlCreator::WriteSql() {
  Prepare();
  std::string loadType = LoadTypeLower();
  if (loadType == "update") return UpdateSql();
  if (loadType == "upsert") return UpsertSql();
  return InsertSql();
}

TSqlTemplate TSqlCreator::InsertTemplate() {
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

bool TSqlCreator::IsNullMarkerAt(const TWriteField& field, std::string_view text) const {
  return field.HasNullText && SameText(text, field.NullText);
}

bool TSqlCreator::IsNullMarker(const std::string& fieldName, const TValueText& text) const {
  if (!text || FTableStruct == nullptr) return false;
  std::string nullText = FTableStruct->NullTexts.Value(fieldName);
  return !nullText.empty() && SameText(*text, nullText);
}

bool TSqlCreator::IsNullDateText(std::string_view text) {
  // Runs for every date value: compared without making an upper-case copy. Texts that cannot be
  // a date at all are NULL; the real dates the null rules name only when the rules are on.
  if (text.empty() || text == "-" || text == "--" || SameText(text, "NULL") ||
      SameText(text, "N/A") || text == "(null)")
    return true;
  static const char* const kZeroDates[] = {"0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0"};
  for (const char* zero : kZeroDates)
    if (text == zero) return true;
  return TNullRulesSetting::Enabled() && IsNullDateValue(text);
}

std::string TSqlCreator::ParseNumber(int index, std::string_view text, std::string_view target) {
  TWriteField& field = Field(index);
  if (field.NumberKind == nfUndefined) {
    field.NumberKind = FNumberParser.DetectNumberFormat(text);
    TLog::Global().Debug("In TSqlCreator.ParseNumber, " + field.Name + " => " +
                         NumberFormatName(field.NumberKind));
  }
  // The common case, a plain number of a plain column, is its own number text for SQL.
  if (field.NumberKind == nfNormal && target != "DB" && IsPlainNumberText(text))
    return std::string(text);
  return FNumberParser.ConvertNumberText(text, field.NumberKind, target);
}

std::string TSqlCreator::PrepareDate(const std::string& fieldName, std::string_view text) {
  return FTableStruct->DateParser().PrepareDateText(text,
                                                    FTableStruct->DateFormats.Value(fieldName));
}

std::string TSqlCreator::PrepareDateValue(int index, std::string_view text) {
  const TWriteField& field = Field(index);
  std::string prepared = FTableStruct->DateParser().PrepareDateText(text, field.DateFormat);
  if (field.CutMicroseconds) CutFractionsToMicroseconds(prepared);
  return prepared;
}

std::string TSqlCreator::DateValueText(int index, std::string_view text) {
  return Field(index).SendsIsoDate ? IsoDateText(index, text) : PrepareDateValue(index, text);
}

std::string TSqlCreator::IsoDateText(int index, std::string_view text) {
  const TWriteField& field = Field(index);
  std::string trimmed = TrimBlanks(text);
  TDateTimeParts parts;
  if (ParseDateTimeText(trimmed, parts)) {
    // Fractions beyond microseconds are cut, as for to_timestamp: rounding would turn
    // 23:59:59.9999999 into the next day.
    if (FIsPostgres) CutFractionsToMicroseconds(trimmed);
    return trimmed;
  }
  parts = DecodeDate(index, trimmed);
  // A value without an offset is read in the session's zone, as the server reads such texts.
  return FormatFieldDateTime(
      field.Type == ftTimeStampOffset && !parts.HasOffset ? ftTimeStamp : field.Type, parts);
}

TDateTimeParts TSqlCreator::DecodeDate(int index, std::string_view text) {
  TWriteField& field = Field(index);
  TDateFormatParser& parser = FTableStruct->DateParser();
  if (TrimBlanks(field.DateFormat).empty()) {
    std::string detected = parser.DetectFormat(text);
    if (!SameText(detected, "Cannot Detect")) field.DateFormat = detected;
    return parser.DecodeDateText(text, detected);
  }
  return parser.DecodeDateText(text, field.DateFormat);
}

bool TSqlCreator::IsDateField(const std::string& fieldName) const {
  return IsTaken(FDateFields, fieldName);
}

bool TSqlCreator::IsNumericField(const std::string& fieldName) const {
  return IsTaken(FNumericFields, fieldName);
}

bool TSqlCreator::IsLobField(const std::string& fieldName) const {
  return IsTaken(FLobFields, fieldName);
}

bool TSqlCreator::HasDestinationType(const std::string& typeText) const {
  if (FTableStruct == nullptr) return false;
  for (const auto& name : FTableStruct->WriteFields)
    if (FTableStruct->DBFieldTypes.Value(name) == typeText) return true;
  return false;
}

void TSqlCreator::ReadSampleForFile(const TSampleRows& sample) {
  FTableStruct->ReadSourceSampleForToFile(sample);
}

void TSqlCreator::SetNumericFieldsFromTypes(const TFieldTypeMap& types) {
  FNumericFieldsFromTypes.clear();
  for (const auto& [name, type] : types.Items())
    if (IsNumericType(type)) FNumericFieldsFromTypes.push_back(name);
}

std::string TSqlCreator::NumberText(int index, std::string_view text, bool& isNull) {
  std::string value = LineBreaksToBlanks(std::string(text));
  std::string trimmed = TrimBlanks(value);
  size_t open = trimmed.find('(');
  if (open != std::string::npos) {
    size_t close = trimmed.find(')', open + 1);
    trimmed = TrimBlanks(trimmed.substr(
        open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
  }
  std::string lower = LowerCase(trimmed);
  isNull = lower == "null" || lower == "n/a" || lower == "na" || lower == "nan" || lower.empty() ||
           lower == "-" || lower == "--";
  return isNull ? std::string() : ParseNumber(index, trimmed, "SQL");
}

std::string TSqlCreator::BooleanText(int index, std::string_view text) {
  std::string number = ParseNumber(index, text, "SQL");
  bool value = false;
  if (FIsPostgres) {
    if (!ReadBooleanText(number, value))
      throw EConvertError("'" + number + "' is not a valid boolean value");
    return value ? "True" : "False";
  }
  long long integer = 0;
  if (!TryStrToInt64(number, integer))
    throw EConvertError("'" + number + "' is not a valid integer value");
  return std::to_string(integer);
}

TSqlValueKind TSqlCreator::ConvertValue(int index, const TValueText& value, std::string& text) {
  const TWriteField& field = Field(index);
  text.clear();
  if (!value || IsNullMarkerAt(field, *value)) return TSqlValueKind::Null;
  const std::string& v = *value;
  if (!field.IsBinary) CheckNoNulCharacter(field.Name, v);
  if (field.IsDate) {
    // The texts the database reader gives need no clean-up: decided without copying them.
    if (IsCleanText(v)) {
      if (IsNullDateText(v)) return TSqlValueKind::Null;
      if (!Helper().GetNullDateText().empty() && SameText(v, Helper().GetNullDateText())) {
        text = LowerCase(v);
        return TSqlValueKind::Bare;
      }
      text = DateValueText(index, v);
      return TSqlValueKind::Text;
    }
    std::string flat = LineBreaksToBlanks(v);
    std::string lower = LowerCase(TrimBlanks(flat));
    if (IsNullDateText(lower)) return TSqlValueKind::Null;
    if (lower == Helper().GetNullDateText()) {
      text = lower;
      return TSqlValueKind::Bare;
    }
    text = DateValueText(index, flat);
    return TSqlValueKind::Text;
  }
  if (field.Type == ftBoolean) {
    std::string trimmed = TrimBlanks(v);
    if (trimmed.empty() || SameText(trimmed, "N/A") || IsNullWord(trimmed))
      return TSqlValueKind::Null;
    text = BooleanText(index, trimmed);
    return TSqlValueKind::Bare;
  }
  if (field.IsNumeric) {
    // A plain number of a column of plain numbers is its own number text.
    if (field.NumberKind == nfNormal && IsPlainNumberText(v)) {
      text.assign(v);
      return TSqlValueKind::Bare;
    }
    bool isNull = false;
    text = NumberText(index, v, isNull);
    if (isNull) return TSqlValueKind::Null;
    // Only a plain number stands bare in a statement; anything else goes quoted, so that the
    // server parses it (Infinity) or refuses it, and a value can never become SQL of its own.
    return IsPlainNumberText(text) ? TSqlValueKind::Bare : TSqlValueKind::Text;
  }
  // The same NULL words as every other strategy, so that neither the load type nor the write
  // mode decides whether "(null)" arrives as NULL.
  if (IsNullWordFor(field.Type, v)) return TSqlValueKind::Null;
  text = v;
  return field.IsBinary ? TSqlValueKind::Bytes : TSqlValueKind::Text;
}

void TSqlCreator::AppendBinaryValue(std::string& out, std::string_view text) const {
  std::string hex = IsHexDigits(text) ? std::string(text) : HexEncode(text);
  if (FIsPostgres) {
    out += "E'\\\\x";
    out += hex;
    out += '\'';
  } else if (LowerCase(FTableStruct->GetDBKind()) == "mssql") {
    out += "0x";
    out += hex;
  } else {
    AppendQuotedSql(out, text);
  }
}

bool TSqlCreator::AppendBareValue(std::string& out, int index, const TValueText& value) {
  std::string& text = FValueText;
  switch (ConvertValue(index, value, text)) {
    case TSqlValueKind::Null:
      out += "null";
      return !Field(index).IsDate;
    case TSqlValueKind::Bare:
      out += text;
      return true;
    case TSqlValueKind::Bytes:
      AppendBinaryValue(out, text);
      return true;
    case TSqlValueKind::Text:
      AppendQuotedSql(out, text);
      return true;
  }
  return true;
}

void TSqlCreator::AppendValueSql(std::string& out, int index, const TValueText& value) {
  const TWriteField& field = Field(index);
  size_t mark = out.size();
  out += field.ExprPrefix;
  if (!AppendBareValue(out, index, value)) {
    out.resize(mark);
    out += "null";
    return;
  }
  out += field.ExprSuffix;
}

std::string TSqlCreator::ReplaceParamWithValue(const std::string& statement, int index,
                                               const TValueText& value) {
  const TWriteField& field = Field(index);
  TSqlDialect dialect = FIsPostgres ? TSqlDialect::PostgreSQL : TSqlDialect::SqlServer;
  TParsedSql parsed = ParseSqlParams(statement, dialect);
  std::string whole, bare;
  AppendValueSql(whole, index, value);
  bool keepsExpression = AppendBareValue(bare, index, value);
  std::string out = parsed.TextParts[0];
  for (size_t i = 0; i < parsed.ParamRefs.size(); ++i) {
    const std::string& next = parsed.TextParts[i + 1];
    if (parsed.ParamRefs[i] != field.ParamName) {
      out += ":" + parsed.ParamRefs[i] + next;
      continue;
    }
    bool inExpression = EndsText(field.ExprPrefix, out) &&
                        next.compare(0, field.ExprSuffix.size(), field.ExprSuffix) == 0 &&
                        (!field.ExprPrefix.empty() || !field.ExprSuffix.empty());
    if (inExpression && !keepsExpression) {
      out.resize(out.size() - field.ExprPrefix.size());
      out += whole + next.substr(field.ExprSuffix.size());
    } else {
      out += bare + next;
    }
  }
  return out;
}
