// The conversion session.
#include "engine/UConvertSession.h"

#include "engine/UConvertItem.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "sessions/UConvertMiscOptions.h"
#include "sessions/UConvertRowsSelectOptions.h"
#include "sessions/UConvertTypeOptions.h"
#include "sessions/UDestOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/UItemMapOptions.h"
#include "sessions/USourceOptions.h"
#include "sessions/USourceSetOptions.h"

TConvertSession::TConvertSession(std::unique_ptr<TConvertTypeOptions> types)
    : ConvertTypeOptions(types.get()) {
  Models.push_back(std::move(types));
}

TConvertSession::TConvertSession(std::unique_ptr<TConvertTypeOptions> types,
                                 TConvertSessionObjectFactory& factory)
    : TConvertSession(std::move(types)) {
  FFactory = &factory;
  std::unique_ptr<TSourceSetOptions> sources = factory.NewSourceSetOptions(*ConvertTypeOptions);
  std::unique_ptr<TDestSetOptions> dests = factory.NewDestSetOptions(*ConvertTypeOptions);
  std::unique_ptr<TItemMapOptions> itemMap = factory.NewItemMapOptions(*ConvertTypeOptions);
  auto rows = std::make_unique<TConvertRowsSelectOptions>();
  auto misc = std::make_unique<TConvertMiscOptions>();
  itemMap->SetSourceSet(sources.get());
  itemMap->SetDestSet(dests.get());
  SourceSetOptions = sources.get();
  DestSetOptions = dests.get();
  ItemMapOptions = itemMap.get();
  RowsSelectOptions = rows.get();
  MiscOptions = misc.get();
  Models.push_back(std::move(sources));
  Models.push_back(std::move(dests));
  Models.push_back(std::move(itemMap));
  Models.push_back(std::move(rows));
  Models.push_back(std::move(misc));
  FItem = std::make_unique<TConvertItem>();
}

TConvertSession::~TConvertSession() = default;

void TConvertSession::SaveContent(const std::string& fileName) {
  if (SectionName.empty()) SectionName = "Convert";
  for (auto& model : Models) model->SaveToFile(fileName, SectionName);
}

void TConvertSession::LoadFromFile(const std::string& fileName) {
  RememberFile(fileName);
  // A kind without file settings reads the section the file has.
  if (SectionName.empty()) SectionName = TDataConvertModel::GetSectionName(fileName);
  if (SectionName.empty()) SectionName = "Convert";
  for (auto& model : Models) {
    model->LoadFromFile(fileName, SectionName);
    model->AfterLoad();
  }
  if (ConvertTypeOptions->ConvertType.empty() && FFactory != nullptr) {
    size_t dot = fileName.find_last_of('.');
    if (dot != std::string::npos)
      ConvertTypeOptions->ConvertType = FFactory->GetConvertTypeByExt(fileName.substr(dot));
  }
}

bool TConvertSession::SameAs(TTaskSession& other) {
  auto* o = dynamic_cast<TConvertSession*>(&other);
  if (o == nullptr || Models.size() != o->Models.size()) return false;
  for (size_t i = 0; i < Models.size(); ++i)
    if (!Models[i]->SameAs(*o->Models[i])) return false;
  return true;
}

std::unique_ptr<TTaskSession> TConvertSession::Clone() {
  if (FFactory == nullptr) throw EQuillmoorError("TConvertSession.Clone: no session factory");
  return FFactory->NewSession(TConvertTypeOptions::CopyFrom(*ConvertTypeOptions));
}

std::string TConvertSession::Describe() {
  return "From : " + SourceSetOptions->DescribeSourceSet() + "\r\n" +
         "To : " + DestSetOptions->Dest().DescribeTarget();
}

bool TConvertSession::IsBlank() {
  if (!FileName.empty()) return false;
  if (DestSetOptions->Dest().DescribeTarget().empty()) return true;
  return ItemCount() == 0;
}

int TConvertSession::ItemCount() { return ItemMapOptions->GetItemCount(); }

void TConvertSession::ConfigOne(int index) {
  ItemMapOptions->SelectItem(index);
  for (auto& model : Models) TLog::Global().Debug(model->Describe());
  TConvertItem& item = *FItem;
  item.IsMultiItem = ItemCount() > 1;
  item.ConvertTypeOptions = ConvertTypeOptions;
  item.SourceOptions = &SourceSetOptions->Source();
  item.DestOptions = &DestSetOptions->Dest();
  item.RowsSelectOptions = RowsSelectOptions;
  item.MiscOptions = MiscOptions;
}

bool TConvertSession::NeedConvert() { return Item()->NeedConvert(); }

void TConvertSession::AfterConvertOne(int index) { ItemMapOptions->AfterConvertItem(index); }

std::string TConvertSession::DescribeSource() {
  return SourceSetOptions->Source().DescribeSource();
}

std::string TConvertSession::SourceName() { return SourceSetOptions->Source().SourceName(); }

std::string TConvertSession::TargetName() { return DestSetOptions->Dest().TargetName(); }

void TConvertSession::SetSucceededItems(const std::vector<std::string>& names) {
  SourceSetOptions->SetSucceededItems(names);
}

std::string TConvertSession::SourceType() const { return ConvertTypeOptions->SourceType; }
