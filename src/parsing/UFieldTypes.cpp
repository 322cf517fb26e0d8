// Names and classes of the field-type codes.
#include "parsing/UFieldTypes.h"

#include <array>

// The name at position i of the table is returned for code i, so the list has to follow the enum's
// order. A code outside 0…51 gets "ft" and its decimal number instead, e.g. 60 gives "ft60" and -1
// gives "ft-1".
std::string FieldTypeName(TFieldType type) {
  static const std::array<const char*, 52> names = {
      "ftUnknown",      "ftString",      "ftSmallint", "ftInteger",       "ftWord",
      "ftBoolean",      "ftFloat",       "ftCurrency", "ftBCD",           "ftDate",
      "ftTime",         "ftDateTime",    "ftBytes",    "ftVarBytes",      "ftAutoInc",
      "ftBlob",         "ftMemo",        "ftGraphic",  "ftFmtMemo",       "ftParadoxOle",
      "ftDBaseOle",     "ftTypedBinary", "ftCursor",   "ftFixedChar",     "ftWideString",
      "ftLargeint",     "ftADT",         "ftArray",    "ftReference",     "ftDataSet",
      "ftOraBlob",      "ftOraClob",     "ftVariant",  "ftInterface",     "ftIDispatch",
      "ftGuid",         "ftTimeStamp",   "ftFMTBcd",   "ftFixedWideChar", "ftWideMemo",
      "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint",      "ftByte",
      "ftExtended",     "ftConnection",  "ftParams",   "ftStream",        "ftTimeStampOffset",
      "ftObject",       "ftSingle"};
  int code = static_cast<int>(type);
  if (code >= 0 && code < static_cast<int>(names.size())) return names[code];
  return "ft" + std::to_string(code);
}

// Only these four codes count as binary; IsLobType joins this set with the four text codes of
// IsTextLobType.
bool IsBinaryLobType(TFieldType type) {
  return type == ftVarBytes || type == ftBlob || type == ftGraphic || type == ftOraBlob;
}

bool IsTextLobType(TFieldType type) {
  return type == ftMemo || type == ftFmtMemo || type == ftOraClob || type == ftWideMemo;
}

bool IsLobType(TFieldType type) { return IsBinaryLobType(type) || IsTextLobType(type); }

// The five date/time codes are the ones that FormatFieldDateTime gives a shape of its own.
bool IsDateTimeType(TFieldType type) {
  return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp ||
         type == ftTimeStampOffset;
}

// Only the nine listed codes answer true. Every other code falls to default and answers false,
// including codes that hold numbers but are not listed, such as ftFMTBcd or ftSingle.
bool IsNumericType(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftShortint:
      return true;
    default:
      return false;
  }
}
