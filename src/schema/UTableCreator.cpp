// CREATE TABLE and CREATE INDEX statements from a table description, and the naming rules of the
// created objects.
#include "schema/UTableCreator.h"

#include <stdexcept>

#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "schema/UDBImportSettings.h"

namespace {

// Ends each column line of CREATE TABLE and each statement in GetSqlText.
const char* const kCrLf = "\r\n";

// Byte length of the UTF-8 sequence that starts with this byte.
size_t SequenceLength(unsigned char lead) {
  // Lead bytes from 0xF0 start 4-byte sequences, from 0xE0 3-byte ones, and from 0xC0 2-byte ones.
  // ASCII bytes and stray continuation bytes count as 1, so the scan always advances. Example: "é"
  // starts with 0xC3, so it is 2 bytes.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::vector<std::string> CodePoints(const std::string& text) {
  std::vector<std::string> points;
  for (size_t i = 0; i < text.size();) {
    // A sequence cut short at the end of the text is taken as the bytes that remain, so i stops
    // exactly at the text's size.
    size_t length = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
    points.push_back(text.substr(i, length));
    i += length;
  }
  return points;
}

std::string DropLastCharacters(const std::string& text, size_t count) {
  std::vector<std::string> points = CodePoints(text);
  // Dropping more characters than there are gives an empty string.
  points.resize(points.size() > count ? points.size() - count : 0);
  return JoinText(points, "");
}

}  // namespace

// The generator is seeded once per creator and used only for the random suffixes that
// BuildCreateIndexes adds to colliding index names.
TTableCreator::TTableCreator() : FRandom(std::random_device{}()) {}

TTableCreator::~TTableCreator() = default;

void TTableCreator::Initialize() {
  // The order matters. The virtual fills and CreateDBHelper need the derived kind, which is why a
  // derived constructor calls this. The helper must exist before its CLOB type names are read
  // below.
  FFieldInfo = std::make_unique<TFieldInfo>();
  FillTypeNames();
  FillNonKeyTypes();
  FQuoteChars = {"\"", "[", "]"};
  FRemovedChars = {"(", ")", "'", "#", "$"};
  FUnderscoreChars = {" ", "\t", "|", "/", ".", ",", ";", ":", "-", "+", "<br/>", "<br>"};
  FFullWidthChars = {"\xEF\xBC\x88", "\xEF\xBC\x89"};  // full-width ( and )
  FDBHelper = CreateDBHelper();
  // The first mode is the default type as the kind set it. The configured default replaces
  // FDefaultFieldType only at the end, so it does not appear here.
  FFieldTypeModes = {LowerCase(FDefaultFieldType)};
  // "[N]TEXT" offers both text and ntext.
  for (const std::string& item : SplitText(DBHelper().GetClobTypeNames(), ",")) {
    std::string mode = LowerCase(TrimBlanks(item));
    // Example: "[N]TEXT" adds "text" and "ntext". Blank items are skipped.
    if (mode.rfind("[n]", 0) == 0) {
      FFieldTypeModes.push_back(mode.substr(3));
      FFieldTypeModes.push_back("n" + mode.substr(3));
    } else if (!mode.empty()) {
      FFieldTypeModes.push_back(mode);
    }
  }
  const std::string& configured = TDBImportSettings::DefaultFieldType();
  // An empty setting keeps the kind's own default.
  if (!configured.empty()) FDefaultFieldType = configured;
}

std::string TTableCreator::GetQualifiedTableName() const {
  return DBHelper().GetQualifiedTableName(FTableInfo->Schema, GetCreatedTableName());
}

std::string TTableCreator::GetCreatedTableName() const { return FTableInfo->TableName; }

size_t TTableCreator::NameLength(const std::string& name) const { return Utf8Length(name); }

bool TTableCreator::SameColumnName(const std::string& a, const std::string& b) const {
  return SameText(a, b);
}

std::string TTableCreator::CutName(const std::string& name, int limit) const {
  // The int limit is widened to long long, so a zero or negative limit is not compared as a huge
  // unsigned value. Such a limit yields an empty name.
  if (static_cast<long long>(NameLength(name)) <= limit) return name;
  std::string cut;
  for (const std::string& point : CodePoints(name)) {
    // Whole code points are added until the next one would pass the limit, so a multi-byte
    // character is never split. Example: "abcé" with limit 3 gives "abc".
    if (static_cast<long long>(NameLength(cut + point)) > limit) break;
    cut += point;
  }
  return cut;
}

// ---- names ----

std::string TTableCreator::CleanName(const std::string& name, bool fieldName) const {
  // The steps run in order: trim, strip quotes and removed characters, resolve dotted prefixes
  // (fields only), turn separators into "_", cut, then NormalizeName and FinishCleanName. Example:
  // "[Order Date]" becomes "Order_Date" before normalizing.
  std::string result = TrimBlanks(name);
  for (const std::string& c : FQuoteChars) result = ReplaceAll(result, c, "");
  for (const std::string& c : FRemovedChars) result = ReplaceAll(result, c, "");
  if (fieldName) {
    // Dotted prefixes: Orders.Order becomes Order, Sales-Order.OrderID becomes Sales.OrderID.
    std::vector<std::string> parts = SplitText(result, ".");
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      const std::string& part = parts[i];
      const std::string& next = parts[i + 1];
      // The parts come from the text before any rewrite, while result is rewritten in place.
      // "Orders.Order" keeps only what follows "Orders.".
      if (part == next + "s") {
        if (result.find(part + ".") != std::string::npos) result = TextAfter(result, part + ".");
      } else if (part.find('-') != std::string::npos && next.rfind(TextAfter(part, "-"), 0) == 0) {
        size_t at = result.find(part);
        if (at != std::string::npos) result.replace(at, part.size(), TextBefore(part, "-"));
      }
    }
  }
  // The longer texts first, so that "<br/>" is not split by its "/".
  result = ReplaceAll(result, "<br/>", "_");
  result = ReplaceAll(result, "<br>", "_");
  for (const std::string& text : FUnderscoreChars) result = ReplaceAll(result, text, "_");
  for (const std::string& c : FFullWidthChars) result = ReplaceAll(result, c, "_");
  // The cut comes after the replacements because they change the length (for example, "<br/>"
  // shrinks to one character).
  result = CutName(result, fieldName ? GetMaxFieldNameLength() : GetMaxTableNameLength());
  return FinishCleanName(NormalizeName(result));
}

void TTableCreator::SetCreateTableSql(const std::string& sql,
                                      const std::vector<std::string>& fieldNames) {
  // A derived build supplies its own statement. The source names are set equal to the final names,
  // and notes from an earlier build are cleared.
  FCreateTableSql = sql;
  FFieldNames = fieldNames;
  FSourceFieldNames = fieldNames;
  FLeftOutNotes.clear();
}

void TTableCreator::SetCheckSqls(const std::vector<std::string>& sqls,
                                 const std::vector<std::string>& names) {
  FCheckSqls = sqls;
  FCheckNames = names;
}

void TTableCreator::SetIndexSqls(const std::vector<std::string>& sqls,
                                 const std::vector<std::string>& names) {
  FIndexSqls = sqls;
  FIndexNames = names;
}

std::string TTableCreator::CleanTableName(const std::string& name) const {
  return CleanName(name, false);
}

std::string TTableCreator::CleanFieldName(const std::string& name) const {
  return CleanName(name, true);
}

int TTableCreator::FindIndexColumn(const std::vector<std::string>& fieldNames,
                                   const std::string& column) const {
  // An exact match wins over a match that differs only in case. With both "ID" and "id" present,
  // "id" finds "id".
  auto find = [&](const std::string& name) {
    for (size_t i = 0; i < fieldNames.size(); ++i)
      if (fieldNames[i] == name) return static_cast<int>(i);
    for (size_t i = 0; i < fieldNames.size(); ++i)
      if (SameText(fieldNames[i], name)) return static_cast<int>(i);
    return -1;
  };
  std::string name = TrimBlanks(column);
  if (name.empty()) return -1;
  int found = find(name);
  // The cleaned form is tried only when the name as written matches nothing.
  return found >= 0 ? found : find(CleanFieldName(name));
}

std::string TTableCreator::ValidateName(const std::string& name, const std::string& what,
                                        int limit) const {
  // Length is checked first. A name that is too long reports only its length, even if it also
  // holds forbidden characters.
  if (static_cast<long long>(NameLength(name)) > limit)
    return what + " length can not > " + std::to_string(limit) + ".";
  std::string found;
  for (const std::string& c : FRemovedChars)
    if (name.find(c) != std::string::npos) found += c + " ";
  for (const std::string& text : FUnderscoreChars)
    if (name.find(text) != std::string::npos) found += text + " ";
  if (!found.empty()) return what + " can not contain char \" " + found + " \".";
  return {};
}

std::string TTableCreator::ValidateTableName(const std::string& name) const {
  return ValidateName(name, "Table Name", GetMaxTableNameLength());
}

std::string TTableCreator::ValidateFieldName(const std::string& name) const {
  return ValidateName(name, "Field Name", GetMaxFieldNameLength());
}

std::string TTableCreator::ValidateIndexName(const std::string& name) const {
  return ValidateName(name, "Index Name", GetMaxFieldNameLength());
}

// Constraint and index names are written without quotes, so every character that cannot stand in
// an unquoted identifier (a point, a bracket, a "#" of the source name) becomes "_".
std::string TTableCreator::UnquotedObjectName(const std::string& name) const {
  std::string result;
  for (char c : name) {
    // Bytes from 0x80 up are kept, so UTF-8 letters pass through whole.
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '_' || static_cast<unsigned char>(c) >= 0x80;
    result += keep ? c : '_';
  }
  // A leading digit gets a "_" in front: "1st.idx" becomes "_1st_idx". The cut comes after that
  // prefix.
  if (!result.empty() && result[0] >= '0' && result[0] <= '9') result = "_" + result;
  return CutName(result, GetMaxFieldNameLength());
}

// ---- building ----

void TTableCreator::BuildSql() {
  // The order matters. PrepareNotNull rewrites NotNull before BuildCreateTable reads it.
  // BuildCreateIndexes relies on the final and source name lists that BuildCreateTable sets.
  PrepareNotNull();
  BuildCreateTable();
  BuildCreateIndexes();
  BuildCheckConstraints();
}

// Primary-key columns are NOT NULL. So is the single column of a unique index when the
// description says it is NOT NULL; a nullable one stays nullable, or a source row holding NULL
// there could not be loaded. Other nullability is not carried over: the writer's null rules may
// turn a value of a NOT NULL source column into NULL.
void TTableCreator::PrepareNotNull() {
  // The described flags are copied aside before NotNull is rebuilt from scratch.
  TNameValueList described = FTableInfo->NotNull;
  FTableInfo->NotNull.Clear();
  for (const auto& [column, key] : FTableInfo->PrimaryKey)
    if (FTableInfo->PrimaryKey.BoolValue(column)) FTableInfo->NotNull.SetBoolValue(column, true);
  for (const auto& [index, columns] : FTableInfo->IndexColumns) {
    if (!SameText(FTableInfo->IndexKinds.Value(index), "UNIQUE")) continue;
    // A unique index over several columns makes none of them NOT NULL.
    if (columns.find(',') != std::string::npos) continue;
    int position = FindIndexColumn(FTableInfo->FieldNames, columns);
    if (position < 0) continue;
    const std::string& column = FTableInfo->FieldNames[position];
    // Example: a unique index on "code" makes code NOT NULL only if the description marked it so.
    if (described.BoolValue(column)) FTableInfo->NotNull.SetBoolValue(column, true);
  }
}

std::string TTableCreator::UniqueColumnName(const std::string& name) const {
  auto used = [&](const std::string& candidate) {
    for (const std::string& existing : FFieldNames)
      if (SameColumnName(existing, candidate)) return true;
    return false;
  };
  // Names are compared with the final names chosen so far. In BuildCreateTable that means only
  // earlier columns. Example: "id" then "ID" gives "id" and "ID_2".
  if (!used(name)) return name;
  for (int n = 2;; ++n) {
    std::string suffix = "_" + std::to_string(n);
    std::string candidate =
        CutName(name, GetMaxFieldNameLength() - static_cast<int>(suffix.size())) + suffix;
    if (!used(candidate)) return candidate;
  }
}

void TTableCreator::BuildCreateTable() {
  const TTableInfo& info = *FTableInfo;
  FSourceFieldNames = info.FieldNames;
  FFieldNames.clear();
  FLeftOutNotes.clear();
  for (const std::string& name : FSourceFieldNames)
    FFieldNames.push_back(UniqueColumnName(CutName(name, GetMaxFieldNameLength())));

  std::string sql = "create table " + GetQualifiedTableName() + " (" + kCrLf;
  std::string keyList;
  std::string declarations;  // the column types and clauses, without names and defaults
  for (size_t i = 0; i < FFieldNames.size(); ++i) {
    // The column's attributes are the description's entries under its own (source) name, so a
    // column renamed above keeps its type and constraints.
    const std::string& source = FSourceFieldNames[i];
    TFieldInfo& field = *FFieldInfo;
    // The one shared TFieldInfo is reset for each column. GetDefaultClause and GetIdentityClause
    // read this column through FieldInfo().
    field = TFieldInfo{};
    field.Name = FFieldNames[i];
    field.FieldType = info.FieldTypes.Value(source);
    // A column the description gives no type takes the creator's default type.
    if (field.FieldType.empty()) field.FieldType = FDefaultFieldType;
    field.NotNull = info.NotNull.BoolValue(source);
    field.PrimaryKey = info.PrimaryKey.BoolValue(source);
    field.Identity = info.Identity.BoolValue(source);
    field.DefaultValue = TrimBlanks(info.Defaults.Value(source));

    std::string type = MapFieldType(field.FieldType);
    std::string line = DBHelper().QuoteName(field.Name) + " " + type;
    // Only types and identity clauses are collected. A PRIMARY KEY they already write prevents a
    // second key constraint, while a column name or default holding those words does not count.
    declarations += type + " ";
    if (!field.DefaultValue.empty()) line += GetDefaultClause();
    if (field.NotNull) line += " not null ";
    if (field.Identity) {
      std::string identity = GetIdentityClause();
      line += identity;
      declarations += identity + " ";
    }
    sql += line + "," + kCrLf;
    if (field.PrimaryKey) keyList += DBHelper().QuoteName(field.Name) + ",";
  }

  // Without a separate key, the text is trimmed so the last column line's trailing comma can be
  // dropped.
  if (!keyList.empty() && UpperCase(declarations).find("PRIMARY KEY") == std::string::npos) {
    keyList.pop_back();
    // Blanks are removed and "-" becomes "_": table "Order Lines" gives pk_OrderLines.
    std::string name = "pk_" + ReplaceAll(ReplaceAll(info.TableName, " ", ""), "-", "_");
    name = UnquotedObjectName(CutName(name, GetMaxFieldNameLength()));
    sql += "CONSTRAINT " + name + " PRIMARY KEY(" + keyList + ")";
  } else {
    sql = TrimBlanks(sql);
    if (!sql.empty() && sql.back() == ',') sql.pop_back();
  }
  sql += std::string(kCrLf) + ")" + GetTableOptions();
  FCreateTableSql = sql;
}

void TTableCreator::BuildCreateIndexes() {
  const TTableInfo& info = *FTableInfo;
  FIndexSqls.clear();
  FIndexNames.clear();
  std::vector<std::string> usedNames;
  auto used = [&](const std::string& name) { return IndexOfText(usedNames, name) >= 0; };
  // Suffixes range from 0 to 99.
  std::uniform_int_distribution<int> suffix(0, 99);

  for (const auto& [index, columnList] : info.IndexColumns) {
    // Each listed column as the table has it: a typed "a, b" or a source name that cleaning
    // changed (Customer Name, created as customer_name) names the created column.
    std::vector<std::string> columns;
    bool hasKeyColumn = false;
    for (const std::string& listed : SplitText(columnList, ",")) {
      if (TrimBlanks(listed).empty()) continue;
      int position = FindIndexColumn(FSourceFieldNames, listed);
      if (position >= 0) {
        // An index that includes any primary-key column is skipped below, since the key constraint
        // already covers it.
        hasKeyColumn |= info.PrimaryKey.BoolValue(FSourceFieldNames[position]);
        columns.push_back(FFieldNames[position]);
      } else {
        // A listed column that matches no source name is used in its cleaned form.
        columns.push_back(CleanFieldName(listed));
      }
    }
    // A skipped index gets neither a statement nor a name, so IndexNames stays aligned with
    // IndexSqls.
    if (hasKeyColumn || columns.empty()) continue;
    bool unique = SameText(info.IndexKinds.Value(index), "UNIQUE");

    std::string name = index;
    // Where index names are shared across a database, the table name is appended unless the name
    // already ends with it. Example: ix_code on items gives ix_code_items.
    if (!IndexNamesArePerTable() && !EndsText(info.TableName, name)) name += "_" + info.TableName;
    name = ReplaceAll(name, " ", "");
    name = CutName(name, GetMaxFieldNameLength());
    name = ReplaceAll(name, ".", "_");
    name = UnquotedObjectName(name);
    while (used(name)) {
      // On a collision the last 3 characters are dropped and a random suffix is added, repeating
      // until the name is unused. Example: a second ix_a_items may become ix_a_it_42.
      std::string base = NameLength(name) > 3 ? DropLastCharacters(name, 3) : name;
      name = base + "_" + std::to_string(suffix(FRandom));
    }
    usedNames.push_back(name);
    FIndexNames.push_back(name);

    std::vector<std::string> quoted;
    for (const std::string& column : columns) quoted.push_back(DBHelper().QuoteName(column));
    FIndexSqls.push_back(std::string("create ") + (unique ? "unique " : "") + "index " + name +
                         " on " + GetQualifiedTableName() + " (" + JoinText(quoted, ",") + ")");
  }
}

// ---- running ----

bool TTableCreator::RunSql(const std::string& sql) {
  // Throws when SetSqlExecutor was never given an executor.
  if (FSqlExecutor == nullptr) throw std::logic_error("The table creator has no SQL executor.");
  return FSqlExecutor->Execute(sql);
}

bool TTableCreator::ExecuteSql() {
  BeforeExecute();
  // Index and CHECK statements run only after the table was created. Their own return values are
  // ignored.
  bool created = RunSql(FCreateTableSql);
  if (created) {
    for (const std::string& sql : FIndexSqls) RunSql(sql);
    for (const std::string& sql : FCheckSqls) RunSql(sql);
  }
  // AfterExecute also runs when creation returned false, but not when a statement raised.
  AfterExecute();
  return created;
}

bool TTableCreator::Execute() {
  BuildSql();
  return ExecuteSql();
}

bool TTableCreator::CreateTableOnly() {
  BuildSql();
  // The index and CHECK statements are built and kept but not run.
  BeforeExecute();
  bool created = RunSql(FCreateTableSql);
  AfterExecute();
  return created;
}

bool TTableCreator::ExecuteIndexSqls() {
  for (const std::string& sql : FIndexSqls) RunSql(sql);
  // Reports true whatever the individual statements returned.
  return true;
}

bool TTableCreator::ExecuteIndexSql(size_t index) {
  // An out-of-range position raises instead of running anything.
  if (index >= FIndexSqls.size())
    throw std::logic_error("TTableCreator.ExecuteIndexSql: no index " + std::to_string(index));
  return RunSql(FIndexSqls[index]);
}

bool TTableCreator::ExecuteCheckSql(size_t index) {
  if (index >= FCheckSqls.size())
    throw std::logic_error("TTableCreator.ExecuteCheckSql: no CHECK constraint " +
                           std::to_string(index));
  return RunSql(FCheckSqls[index]);
}

std::string TTableCreator::GetSqlText() const {
  std::string text = FCreateTableSql + kCrLf;
  for (const std::string& sql : FIndexSqls) text += sql + kCrLf;
  for (const std::string& sql : FCheckSqls) text += sql + kCrLf;
  return text;
}
