// The one-row strategy: the statement of the load type (insert, update or upsert), prepared once
// per run, parameters bound by name, one execution per row; on databases that want transactions
// a commit every 1000 rows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "writers/UDBWriteExecutor.h"
#include "writers/UParamValueBinder.h"
#include "writers/USqlTemplate.h"

class TDBHelper;
class TUniParam;

class TOneByOneExecutor : public TDBWriteExecutor {
 public:
  TOneByOneExecutor();
  ~TOneByOneExecutor() override;

  void Start() override;
  void Finish() override;
  void Execute(int recordIndex) override;
  void SetValue(int recordIndex, int valueIndex, const TValueText& text) override;
  // Also creates the dialect helper of the connection's kind.
  void SetQuery(TUniQuery* query) override;

 private:
  void ClearRow();

  std::unique_ptr<TDBHelper> FHelper;
  TParamValueBinder FBinder;
  std::vector<TUniParam*> FParams;  // one per write field, owned by the query
  std::vector<TValueText> FValues;  // the current row's values, for the message of a refused row
  TSqlTemplate FStatement;          // the statement with values inline, for that message
  std::string FDateTrace;
  std::string FProviderName;  // lower case
  bool FUseTransaction = false;
  bool FUseUnicode = false;
};
