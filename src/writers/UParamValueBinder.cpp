// Binding value texts to parameters.
#include "writers/UParamValueBinder.h"

#include "dac/UUniParams.h"
#include "parsing/UFieldTypes.h"
#include "parsing/UNullTexts.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "writers/UNullRules.h"
#include "writers/USqlCreator.h"
#include "writers/UWriteValueText.h"

namespace {

// ftLargeint is not in this list but in the decimal one below, so a large integer column always
// binds as its number text through BindNumber.
bool IsIntegerFieldType(TFieldType type) {
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
}

bool IsDecimalFieldType(TFieldType type) {
  return type == ftFloat || type == ftCurrency || type == ftBCD || type == ftLargeint;
}

}  // namespace

void TParamValueBinder::BindInteger(TUniParam& param, int valueIndex, const std::string& text) {
  // The text goes through the creator's ParseNumber before any check, so the first value of a
  // column fixes its number kind here just as it does for values written inline.
  std::string number = FSqlCreator->ParseNumber(valueIndex, InsideBrackets(text), "SQL");
  // Short integers bind as integers; longer texts (a sign counts) go as text, which the server
  // reads by the column's type without the range of a 32-bit integer in between.
  if (number.size() > 9) {
    param.SetAsString(number);
    return;
  }
  // At most nine characters, such as "123456789" or "-99999999", always fits a 32-bit integer; the
  // 64-bit parse still throws for a text that is no integer.
  long long value = 0;
  if (!TryStrToInt64(number, value))
    throw EConvertError("'" + number + "' is not a valid integer value");
  param.SetAsInteger(value);
}

void TParamValueBinder::BindNumber(TUniParam& param, int valueIndex, const std::string& text) {
  std::string number = FSqlCreator->ParseNumber(valueIndex, InsideBrackets(text), "SQL");
  // Unlike BindInteger there is no length limit: every float, currency, BCD and large integer
  // value is bound as text.
  param.SetAsString(number);
}

void TParamValueBinder::Bind(TUniParam& param, int valueIndex, const TValueText& text,
                             std::string* dateTrace) {
  TSqlCreator& creator = *FSqlCreator;
  TFieldType type = creator.FieldType(valueIndex);
  const std::string& field = creator.FieldName(valueIndex);
  // Setting a typed NULL first means each early return below leaves NULL, never the previous row's
  // value in this parameter.
  param.SetNull(type);
  // Three NULL cases: no text at all, a NULL word for the type, and the field's configured null
  // text.
  if (!text || IsNullWordFor(type, *text) || creator.IsNullMarker(field, text)) return;
  const std::string& value = *text;
  // Only binary values may hold a zero byte; every other type has its text checked for one.
  if (!IsBinaryFieldType(type)) CheckNoNulCharacter(field, value);
  if (IsTextLobType(type)) {
    // On SQL Server an empty long text stays NULL; elsewhere the empty string is bound.
    if (!value.empty() || !FSqlServer) param.SetAsString(value);
    return;
  }
  if (IsBinaryFieldType(type)) {
    param.SetAsBytes(BinaryValueBytes(value));
    return;
  }
  if (IsIntegerFieldType(type) || IsDecimalFieldType(type)) {
    std::string trimmed = TrimBlanks(value);
    // A trimmed number text that IsNullLike accepts leaves the parameter NULL.
    if (IsNullLike(trimmed)) return;
    if (IsIntegerFieldType(type))
      BindInteger(param, valueIndex, trimmed);
    else
      BindNumber(param, valueIndex, trimmed);
    return;
  }
  if (type == ftBoolean) {
    std::string trimmed = TrimBlanks(value);
    if (trimmed.empty() || SameText(trimmed, "N/A")) return;
    bool truth = false;
    // The truth text is normalised by ParseNumber before ReadBooleanText reads it; empty and "N/A"
    // were already left NULL.
    ReadBooleanText(creator.ParseNumber(valueIndex, trimmed, "SQL"), truth);
    param.SetAsBoolean(truth);
    return;
  }
  if (IsDateTimeType(type)) {
    std::string trimmed = TrimBlanks(value);
    // The untrimmed text is traced before the null-date check, so a date that ends as NULL still
    // appears in the trace.
    if (dateTrace) *dateTrace += field + "=>\"" + value + "\"    ";
    if (TSqlCreator::IsNullDateText(trimmed)) return;
    param.SetAsString(creator.DateValueText(valueIndex, trimmed));
    return;
  }
  // Any other type binds its text unchanged, blanks included.
  param.SetAsString(value);
}
