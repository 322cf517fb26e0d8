// Canonical texts of values for comparing a source column with its copy: both sides of a column
// pair are written in the same form, chosen by the two field types, so that equal values give
// equal texts (numbers by value, floats at the precision of the narrower side, date/times as UTC
// instants cut to the coarser of the two fraction precisions, booleans as 1/0, binary as hex,
// uniqueidentifiers in upper case, texts exactly).
#pragma once

#include <string>

#include "parsing/UFieldTypes.h"

class TUniField;

enum class TCanonKind { Text, Number, Single, Double, Boolean, DateTime, Binary, Guid };

struct TColumnPair {
  TCanonKind Kind = TCanonKind::Text;
  int FractionDigits = 9;  // for DateTime: the coarser side's digits
};

TColumnPair PairColumns(const TUniField& source, const TUniField& target);
// The value's canonical text; NULL is "<NULL>".
std::string Canonical(const TUniField& field, const TColumnPair& pair);
