// Comparing a copy with its source by counts, digests and, to name a difference, by key.
#include "engine/UCopyVerifier.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "dac/UDacValueText.h"
#include "dac/UUniConnection.h"
#include "dac/UUniField.h"
#include "dac/UUniQuery.h"
#include "database/UDBHelper.h"
#include "database/UDBObjectFactory.h"
#include "database/UValueCanon.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "writers/UNullRules.h"

namespace {

// A 128-bit hash of a text: two 64-bit lanes of different construction, each finished by a
// full-avalanche mix, so that an accidental collision of a changed value is out of reach.
struct THash {
  std::uint64_t A = 0;
  std::uint64_t B = 0;
  bool operator==(const THash& other) const { return A == other.A && B == other.B; }
  bool operator!=(const THash& other) const { return !(*this == other); }
  // Unsigned addition wraps modulo 2^64, so a sum of any number of hashes is well defined and the
  // same in any order of addition.
  void Add(const THash& other) {
    A += other.A;
    B += other.B;
  }
};

// Every step is invertible (an xor with its own right shift, or a multiplication by an odd
// constant), so distinct inputs always give distinct outputs.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

// The seed sets the context: lane a starts from the mixed seed and lane b from a multiple of it,
// so the same text under two seeds hashes apart. Each byte enters both lanes by different
// arithmetic, the length is folded in at the end, and b's final mix also takes in a.
THash HashText(std::uint64_t seed, std::string_view text) {
  std::uint64_t a = 0xcbf29ce484222325ULL ^ Mix(seed + 1);
  std::uint64_t b = 0x9e3779b97f4a7c15ULL + seed * 0x2545f4914f6cdd1dULL;
  for (unsigned char c : text) {
    a = (a ^ c) * 0x100000001b3ULL;
    b = (b + c) * 0x9e3779b97f4a7c15ULL;
    b ^= b >> 29;
  }
  a ^= text.size();
  b += text.size();
  return {Mix(a), Mix(b ^ Mix(a))};
}

// A value as the digest takes it: its canonical text, or none for NULL.
struct TCanonValue {
  bool Null = true;
  std::string Text;
};

// The seed is twice the column plus one for NULL. Column 0 non-NULL uses seed 0, column 0 NULL
// uses 1, and column 1 non-NULL uses 2, so a NULL and an empty text, or one text in two columns,
// hash differently.
THash HashValue(size_t column, const TCanonValue& value) {
  return HashText(column * 2 + (value.Null ? 1 : 0), value.Null ? std::string_view() : value.Text);
}

// The order-independent digest of a set of rows: the count, the sum of the row hashes (a row's
// values in their order) and per column the sum of the value hashes.
struct TDigest {
  long long Rows = 0;
  THash RowSum;
  std::vector<THash> ColumnSums;

  explicit TDigest(size_t columns) : ColumnSums(columns) {}
  // The row hash chains its values through Mix with the column index folded in, so swapping two
  // values within a row changes it. RowSum and the column sums are plain additions and ignore row
  // order. The values must not outnumber the columns given at construction, because ColumnSums is
  // indexed by c.
  void AddRow(const std::vector<TCanonValue>& values) {
    ++Rows;
    THash row;
    for (size_t c = 0; c < values.size(); ++c) {
      THash value = HashValue(c, values[c]);
      ColumnSums[c].Add(value);
      row.A = Mix(row.A ^ value.A) + c;
      row.B = Mix(row.B + value.B) ^ c;
    }
    RowSum.Add(row);
  }
};

// The first n characters (code points) of a UTF-8 text.
std::string FirstCodePoints(const std::string& text, size_t n) {
  // Continuation bytes (10xxxxxx) are not counted, and the loop stops at the lead byte of code
  // point n+1. For "héllo" with n=2: h counts 1, é counts 2, its second byte is skipped, and the l
  // at byte 3 breaks, giving "hé" (3 bytes). A shorter text is returned whole.
  size_t count = 0, at = 0;
  for (; at < text.size(); ++at)
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && count++ == n) break;
  return text.substr(0, at);
}

// A value shown in a message: at most 70 characters, line breaks and tabs written out.
std::string Shown(const std::string& value) {
  std::string text;
  // The value is cut first and escaped after, so the 70 counts original characters and escapes can
  // make the shown text longer. The "..." is added only when Utf8Length reports more than 70.
  for (char c : FirstCodePoints(value, 70)) {
    if (c == '\r')
      text += "\\r";
    else if (c == '\n')
      text += "\\n";
    else if (c == '\t')
      text += "\\t";
    else
      text += c;
  }
  return Utf8Length(value) > 70 ? "\"" + text + "...\"" : "\"" + text + "\"";
}

std::string ShownField(const TUniField& field) {
  if (field.IsNull()) return "NULL";
  // Binary values are shown as "0x" plus hex, and the prefix counts toward the limit. A 40-byte
  // value gives 82 characters, shown as "0x", 68 digits and "...".
  if (IsBinaryLobType(field.GetDataType()) || field.GetDataType() == ftBytes ||
      field.GetDataType() == ftVarBytes)
    return Shown("0x" + HexEncode(field.AsBytes()));
  return Shown(field.AsString());
}

// A query that streams its rows: fetched in blocks, never all at once.
std::unique_ptr<TUniQuery> StreamingQuery(TUniConnection& connection, const std::string& sql,
                                          bool withParams = false) {
  // Unidirectional, in 500-row blocks, with FetchAll off, so memory stays bounded however large
  // the table is. Fixed CHAR values keep their trailing blanks, so they compare as stored.
  // Parameter parsing is on only when asked for, so a colon in other statements stays text.
  auto query = std::make_unique<TUniQuery>(&connection);
  query->SetParamCheck(withParams);
  query->Options.TrimFixedChar = false;
  query->SetUniDirectional(true);
  query->SetFetchRows(500);
  query->SpecificOptions().SetValue("FetchAll", "False");
  query->SetSQL(sql);
  return query;
}

// The rows the item read: the source statement within the row window.
class TSourceRows {
 public:
  explicit TSourceRows(const TCopyVerifyPlan& plan) : FPlan(plan) {
    FQuery = StreamingQuery(*plan.SourceConnection, plan.SourceSql);
    FQuery->Open();
    // Checked right after opening, so a bad plan fails with the column's 1-based number instead of
    // failing later inside a fetch.
    for (const TVerifyColumn& column : plan.Columns)
      if (column.SourceIndex < 0 || column.SourceIndex >= FQuery->FieldCount())
        throw EQuillmoorError("the source statement has no column " +
                              std::to_string(column.SourceIndex + 1));
    // Skips the rows before the window: FirstRow 1 or less skips none, and FirstRow 3 skips two.
    // If the statement ends first, the window is empty.
    for (int skip = 1; skip < plan.FirstRow && !FQuery->Eof(); ++skip) FQuery->Next();
  }
  // The next row of the window; false after its last.
  bool Next() {
    // A negative RowCount means no limit; with RowCount 2 the third call returns false without
    // moving the query. The first call does not advance, because the query already sits on the
    // window's first row.
    if (FPlan.RowCount >= 0 && FTaken >= FPlan.RowCount) return false;
    if (FStarted) FQuery->Next();
    FStarted = true;
    if (FQuery->Eof()) return false;
    ++FTaken;
    return true;
  }
  TUniField& Field(const TVerifyColumn& column) { return FQuery->Fields(column.SourceIndex); }
  TUniQuery& Query() { return *FQuery; }

 private:
  const TCopyVerifyPlan& FPlan;
  std::unique_ptr<TUniQuery> FQuery;
  bool FStarted = false;
  int FTaken = 0;
};

// What both sides share to put a value in canonical form.
class TComparison {
 public:
  TComparison(const TCopyVerifyPlan& plan) : FPlan(plan) {
    FHelper = TDBObjectFactory::NewDBHelper(plan.TargetConnection->GetProviderName());
    std::vector<std::string> names;
    for (const TVerifyColumn& column : plan.Columns) names.push_back(column.TargetName);
    FColumnList = FHelper->GetQuotedNameList(names);
    FTableName = FHelper->GetQualifiedTableName(plan.TargetSchema, plan.TargetTable);
    // Key names are matched to plan columns by target name, ignoring case, in KeyColumns order. A
    // key with no matching column is dropped, which HasKey then reports as no key.
    for (const std::string& key : plan.KeyColumns)
      for (size_t c = 0; c < plan.Columns.size(); ++c)
        if (SameText(plan.Columns[c].TargetName, key)) FKeyIndexes.push_back(c);
  }

  // Pairs the columns by the field types of both sides; a text column written into a date/time
  // with a format of its own (not an ISO date) is left out of the comparison, with a note.
  void PairWith(TUniQuery& source, TUniQuery& target) {
    FPairs.clear();
    FCompared.assign(FPlan.Columns.size(), true);
    for (size_t c = 0; c < FPlan.Columns.size(); ++c) {
      const TVerifyColumn& column = FPlan.Columns[c];
      TUniField& from = source.Fields(column.SourceIndex);
      // Field c of the target is plan column c, because TargetSelect lists the columns in plan
      // order.
      TUniField& to = target.Fields(static_cast<int>(c));
      FPairs.push_back(PairColumns(from, to));
      // A text source with DateFormat "dd.mm.yyyy" written into a date/time is skipped. An empty
      // format, or one starting "yyyy-mm-dd", is compared, and so is a source that already is a
      // date/time type.
      std::string format = LowerCase(TrimBlanks(column.DateFormat));
      if (FPairs.back().Kind == TCanonKind::DateTime && !IsDateTimeType(from.GetDataType()) &&
          !format.empty() && !StartsText("yyyy-mm-dd", format)) {
        FCompared[c] = false;
        FNotCompared.push_back(column.TargetName);
      }
    }
  }

  TCanonValue SourceValue(size_t c, TUniField& field) const {
    TCanonValue value;
    // A column left out of the comparison yields NULL on both sides, so it never makes rows
    // differ. FTargetTypes must already be filled by NoteTargetTypes, since the NULL-word test
    // indexes it.
    if (!FCompared[c] || field.IsNull()) return value;
    // The writer's NULL rules: the field's NULLIF text, the NULL words and dates.
    std::string text = field.AsString();
    const TVerifyColumn& column = FPlan.Columns[c];
    if (!column.NullIf.empty() && text == column.NullIf) return value;
    if (IsNullWordFor(FTargetTypes[c], text)) return value;
    if (TNullRulesSetting::Enabled() && IsNullDateValue(text)) return value;
    value.Null = false;
    value.Text = Canonical(field, FPairs[c]);
    return value;
  }

  TCanonValue TargetValue(size_t c, TUniField& field) const {
    TCanonValue value;
    // The target side takes no NULL rules, only a real NULL. It uses the same column pair as the
    // source, so values of differing types on the two sides compare by canonical text.
    if (!FCompared[c] || field.IsNull()) return value;
    value.Null = false;
    value.Text = Canonical(field, FPairs[c]);
    return value;
  }

  // The canonical key of a row, and its text for messages ("id=5, part=2").
  std::string KeyOf(const std::vector<TCanonValue>& values) const {
    std::string key;
    for (size_t k : FKeyIndexes)
      key += (values[k].Null ? std::string("\x01") : values[k].Text) + std::string(1, '\0');
    return key;
  }

  // The where text must begin with a space, e.g. " where 1=0".
  std::string TargetSelect(const std::string& where = {}) const {
    return "select " + FColumnList + " from " + FTableName + where;
  }

  void NoteTargetTypes(TUniQuery& target) {
    FTargetTypes.clear();
    for (size_t c = 0; c < FPlan.Columns.size(); ++c)
      FTargetTypes.push_back(target.Fields(static_cast<int>(c)).GetDataType());
  }

  const TCopyVerifyPlan& Plan() const { return FPlan; }
  const std::vector<size_t>& KeyIndexes() const { return FKeyIndexes; }
  bool HasKey() const {
    // True only when every key name found a plan column: keys (id, part) with only id among the
    // columns give no key.
    return !FKeyIndexes.empty() && FKeyIndexes.size() == FPlan.KeyColumns.size();
  }
  const TDBHelper& Helper() const { return *FHelper; }
  std::string TableText() const {
    // Unquoted, for messages; an empty schema gives just the table name.
    return (FPlan.TargetSchema.empty() ? "" : FPlan.TargetSchema + ".") + FPlan.TargetTable;
  }
  std::string NotComparedNote() const {
    if (FNotCompared.empty()) return {};
    return " (not compared, written with a date format of their own: " +
           JoinText(FNotCompared, ", ") + ")";
  }

 private:
  const TCopyVerifyPlan& FPlan;
  std::unique_ptr<TDBHelper> FHelper;
  std::string FColumnList;
  std::string FTableName;
  std::vector<size_t> FKeyIndexes;
  std::vector<TColumnPair> FPairs;
  std::vector<bool> FCompared;
  std::vector<TFieldType> FTargetTypes;
  std::vector<std::string> FNotCompared;
};

std::vector<TCanonValue> SourceRow(TComparison& comparison, TSourceRows& rows) {
  std::vector<TCanonValue> values;
  const auto& columns = comparison.Plan().Columns;
  // Values in plan column order, as TargetRow builds them, so index c is the same column on both
  // sides.
  for (size_t c = 0; c < columns.size(); ++c)
    values.push_back(comparison.SourceValue(c, rows.Field(columns[c])));
  return values;
}

std::vector<TCanonValue> TargetRow(TComparison& comparison, TUniQuery& target) {
  std::vector<TCanonValue> values;
  for (size_t c = 0; c < comparison.Plan().Columns.size(); ++c)
    values.push_back(comparison.TargetValue(c, target.Fields(static_cast<int>(c))));
  return values;
}

// The outcome of looking the rows read up by key in the target.
struct TKeyedOutcome {
  long long SourceRows = 0;
  long long Found = 0;
  long long MissingAllowed = 0;  // rows an Update had no target row for
  std::string FirstKey;
  std::string FirstColumn;
  std::string Difference;  // "key id=5, column name: source "x", target "y""
};

// A key value of a source row as a parameter of the look-up.
struct TKeyParam {
  bool Null = true;
  bool Binary = false;
  std::string Value;
};

// A source row of a chunk: its canonical values, the texts shown for them and its key.
struct TChunkRow {
  std::vector<TCanonValue> Values;
  std::vector<std::string> ShownValues;
  std::string Key;
  std::string KeyText;
  std::vector<TKeyParam> KeyParams;
};

class TKeyedLookup {
 public:
  explicit TKeyedLookup(TComparison& comparison) : FComparison(comparison) {}

  TKeyedOutcome Run() {
    const TCopyVerifyPlan& plan = FComparison.Plan();
    TSourceRows rows(plan);
    {
      // " where 1=0" returns no rows but exposes the target's field types, so target types and
      // column pairs are settled before any source row is read.
      auto shape = StreamingQuery(*plan.TargetConnection, FComparison.TargetSelect(" where 1=0"));
      shape->Open();
      FComparison.NoteTargetTypes(*shape);
      FComparison.PairWith(rows.Query(), *shape);
    }
    // Source rows are gathered into chunks of ChunkRows and looked up chunk by chunk, and a
    // partial chunk is looked up after the loop. Reading stops at the first difference.
    while (FOutcome.Difference.empty() && rows.Next()) {
      ++FOutcome.SourceRows;
      TChunkRow row;
      row.Values = SourceRow(FComparison, rows);
      for (const TVerifyColumn& column : plan.Columns)
        row.ShownValues.push_back(ShownField(rows.Field(column)));
      row.Key = FComparison.KeyOf(row.Values);
      // Each key column adds its readable text ("id=5, part=2") and a typed parameter. Binary keys
      // are bound as bytes, so they are never passed as text.
      for (size_t k = 0; k < FComparison.KeyIndexes().size(); ++k) {
        size_t c = FComparison.KeyIndexes()[k];
        TUniField& field = rows.Field(plan.Columns[c]);
        row.KeyText += (k > 0 ? ", " : "") + plan.Columns[c].TargetName + "=" +
                       (field.IsNull() ? std::string("NULL") : field.AsString());
        TKeyParam param;
        param.Null = field.IsNull();
        TFieldType type = field.GetDataType();
        param.Binary = type == ftBytes || type == ftVarBytes || IsBinaryLobType(type);
        if (!param.Null) param.Value = param.Binary ? field.AsBytes() : field.AsString();
        row.KeyParams.push_back(std::move(param));
      }
      FChunk.push_back(std::move(row));
      if (static_cast<int>(FChunk.size()) >= TCopyVerifier::ChunkRows) LookUp();
    }
    if (FOutcome.Difference.empty() && !FChunk.empty()) LookUp();
    return FOutcome;
  }

 private:
  // Looks the chunk's rows up in the target by their keys and compares them.
  void LookUp() {
    const TCopyVerifyPlan& plan = FComparison.Plan();
    const TDBHelper& helper = FComparison.Helper();
    std::string where;
    // A chunk of two rows keyed (id, part) gives " where (id = :qmk0_0 and part = :qmk0_1) or (id
    // = :qmk1_0 and part = :qmk1_1)", with the names quoted by the helper.
    for (size_t r = 0; r < FChunk.size(); ++r) {
      std::string term;
      for (size_t k = 0; k < FComparison.KeyIndexes().size(); ++k) {
        size_t c = FComparison.KeyIndexes()[k];
        term += std::string(k > 0 ? " and " : "") + helper.QuoteName(plan.Columns[c].TargetName) +
                " = :" + ParamName(r, k);
      }
      where += std::string(r > 0 ? " or " : " where ") + "(" + term + ")";
    }
    auto target = StreamingQuery(*plan.TargetConnection, FComparison.TargetSelect(where), true);
    for (size_t r = 0; r < FChunk.size(); ++r)
      for (size_t k = 0; k < FChunk[r].KeyParams.size(); ++k) {
        TUniParam& param = target->ParamByName(ParamName(r, k));
        const TKeyParam& key = FChunk[r].KeyParams[k];
        // A NULL key is bound as a cleared parameter. In SQL, "=" with NULL matches no row, so
        // such a source row is reported as missing.
        if (key.Null)
          param.Clear();
        else if (key.Binary)
          param.SetAsBytes(key.Value);
        else
          param.SetAsString(key.Value);
      }
    target->Open();
    // Target rows are keyed by the same canonical KeyOf as the source rows, so matching follows
    // canonical values, not the database's collation. emplace keeps the first target row of a
    // repeated key.
    std::map<std::string, std::pair<std::vector<TCanonValue>, std::vector<std::string>>> found;
    for (; !target->Eof(); target->Next()) {
      std::vector<TCanonValue> values = TargetRow(FComparison, *target);
      std::vector<std::string> shown;
      for (size_t c = 0; c < plan.Columns.size(); ++c)
        shown.push_back(ShownField(target->Fields(static_cast<int>(c))));
      found.emplace(FComparison.KeyOf(values), std::make_pair(values, shown));
    }
    target->Close();
    for (const TChunkRow& row : FChunk) {
      auto match = found.find(row.Key);
      if (match == found.end()) {
        // A missing row allowed by the plan, like an update with no row to update, is counted and
        // skipped. Otherwise it is the first difference and ends the chunk.
        if (plan.MissingRowsAllowed) {
          ++FOutcome.MissingAllowed;
          continue;
        }
        FOutcome.FirstKey = row.KeyText;
        FOutcome.Difference = "key " + row.KeyText + ": the target has no such row";
        break;
      }
      ++FOutcome.Found;
      const auto& [values, shown] = match->second;
      // Only the first differing column of the first differing row is recorded. The breaks leave
      // the rest unchecked, and Run's loop then stops reading.
      for (size_t c = 0; c < plan.Columns.size(); ++c) {
        if (values[c].Null == row.Values[c].Null && values[c].Text == row.Values[c].Text) continue;
        FOutcome.FirstKey = row.KeyText;
        FOutcome.FirstColumn = plan.Columns[c].TargetName;
        FOutcome.Difference = "key " + row.KeyText + ", column " + plan.Columns[c].TargetName +
                              ": source " + row.ShownValues[c] + ", target " + shown[c];
        break;
      }
      if (!FOutcome.Difference.empty()) break;
    }
    // Cleared even after a difference, so Run's last check finds the chunk empty.
    FChunk.clear();
  }

  static std::string ParamName(size_t row, size_t key) {
    // Row 3, key column 1 gives "qmk3_1"; the names are unique within one look-up.
    return "qmk" + std::to_string(row) + "_" + std::to_string(key);
  }

  TComparison& FComparison;
  TKeyedOutcome FOutcome;
  std::vector<TChunkRow> FChunk;
};

// Counts and digests of both sides.
struct TWholeOutcome {
  long long SourceRows = 0;
  long long TargetRows = 0;
  bool RowsEqual = false;
  std::vector<std::string> DifferingColumns;
};

TWholeOutcome CompareWhole(TComparison& comparison) {
  const TCopyVerifyPlan& plan = comparison.Plan();
  TSourceRows rows(plan);
  // Both sides are read once in full, streaming. The digests do not depend on order, so the target
  // select needs no ORDER BY; its field types are noted before pairing.
  auto target = StreamingQuery(*plan.TargetConnection, comparison.TargetSelect());
  target->Open();
  comparison.NoteTargetTypes(*target);
  comparison.PairWith(rows.Query(), *target);
  TDigest source(plan.Columns.size()), copy(plan.Columns.size());
  while (rows.Next()) source.AddRow(SourceRow(comparison, rows));
  for (; !target->Eof(); target->Next()) copy.AddRow(TargetRow(comparison, *target));
  target->Close();
  TWholeOutcome outcome;
  outcome.SourceRows = source.Rows;
  outcome.TargetRows = copy.Rows;
  // Equal rows need both equal counts and an equal RowSum. The column sums only name the columns
  // whose values differ.
  outcome.RowsEqual = source.Rows == copy.Rows && source.RowSum == copy.RowSum;
  for (size_t c = 0; c < plan.Columns.size(); ++c)
    if (source.ColumnSums[c] != copy.ColumnSums[c])
      outcome.DifferingColumns.push_back(plan.Columns[c].TargetName);
  return outcome;
}

}  // namespace

long long TCopyVerifier::CountRows(TUniConnection& connection, const std::string& schema,
                                   const std::string& table) {
  auto helper = TDBObjectFactory::NewDBHelper(connection.GetProviderName());
  TUniQuery query(&connection);
  query.SetParamCheck(false);
  // Counts the whole table, not a row window; an empty result counts as 0.
  query.SetSQL("select count(*) from " + helper->GetQualifiedTableName(schema, table));
  query.Open();
  long long count = query.Eof() ? 0 : query.Fields(0).AsLargeInt();
  query.Close();
  return count;
}

TCopyVerifyResult TCopyVerifier::Verify(const TCopyVerifyPlan& plan) {
  if (plan.SourceConnection == nullptr || plan.TargetConnection == nullptr)
    throw std::logic_error("TCopyVerifier.Verify: a plan without connections");
  TComparison comparison(plan);
  TCopyVerifyResult result;
  const std::string table = comparison.TableText();
  auto finish = [&](const std::string& text) {
    result.Text = table + " " + text + comparison.NotComparedNote();
    return result;
  };

  // The source window is read through and compared with the rows the table gained. For example,
  // 120 rows before, 170 after and 50 read is equal.
  if (plan.Mode == TVerifyMode::CountsOnly) {
    TSourceRows rows(plan);
    while (rows.Next()) ++result.SourceRows;
    long long after = CountRows(*plan.TargetConnection, plan.TargetSchema, plan.TargetTable);
    result.TargetRows = after - plan.TargetRowsBefore;
    result.Equal = result.TargetRows == result.SourceRows;
    std::string counts = std::to_string(result.SourceRows) + " rows read, " +
                         std::to_string(result.TargetRows) + " rows added";
    return finish(
        result.Equal ? "verified counts only (the table has no key to compare values by): " + counts
                     : "verification found a difference: " + counts);
  }

  if (plan.Mode == TVerifyMode::ByKey) {
    // ByKey requires every key column to be among the plan's columns.
    if (!comparison.HasKey()) throw std::logic_error("TCopyVerifier.Verify: ByKey without a key");
    TKeyedOutcome keyed = TKeyedLookup(comparison).Run();
    result.SourceRows = keyed.SourceRows;
    result.TargetRows = keyed.Found;
    result.FirstKey = keyed.FirstKey;
    result.FirstColumn = keyed.FirstColumn;
    // Allowed missing rows leave Difference empty, so they do not make the result unequal.
    result.Equal = keyed.Difference.empty();
    if (!result.Equal)
      return finish("verification by key found a difference: " + std::to_string(keyed.SourceRows) +
                    " rows read, " + std::to_string(keyed.Found) +
                    " found equal or differing before it; first difference at " + keyed.Difference);
    std::string text =
        "verified by key: " + std::to_string(keyed.SourceRows) + " rows, every value equal";
    if (keyed.MissingAllowed > 0)
      text += " (" + std::to_string(keyed.MissingAllowed) +
              " rows read had no row in the table to update)";
    return finish(text);
  }

  // Full mode digests both sides; equality needs equal counts, equal row sums and every column sum
  // equal.
  TWholeOutcome whole = CompareWhole(comparison);
  result.SourceRows = whole.SourceRows;
  result.TargetRows = whole.TargetRows;
  result.Equal = whole.RowsEqual && whole.DifferingColumns.empty();
  if (result.Equal)
    return finish("verified: " + std::to_string(whole.SourceRows) + " rows, every value equal");
  std::string text = "verification found a difference: source " + std::to_string(whole.SourceRows) +
                     " rows, target " + std::to_string(whole.TargetRows) + " rows";
  // Only a key allows naming a row. If the keyed pass finds nothing, the table's extra rows are
  // TargetRows minus Found: 105 in the table and 100 found gives 5 more.
  if (comparison.HasKey()) {
    // Read once more, by key, to name the first row and column that differ.
    TKeyedOutcome keyed = TKeyedLookup(comparison).Run();
    result.FirstKey = keyed.FirstKey;
    result.FirstColumn = keyed.FirstColumn;
    if (!keyed.Difference.empty())
      text += "; first difference at " + keyed.Difference;
    else
      text += "; every row read is in the table unchanged, the table holds " +
              std::to_string(whole.TargetRows - keyed.Found) + " rows more";
  } else if (!whole.DifferingColumns.empty()) {
    // Without a key only columns can be named; FirstColumn takes the first of them in plan order.
    result.FirstColumn = whole.DifferingColumns.front();
    text += "; values differ in column " + JoinText(whole.DifferingColumns, ", ") +
            " (the table has no key to name the row)";
  } else {
    // Reached when the counts or the row sums differ but every column sum agrees.
    text += "; the rows differ (the table has no key to name the row)";
  }
  return finish(text);
}
