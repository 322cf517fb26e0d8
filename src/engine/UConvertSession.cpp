// The conversion session.
#include "engine/UConvertSession.h"

#include <stdexcept>

#include "engine/UConvertItem.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "logging/ULogger.h"
#include "sessions/UConvertMiscOptions.h"
#include "sessions/UConvertRowsSelectOptions.h"
#include "sessions/UConvertTypeOptions.h"
#include "sessions/UDestOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/UItemMapOptions.h"
#include "sessions/USourceOptions.h"
#include "sessions/USourceSetOptions.h"

// The type options become the first model. FConvertTypeOptions points into FModels, which owns it
// for the session's lifetime.
TConvertSession::TConvertSession(std::unique_ptr<TConvertTypeOptions> types)
    : FConvertTypeOptions(types.get()) {
  FModels.push_back(std::move(types));
}

TConvertSession::TConvertSession(std::unique_ptr<TConvertTypeOptions> types,
                                 TConvertSessionObjectFactory& factory)
    : TConvertSession(std::move(types)) {
  // Only this constructor sets FFactory, so a session built with the types alone cannot Clone.
  FFactory = &factory;
  std::unique_ptr<TSourceSetOptions> sources = factory.NewSourceSetOptions(*FConvertTypeOptions);
  std::unique_ptr<TDestSetOptions> dests = factory.NewDestSetOptions(*FConvertTypeOptions);
  std::unique_ptr<TItemMapOptions> itemMap = factory.NewItemMapOptions(*FConvertTypeOptions);
  auto rows = std::make_unique<TConvertRowsSelectOptions>();
  auto misc = std::make_unique<TConvertMiscOptions>();
  // The item map is linked to both sets before they move into FModels. Moving a unique_ptr moves
  // ownership, not the object, so the raw pointers stay valid.
  itemMap->SetSourceSet(sources.get());
  itemMap->SetDestSet(dests.get());
  FSourceSetOptions = sources.get();
  FDestSetOptions = dests.get();
  FItemMapOptions = itemMap.get();
  FRowsSelectOptions = rows.get();
  FMiscOptions = misc.get();
  // The model order is types, sources, dests, item map, rows, misc. SaveContent and LoadFromFile
  // walk the models in this order, and SameAs compares them pair by pair in it.
  FModels.push_back(std::move(sources));
  FModels.push_back(std::move(dests));
  FModels.push_back(std::move(itemMap));
  FModels.push_back(std::move(rows));
  FModels.push_back(std::move(misc));
  FItem = std::make_unique<TConvertItem>();
}

TConvertSession::~TConvertSession() = default;

void TConvertSession::SaveContent(const std::string& fileName) {
  // Without a section name, the content is saved under "Convert".
  if (SectionName.empty()) SectionName = "Convert";
  for (auto& model : FModels) model->SaveToFile(fileName, SectionName);
}

void TConvertSession::LoadFromFile(const std::string& fileName) {
  RememberFile(fileName);
  // A kind without file settings reads the section the file has.
  if (SectionName.empty()) SectionName = TDataConvertModel::GetSectionName(fileName);
  if (SectionName.empty()) SectionName = "Convert";
  // Each model's AfterLoad runs right after its own load, before the next model loads.
  for (auto& model : FModels) {
    model->LoadFromFile(fileName, SectionName);
    model->AfterLoad();
  }
  // The convert type is taken from the file's extension, dot included (e.g. ".xyz"), only when the
  // file left it empty and a factory is set.
  if (FConvertTypeOptions->ConvertType.empty() && FFactory != nullptr) {
    size_t dot = fileName.find_last_of('.');
    if (dot != std::string::npos)
      FConvertTypeOptions->ConvertType = FFactory->GetConvertTypeByExt(fileName.substr(dot));
  }
}

bool TConvertSession::SameAs(TTaskSession& other) {
  auto* o = dynamic_cast<TConvertSession*>(&other);
  // A session of another kind, or one with another model count, is never the same; otherwise every
  // model pair must match.
  if (o == nullptr || FModels.size() != o->FModels.size()) return false;
  for (size_t i = 0; i < FModels.size(); ++i)
    if (!FModels[i]->SameAs(*o->FModels[i])) return false;
  return true;
}

std::unique_ptr<TTaskSession> TConvertSession::Clone() {
  if (FFactory == nullptr) throw std::logic_error("TConvertSession.Clone: no session factory");
  // The factory builds the new session from a copy of the type options.
  return FFactory->NewSession(TConvertTypeOptions::CopyFrom(*FConvertTypeOptions));
}

std::string TConvertSession::Describe() {
  return "From : " + FSourceSetOptions->DescribeSourceSet() + "\r\n" +
         "To : " + FDestSetOptions->Dest().DescribeTarget();
}

bool TConvertSession::IsBlank() {
  // A session with a file name is never blank. Otherwise it is blank when no target is described
  // or there are no items.
  if (!FileName.empty()) return false;
  if (FDestSetOptions->Dest().DescribeTarget().empty()) return true;
  return ItemCount() == 0;
}

int TConvertSession::ItemCount() { return FItemMapOptions->GetItemCount(); }

// Must run before the item is prepared. The item receives pointers to options this session owns,
// valid as long as the session lives.
void TConvertSession::ConfigOne(int index) {
  FItemMapOptions->SelectItem(index);
  for (auto& model : FModels) TLog::Global().Debug(model->Describe());
  TConvertItem& item = *FItem;
  // IsMultiItem depends on the item count alone, not on which index is selected.
  item.IsMultiItem = ItemCount() > 1;
  item.ConvertTypeOptions = FConvertTypeOptions;
  item.SourceOptions = &FSourceSetOptions->Source();
  item.DestOptions = &FDestSetOptions->Dest();
  item.RowsSelectOptions = FRowsSelectOptions;
  item.MiscOptions = FMiscOptions;
}

std::string TConvertSession::ItemTitle(int index) {
  // Without an item map, the title is 1-based: index 0 gives "item 1".
  if (FItemMapOptions == nullptr) return "item " + std::to_string(index + 1);
  return FItemMapOptions->ItemTitle(index);
}

std::string TConvertSession::ItemTargetKey(int index) {
  return FItemMapOptions == nullptr ? std::string() : FItemMapOptions->ItemTargetKey(index);
}

bool TConvertSession::NeedConvert() { return Item()->NeedConvert(); }

void TConvertSession::AfterConvertOne(int index) { FItemMapOptions->AfterConvertItem(index); }

std::string TConvertSession::DescribeSource() {
  return FSourceSetOptions->Source().DescribeSource();
}

std::string TConvertSession::SourceName() { return FSourceSetOptions->Source().SourceName(); }

std::string TConvertSession::TargetName() { return FDestSetOptions->Dest().TargetName(); }

void TConvertSession::SetSucceededItems(const std::vector<std::string>& names) {
  FSourceSetOptions->SetSucceededItems(names);
}

std::string TConvertSession::SourceType() const { return FConvertTypeOptions->SourceType; }

void TConvertSession::SetSchemaRun(TSchemaRun* run) {
  // Without an item map the schema run is ignored.
  if (FItemMapOptions != nullptr) FItemMapOptions->SetSchemaRun(run);
}
