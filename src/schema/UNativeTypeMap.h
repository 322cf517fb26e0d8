// The PostgreSQL type of a SQL Server column in the native table style: the type that holds every
// value of the source type exactly (bit -> boolean, int -> integer, money -> numeric(19,4),
// datetime2(7) -> timestamp(6), datetimeoffset -> timestamptz, uniqueidentifier -> uuid, ...).
// A source type with no such PostgreSQL type (sql_variant, the spatial types, hierarchyid, a CLR
// type) has none: the caller refuses the column rather than storing its values as text.
#pragma once

#include <string>

// The type text as the SQL Server dictionary describes it (int, decimal(18,2), nvarchar(MAX),
// datetime2(7), ...); the empty text when the type has no faithful PostgreSQL form.
std::string NativePostgresType(const std::string& sqlServerType);

// The integer PostgreSQL type an identity column of this native type can be, or empty (identity
// columns are smallint, integer or bigint in PostgreSQL). numeric(p,0) of up to 18 digits fits
// bigint.
std::string NativeIdentityType(const std::string& nativeType);
