// The kind and shape of a session.
#include "sessions/UConvertTypeOptions.h"

#include "platform/UMyIniFile.h"
#include "platform/UStrings.h"

// The stored types are written as they are, without being derived from ConvertType.
void TConvertTypeOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  ini.WriteString(section, "ConvertType", ConvertType);
  ini.WriteString(section, "SourceType", SourceType);
  ini.WriteString(section, "DestType", DestType);
  ini.WriteString(section, "SourceStoreType", SourceStoreType);
}

void TConvertTypeOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TMyIniFile ini(fileName);
  ConvertType = ini.ReadString(section, "ConvertType", "");
  SourceType = ini.ReadString(section, "SourceType", "");
  DestType = ini.ReadString(section, "DestType", "");
  SourceStoreType = ini.ReadString(section, "SourceStoreType", "");
}

bool TConvertTypeOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return ConvertType == o.ConvertType && SourceType == o.SourceType && DestType == o.DestType &&
         SourceStoreType == o.SourceStoreType;
}

void TConvertTypeOptions::DeriveTypesFromConvertType() {
  // The split is at the first To, case-sensitive: "ExcelToDatabase" gives Excel and Database.
  // Without To, both types are cleared.
  size_t to = ConvertType.find("To");
  if (to == std::string::npos) {
    SourceType.clear();
    DestType.clear();
    return;
  }
  SourceType = ConvertType.substr(0, to);
  DestType = ConvertType.substr(to + 2);
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateFromConvertType(
    const std::string& convertType) {
  auto options = std::make_unique<TConvertTypeOptions>();
  options->ConvertType = convertType;
  options->DeriveTypesFromConvertType();
  return options;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateFromFile(
    const std::string& fileName) {
  std::string section = GetSectionName(fileName);
  // A file whose section name comes back empty yields no options at all.
  if (section.empty()) return nullptr;
  auto options = std::make_unique<TConvertTypeOptions>();
  options->LoadFromFile(fileName, section);
  // Unlike CopyFrom, the types are not derived from ConvertType here, so a file missing either
  // type yields nullptr.
  if (options->SourceType.empty() || options->DestType.empty()) return nullptr;
  return options;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CopyFrom(
    const TConvertTypeOptions& other) {
  auto options = std::make_unique<TConvertTypeOptions>();
  options->ConvertType = other.ConvertType;
  options->SourceType = other.SourceType;
  options->DestType = other.DestType;
  options->SourceStoreType = other.SourceStoreType;
  // If either type is missing, both are overwritten from ConvertType, so a type that was set is
  // replaced as well.
  if (options->SourceType.empty() || options->DestType.empty())
    options->DeriveTypesFromConvertType();
  return options;
}

// Any case-sensitive Set in the name marks a set type.
bool TConvertTypeOptions::IsSetType(const std::string& typeName) {
  return typeName.find("Set") != std::string::npos;
}

std::string TConvertTypeOptions::ItemTypeOf(const std::string& typeName) {
  return TextBefore(typeName, "Set");
}

// An item source with a set destination satisfies none of Is1To1, IsNTo1 and IsNToN.
bool TConvertTypeOptions::Is1To1() const { return !IsSetType(SourceType) && !IsSetType(DestType); }
bool TConvertTypeOptions::IsNTo1() const { return IsSetType(SourceType) && !IsSetType(DestType); }
bool TConvertTypeOptions::IsNToN() const { return IsSetType(SourceType) && IsSetType(DestType); }

// The text shows every field as stored, empty ones included.
std::string TConvertTypeOptions::DescribeTypes() const {
  return "ConvertType: " + ConvertType + ", SourceType: " + SourceType + ", DestType: " + DestType +
         ", SourceStoreType: " + SourceStoreType;
}
