// Reading one value of the current row as text or typed.
#include "dac/UUniField.h"

#include <cmath>

#include "dac/UDacValueText.h"
#include "dac/UUniError.h"
#include "dac/UUniQuery.h"

namespace {

// Only the two fixed-width character types have their trailing blanks cut by AsStringView, and
// only while the query's TrimFixedChar option is on.
bool IsFixedCharType(TFieldType type) { return type == ftFixedChar || type == ftFixedWideChar; }

// Every typed reader reports a value it cannot read through this message, which names the text,
// the wanted reading and the column; e.g. "abc" read by AsInteger on column qty gives "'abc' is
// not a valid integer value for field 'qty'".
[[noreturn]] void RaiseConversion(const std::string& text, const std::string& what,
                                  const std::string& field) {
  throw EUniError("'" + text + "' is not a valid " + what + " value for field '" + field + "'");
}

}  // namespace

// The row is looked up on each call rather than stored, so a field always reads whichever row its
// query stands on now; it is nullptr when the query is closed or holds no rows.
const TDacRow* TUniField::Row() const { return FQuery->CurrentRow(); }

bool TUniField::IsNull() const {
  const TDacRow* row = Row();
  return row == nullptr || row->IsNull(FIndex);
}

std::string_view TUniField::AsStringView() const {
  const TDacRow* row = Row();
  if (row == nullptr || row->IsNull(FIndex)) return {};
  std::string_view value = row->Value(FIndex);
  // Trimming example: "ab  " becomes "ab" and an all-blank value becomes empty; the view points
  // into the row's storage, so it is valid only until the query moves or closes.
  if (IsFixedCharType(FColumn.DataType) && FQuery->Options.TrimFixedChar) {
    size_t end = value.size();
    while (end > 0 && value[end - 1] == ' ') --end;
    value = value.substr(0, end);
  }
  return value;
}

std::string TUniField::AsString() const { return std::string(AsStringView()); }

TValueText TUniField::AsValueText() const {
  if (IsNull()) return std::nullopt;
  return AsString();
}

// Text that is not a plain integer is tried as a floating value and rounded half away from zero,
// e.g. "12.5" gives 13 and "1e3" gives 1000; the 9.2e18 bound keeps the result inside int64, and
// NaN or infinity fall through to the error.
std::int64_t TUniField::AsLargeInt() const {
  if (IsNull()) return 0;
  std::string_view text = AsStringView();
  std::int64_t value = 0;
  if (ParseInt64Text(text, value)) return value;
  double number = 0;
  if (ParseDoubleText(text, number) && std::isfinite(number) && std::fabs(number) < 9.2e18)
    return static_cast<std::int64_t>(std::llround(number));
  RaiseConversion(std::string(text), "integer", FColumn.Name);
}

int TUniField::AsInteger() const {
  std::int64_t value = AsLargeInt();
  // The range is checked after the 64-bit read, so "3000000000" is accepted by AsLargeInt but
  // raises here.
  if (value < INT32_MIN || value > INT32_MAX) RaiseConversion(AsString(), "integer", FColumn.Name);
  return static_cast<int>(value);
}

double TUniField::AsFloat() const {
  if (IsNull()) return 0;
  double value = 0;
  if (!ParseDoubleText(AsStringView(), value))
    RaiseConversion(AsString(), "floating point", FColumn.Name);
  return value;
}

bool TUniField::AsBoolean() const {
  if (IsNull()) return false;
  std::string_view text = AsStringView();
  // Only these ten exact spellings are accepted; anything else, such as "yes", "T" or " 1",
  // raises.
  if (text == "1" || text == "t" || text == "true" || text == "True" || text == "TRUE") return true;
  if (text == "0" || text == "f" || text == "false" || text == "False" || text == "FALSE")
    return false;
  RaiseConversion(std::string(text), "boolean", FColumn.Name);
}

std::string TUniField::AsDecimalText() const {
  if (IsNull()) return {};
  // The column's type decides, not the text: a varchar holding "1.5" still raises, while NULL
  // returned empty text above.
  if (!IsNumericType(FColumn.DataType) && FColumn.DataType != ftFMTBcd)
    RaiseConversion(AsString(), "decimal", FColumn.Name);
  return AsString();
}

std::string TUniField::AsBytes() const { return AsString(); }

TDateTimeParts TUniField::AsDateTimeParts() const {
  TDateTimeParts parts;
  if (IsNull()) return parts;
  if (!ParseDateTimeText(AsStringView(), parts))
    RaiseConversion(AsString(), "date/time", FColumn.Name);
  // The fraction digit count comes from the column's declaration and overrides whatever
  // ParseDateTimeText set from the text.
  parts.FractionDigits = FColumn.FractionDigits;
  return parts;
}
