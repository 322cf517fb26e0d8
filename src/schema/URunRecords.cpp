// One line of text per piece of a run's deferred work: fields separated by tabs, each field with
// its backslashes, tabs and line breaks escaped, a list as its length and then its items.
#include "schema/URunRecords.h"

#include <vector>

#include "platform/UStrings.h"
#include "platform/UTabFields.h"

namespace {

// Builds one record. The kind is the first field, written without escaping. Each Add then appends
// a tab and the escaped field, and returns the writer so that calls can chain.
class TWriter {
 public:
  explicit TWriter(const char* kind) : FText(kind) {}
  TWriter& Add(const std::string& field) {
    FText += "\t" + EscapedTabField(field);
    return *this;
  }
  // A list becomes its count and then its items, so {"a","b"} gives the fields "2", "a", "b". An
  // empty list writes only "0", so the reader always knows where the next field starts.
  TWriter& Add(const std::vector<std::string>& list) {
    Add(std::to_string(list.size()));
    for (const std::string& item : list) Add(item);
    return *this;
  }
  const std::string& Text() const { return FText; }

 private:
  std::string FText;
};

// Reads the fields of a record in order; any field missing makes it not Good.
class TReader {
 public:
  // A record whose first field is another kind is refused, so a table record given to
  // PendingForeignKeyOf yields nothing. Reading starts at field 1, just past the kind.
  TReader(const std::string& record, const char* kind) : FFields(SplitTabFields(record)) {
    FGood = !FFields.empty() && FFields[0] == kind;
  }
  // Past the last field this returns empty and marks the record bad. Callers can therefore read
  // every field first and check Good once at the end.
  std::string Next() {
    if (FAt >= FFields.size()) {
      FGood = false;
      return {};
    }
    return FFields[FAt++];
  }
  std::vector<std::string> List() {
    int count = 0;
    // A count that is not a number or is negative makes the record bad. Once it is bad, no more
    // items are read.
    if (!TryStrToInt(Next(), count) || count < 0) FGood = false;
    std::vector<std::string> items;
    for (int i = 0; FGood && i < count; ++i) items.push_back(Next());
    return items;
  }
  // Both a short record and one with fields left over are refused, because every field must have
  // been read.
  bool Good() const { return FGood && FAt == FFields.size(); }

 private:
  std::vector<std::string> FFields;
  size_t FAt = 1;
  bool FGood;
};

constexpr const char* ForeignKeyKind = "foreign key";
constexpr const char* TableKind = "table";
constexpr const char* DetachedKind = "detached foreign key";

}  // namespace

// The order of these fields must match the order PendingForeignKeyOf reads them in. Item is not
// written, so a key read back carries the struct's default of -1.
std::string RecordOf(const TPendingForeignKey& key) {
  return TWriter(ForeignKeyKind)
      .Add(key.TargetSchema)
      .Add(key.TargetTable)
      .Add(key.SourceName)
      .Add(key.Key.Name)
      .Add(key.Key.SourceName)
      .Add(key.Key.Columns)
      .Add(key.Key.RefSchema)
      .Add(key.Key.RefTable)
      .Add(key.Key.RefColumns)
      .Add(key.Key.OnDelete)
      .Add(key.Key.OnUpdate)
      .Add(key.Key.Disabled ? "1" : "0")
      .Text();
}

// The order of these fields must match RunTableOf: four names, then the two column lists.
std::string RecordOf(const TRunTable& table) {
  return TWriter(TableKind)
      .Add(table.SourceSchema)
      .Add(table.SourceTable)
      .Add(table.TargetSchema)
      .Add(table.TargetTable)
      .Add(table.SourceColumns)
      .Add(table.TargetColumns)
      .Text();
}

// Item is not written either, so a detached key read back has Item -1.
std::string RecordOf(const TDetachedForeignKey& key) {
  return TWriter(DetachedKind)
      .Add(key.Schema)
      .Add(key.Table)
      .Add(key.Name)
      .Add(key.Definition)
      .Text();
}

// Every field is read even after a failure, leaving empty values. The Good check then discards the
// whole key instead of returning a partial one.
std::optional<TPendingForeignKey> PendingForeignKeyOf(const std::string& record) {
  TReader reader(record, ForeignKeyKind);
  TPendingForeignKey key;
  key.TargetSchema = reader.Next();
  key.TargetTable = reader.Next();
  key.SourceName = reader.Next();
  key.Key.Name = reader.Next();
  key.Key.SourceName = reader.Next();
  key.Key.Columns = reader.List();
  key.Key.RefSchema = reader.Next();
  key.Key.RefTable = reader.Next();
  key.Key.RefColumns = reader.List();
  key.Key.OnDelete = reader.Next();
  key.Key.OnUpdate = reader.Next();
  // Any text other than "1" reads as not disabled.
  key.Key.Disabled = reader.Next() == "1";
  if (!reader.Good()) return std::nullopt;
  return key;
}

std::optional<TRunTable> RunTableOf(const std::string& record) {
  TReader reader(record, TableKind);
  TRunTable table;
  table.SourceSchema = reader.Next();
  table.SourceTable = reader.Next();
  table.TargetSchema = reader.Next();
  table.TargetTable = reader.Next();
  table.SourceColumns = reader.List();
  table.TargetColumns = reader.List();
  if (!reader.Good()) return std::nullopt;
  return table;
}

std::optional<TDetachedForeignKey> DetachedForeignKeyOf(const std::string& record) {
  TReader reader(record, DetachedKind);
  TDetachedForeignKey key;
  key.Schema = reader.Next();
  key.Table = reader.Next();
  key.Name = reader.Next();
  key.Definition = reader.Next();
  if (!reader.Good()) return std::nullopt;
  return key;
}
