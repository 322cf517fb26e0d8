// A SQL Server column default in PostgreSQL's words, for the native table style: numbers and
// strings as values of the column's type, getdate()/sysdatetime()/CURRENT_TIMESTAMP as
// CURRENT_TIMESTAMP (CURRENT_DATE for a date, LOCALTIME for a time), getutcdate() and
// sysutcdatetime() as the UTC time, newid() and newsequentialid() as gen_random_uuid(), a binary
// constant as bytea. Anything else (other functions, expressions) has no translation and is left
// out by the caller with a warning; so is a value the column cannot hold.
#pragma once

#include <string>

struct TNativeDefault {
  bool Translated = false;
  std::string Expression;  // what follows DEFAULT
  std::string Reason;      // why there is none
};

// catalogDefault: the default as SQL Server's catalog gives it (((0)), (N'x'), (getdate()));
// nativeType: the column's PostgreSQL type in the native style. A NULL default gives no
// expression and no reason.
TNativeDefault NativeDefault(const std::string& catalogDefault, const std::string& nativeType);
