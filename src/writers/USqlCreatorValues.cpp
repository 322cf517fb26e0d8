// The value side of the SQL creator: one value text turned into what the statements need (NULL
// markers and dates, number and truth texts, values written inline as SQL, a parameter replaced by
// its value). The statements themselves are built in USqlCreator.cpp.
#include <cctype>

#include "dac/UDacValueText.h"
#include "dac/UParamParser.h"
#include "database/UDBHelper.h"
#include "logging/ULogger.h"
#include "parsing/UDateFormatParser.h"
#include "parsing/UDateTimeText.h"
#include "parsing/UNullTexts.h"
#include "parsing/UPlainNumberText.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "readers/UTableStruct.h"
#include "writers/UNullRules.h"
#include "writers/USqlCreator.h"
#include "writers/UWriteValueText.h"

namespace {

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

void TSqlCreator::AssignNumber(int index, std::string_view text, std::string_view target,
                               std::string& out) {
  TWriteField& field = Field(index);
  if (field.NumberKind == nfNormal && target != "DB" && IsPlainNumberText(text)) {
    out.assign(text.data(), text.size());
    return;
  }
  out = ParseNumber(index, text, target);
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

void TSqlCreator::AssignIsoDateText(int index, std::string_view text, std::string& out) {
  std::string_view trimmed = TrimBlanksView(text);
  TDateTimeParts parts;
  if (ParseDateTimeText(trimmed, parts)) {
    out.assign(trimmed.data(), trimmed.size());
    if (FIsPostgres && parts.FractionDigits > 6) CutFractionsToMicroseconds(out);
    return;
  }
  out = IsoDateText(index, text);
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
