// What table creation needs of a SQL executor: run a text of statements on the destination
// connection. The database layer's SQL executor plugs in here.
#pragma once

#include <string>

class TSchemaSqlExecutor {
 public:
  virtual ~TSchemaSqlExecutor() = default;
  // True when the text ran; a statement the database refuses raises with the database's message.
  virtual bool Execute(const std::string& sql) = 0;
};
