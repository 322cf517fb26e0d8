// Mapping SQL Server table descriptions to native PostgreSQL descriptions.
#include "schema/UNativeTableMapper.h"

#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "schema/UNativeDefault.h"
#include "schema/UNativeTypeMap.h"
#include "schema/USqlServerCondition.h"

// Each source column's native form is taken in a fresh name set, so two source columns that fold
// to the same native name stay apart. For example, CustomerID and customerid both become
// customerid, and the second is taken as customerid_2. The result keeps the positions of
// sourceColumns.
std::vector<std::string> TNativeTableMapper::ColumnNames(
    const std::vector<std::string>& sourceColumns) {
  TNativeNameSet names;
  std::vector<std::string> result;
  for (const std::string& column : sourceColumns) result.push_back(names.Take(NativeName(column)));
  return result;
}

// Columns are mapped first because indexes, foreign keys and CHECK constraints look their columns
// up in SourceColumns. Every column whose type has no native form is collected, and the whole
// table is refused at once after the column loop.
TNativeTable TNativeTableMapper::Map(const TTableInfo& source, const std::string& destSchema,
                                     const std::string& destTable, TNativeNameSet& schemaNames) {
  TNativeTable result;
  result.Info = std::make_unique<TTableInfo>();
  TTableInfo& info = *result.Info;
  info.Schema = destSchema;
  info.TableName = destTable;
  const std::string tableText = destSchema + "." + destTable;
  // Every warning is prefixed with schema.table, so a warning read on its own still names its
  // table.
  auto warn = [&](const std::string& text) {
    result.Warnings.push_back("table " + tableText + ": " + text);
  };

  // Refused columns get a name here too, so that position i of SourceColumns always answers
  // position i of source.FieldNames.
  result.SourceColumns = ColumnNames(source.FieldNames);
  // A source column as a catalog text names it (exactly, else ignoring case); -1 for none.
  auto sourceIndex = [&](const std::string& sourceName) -> int {
    for (size_t i = 0; i < source.FieldNames.size(); ++i)
      if (source.FieldNames[i] == sourceName) return static_cast<int>(i);
    for (size_t i = 0; i < source.FieldNames.size(); ++i)
      if (SameText(source.FieldNames[i], sourceName)) return static_cast<int>(i);
    return -1;
  };
  // The empty text stands for an unknown column. Each caller below treats an empty result as a
  // column the table does not have.
  auto nativeColumn = [&](const std::string& sourceName) -> std::string {
    int i = sourceIndex(sourceName);
    return i < 0 ? std::string() : result.SourceColumns[i];
  };
  // The answer comes from the mapped type, so a bit column answers true because bit maps to
  // boolean.
  auto createdBoolean = [&](const std::string& sourceName) {
    int i = sourceIndex(sourceName);
    return i >= 0 && NativePostgresType(source.FieldTypes.Value(source.FieldNames[i])) == "boolean";
  };
  // A LIKE compares letters as the column's collation does: without case unless the collation
  // says CS or BIN; a column that holds no text has no LIKE in PostgreSQL.
  auto likeOperator = [&](const std::string& sourceName) -> std::string {
    // In PostgreSQL, ~ matches a regular expression with case and ~* matches one without. For
    // example, a column collated SQL_Latin1_General_CP1_CS_AS holds "_CS" and gets ~, while
    // Latin1_General_CI_AS gets ~*.
    int i = sourceIndex(sourceName);
    if (i < 0) return {};
    const std::string& column = source.FieldNames[i];
    std::string type = LowerCase(source.FieldTypes.Value(column));
    bool text = false;
    for (const char* base : {"char", "varchar", "nchar", "nvarchar", "text", "ntext"})
      text = text || type == base || StartsText(std::string(base) + "(", type);
    if (!text) return {};
    std::string collation = UpperCase(source.Collations.Value(column));
    bool withCase =
        collation.find("_CS") != std::string::npos || collation.find("_BIN") != std::string::npos;
    return withCase ? "~" : "~*";
  };
  const TConditionColumns conditionColumns{nativeColumn, createdBoolean, likeOperator};

  // Refused columns are gathered instead of thrown one by one, so the error names all of them
  // together.
  std::vector<std::string> refused;
  for (size_t i = 0; i < source.FieldNames.size(); ++i) {
    const std::string& from = source.FieldNames[i];
    const std::string& to = result.SourceColumns[i];
    std::string sourceType = source.FieldTypes.Value(from);
    std::string type = NativePostgresType(sourceType);
    // An empty type means no faithful PostgreSQL form. The column gets no field in info, and the
    // throw below stops the table.
    if (type.empty()) {
      refused.push_back(from + " (" + sourceType + ")");
      continue;
    }
    info.FieldNames.push_back(to);
    bool identity = source.Identity.BoolValue(from);
    if (identity) {
      std::string identityType = NativeIdentityType(type);
      // For example, decimal(20,0) maps to numeric(20,0), which is beyond the 18 digits that
      // NativeIdentityType puts in bigint. The column keeps numeric(20,0), and its NOT NULL then
      // comes from the source alone.
      if (identityType.empty()) {
        warn("column " + to + " is an identity column of type " + sourceType +
             ", which PostgreSQL cannot number; it is created without its identity");
        identity = false;
      } else {
        type = identityType;
        info.Identity.SetBoolValue(to, true);
        std::string seed = source.IdentitySeed.Value(from);
        std::string step = source.IdentityIncrement.Value(from);
        // A seed or increment missing from the catalog is written as 1.
        info.IdentitySeed.SetValue(to, seed.empty() ? "1" : seed);
        info.IdentityIncrement.SetValue(to, step.empty() ? "1" : step);
      }
    }
    info.FieldTypes.SetValue(to, type);
    // An identity column is made NOT NULL even when the source allows NULL.
    info.NotNull.SetBoolValue(to, source.NotNull.BoolValue(from) || identity);
    if (source.PrimaryKey.BoolValue(from)) info.PrimaryKey.SetBoolValue(to, true);
    std::string catalogDefault = source.Defaults.Value(from);
    // A default is skipped on identity columns, whose values are numbered. A default that is blank
    // after trimming counts as none. A refusal with an empty Reason drops the default without a
    // warning.
    if (!TrimBlanks(catalogDefault).empty() && !identity) {
      TNativeDefault value = NativeDefault(catalogDefault, type);
      if (value.Translated)
        info.Defaults.SetValue(to, value.Expression);
      else if (!value.Reason.empty())
        warn("column " + to + " is created without its default " + catalogDefault + " (" +
             value.Reason + ")");
    }
  }
  if (!refused.empty())
    throw EQuillmoorError("Table " + source.Schema + "." + source.TableName +
                          " can not be created in the native style: no PostgreSQL type holds "
                          "the values of column " +
                          JoinText(refused, ", column ") + ".");

  // The primary key's index is a relation of the schema too.
  if (!source.PrimaryKey.Empty())
    schemaNames.Add(CutNameBytes(destTable, NativeNameMaxBytes - 5) + "_pkey");

  // Secondary indexes, named as PostgreSQL names them.
  for (const auto& [index, columnList] : source.IndexColumns) {
    std::vector<std::string> columns;
    bool complete = true;
    for (const std::string& column : SplitText(columnList, ",")) {
      std::string name = nativeColumn(column);
      complete = complete && !name.empty();
      columns.push_back(name);
    }
    std::vector<std::string> includes;
    for (const std::string& column : SplitText(source.IndexIncludes.Value(index), ",")) {
      if (TrimBlanks(column).empty()) continue;
      std::string name = nativeColumn(column);
      complete = complete && !name.empty();
      includes.push_back(name);
    }
    // An index missing any key or INCLUDE column is left out whole, not created over the columns
    // that remain.
    if (!complete || columns.empty()) {
      warn("index " + index + " names a column the table does not have; it is left out");
      continue;
    }
    std::string filter = source.IndexFilters.Value(index);
    std::string where;
    // An untranslatable filter drops the index rather than the filter. Without its filter, a
    // unique index would enforce uniqueness over every row.
    if (!TrimBlanks(filter).empty()) {
      std::optional<std::string> translated = TranslateCondition(filter, conditionColumns);
      if (!translated) {
        warn("the filtered index " + index + " is left out: its filter " + filter +
             " has no PostgreSQL translation");
        continue;
      }
      where = *translated;
    }
    // The kind is compared ignoring case, and any kind other than UNIQUE is written as NON_UNIQUE.
    bool unique = SameText(source.IndexKinds.Value(index), "UNIQUE");
    // Index names are taken from the schema's set because PostgreSQL indexes share the schema's
    // relation namespace. For example, a unique index on customers.code is named
    // customers_code_key, and a second one becomes customers_code_key1.
    std::string name =
        schemaNames.TakeLabelled(NativeObjectBase(destTable, columns), unique ? "key" : "idx");
    info.IndexColumns.SetValue(name, JoinText(columns, ","));
    info.IndexKinds.SetValue(name, unique ? "UNIQUE" : "NON_UNIQUE");
    std::string orders = source.IndexKeyOrders.Value(index);
    // The key orders are copied unchanged. They still line up with the columns because columns
    // keeps the source order.
    if (!orders.empty()) info.IndexKeyOrders.SetValue(name, orders);
    if (!includes.empty()) info.IndexIncludes.SetValue(name, JoinText(includes, ","));
    if (!where.empty()) info.IndexFilters.SetValue(name, where);
  }

  // Foreign keys: the referencing columns renamed, the rest as the source has it.
  TNativeNameSet constraintNames;
  // Constraint names live in their own set per table, seeded with the primary key's name.
  constraintNames.Add(destTable + "_pkey");
  for (const TForeignKeyInfo& key : source.ForeignKeys) {
    // The copy keeps the referenced table and its columns as the source has them. SourceName keeps
    // the source constraint's name.
    TForeignKeyInfo mapped = key;
    mapped.SourceName = key.Name;
    mapped.Columns.clear();
    bool complete = true;
    for (const std::string& column : key.Columns) {
      std::string name = nativeColumn(column);
      complete = complete && !name.empty();
      mapped.Columns.push_back(name);
    }
    if (!complete) {
      warn("foreign key " + key.Name + " names a column the table does not have; it is left out");
      continue;
    }
    // For example, a key on customers.country_id is named customers_country_id_fkey.
    mapped.Name = constraintNames.TakeLabelled(NativeObjectBase(destTable, mapped.Columns), "fkey");
    info.ForeignKeys.push_back(mapped);
  }

  // CHECK constraints whose expression PostgreSQL can state; the others are left out, named.
  for (const TCheckConstraintInfo& check : source.CheckConstraints) {
    if (check.Disabled) {
      warn("CHECK constraint " + check.Name + " is left out: it is disabled in the source");
      continue;
    }
    // The CHECK expression is translated with the same column callbacks as index filters, so
    // columns are renamed and LIKE is handled in the same way.
    std::optional<std::string> expression = TranslateCondition(check.Expression, conditionColumns);
    if (!expression) {
      warn("CHECK constraint " + check.Name + " is left out: its expression " + check.Expression +
           " has no PostgreSQL translation");
      continue;
    }
    TCheckConstraintInfo mapped = check;
    mapped.SourceName = check.Name;
    mapped.Expression = *expression;
    // An empty Column marks a table-level constraint. Otherwise the column's native name is used.
    mapped.Column = check.Column.empty() ? std::string() : nativeColumn(check.Column);
    // A name SQL Server made up (CK__plants__sku__3B75D760) becomes the one PostgreSQL would
    // make (plants_sku_check); a name someone chose keeps its native form.
    if (check.SystemNamed || TrimBlanks(check.Name).empty())
      mapped.Name = constraintNames.TakeLabelled(
          NativeObjectBase(destTable, mapped.Column.empty()
                                          ? std::vector<std::string>{}
                                          : std::vector<std::string>{mapped.Column}),
          "check");
    else
      mapped.Name = constraintNames.Take(CutNameBytes(NativeName(check.Name), NativeNameMaxBytes));
    info.CheckConstraints.push_back(mapped);
  }
  return result;
}
