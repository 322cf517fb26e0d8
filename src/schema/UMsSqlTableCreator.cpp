// SQL Server dialect of the table creator.
#include "schema/UMsSqlTableCreator.h"

#include "database/UDBObjectFactory.h"

// The constructor's body calls Initialize and does nothing else.
TMsSqlTableCreator::TMsSqlTableCreator() { Initialize(); }

// The helper comes from the object factory under the "MsSql" name. GetDefaultClause uses it
// through DBHelper() for escaping.
std::unique_ptr<TDBHelper> TMsSqlTableCreator::CreateDBHelper() const {
  return TDBObjectFactory::NewDBHelper("MsSql");
}

// The value is a bare value; its quotes are doubled so that a value such as O'Brien stays one
// literal.
std::string TMsSqlTableCreator::GetDefaultClause() const {
  // The clause has a blank on each side, so it can be placed between other column clauses without
  // joining words.
  return " DEFAULT '" + DBHelper().EscapeString(FieldInfo().DefaultValue) + "' ";
}

void TMsSqlTableCreator::FillTypeNames() {
  // These are the names this dialect offers, each with its size where it has one. For example,
  // "nvarchar(255)" is listed separately from "nvarchar(MAX)".
  FTypeNames = {"bigint",
                "binary(50)",
                "bit",
                "char(255)",
                "datetime",
                "decimal(18, 2)",
                "float",
                "image",
                "int",
                "money",
                "nchar(255)",
                "ntext",
                "numeric(18, 2)",
                "nvarchar(255)",
                "nvarchar(MAX)",
                "real",
                "smalldatetime",
                "smallint",
                "smallmoney",
                "sql_variant",
                "text",
                "timestamp",
                "tinyint",
                "uniqueidentifier",
                "varbinary(50)",
                "varbinary(MAX)",
                "varchar(255)",
                "varchar(MAX)",
                "xml"};
  // The default field type is one of the names listed above.
  FDefaultFieldType = "nvarchar(255)";
}

void TMsSqlTableCreator::FillNonKeyTypes() {
  // Most entries are bare base names such as "binary" and "varbinary". Only "varchar(MAX)" and
  // "nvarchar(MAX)" carry a size, while "varchar(255)" is not listed.
  FNonKeyTypes = {"binary",    "image", "sql_variant",  "text",         "ntext",
                  "varbinary", "xml",   "varchar(MAX)", "nvarchar(MAX)"};
}
