// SQL Server types to PostgreSQL types, value for value.
#include "schema/UNativeTypeMap.h"

#include <algorithm>
#include <vector>

#include "platform/UStrings.h"

namespace {

struct TTypeParts {
  std::string Base;                    // lower case, without modifiers
  std::vector<std::string> Modifiers;  // the texts between the brackets
};

TTypeParts ReadType(const std::string& type) {
  TTypeParts parts;
  std::string text = LowerCase(TrimBlanks(type));
  size_t open = text.find('(');
  parts.Base = TrimBlanks(text.substr(0, open));
  if (open != std::string::npos) {
    size_t close = text.find(')', open);
    for (const std::string& item : SplitText(text.substr(open + 1, close - open - 1), ","))
      parts.Modifiers.push_back(TrimBlanks(item));
  }
  return parts;
}

// Fraction digits of a date/time type: the given ones (SQL Server's default 7 when the catalog
// gave none), at most PostgreSQL's six.
std::string FractionDigits(const TTypeParts& parts) {
  long long digits = 7;
  if (!parts.Modifiers.empty()) TryStrToInt64(parts.Modifiers[0], digits);
  return "(" + std::to_string(std::clamp(digits, 0LL, 6LL)) + ")";
}

// A character length; MAX (or no length) is unlimited.
bool HasLength(const TTypeParts& parts, long long& length) {
  return !parts.Modifiers.empty() && parts.Modifiers[0] != "max" &&
         TryStrToInt64(parts.Modifiers[0], length) && length > 0;
}

}  // namespace

std::string NativePostgresType(const std::string& sqlServerType) {
  TTypeParts t = ReadType(sqlServerType);
  const std::string& b = t.Base;
  if (b == "bit") return "boolean";
  if (b == "tinyint" || b == "smallint") return "smallint";
  if (b == "int") return "integer";
  if (b == "bigint") return "bigint";
  if (b == "decimal" || b == "numeric") {
    long long precision = 0, scale = 0;
    if (t.Modifiers.size() == 2 && TryStrToInt64(t.Modifiers[0], precision) &&
        TryStrToInt64(t.Modifiers[1], scale) && precision > 0)
      return "numeric(" + std::to_string(precision) + "," + std::to_string(scale) + ")";
    return "numeric(18,0)";  // SQL Server's default precision and scale
  }
  if (b == "money") return "numeric(19,4)";
  if (b == "smallmoney") return "numeric(10,4)";
  if (b == "float") {
    // float(1) to float(24) is a real in SQL Server; the catalog usually says so itself.
    long long bits = 53;
    if (!t.Modifiers.empty()) TryStrToInt64(t.Modifiers[0], bits);
    return bits <= 24 ? "real" : "double precision";
  }
  if (b == "real") return "real";
  if (b == "date") return "date";
  if (b == "time") return "time" + FractionDigits(t);
  if (b == "datetime") return "timestamp(3)";
  if (b == "datetime2") return "timestamp" + FractionDigits(t);
  if (b == "smalldatetime") return "timestamp(0)";
  if (b == "datetimeoffset") return "timestamptz" + FractionDigits(t);
  if (b == "char" || b == "nchar") {
    long long length = 1;
    HasLength(t, length);
    return "char(" + std::to_string(length) + ")";
  }
  if (b == "varchar" || b == "nvarchar" || b == "sysname") {
    long long length = 0;
    if (b == "sysname") return "varchar(128)";
    return HasLength(t, length) ? "varchar(" + std::to_string(length) + ")" : "text";
  }
  if (b == "text" || b == "ntext") return "text";
  if (b == "binary" || b == "varbinary" || b == "image" || b == "timestamp" || b == "rowversion")
    return "bytea";
  if (b == "uniqueidentifier") return "uuid";
  if (b == "xml") return "xml";
  return {};
}

std::string NativeIdentityType(const std::string& nativeType) {
  TTypeParts t = ReadType(nativeType);
  if (t.Base == "smallint" || t.Base == "integer" || t.Base == "bigint") return t.Base;
  long long precision = 0, scale = -1;
  if (t.Base == "numeric" && t.Modifiers.size() == 2 && TryStrToInt64(t.Modifiers[0], precision) &&
      TryStrToInt64(t.Modifiers[1], scale) && scale == 0 && precision <= 18)
    return "bigint";
  return {};
}
