// Destination set options.
#include "sessions/UDestSetOptions.h"

#include "sessions/UDestOptions.h"
#include "sessions/UDestSetContainOptions.h"
#include "sessions/UOptionObjectFactory.h"

TDestSetOptions::TDestSetOptions(TOptionObjectFactory& factory, const std::string& destType)
    : DestType(destType), DestOptions(factory.NewDestOptions(destType)) {}

TDestSetOptions::~TDestSetOptions() = default;

void T1ItemDestSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  // A single destination persists everything through its inner options, in the same section.
  DestOptions->SaveToFile(fileName, section);
}

void T1ItemDestSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  DestOptions->LoadFromFile(fileName, section);
  // AfterLoad runs right after loading, so derived state is refreshed from the target database.
  DestOptions->AfterLoad();
}

bool T1ItemDestSetOptions::SameAs(const TDataConvertModel& other) const {
  // SameClass checks the class before the inner options are compared.
  return DestOptions->SameAs(*SameClass(*this, other).DestOptions);
}

std::string T1ItemDestSetOptions::Describe() const { return DestOptions->Describe(); }

std::string T1ItemDestSetOptions::DescribeDestSet() const { return DestOptions->DescribeTarget(); }

TNItemDestSetOptions::TNItemDestSetOptions(TOptionObjectFactory& factory,
                                           const std::string& itemType)
    : TDestSetOptions(factory, itemType),
      ContainOptions(factory.NewDestSetContainOptions(itemType)) {}

TNItemDestSetOptions::~TNItemDestSetOptions() = default;

void TNItemDestSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  // Only the container is saved. The current item's destination is not written, because ApplyItem
  // rebuilds it for each item.
  ContainOptions->SaveToFile(fileName, section);
}

void TNItemDestSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  // Loading does not refresh; the separate AfterLoad call passes the refresh on to the container.
  ContainOptions->LoadFromFile(fileName, section);
}

bool TNItemDestSetOptions::SameAs(const TDataConvertModel& other) const {
  return ContainOptions->SameAs(*SameClass(*this, other).ContainOptions);
}

void TNItemDestSetOptions::AfterLoad() { ContainOptions->AfterLoad(); }

std::string TNItemDestSetOptions::Describe() const { return ContainOptions->Describe(); }

void TNItemDestSetOptions::ApplyItem(const TReferableItems& item) {
  // The container sets the schema, table and load type first, and only then is the destination
  // refreshed, so the refresh uses the new names.
  ContainOptions->ApplyItem(*DestOptions, item);
  DestOptions->AfterLoad();
}

std::string TNItemDestSetOptions::DescribeDestSet() const {
  return ContainOptions->DescribeDestSet();
}
