// The values-array strategy: inserts of 100 rows (fewer for a table so wide that 100 rows would
// pass the 65535 parameters a statement can carry), each value taken by the rules of values written
// inline (NULL words, NULL texts and null dates give NULL, numbers and truth values as numbers,
// dates through the field's string-to-date function), bound as parameters of one prepared
// multi-row insert.
#pragma once

#include <string>

#include "writers/UBoundRowsExecutor.h"

class TValuesArrayExecutor : public TBoundRowsExecutor {
 public:
  void Start() override;

 protected:
  void BindValue(TUniParam& param, int valueIndex, const TValueText& text) override;

 private:
  std::string FText;
};
