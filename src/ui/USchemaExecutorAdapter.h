// Lets the table creators run their statements through a database side's SQL executor.
#pragma once

#include "schema/USchemaSqlExecutor.h"

class TSqlExecutor;

class TSchemaExecutorAdapter : public TSchemaSqlExecutor {
 public:
  explicit TSchemaExecutorAdapter(TSqlExecutor& executor) : FExecutor(executor) {}
  bool Execute(const std::string& sql) override;

 private:
  TSqlExecutor& FExecutor;
};
