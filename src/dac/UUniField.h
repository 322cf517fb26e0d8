// One column of a query's current row. Text forms (see UDacValueText.h): numbers and decimals as
// the server keeps them exactly (money with four decimals), floating point as the shortest
// round-trip text, booleans (bit) as "1" and "0", date/times in ISO form with the column's declared
// fraction digits and a signed offset where the type has one, uniqueidentifier in upper case,
// binary values as raw bytes. NULL is IsNull(); AsString() gives "" for it and AsValueText() gives
// nullopt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dac/UDacRow.h"
#include "platform/UDateTimeParts.h"
#include "platform/UValueText.h"

class TUniQuery;

class TUniField {
 public:
  TUniField(TUniQuery* query, int index, TDacColumn column)
      : FQuery(query), FIndex(index), FColumn(std::move(column)) {}

  const std::string& GetFieldName() const { return FColumn.Name; }
  TFieldType GetDataType() const { return FColumn.DataType; }
  const std::string& GetServerTypeName() const { return FColumn.ServerTypeName; }
  int GetSize() const { return FColumn.Size; }
  int GetPrecision() const { return FColumn.Precision; }
  int GetScale() const { return FColumn.Scale; }
  int GetFractionDigits() const { return FColumn.FractionDigits; }
  int GetIndex() const { return FIndex; }

  bool IsNull() const;
  std::string AsString() const;
  TValueText AsValueText() const;
  // The value's text as stored in the row; valid until the query moves.
  std::string_view AsStringView() const;

  // Typed readers; each raises EUniError when the value has no such reading. NULL reads as 0,
  // false, empty.
  int AsInteger() const;
  std::int64_t AsLargeInt() const;
  double AsFloat() const;
  bool AsBoolean() const;
  std::string AsDecimalText() const;  // exact decimal text of a number column
  std::string AsBytes() const;        // raw bytes of a binary column (the text's bytes otherwise)
  TDateTimeParts AsDateTimeParts() const;

 private:
  const TDacRow* Row() const;
  TUniQuery* FQuery;
  int FIndex;
  TDacColumn FColumn;
};
