// What one client connection carries between statements: login, current database, options,
// variables, transaction depth, @@ROWCOUNT and the last identity value.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "SqlTypes.h"

namespace tds {

struct VariableSlot {
  SqlType Type;
  Value Current;
};

struct SessionState {
  int Spid = 51;
  std::string Login;
  std::string Database = "master";
  std::string AppName, HostName, Language = "us_english";
  sqlite3* Db = nullptr;

  int64_t RowCount = 0;
  std::optional<int64_t> ScopeIdentity;
  int TranCount = 0;
  bool NoCount = false;
  bool QuotedIdentifier = true;
  DateOrder DateFormat = DateOrder::MDY;  // SET DATEFORMAT; us_english reads 6/12/91 as June 12
  bool XactAbort = false;
  // SQL Server answers DB-Library style logins with a TEXTSIZE of 4096 bytes, ODBC ones unlimited.
  int64_t DefaultTextSize = 4096;
  int64_t TextSize = 4096;
  int64_t IdentityInsertObject = 0;  // the table whose IDENTITY_INSERT is ON, or 0
  int LastError = 0;
  std::map<std::string, VariableSlot> Variables;
};

// Version texts the server reports.
extern const char* const kVersionText;     // @@VERSION
extern const char* const kProductVersion;  // SERVERPROPERTY('ProductVersion')

}  // namespace tds
