// SQL Server column types read through db-lib: the field-type code of each type, and the layer's
// text of each value, printed from db-lib's native value without loss:
// bit "1"/"0"; integers; decimal/numeric with all scale digits; money and smallmoney exact with
// four decimals; real and float as shortest round-trip texts; date "yyyy-mm-dd"; time, datetime2
// and datetimeoffset with their declared fraction digits (datetime three, smalldatetime none) and
// " +hh:mm" for datetimeoffset; uniqueidentifier in upper case; character data as UTF-8; binary
// data as raw bytes. db-lib (FreeTDS 1.3) reports every character type as UTF-8 text without
// telling char, nchar, varchar and nvarchar apart, so they are all ftWideString (MAX, text,
// ntext and xml ftWideMemo); binary and varbinary are ftVarBytes (rowversion ftBytes), MAX and
// image ftBlob. sql_variant values cannot be read: db-lib hides their base type.
#pragma once

#include <sybdb.h>

#include "dac/UDacRow.h"

enum class TTdsValueForm {
  Text,
  Bytes,
  Bit,
  TinyInt,
  SmallInt,
  Int,
  BigInt,
  Real,
  Float,
  Money,
  SmallMoney,
  Decimal,
  DateTime,
  SmallDateTime,
  DateTimeAll,
  Guid,
  Converted
};

struct TTdsColumn {
  TDacColumn Column;
  int NativeType = 0;  // db-lib's type of the value in memory
  TTdsValueForm Form = TTdsValueForm::Text;
};

TTdsColumn DescribeTdsColumn(DBPROCESS* dbproc, int column);

// Appends the value of the current row's column (1-based) to the row; raises EUniError when db-lib
// cannot convert a value.
void AddTdsValue(DBPROCESS* dbproc, int column, const TTdsColumn& description, TDacRow& row);
