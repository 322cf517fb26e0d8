// Schema choice options.
#include "sessions/USourceSetChoiceOptions.h"

#include <stdexcept>

#include "database/UDBDictionary.h"
#include "database/UDBFactoryStore.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "sessions/UDBSideAccess.h"
#include "sessions/UDelimitedText.h"
#include "sessions/USourceItemsOptions.h"
#include "sessions/USourceSchemaOptions.h"
#include "sessions/UTableSourceOptions.h"

// Both parts are made here, and the member functions below dereference them without checking.
TSchemaChoiceOptions::TSchemaChoiceOptions()
    : FSchemaOptions(std::make_unique<TSourceSchemaOptions>()),
      FItemsOptions(std::make_unique<TSourceItemsOptions>()) {}

TSchemaChoiceOptions::~TSchemaChoiceOptions() = default;

void TSchemaChoiceOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  // Both parts write to the same section: the schema keys first, then the items' keys.
  FSchemaOptions->SaveToFile(fileName, section);
  FItemsOptions->SaveToFile(fileName, section);
}

void TSchemaChoiceOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  FSchemaOptions->LoadFromFile(fileName, section);
  FItemsOptions->LoadFromFile(fileName, section);
}

// Only the schema part is refreshed, which reloads its table list for the loaded schema; the items
// part gets no AfterLoad call.
void TSchemaChoiceOptions::AfterLoad() { FSchemaOptions->AfterLoad(); }

bool TSchemaChoiceOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return FSchemaOptions->SameAs(*o.FSchemaOptions) && FItemsOptions->SameAs(*o.FItemsOptions);
}

std::string TSchemaChoiceOptions::Describe() const {
  // The selected items are joined by CommaText, so "A" and "B" appear as "SelectedItems: A,B".
  return TDataConvertModel::Describe() + "\r\n" + "SourceSchema: " + FSchemaOptions->SourceSchema +
         "\r\n" + "SelectedItems: " + CommaText(FItemsOptions->SelectedItems);
}

std::string TSchemaChoiceOptions::FirstItem() const {
  // Returns an empty string when nothing is selected, instead of indexing an empty list.
  return FItemsOptions->SelectedItems.empty() ? std::string() : FItemsOptions->SelectedItems[0];
}

int TSchemaChoiceOptions::ItemCount() const {
  return static_cast<int>(FItemsOptions->SelectedItems.size());
}

int TSchemaChoiceOptions::IndexOfItem(const std::string& name) const {
  return IndexOfText(FItemsOptions->SelectedItems, name);
}

std::vector<std::string> TSchemaChoiceOptions::Items() const {
  return FItemsOptions->SelectedItems;
}

std::string TSchemaChoiceOptions::DescribeSourceSet() const {
  // For example, schema "" with a connected dictionary gives that database's name; with no
  // connected dictionary it gives "".
  if (!FSchemaOptions->SourceSchema.empty()) return FSchemaOptions->SourceSchema;
  TDBDictionary* dictionary = ConnectedDictionary(SourceDBFactory());
  return dictionary != nullptr ? dictionary->GetDatabaseName() : std::string();
}

void TSchemaChoiceOptions::SelectInto(TSourceOptions& source, int index) {
  // The index is checked before the cast, so an out-of-range index raises logic_error even when
  // the source is of the wrong type.
  if (index < 0 || index >= ItemCount())
    throw std::logic_error("List index out of bounds (" + std::to_string(index) + ")");
  auto* table = dynamic_cast<TTableSourceOptions*>(&source);
  if (table == nullptr)
    throw EInvalidCast("TSchemaChoiceOptions.SelectInto needs table source options, not " +
                       source.ClassName());
  // Every index gets the same schema; only the table comes from the selected list. SetTable also
  // makes that table the source's item name.
  table->SetSchema(FSchemaOptions->SourceSchema);
  table->SetTable(FItemsOptions->SelectedItems[index]);
}
