// Whether PostgreSQL takes a bare default value for a column type, and how it is written after
// DEFAULT. PostgreSQL reads a literal default with the type's input function when the table is
// created (1.5 for a bigint or "maybe" for a boolean fails the whole CREATE TABLE) and applies the
// type's length or precision when a row takes the default (a text longer than a varchar(n) fails
// every such insert); a value refused either way is left out instead. Function calls of the source
// database (newid(), getdate() on a non-date column) are left out too: written as a literal they
// would put the function's name into every new row.
#pragma once

#include <string>

struct TPostgresDefault {
  bool Accepted = false;
  std::string Expression;  // what follows DEFAULT: a quoted literal, or now() for date and time
  std::string Reason;      // why the value was refused
};

// The type is a PostgreSQL column type text such as bigint, numeric(10,2), varchar(50) or
// timestamp; the value is the bare default value of the table description. Types this check does
// not know take the value as a quoted literal.
TPostgresDefault PostgresDefaultFor(const std::string& type, const std::string& value);

// True for a value that reads as a function call, such as newid() or dbo.fn(1).
bool IsFunctionCallDefault(const std::string& value);
