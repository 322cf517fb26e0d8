// Source set options.
#include "sessions/USourceSetOptions.h"

#include "platform/UPlatformError.h"
#include "platform/UTextFile.h"
#include "sessions/UOptionObjectFactory.h"
#include "sessions/USourceOptions.h"
#include "sessions/USourceSetChoiceOptions.h"

// The factory makes the inner source options for sourceType. The derived constructors rely on
// SourceOptions already existing when their bodies run.
TSourceSetOptions::TSourceSetOptions(TOptionObjectFactory& factory, const std::string& sourceType)
    : SourceType(sourceType), SourceOptions(factory.NewSourceOptions(sourceType)) {}

TSourceSetOptions::~TSourceSetOptions() = default;

void T1ItemSourceSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  SourceOptions->SaveToFile(fileName, section);
}

void T1ItemSourceSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  SourceOptions->LoadFromFile(fileName, section);
  // AfterLoad runs right after loading. For table sources, this checks that the table exists and
  // reads the sample.
  SourceOptions->AfterLoad();
}

bool T1ItemSourceSetOptions::SameAs(const TDataConvertModel& other) const {
  return SourceOptions->SameAs(*SameClass(*this, other).SourceOptions);
}

std::string T1ItemSourceSetOptions::Describe() const { return SourceOptions->Describe(); }

std::string T1ItemSourceSetOptions::DescribeSourceSet() const {
  return SourceOptions->DescribeSource();
}

TNItemSourceSetOptions::TNItemSourceSetOptions(TOptionObjectFactory& factory,
                                               const std::string& itemType,
                                               const std::string& setType)
    : TSourceSetOptions(factory, itemType),
      SetType(setType),
      ChoiceOptions(factory.NewSourceSetChoiceOptions(itemType)) {
  // The inner source is given the same set type as the set.
  SourceOptions->SetType = setType;
}

TNItemSourceSetOptions::~TNItemSourceSetOptions() = default;

void TNItemSourceSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  ChoiceOptions->SaveToFile(fileName, section);
  SourceOptions->SaveToFile(fileName, section);
}

void TNItemSourceSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  // The choice is loaded and refreshed before the source, so its schema and table list are in
  // place when the source is selected below.
  ChoiceOptions->LoadFromFile(fileName, section);
  ChoiceOptions->AfterLoad();
  // For "SetTypeNToN", the source keys are read only if "MapColumns=" appears anywhere in the
  // file's text, in any section. For other set types, they are always read. The source's own
  // AfterLoad is not called here, so its table-existence check is skipped.
  if (!IsNToN() || ReadTextFile(fileName).find("MapColumns=") != std::string::npos)
    SourceOptions->LoadFromFile(fileName, section);
  // An empty selection raises this error here, before SelectInto would raise its generic index
  // error.
  if (ChoiceOptions->ItemCount() == 0)
    throw EQuillmoorError("List index out of bounds (0): the session selects no source table.");
  // The first chosen table replaces any table that the source keys loaded; the sample is then read
  // for that table.
  ChoiceOptions->SelectInto(*SourceOptions, 0);
  SourceOptions->ReadSample();
}

bool TNItemSourceSetOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return ChoiceOptions->SameAs(*o.ChoiceOptions) && SourceOptions->SameAs(*o.SourceOptions);
}

std::string TNItemSourceSetOptions::Describe() const {
  return ChoiceOptions->Describe() + "\r\n" + SourceOptions->Describe();
}

void TNItemSourceSetOptions::SelectItem(int index) {
  ChoiceOptions->SelectInto(*SourceOptions, index);
  // For "SetTypeNToN" without mapped columns, the column selection is cleared, so a previous
  // table's columns do not carry over to this table.
  if (IsNToN() && !SourceOptions->MapColumns) SourceOptions->ClearSelection();
  SourceOptions->ReadSample();
}

int TNItemSourceSetOptions::GetItemCount() const { return ChoiceOptions->ItemCount(); }

std::string TNItemSourceSetOptions::DescribeSourceSet() const {
  return ChoiceOptions->DescribeSourceSet();
}

int TNItemSourceSetOptions::IndexOfItem(const std::string& name) const {
  return ChoiceOptions->IndexOfItem(name);
}

std::vector<std::string> TNItemSourceSetOptions::Items() const { return ChoiceOptions->Items(); }
