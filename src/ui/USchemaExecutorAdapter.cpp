// Running table-creation statements through the database layer.
#include "ui/USchemaExecutorAdapter.h"

#include "database/USqlExecutor.h"

bool TSchemaExecutorAdapter::Execute(const std::string& sql) { return FExecutor.Execute(sql); }
