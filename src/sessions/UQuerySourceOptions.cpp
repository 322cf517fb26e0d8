// Query source options.
#include "sessions/UQuerySourceOptions.h"

#include <stdexcept>

#include "database/UDBFactoryStore.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "readers/UTableStruct.h"
#include "readers/UUniDBReader.h"
#include "sessions/USourceQueryOptions.h"
#include "writers/UConvertFactoryStore.h"
#include "writers/UDBConvertObjectFactory.h"

namespace {

// The first count code points of a UTF-8 text.
std::string FirstCharacters(const std::string& text, size_t count) {
  // Each step passes one lead byte and then every continuation byte (10xxxxxx), so a two-byte
  // letter counts once: with count 1 and a text starting with a two-byte letter, pos ends at 2. A
  // text with fewer code points comes back whole.
  size_t pos = 0;
  for (size_t n = 0; n < count && pos < text.size(); ++n) {
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
  }
  return text.substr(0, pos);
}

}  // namespace

// A query is one item, so its name and title are fixed. The table structure is made here, and the
// call reaches this class's own CreateTableStruct, so RefreshStruct can rely on a database table
// structure.
TQuerySourceOptions::TQuerySourceOptions()
    : FQueryOptions(std::make_unique<TSourceQueryOptions>()) {
  ItemName = "Data";
  ItemTitle = "Data";
  CreateTableStruct();
}

TQuerySourceOptions::~TQuerySourceOptions() = default;

std::string TQuerySourceOptions::GetSql() const { return FQueryOptions->Sql; }

void TQuerySourceOptions::SetSql(const std::string& sql) { FQueryOptions->Sql = sql; }

void TQuerySourceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TSourceOptions::SaveToFile(fileName, section);
  FQueryOptions->SaveToFile(fileName, section);
}

void TQuerySourceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TSourceOptions::LoadFromFile(fileName, section);
  FQueryOptions->LoadFromFile(fileName, section);
}

bool TQuerySourceOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return FQueryOptions->SameAs(*o.FQueryOptions) && TSourceOptions::SameAs(other);
}

std::string TQuerySourceOptions::ReaderSql() const {
  std::string sql = TrimBlanks(GetSql());
  // Trimming comes first, so "select 1; " loses its semicolon. Only one goes, so "select 1;;"
  // keeps one.
  if (!sql.empty() && sql.back() == ';') sql.pop_back();
  return sql;
}

std::string TQuerySourceOptions::DescribeSource() const {
  std::string sql = GetSql();
  // A text of 84 characters is shown whole. One of 85 becomes 80 characters and " ...", 84 in all,
  // so the description never passes 84 characters.
  if (Utf8Length(sql) < 85) return sql;
  return FirstCharacters(sql, 80) + " ...";
}

std::string TQuerySourceOptions::Describe() const {
  return TSourceOptions::Describe() + "\r\n" + "Source:" + DescribeSource() + "\r\n" +
         DescribeFieldTypes();
}

void TQuerySourceOptions::CreateTableStruct() { TableStruct = std::make_unique<TDBTableStruct>(); }

void TQuerySourceOptions::CreateReader() {
  TDBConvertObjectFactory* factory = SourceConvertFactory();
  if (factory == nullptr) throw std::logic_error("TQuerySourceOptions: no source database");
  FReader = factory->CreateReader();
  Reader = FReader.get();
}

void TQuerySourceOptions::PrepareReader() {
  if (!FReader) CreateReader();
  FReader->SourceStoreType = "Query";
  FReader->SetSchemaName("");
  FReader->SetTableName("");
  // The reader gets the trimmed text, while RefreshStruct fetches the columns from the text as
  // stored.
  FReader->SetSql(ReaderSql());
}

void TQuerySourceOptions::RefreshStruct() {
  auto& table = static_cast<TDBTableStruct&>(*TableStruct);
  table.Clear();
  table.SetFactory(SourceDBFactory());
  table.FetchFieldNamesAndTypes(GetSql());
  // Without a sample there are no column names, and the fetched fields stay as the write fields.
  if (!AllColumnNames.empty()) table.SetWriteFields(GetSelectedColumnNames());
}
