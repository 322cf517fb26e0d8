// Item map options of the three session shapes.
#include "sessions/UItemMapOptions.h"

#include <stdexcept>

#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "sessions/UConvertTypeOptions.h"
#include "sessions/UDestOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/UItemMapColumnOptions.h"
#include "sessions/UOptionObjectFactory.h"
#include "sessions/USourceSetOptions.h"
#include "sessions/UTableSourceOptions.h"

namespace {

// "schema." of the set's source tables (one schema for the whole set), or "".
std::string SourceSchemaPrefix(TSourceSetOptions* sourceSet) {
  if (sourceSet == nullptr) return {};
  auto* table = dynamic_cast<TTableSourceOptions*>(&sourceSet->Source());
  if (table == nullptr || table->GetSchema().empty()) return {};
  return table->GetSchema() + ".";
}

}  // namespace

// For a set of source tables the title is the schema-qualified item name; other sets and indexes
// out of range give a 1-based "item N", e.g. index 4 gives "item 5".
std::string TItemMapOptions::ItemTitle(int index) {
  auto* sources = dynamic_cast<TNItemSourceSetOptions*>(SourceSet);
  if (sources == nullptr) return "item " + std::to_string(index + 1);
  std::vector<std::string> items = sources->Items();
  if (index < 0 || index >= static_cast<int>(items.size()))
    return "item " + std::to_string(index + 1);
  return SourceSchemaPrefix(SourceSet) + items[index];
}

// With no source set there are zero items.
int TItemMapOptions::GetItemCount() const {
  return SourceSet != nullptr ? SourceSet->GetItemCount() : 0;
}

bool TStatelessItemMapOptions::SameAs(const TDataConvertModel& other) const {
  SameClass(*this, other);
  return true;
}

void TNTo1ItemMapOptions::SelectItem(int index) {
  SourceSet->SelectItem(index);
  TDestOptions& dest = DestSet->Dest();
  // Every item writes one shared target; with 3 items only index 0 is first and only index 2 is
  // last.
  dest.IsSharedTarget = true;
  dest.IsFirstItem = index == 0;
  dest.IsLastItem = index == GetItemCount() - 1;
}

// Column objects are made for the session's source and destination types and bound to the shared
// item list before any set exists.
TNToNItemMapOptions::TNToNItemMapOptions(TOptionObjectFactory& factory,
                                         const TConvertTypeOptions& types)
    : SourceColumns(factory.NewItemMapSourceColumnOptions(types.SourceType)),
      DestColumns(factory.NewItemMapDestColumnOptions(types.DestType)) {
  SourceColumns->Bind(&Items, nullptr, nullptr);
  DestColumns->Bind(&Items, nullptr, nullptr);
}

TNToNItemMapOptions::~TNToNItemMapOptions() = default;

// Both columns are rebound whenever a set changes, because each keeps its own copy of the set
// pointers.
void TNToNItemMapOptions::SetSourceSet(TSourceSetOptions* sourceSet) {
  TItemMapOptions::SetSourceSet(sourceSet);
  SourceColumns->Bind(&Items, SourceSet, DestSet);
  DestColumns->Bind(&Items, SourceSet, DestSet);
}

void TNToNItemMapOptions::SetDestSet(TDestSetOptions* destSet) {
  TItemMapOptions::SetDestSet(destSet);
  SourceColumns->Bind(&Items, SourceSet, DestSet);
  DestColumns->Bind(&Items, SourceSet, DestSet);
}

// Both columns write the same section; the source column writes nothing.
void TNToNItemMapOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  SourceColumns->SaveToFile(fileName, section);
  DestColumns->SaveToFile(fileName, section);
}

// The source column fills the item list first; the destination column then replaces it from
// "TableMaps".
void TNToNItemMapOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  SourceColumns->LoadFromFile(fileName, section);
  DestColumns->LoadFromFile(fileName, section);
}

// Field maps are compared entry by entry in order, so the same maps in another order count as
// different.
bool TNToNItemMapOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  if (Items != o.Items) return false;
  const TNameValueList& mine = DestColumns->FieldsMaps();
  const TNameValueList& theirs = o.DestColumns->FieldsMaps();
  if (mine.Count() != theirs.Count()) return false;
  for (size_t i = 0; i < mine.Count(); ++i)
    if (mine[i] != theirs[i]) return false;
  return true;
}

std::string TNToNItemMapOptions::Describe() const {
  return TDataConvertModel::Describe() + "\r\n" + "TableMaps: " + TableMapsText(Items);
}

// Only included items count; the run's item indexes are positions among included items.
int TNToNItemMapOptions::GetItemCount() const {
  int count = 0;
  for (const TItemMapItem& item : Items)
    if (item.Include) ++count;
  return count;
}

// Maps the index-th included item to its position in Items: with Include flags {true, false,
// true}, index 1 gives 2; an index with no included item throws.
int TNToNItemMapOptions::GetOriginIndex(int index) const {
  int included = -1;
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].Include && ++included == index) return static_cast<int>(i);
  throw std::logic_error("TNToNItemMapOptions.GetOriginIndex(" + std::to_string(index) + ")");
}

// This index is into the full list, not the included items; at() throws std::out_of_range for a
// bad one.
void TNToNItemMapOptions::SetDestItem(int index, const std::string& name) {
  Items.at(index).DestItem = name;
}

void TNToNItemMapOptions::SelectItem(int index) {
  // Copied, so the values used below stay fixed while the calls run.
  const TItemMapItem item = Items[GetOriginIndex(index)];
  auto* sources = dynamic_cast<TNItemSourceSetOptions*>(SourceSet);
  if (sources == nullptr) throw EInvalidCast("TNToNItemMapOptions needs a set of source tables");
  // The source table is found by name, so it must be among the source set's selected items.
  int sourceIndex = sources->IndexOfItem(item.SourceItem);
  if (sourceIndex < 0)
    throw EQuillmoorError("TNToNItemMapOptions.SelectItem: source table " + item.SourceItem +
                          " is not among the selected items");
  sources->SelectItem(sourceIndex);
  std::string destName = item.DestItem;
  // A destination equal to ToBeCreated, compared case-insensitively, is replaced by the name the
  // destination column gives.
  if (SameText(destName, ToBeCreated)) destName = DestColumns->NewTableName(item.SourceItem);
  auto* columns = dynamic_cast<TTableItemMapDestColumnOptions*>(DestColumns.get());
  if (columns != nullptr && columns->NativeStyle()) {
    // A native table that cannot be made faithfully stops the item with the reason.
    destName = DestColumns->PrepareDestTable(destName);
  } else {
    // The classic style logs a failed preparation and goes on with the name it had.
    try {
      destName = DestColumns->PrepareDestTable(destName);
    } catch (const std::exception& e) {
      TLog::Global().Error("TNToNItemMapOptions.PrepareDestTable(" + destName + "): " + e.what());
    }
  }
  // In a dry run a new table does not exist, so errors from applying it are dropped; otherwise
  // they propagate.
  if (DestColumns->DestTableOnlyDescribed()) {
    // A dry run did not create the table: there is no structure to read.
    try {
      DestSet->ApplyItem(TReferableItems{destName, {}});
    } catch (const std::exception&) {
    }
  } else {
    DestSet->ApplyItem(TReferableItems{destName, {}});
  }
  // Field mapping comes last because it reads the source and destination as just selected and
  // applied.
  DestColumns->ConfigFieldsFor(item.SourceItem);
}

// The index is ignored: the destination column works on the item it last prepared.
void TNToNItemMapOptions::AfterConvertItem(int) { DestColumns->AfterConvertItem(); }

void TNToNItemMapOptions::SetSchemaRun(TSchemaRun* run) { DestColumns->SetSchemaRun(run); }

std::string TNToNItemMapOptions::ItemTitle(int index) {
  return SourceSchemaPrefix(SourceSet) + Items.at(GetOriginIndex(index)).SourceItem;
}

// Case and surrounding blanks are dropped, so "Orders " and "orders" give the same key.
std::string TNToNItemMapOptions::ItemTargetKey(int index) {
  const TItemMapItem& item = Items.at(GetOriginIndex(index));
  std::string name = SameText(item.DestItem, ToBeCreated)
                         ? DestColumns->NewTableName(item.SourceItem)
                         : item.DestItem;
  // The destination schema is the session's own: the table name alone tells the tables apart.
  return LowerCase(TrimBlanks(name));
}
