// Catalog views as queries over the qm_* catalog tables.
#include "CatalogViews.h"

#include <set>

#include "Catalog.h"
#include "TsqlParser.h"

namespace tds {
namespace {

// Facts of a type declaration text, through qm_type_fact (SqlFunctions).
std::string Fact(const std::string& decl, const char* fact) { return "qm_type_fact(" + decl + ", '" + fact + "')"; }

// Builds the query text for one INFORMATION_SCHEMA view; db arrives already quoted as an SQLite
// text literal and is pasted straight after each "db =". An unknown view name falls through every
// branch to the empty string.
std::string InformationSchemaView(const std::string& name, const std::string& db) {
  // DOMAIN_CATALOG and DOMAIN_NAME are non-NULL only for columns declared with an alias type.
  // DOMAIN_SCHEMA finds the alias type's schema by matching user_type_id within the same database,
  // and the type_alias test keeps it NULL for system-typed columns.
  if (name == "columns")
    return "SELECT db AS TABLE_CATALOG, schema_name AS TABLE_SCHEMA, table_name AS TABLE_NAME, name AS COLUMN_NAME, "
           "column_id AS ORDINAL_POSITION, column_default AS COLUMN_DEFAULT, is_nullable_text AS IS_NULLABLE, "
           "data_type AS DATA_TYPE, char_max_len AS CHARACTER_MAXIMUM_LENGTH, char_octet_len AS "
           "CHARACTER_OCTET_LENGTH, "
           "numeric_precision AS NUMERIC_PRECISION, numeric_precision_radix AS NUMERIC_PRECISION_RADIX, "
           "numeric_scale AS NUMERIC_SCALE, datetime_precision AS DATETIME_PRECISION, "
           "NULL AS CHARACTER_SET_CATALOG, NULL AS CHARACTER_SET_SCHEMA, character_set_name AS CHARACTER_SET_NAME, "
           "NULL AS COLLATION_CATALOG, NULL AS COLLATION_SCHEMA, collation_name AS COLLATION_NAME, "
           "CASE WHEN type_alias IS NULL THEN NULL ELSE db END AS DOMAIN_CATALOG, "
           "(SELECT s.name FROM qm_types t JOIN qm_schemas s ON s.db = t.db AND s.schema_id = t.schema_id "
           "WHERE qm_columns.type_alias IS NOT NULL AND t.db = qm_columns.db AND t.user_type_id = "
           "qm_columns.user_type_id) AS DOMAIN_SCHEMA, type_alias AS DOMAIN_NAME FROM qm_columns WHERE db = " +
           db + " ORDER BY object_id, column_id";
  // Any object whose name starts with '#' is left out, so those tables never show up here even
  // though sys.objects lists them.
  if (name == "tables")
    return "SELECT db AS TABLE_CATALOG, schema_name AS TABLE_SCHEMA, name AS TABLE_NAME, table_type AS TABLE_TYPE "
           "FROM qm_objects WHERE type IN ('U','V') AND name NOT LIKE '#%' AND db = " +
           db;
  // The definition is cut to its first 4000 characters. CHECK_OPTION and IS_UPDATABLE are fixed
  // values, not read from the catalog.
  if (name == "views")
    return "SELECT db AS TABLE_CATALOG, schema_name AS TABLE_SCHEMA, name AS TABLE_NAME, "
           "substr(definition, 1, 4000) AS VIEW_DEFINITION, 'NONE' AS CHECK_OPTION, 'NO' AS IS_UPDATABLE "
           "FROM qm_objects WHERE type = 'V' AND db = " +
           db;
  // SCHEMA_OWNER is taken from the owner column of qm_schemas. The default character set fields
  // are constants.
  if (name == "schemata")
    return "SELECT db AS CATALOG_NAME, name AS SCHEMA_NAME, owner AS SCHEMA_OWNER, NULL AS "
           "DEFAULT_CHARACTER_SET_CATALOG, NULL AS DEFAULT_CHARACTER_SET_SCHEMA, 'iso_1' AS DEFAULT_CHARACTER_SET_NAME "
           "FROM qm_schemas WHERE db = " +
           db + " ORDER BY schema_id";
  // Joins each constraint row to its parent table row through parent_object_id. Only PK, UQ, F and
  // C pass the filter, so the ELSE branch yields 'CHECK' only for type C.
  if (name == "table_constraints")
    return "SELECT c.db AS CONSTRAINT_CATALOG, c.schema_name AS CONSTRAINT_SCHEMA, c.name AS CONSTRAINT_NAME, "
           "t.db AS TABLE_CATALOG, t.schema_name AS TABLE_SCHEMA, t.name AS TABLE_NAME, "
           "CASE c.type WHEN 'PK' THEN 'PRIMARY KEY' WHEN 'UQ' THEN 'UNIQUE' WHEN 'F' THEN 'FOREIGN KEY' "
           "ELSE 'CHECK' END AS CONSTRAINT_TYPE, 'NO' AS IS_DEFERRABLE, 'NO' AS INITIALLY_DEFERRED "
           "FROM qm_objects c JOIN qm_objects t ON t.object_id = c.parent_object_id "
           "WHERE c.type IN ('PK','UQ','F','C') AND c.db = " +
           db;
  // Two sources are stacked with UNION ALL. Primary key and unique constraint indexes supply their
  // key columns, with included columns dropped and key_ordinal as the position. Foreign keys
  // supply their parent columns, numbered by constraint_column_id.
  if (name == "key_column_usage")
    return "SELECT o.db AS CONSTRAINT_CATALOG, o.schema_name AS CONSTRAINT_SCHEMA, i.name AS CONSTRAINT_NAME, "
           "o.db AS TABLE_CATALOG, o.schema_name AS TABLE_SCHEMA, o.name AS TABLE_NAME, c.name AS COLUMN_NAME, "
           "ic.key_ordinal AS ORDINAL_POSITION FROM qm_indexes i JOIN qm_objects o ON o.object_id = i.object_id "
           "JOIN qm_index_columns ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id "
           "JOIN qm_columns c ON c.object_id = i.object_id AND c.column_id = ic.column_id "
           "WHERE (i.is_primary_key = 1 OR i.is_unique_constraint = 1) AND ic.is_included_column = 0 AND i.db = " +
           db +
           " UNION ALL SELECT o.db, o.schema_name, f.name, o.db, o.schema_name, o.name, c.name, "
           "fc.constraint_column_id "
           "FROM qm_foreign_keys f JOIN qm_objects o ON o.object_id = f.parent_object_id "
           "JOIN qm_fk_columns fc ON fc.constraint_object_id = f.object_id "
           "JOIN qm_columns c ON c.object_id = f.parent_object_id AND c.column_id = fc.parent_column_id WHERE f.db = " +
           db;
  if (name == "referential_constraints") {
    // Turns an action column into its rule text using the numbers of ReferentialAction. For
    // example, delete_action 2 gives 'SET NULL', and any value outside 1 to 3 gives 'NO ACTION'.
    auto rule = [](const char* column) {
      return std::string("CASE f.") + column +
             " WHEN 1 THEN 'CASCADE' WHEN 2 THEN 'SET NULL' WHEN 3 THEN 'SET DEFAULT' ELSE 'NO ACTION' END";
    };
    // The index is joined with a LEFT JOIN, so a foreign key whose key_index_id matches no index
    // of the referenced table still yields a row, with UNIQUE_CONSTRAINT_NAME NULL.
    return "SELECT f.db AS CONSTRAINT_CATALOG, o.schema_name AS CONSTRAINT_SCHEMA, f.name AS CONSTRAINT_NAME, "
           "r.db AS UNIQUE_CONSTRAINT_CATALOG, r.schema_name AS UNIQUE_CONSTRAINT_SCHEMA, "
           "i.name AS UNIQUE_CONSTRAINT_NAME, 'SIMPLE' AS MATCH_OPTION, " +
           rule("update_action") + " AS UPDATE_RULE, " + rule("delete_action") +
           " AS DELETE_RULE FROM qm_foreign_keys f JOIN qm_objects o ON o.object_id = f.object_id "
           "JOIN qm_objects r ON r.object_id = f.referenced_object_id "
           "LEFT JOIN qm_indexes i ON i.object_id = f.referenced_object_id AND i.index_id = f.key_index_id "
           "WHERE f.db = " +
           db;
  }
  // CHECK_CLAUSE is the stored definition exactly as kept, e.g. ([qty]>(0)), with no reformatting.
  if (name == "check_constraints")
    return "SELECT o.db AS CONSTRAINT_CATALOG, o.schema_name AS CONSTRAINT_SCHEMA, o.name AS CONSTRAINT_NAME, "
           "k.definition AS CHECK_CLAUSE FROM qm_check_constraints k JOIN qm_objects o ON o.object_id = k.object_id "
           "WHERE k.db = " +
           db;
  if (name == "routines") {
    // Every comparison against the type code goes through trim, so a stored code with trailing
    // blanks still matches 'P' or 'FN'.
    std::string kind = "trim(o.type)";
    // Only scalar functions carry a return type into the type facts. For procedures and
    // table-valued functions this expression is NULL.
    std::string ret = "CASE WHEN " + kind + " = 'FN' THEN m.return_type END";
    // Every column that depends on the return type is a qm_type_fact call over the same
    // expression. IF and TF get DATA_TYPE 'TABLE' directly. Procedures report MODIFIES data access
    // and -1 dynamic result sets, while functions report READS and 0.
    return "SELECT o.db AS SPECIFIC_CATALOG, o.schema_name AS SPECIFIC_SCHEMA, o.name AS SPECIFIC_NAME, "
           "o.db AS ROUTINE_CATALOG, o.schema_name AS ROUTINE_SCHEMA, o.name AS ROUTINE_NAME, "
           "CASE WHEN " +
           kind +
           " = 'P' THEN 'PROCEDURE' ELSE 'FUNCTION' END AS ROUTINE_TYPE, NULL AS MODULE_CATALOG, "
           "NULL AS MODULE_SCHEMA, NULL AS MODULE_NAME, NULL AS UDT_CATALOG, NULL AS UDT_SCHEMA, NULL AS UDT_NAME, "
           "CASE WHEN " +
           kind + " IN ('IF','TF') THEN 'TABLE' ELSE " + Fact(ret, "name") + " END AS DATA_TYPE, " +
           Fact(ret, "char_max_len") + " AS CHARACTER_MAXIMUM_LENGTH, " + Fact(ret, "char_octet_len") +
           " AS CHARACTER_OCTET_LENGTH, NULL AS COLLATION_CATALOG, NULL AS COLLATION_SCHEMA, " +
           Fact(ret, "collation") +
           " AS COLLATION_NAME, NULL AS CHARACTER_SET_CATALOG, NULL AS CHARACTER_SET_SCHEMA, " + Fact(ret, "charset") +
           " AS CHARACTER_SET_NAME, " + Fact(ret, "numeric_precision") + " AS NUMERIC_PRECISION, " +
           Fact(ret, "numeric_precision_radix") + " AS NUMERIC_PRECISION_RADIX, " + Fact(ret, "numeric_scale") +
           " AS NUMERIC_SCALE, " + Fact(ret, "datetime_precision") +
           " AS DATETIME_PRECISION, NULL AS INTERVAL_TYPE, NULL AS INTERVAL_PRECISION, NULL AS TYPE_UDT_CATALOG, "
           "NULL AS TYPE_UDT_SCHEMA, NULL AS TYPE_UDT_NAME, NULL AS SCOPE_CATALOG, NULL AS SCOPE_SCHEMA, "
           "NULL AS SCOPE_NAME, NULL AS MAXIMUM_CARDINALITY, NULL AS DTD_IDENTIFIER, 'SQL' AS ROUTINE_BODY, "
           "substr(o.definition, 1, 4000) AS ROUTINE_DEFINITION, NULL AS EXTERNAL_NAME, NULL AS EXTERNAL_LANGUAGE, "
           "NULL AS PARAMETER_STYLE, 'NO' AS IS_DETERMINISTIC, CASE WHEN " +
           kind + " = 'P' THEN 'MODIFIES' ELSE 'READS' END AS SQL_DATA_ACCESS, CASE WHEN " + kind +
           " = 'P' THEN NULL ELSE 'NO' END AS IS_NULL_CALL, NULL AS SQL_PATH, 'YES' AS SCHEMA_LEVEL_ROUTINE, "
           "CASE WHEN " +
           kind +
           " = 'P' THEN -1 ELSE 0 END AS MAX_DYNAMIC_RESULT_SETS, 'NO' AS IS_USER_DEFINED_CAST, "
           "'NO' AS IS_IMPLICITLY_INVOCABLE, o.create_date AS CREATED, o.modify_date AS LAST_ALTERED "
           "FROM qm_objects o JOIN qm_modules m ON m.object_id = o.object_id "
           "WHERE o.type IN ('P','FN','IF','TF') AND o.db = " +
           db;
  }
  // Lists only types marked is_user_defined = 1, joined to their schema for DOMAIN_SCHEMA. The
  // type facts are read from the stored declaration text t.type_decl.
  if (name == "domains")
    return "SELECT t.db AS DOMAIN_CATALOG, s.name AS DOMAIN_SCHEMA, t.name AS DOMAIN_NAME, " +
           Fact("t.type_decl", "name") + " AS DATA_TYPE, " + Fact("t.type_decl", "char_max_len") +
           " AS CHARACTER_MAXIMUM_LENGTH, " + Fact("t.type_decl", "char_octet_len") +
           " AS CHARACTER_OCTET_LENGTH, NULL AS COLLATION_CATALOG, NULL AS COLLATION_SCHEMA, t.collation_name AS "
           "COLLATION_NAME, NULL AS CHARACTER_SET_CATALOG, NULL AS CHARACTER_SET_SCHEMA, " +
           Fact("t.type_decl", "charset") + " AS CHARACTER_SET_NAME, " + Fact("t.type_decl", "numeric_precision") +
           " AS NUMERIC_PRECISION, " + Fact("t.type_decl", "numeric_precision_radix") +
           " AS NUMERIC_PRECISION_RADIX, " + Fact("t.type_decl", "numeric_scale") + " AS NUMERIC_SCALE, " +
           Fact("t.type_decl", "datetime_precision") +
           " AS DATETIME_PRECISION, NULL AS DOMAIN_DEFAULT FROM qm_types t JOIN qm_schemas s ON s.db = t.db AND "
           "s.schema_id = t.schema_id WHERE t.is_user_defined = 1 AND t.db = " +
           db;
  // The empty result tells CatalogViewSql that this name is not an INFORMATION_SCHEMA view it
  // knows.
  return {};
}

// Columns sys.objects and the views built on it share.
const char* kObjectColumns =
    "o.name, o.object_id, NULL AS principal_id, o.schema_id, o.parent_object_id, o.type, o.type_desc, "
    "o.create_date, o.modify_date, 0 AS is_ms_shipped, 0 AS is_published, 0 AS is_schema_published";

// Builds the query for one sys.* view in the same way. Views that look like sys.objects reuse
// kObjectColumns and append their own columns, most of them constants.
std::string SysView(const std::string& name, const std::string& db) {
  // Copied into a std::string so that "SELECT " + objects + ... concatenates as strings rather
  // than pointers.
  std::string objects = std::string(kObjectColumns);
  if (name == "schemas")
    return "SELECT name, schema_id, principal_id FROM qm_schemas WHERE db = " + db + " ORDER BY schema_id";
  // sys.objects and sys.all_objects return the same rows: every object of the database, with no
  // type filter.
  if (name == "objects" || name == "all_objects") return "SELECT " + objects + " FROM qm_objects o WHERE o.db = " + db;
  if (name == "tables")
    return "SELECT " + objects +
           ", 0 AS lob_data_space_id, 0 AS is_memory_optimized, 0 AS temporal_type FROM qm_objects o "
           "WHERE o.type = 'U' AND o.db = " +
           db;
  if (name == "views")
    return "SELECT " + objects +
           ", 0 AS is_replicated, 0 AS has_replication_filter, 0 AS has_opaque_metadata, 0 AS has_unchecked_assembly_"
           "data, 0 AS with_check_option, 0 AS is_date_correlation_view FROM qm_objects o WHERE o.type = 'V' AND o.db "
           "= " +
           db;
  if (name == "procedures")
    return "SELECT " + objects +
           ", 0 AS is_auto_executed, 0 AS is_execution_replicated, 0 AS is_repl_serializable_only, "
           "0 AS skips_repl_constraints FROM qm_objects o WHERE o.type = 'P' AND o.db = " +
           db;
  // sys.triggers is spelled out rather than built on kObjectColumns, because it renames
  // parent_object_id to parent_id. is_instead_of_trigger comes from the module row, and
  // is_disabled is always 0.
  if (name == "triggers")
    return "SELECT o.name, o.object_id, 1 AS parent_class, 'OBJECT_OR_COLUMN' AS parent_class_desc, "
           "o.parent_object_id AS parent_id, o.type, o.type_desc, o.create_date, o.modify_date, 0 AS is_ms_shipped, "
           "0 AS is_disabled, 0 AS is_not_for_replication, m.is_instead_of_trigger FROM qm_objects o "
           "JOIN qm_modules m ON m.object_id = o.object_id WHERE o.type = 'TR' AND o.db = " +
           db;
  // Produces one SELECT per event, joined with UNION ALL. A trigger appears once for each event
  // name found in its trigger_events text, so "INSERT,UPDATE" yields two rows.
  if (name == "trigger_events") {
    std::string sql;
    int type = 1;
    // type++ numbers the events in loop order: INSERT 1, UPDATE 2, DELETE 3.
    for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
      if (!sql.empty()) sql += " UNION ALL ";
      // instr matches a substring, so the event test is a containment check on the comma-separated
      // list rather than an exact match.
      sql += "SELECT m.object_id, " + std::to_string(type++) + " AS type, '" + event +
             "' AS type_desc, 0 AS is_first, 0 AS is_last, NULL AS event_group_type, NULL AS event_group_type_desc, "
             "1 AS is_trigger_event FROM qm_modules m WHERE m.db = " +
             db + " AND instr(m.trigger_events, '" + event + "') > 0";
    }
    return sql;
  }
  // LEFT JOIN because views have no qm_modules row. For them coalesce reports
  // uses_quoted_identifier as 1.
  if (name == "sql_modules")
    return "SELECT o.object_id, o.definition, 1 AS uses_ansi_nulls, coalesce(m.uses_quoted_identifier, 1) AS "
           "uses_quoted_identifier, 0 AS is_schema_bound, 0 AS uses_database_collation, 0 AS is_recompiled, "
           "0 AS null_on_null_input, NULL AS execute_as_principal_id, 0 AS uses_native_compilation "
           "FROM qm_objects o LEFT JOIN qm_modules m ON m.object_id = o.object_id "
           "WHERE o.type IN ('V','P','FN','IF','TF','TR') AND o.db = " +
           db;
  // The three column views share one query. identity_columns adds the seed, the increment and a
  // last_value read through qm_ident_last, and keeps only rows with is_identity = 1.
  if (name == "columns" || name == "all_columns" || name == "identity_columns") {
    bool identity = name == "identity_columns";
    return "SELECT object_id, name, column_id, system_type_id, user_type_id, max_length, precision, scale, "
           "collation_name, is_nullable, 0 AS is_ansi_padded, is_rowguidcol, is_identity, 0 AS is_computed, "
           "0 AS is_filestream, 0 AS is_replicated, 0 AS is_non_sql_subscribed, 0 AS is_merge_published, "
           "0 AS is_dts_replicated, 0 AS is_xml_document, 0 AS xml_collection_id, default_object_id, "
           "0 AS rule_object_id, 0 AS is_sparse, 0 AS is_column_set" +
           std::string(identity ? ", seed_value, increment_value, qm_ident_last(object_id) AS last_value, "
                                  "0 AS is_not_for_replication"
                                : "") +
           " FROM qm_columns WHERE db = " + db + (identity ? " AND is_identity = 1" : "") +
           " ORDER BY object_id, column_id";
  }
  // has_filter is derived from whether filter_definition is NULL, so an index stored with an empty
  // non-NULL filter would still report 1.
  if (name == "indexes")
    return "SELECT object_id, name, index_id, type, type_desc, is_unique, 1 AS data_space_id, 0 AS ignore_dup_key, "
           "is_primary_key, is_unique_constraint, 0 AS fill_factor, 0 AS is_padded, 0 AS is_disabled, "
           "0 AS is_hypothetical, 0 AS is_ignored_in_optimization, 1 AS allow_row_locks, 1 AS allow_page_locks, "
           "CASE WHEN filter_definition IS NULL THEN 0 ELSE 1 END AS has_filter, filter_definition, "
           "NULL AS compression_delay, 0 AS suppress_dup_key_messages, 0 AS auto_created, "
           "0 AS optimize_for_sequential_key FROM qm_indexes WHERE db = " +
           db;
  if (name == "index_columns")
    return "SELECT object_id, index_id, index_column_id, column_id, key_ordinal, 0 AS partition_ordinal, "
           "is_descending_key, is_included_column FROM qm_index_columns WHERE db = " +
           db;
  // Rows whose db is NULL are shared and appear in every database. Rows for alias types appear
  // only in their own database.
  if (name == "types")
    return "SELECT name, system_type_id, user_type_id, schema_id, NULL AS principal_id, max_length, precision, scale, "
           "collation_name, is_nullable, is_user_defined, is_assembly_type, 0 AS default_object_id, "
           "0 AS rule_object_id, 0 AS is_table_type FROM qm_types WHERE db IS NULL OR db = " +
           db;
  // The only sys view here without a db filter: every database is listed, in database_id order.
  if (name == "databases")
    return "SELECT name, database_id, NULL AS source_database_id, 1 AS owner_sid, create_date, compatibility_level, "
           "collation_name, 0 AS user_access, 'MULTI_USER' AS user_access_desc, 0 AS is_read_only, 0 AS state, "
           "state_desc, 0 AS is_in_standby FROM qm_databases ORDER BY database_id";
  if (name == "foreign_keys") {
    // Expands "delete" into f.delete_action AS delete_referential_action plus the matching _desc
    // column, and the same for "update".
    auto action = [](const char* column) {
      return std::string("f.") + column + "_action AS " + column + "_referential_action, f." + column +
             "_action_desc AS " + column + "_referential_action_desc";
    };
    // is_system_named is inferred from the name alone. The underscores are escaped because '_' is
    // a LIKE wildcard, so only names starting with the literal FK__ count.
    return "SELECT " + objects +
           ", f.referenced_object_id, f.key_index_id, f.is_disabled, 0 AS is_not_for_replication, f.is_not_trusted, " +
           action("delete") + ", " + action("update") +
           ", CASE WHEN o.name LIKE 'FK\\_\\_%' ESCAPE '\\' THEN 1 ELSE 0 END AS is_system_named "
           "FROM qm_foreign_keys f JOIN qm_objects o ON o.object_id = f.object_id WHERE f.db = " +
           db;
  }
  if (name == "foreign_key_columns")
    return "SELECT constraint_object_id, constraint_column_id, parent_object_id, parent_column_id, "
           "referenced_object_id, referenced_column_id FROM qm_fk_columns WHERE db = " +
           db;
  // Default constraints are read from qm_columns, not qm_objects: one row per column with a
  // default, using the column's default_name and default_object_id. The create and modify dates
  // are those of the parent table.
  if (name == "default_constraints")
    return "SELECT c.default_name AS name, c.default_object_id AS object_id, NULL AS principal_id, o.schema_id, "
           "c.object_id AS parent_object_id, 'D' AS type, 'DEFAULT_CONSTRAINT' AS type_desc, "
           "o.create_date, o.modify_date, 0 AS is_ms_shipped, 0 AS is_published, 0 AS is_schema_published, "
           "c.column_id AS parent_column_id, c.column_default AS definition, "
           "CASE WHEN c.default_name LIKE 'DF\\_\\_%' ESCAPE '\\' THEN 1 ELSE 0 END AS is_system_named "
           "FROM qm_columns c JOIN qm_objects o ON o.object_id = c.object_id WHERE c.column_default IS NOT NULL AND "
           "c.db = " +
           db;
  // Unlike foreign keys, is_system_named here is the stored flag rather than a pattern on the
  // name.
  if (name == "check_constraints")
    return "SELECT " + objects +
           ", k.is_disabled, 0 AS is_not_for_replication, k.is_not_trusted, k.parent_column_id, k.definition, "
           "0 AS uses_database_collation, k.is_system_named FROM qm_check_constraints k "
           "JOIN qm_objects o ON o.object_id = k.object_id WHERE k.db = " +
           db;
  // A PK or UQ object is paired with the index whose constraint_object_id points back at it, which
  // supplies unique_index_id.
  if (name == "key_constraints")
    return "SELECT o.name, o.object_id, NULL AS principal_id, o.schema_id, o.parent_object_id, o.type, o.type_desc, "
           "o.create_date, o.modify_date, 0 AS is_ms_shipped, 0 AS is_published, 0 AS is_schema_published, "
           "i.index_id AS unique_index_id, 0 AS is_system_named, 0 AS is_enforced FROM qm_objects o "
           "JOIN qm_indexes i ON i.constraint_object_id = o.object_id WHERE o.type IN ('PK','UQ') AND o.db = " +
           db;
  // Selects objects of type SO. Every sequence-specific column is a constant or NULL.
  if (name == "sequences")
    return "SELECT " + objects +
           ", NULL AS start_value, NULL AS increment, NULL AS minimum_value, NULL AS maximum_value, 0 AS is_cycling, "
           "0 AS is_cached, NULL AS cache_size, 0 AS system_type_id, 0 AS user_type_id, 0 AS precision, 0 AS scale, "
           "NULL AS current_value, 0 AS is_exhausted, NULL AS last_used_value FROM qm_objects o WHERE o.type = 'SO' "
           "AND o.db = " +
           db;
  // The empty result means an unknown sys view name.
  return {};
}

// The old compatibility views: answered unqualified, as dbo.x and as sys.x.
const std::set<std::string> kCompatibilityViews = {"sysobjects",  "syscolumns",   "sysindexes",    "systypes",
                                                   "syscomments", "sysdatabases", "sysconstraints"};

// Builds the query for the old compatibility views, mapping catalog columns onto their legacy
// names.
std::string CompatibilityView(const std::string& name, const std::string& db) {
  // Like sys.databases, this view is not filtered by database.
  if (name == "sysdatabases")
    return "SELECT name, database_id AS dbid, 1 AS sid, 0 AS mode, 0 AS status, 0 AS status2, create_date AS crdate, "
           "create_date AS reserved, 0 AS category, compatibility_level AS cmptlevel, NULL AS filename, 904 AS version "
           "FROM qm_databases ORDER BY database_id";
  if (name == "sysobjects") {
    // sysstat & 0xf tells the kind of object, as scripts of SQL Server 6.5 and 7.0 test it.
    std::string kind = "trim(o.type)";
    // For a table this gives the smallest object id among its triggers whose events contain the
    // given event, or 0 if none match. For a trigger it gives its parent table. Example: triggers
    // 501 (INSERT) and 502 (INSERT,UPDATE) give instrig 501, updtrig 502 and deltrig 0.
    auto firstTrigger = [&](const char* event) {
      return "CASE WHEN " + kind +
             " = 'U' THEN coalesce((SELECT min(t.object_id) FROM qm_objects t JOIN qm_modules m ON m.object_id = "
             "t.object_id WHERE t.parent_object_id = o.object_id AND instr(m.trigger_events, '" +
             event + "') > 0), 0) WHEN " + kind + " = 'TR' THEN o.parent_object_id ELSE 0 END";
    };
    // sysstat is the sum of two CASEs, so a user table gives 3 + 112 = 115, a view 2 + 32 = 34 and
    // a procedure 4 + 16 = 20. Object kinds not listed give 0.
    return "SELECT o.name, o.object_id AS id, o.type AS xtype, o.schema_id AS uid, 0 AS info, 0 AS status, "
           "0 AS base_schema_ver, 0 AS replinfo, o.parent_object_id AS parent_obj, o.create_date AS crdate, "
           "0 AS ftcatid, 0 AS schema_ver, 0 AS stats_schema_ver, o.type, CASE WHEN " +
           kind + " = 'U' THEN 1 ELSE 0 END AS userstat, CASE " + kind +
           " WHEN 'S' THEN 1 WHEN 'V' THEN 2 WHEN 'U' THEN 3 WHEN 'P' THEN 4 WHEN 'X' THEN 4 WHEN 'D' THEN 6 "
           "WHEN 'R' THEN 7 WHEN 'TR' THEN 8 ELSE 0 END + CASE " +
           kind +
           " WHEN 'U' THEN 112 WHEN 'V' THEN 32 WHEN 'P' THEN 16 ELSE 0 END AS sysstat, "
           "0 AS indexdel, o.create_date AS refdate, 0 AS version, " +
           firstTrigger("DELETE") + " AS deltrig, " + firstTrigger("INSERT") + " AS instrig, " +
           firstTrigger("UPDATE") +
           " AS updtrig, 0 AS seltrig, 0 AS category, 0 AS cache FROM qm_objects o WHERE o.db = " + db;
  }
  // status adds 8 for nullable and 128 for identity, so a nullable identity column gives 136. prec
  // falls back from char_max_len to precision for non-character columns.
  if (name == "syscolumns")
    return "SELECT name, object_id AS id, system_type_id AS xtype, 0 AS typestat, user_type_id AS xusertype, "
           "max_length AS length, precision AS xprec, scale AS xscale, column_id AS colid, 0 AS xoffset, "
           "0 AS bitpos, 0 AS reserved, 0 AS colstat, coalesce(default_object_id, 0) AS cdefault, 0 AS domain, "
           "0 AS number, column_id AS colorder, NULL AS autoval, 0 AS offset, "
           "CASE WHEN collation_name IS NULL THEN NULL ELSE 872468488 END AS collationid, 0 AS language, "
           "(CASE WHEN is_nullable = 1 THEN 8 ELSE 0 END) + (CASE WHEN is_identity = 1 THEN 128 ELSE 0 END) AS "
           "status, system_type_id AS type, user_type_id AS usertype, NULL AS printfmt, "
           "coalesce(char_max_len, precision) AS prec, scale, 0 AS iscomputed, 0 AS isoutparam, "
           "is_nullable AS isnullable, collation_name AS collation FROM qm_columns WHERE db = " +
           db + " ORDER BY object_id, column_id";
  // status adds 2 for unique, then 2048 for a primary key or 4096 for a unique constraint, so a
  // primary key index gives 2050. keycnt counts key columns only, and a nameless index takes its
  // table's name.
  if (name == "sysindexes")
    return "SELECT i.object_id AS id, CASE WHEN i.is_unique = 1 THEN 2 ELSE 0 END + CASE WHEN i.is_primary_key = 1 "
           "THEN 2048 WHEN i.is_unique_constraint = 1 THEN 4096 ELSE 0 END AS status, NULL AS first, "
           "i.index_id AS indid, NULL AS root, 0 AS minlen, (SELECT count(*) FROM qm_index_columns ic WHERE "
           "ic.object_id = i.object_id AND ic.index_id = i.index_id AND ic.is_included_column = 0) AS keycnt, "
           "1 AS groupid, 0 AS dpages, 0 AS reserved, 0 AS used, 0 AS rowcnt, 0 AS rowmodctr, 0 AS reserved3, "
           "0 AS reserved4, 0 AS xmaxlen, 0 AS maxirow, 0 AS OrigFillFactor, 0 AS StatVersion, 0 AS reserved2, "
           "NULL AS FirstIAM, 0 AS impid, 0 AS lockflags, 0 AS pgmodctr, NULL AS keys, "
           "coalesce(i.name, o.name) AS name, NULL AS statblob, 8000 AS maxlen, 0 AS rows FROM qm_indexes i "
           "JOIN qm_objects o ON o.object_id = i.object_id WHERE i.db = " +
           db;
  // variable is 1 only for the four listed type names. The column list carries both the legacy
  // names and the sys.types names.
  if (name == "systypes")
    return "SELECT name, system_type_id AS xtype, 0 AS status, user_type_id AS xusertype, max_length AS length, "
           "precision AS xprec, scale AS xscale, 0 AS tdefault, 0 AS domain, schema_id AS uid, 0 AS reserved, "
           "CASE WHEN collation_name IS NULL THEN NULL ELSE 872468488 END AS collationid, user_type_id AS usertype, "
           "CASE WHEN name IN ('varchar','nvarchar','varbinary','sysname') THEN 1 ELSE 0 END AS variable, "
           "is_nullable AS allownulls, system_type_id AS type, NULL AS printfmt, precision AS prec, scale, "
           "collation_name AS collation, "
           // The columns of sys.types, which older views of this server answered systypes with.
           "system_type_id, user_type_id, schema_id, max_length, precision, collation_name, is_nullable, "
           "is_user_defined FROM qm_types WHERE db IS NULL OR db = " +
           db;
  // The recursive CTE seeds piece 1 and then repeatedly peels 4000 characters from rest until rest
  // is empty. A 9000-character module gives colid 1, 2 and 3, the last holding 1000 characters.
  // Defaults and checks are seeded with rest '', so each stays a single piece.
  if (name == "syscomments")
    // The text of modules, defaults and checks in pieces of 4000 characters, as SQL Server keeps it.
    return "WITH RECURSIVE qm_pieces(id, colid, text, rest) AS (SELECT object_id, 1, substr(definition, 1, 4000), "
           "substr(definition, 4001) FROM qm_objects WHERE db = " +
           db +
           " AND type IN ('V','P','FN','IF','TF','TR') AND definition IS NOT NULL "
           "UNION ALL SELECT default_object_id, 1, column_default, '' FROM qm_columns WHERE db = " +
           db +
           " AND column_default IS NOT NULL "
           "UNION ALL SELECT object_id, 1, definition, '' FROM qm_check_constraints WHERE db = " +
           db +
           " UNION ALL SELECT id, colid + 1, substr(rest, 1, 4000), substr(rest, 4001) FROM qm_pieces "
           "WHERE rest <> '') SELECT id, 0 AS number, colid, 0 AS status, CAST(text AS BLOB) AS ctext, "
           "2 AS texttype, 0 AS language, 0 AS encrypted, 0 AS compressed, text FROM qm_pieces";
  // colid comes from the check's parent column, else from the column whose default is this object,
  // else 0. status encodes the constraint kind from 1 (PK) through 5 (D).
  if (name == "sysconstraints")
    return "SELECT o.object_id AS constid, o.parent_object_id AS id, coalesce(k.parent_column_id, "
           "(SELECT c.column_id FROM qm_columns c WHERE c.default_object_id = o.object_id), 0) AS colid, "
           "0 AS spare1, CASE trim(o.type) WHEN 'PK' THEN 1 WHEN 'UQ' THEN 2 WHEN 'F' THEN 3 WHEN 'C' THEN 4 "
           "WHEN 'D' THEN 5 ELSE 0 END AS status, 0 AS actions, 0 AS error FROM qm_objects o "
           "LEFT JOIN qm_check_constraints k ON k.object_id = o.object_id "
           "WHERE o.type IN ('PK','UQ','F','C','D') AND o.db = " +
           db;
  // The empty result means the name is not a compatibility view.
  return {};
}

}  // namespace

// Gives the SQL Server type of a catalog view column from its name alone. The tests run in order
// and the first match wins, so prefix and suffix rules come before single names.
std::optional<SqlType> CatalogColumnType(const std::string& nameIn) {
  std::string name = ToLower(nameIn);
  // The length check comes first, so name.size() - x.size() cannot wrap around when the suffix is
  // longer than the name.
  auto ends = [&](const char* suffix) {
    std::string x = suffix;
    return name.size() >= x.size() && name.compare(name.size() - x.size(), x.size(), x) == 0;
  };
  // The sysname type as nvarchar(128), used for every naming column.
  const SqlType sysname{TypeId::NVarChar, 128};
  // rfind(prefix, 0) == 0 is a starts-with test. Any is_, has_ or uses_ column is bit, and this
  // takes precedence over the later name lists.
  if (name.rfind("is_", 0) == 0 || name.rfind("has_", 0) == 0 || name.rfind("uses_", 0) == 0 ||
      name == "allow_row_locks" || name == "allow_page_locks" || name == "ignore_dup_key" || name == "auto_created" ||
      name == "suppress_dup_key_messages" || name == "optimize_for_sequential_key" || name == "null_on_null_input")
    return SqlType{TypeId::Bit};
  // Every name ending in _id is int, e.g. object_id or user_type_id, which puts this ahead of the
  // _name rule.
  if (ends("_id") || name == "parent_id" || name == "principal_id" || name == "compression_delay")
    return SqlType{TypeId::Int};
  if (ends("_desc")) return SqlType{TypeId::NVarChar, 60};
  // Suffix rules make TABLE_SCHEMA, CONSTRAINT_CATALOG, collation_name and the like sysname.
  if (ends("_catalog") || ends("_schema") || ends("_name") || name == "name" || name == "domain_name" ||
      name == "dtd_identifier" || name == "sql_path" || name == "external_name")
    return sysname;
  if (name == "data_type") return sysname;
  // sys definition columns are nvarchar(max), while the INFORMATION_SCHEMA text columns use 4000,
  // matching the substr cut in those views.
  if (name == "definition" || name == "routine_definition" || name == "view_definition" || name == "check_clause" ||
      name == "domain_default")
    return SqlType{TypeId::NVarChar, name == "definition" ? kMaxLength : 4000};
  if (name == "routine_type" || name == "interval_type" || name == "external_language" || name == "parameter_style" ||
      name == "routine_body" || name == "sql_data_access")
    return SqlType{TypeId::NVarChar, 30};
  if (name == "is_deterministic" || name == "is_null_call" || name == "schema_level_routine" ||
      name == "is_user_defined_cast" || name == "is_implicitly_invocable")
    return SqlType{TypeId::NVarChar, 10};
  if (name == "match_option" || name == "check_option") return SqlType{TypeId::VarChar, 7};
  if (name == "update_rule" || name == "delete_rule" || name == "constraint_type") return SqlType{TypeId::VarChar, 11};
  if (name == "is_deferrable" || name == "initially_deferred" || name == "is_updatable")
    return SqlType{TypeId::VarChar, 3};
  if (name == "table_type") return SqlType{TypeId::VarChar, 10};
  // Both the INFORMATION_SCHEMA and sys spellings of creation and modification dates are datetime.
  if (name == "created" || name == "last_altered" || name == "create_date" || name == "modify_date")
    return SqlType{TypeId::DateTime};
  if (name == "character_maximum_length" || name == "character_octet_length" || name == "numeric_scale" ||
      name == "ordinal_position" || name == "sysstat" || name == "status" || name == "keycnt")
    return SqlType{TypeId::Int};
  if (name == "numeric_precision" || name == "fill_factor" || name == "partition_ordinal" || name == "parent_class")
    return SqlType{TypeId::TinyInt};
  if (name == "numeric_precision_radix" || name == "datetime_precision" || name == "interval_precision" ||
      name == "max_dynamic_result_sets")
    return SqlType{TypeId::SmallInt};
  // last_value of identity_columns is bigint, so any identity value fits.
  if (name == "maximum_cardinality" || name == "last_value") return SqlType{TypeId::BigInt};
  // Names not listed, e.g. type or max_length, get no fixed type here.
  return std::nullopt;
}

// Resolves a schema and view name to a parenthesized subquery over the qm_* tables for the given
// database, or nullopt when no catalog view matches.
std::optional<std::string> CatalogViewSql(const std::string& schemaIn, const std::string& nameIn,
                                          const std::string& dbName) {
  // Both parts are lowered, so SYS.Objects and sys.objects resolve the same way.
  std::string schema = ToLower(schemaIn), name = ToLower(nameIn);
  // The database name is quoted as an SQLite text literal once, here. Every builder inserts it
  // unquoted after "db =".
  std::string db = QuoteSqliteText(dbName);
  std::string sql;
  // Compatibility names are tested before sys, so sys.sysobjects reaches CompatibilityView. An
  // empty schema works only for compatibility views, and another schema with a sys view name
  // matches nothing.
  if (schema == "information_schema") sql = InformationSchemaView(name, db);
  else if (kCompatibilityViews.count(name) && (schema.empty() || schema == "dbo" || schema == "sys"))
    sql = CompatibilityView(name, db);
  else if (schema == "sys") sql = SysView(name, db);
  // An unknown name in a recognized schema also ends here. The builders report it as an empty
  // string.
  if (sql.empty()) return std::nullopt;
  // The parentheses let the caller put the result wherever a table name stood in a FROM clause.
  return "(" + sql + ")";
}

}  // namespace tds
