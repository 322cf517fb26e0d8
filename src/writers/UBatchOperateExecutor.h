// The array strategy: inserts of up to 1000 rows (fewer when the table is so wide that the
// server's limit of 65535 parameters would be passed), each value bound by the rules of the
// one-row strategy.
#pragma once

#include "writers/UBoundRowsExecutor.h"
#include "writers/UParamValueBinder.h"

class TBatchOperateExecutor : public TBoundRowsExecutor {
 public:
  void Start() override;

 protected:
  void BindValue(TUniParam& param, int valueIndex, const TValueText& text) override;

 private:
  TParamValueBinder FBinder;
};
