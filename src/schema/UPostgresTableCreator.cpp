// PostgreSQL dialect of the table creator.
#include "schema/UPostgresTableCreator.h"

#include "database/UDBObjectFactory.h"
#include "logging/ULogger.h"
#include "platform/UStrings.h"
#include "schema/UPostgresDefaultValue.h"

// Initialize runs in this constructor's body, where virtual calls already resolve to this class's
// overrides and not to TTableCreator's.
TPostgresTableCreator::TPostgresTableCreator() { Initialize(); }

std::unique_ptr<TDBHelper> TPostgresTableCreator::CreateDBHelper() const {
  return TDBObjectFactory::NewDBHelper("Postgres");
}

// Maps the current field's type to its PostgreSQL name and asks PostgresDefaultFor whether the
// field's default fits that type. A refused default is logged as a warning and recorded through
// NoteLeftOut, and the empty result creates the column with no DEFAULT at all.
std::string TPostgresTableCreator::GetDefaultClause() const {
  const TFieldInfo& field = FieldInfo();
  std::string type = MapFieldType(field.FieldType);
  TPostgresDefault value = PostgresDefaultFor(type, field.DefaultValue);
  if (!value.Accepted) {
    std::string note = "column " + field.Name + " is created without its default value " +
                       field.DefaultValue + " (" + value.Reason + " for type " + type + ")";
    TLog::Global().Log(llWarn, "TPostgresTableCreator.GetDefaultClause: " + note);
    NoteLeftOut("The " + note + ".");
    return {};
  }
  // The blanks on both sides let the caller splice the clause between other column parts without
  // adding its own separators.
  return " DEFAULT " + value.Expression + " ";
}

void TPostgresTableCreator::FillTypeNames() {
  FTypeNames = {"smallint",
                "integer",
                "bigint",
                "decimal",
                "numeric",
                "real",
                "double precision",
                "serial",
                "bigserial",
                "varchar(255)",
                "char(255)",
                "text",
                "timestamp",
                "interval",
                "date",
                "time",
                "boolean",
                "bit(n)",
                "bit varying(n)",
                "bytea",
                "xml",
                "point",
                "line",
                "lseg",
                "box",
                "path",
                "polygon",
                "circle",
                "cidr",
                "inet",
                "macaddr"};
  // The same text as one of the names above, so the fallback type is one PostgreSQL knows.
  FDefaultFieldType = "varchar(255)";
}

void TPostgresTableCreator::FillNonKeyTypes() {
  FNonKeyTypes = {"text", "bytea", "bit varying(n)"};
}

// Every name is lower-cased, so "OrderID" becomes "orderid". Together with the byte count in
// NameLength, this is the text checked against the 63-byte limit.
std::string TPostgresTableCreator::NormalizeName(const std::string& name) const {
  return LowerCase(name);
}
