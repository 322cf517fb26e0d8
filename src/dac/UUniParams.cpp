// Parameter values of statements.
#include "dac/UUniParams.h"

#include <unordered_map>

#include "dac/UDacValueText.h"
#include "dac/UUniError.h"
#include "platform/UStrings.h"

void TUniParam::SetAsString(std::string value) {
  // A type set before survives: a parameter declared ftDate and given text keeps ftDate; only an
  // untyped one becomes ftString.
  if (FDataType == ftUnknown) FDataType = ftString;
  FKind = TParamValueKind::Text;
  FText = std::move(value);
}

void TUniParam::SetAsValueText(const TValueText& value) {
  if (value)
    SetAsString(*value);
  else
    Clear();
}

void TUniParam::SetAsInteger(std::int64_t value) {
  // A numeric type already set is kept; any other type, a text type included, becomes ftLargeint.
  if (FDataType == ftUnknown || !IsNumericType(FDataType)) FDataType = ftLargeint;
  FKind = TParamValueKind::Integer;
  FInteger = value;
}

void TUniParam::SetAsFloat(double value) {
  // Float and boolean always overwrite the data type, unlike text and integer.
  FDataType = ftFloat;
  FKind = TParamValueKind::Float;
  FFloat = value;
}

void TUniParam::SetAsBoolean(bool value) {
  FDataType = ftBoolean;
  FKind = TParamValueKind::Boolean;
  FBoolean = value;
}

void TUniParam::SetAsBytes(std::string bytes) {
  // A binary type already set is kept; any other becomes ftBlob. Bytes share FText with Text
  // values.
  if (FDataType != ftBytes && FDataType != ftVarBytes && !IsBinaryLobType(FDataType))
    FDataType = ftBlob;
  FKind = TParamValueKind::Bytes;
  FText = std::move(bytes);
}

void TUniParam::SetAsDateTime(const TDateTimeParts& value, TFieldType type) {
  FDataType = type;
  FKind = TParamValueKind::DateTime;
  FDateTime = value;
}

// Each kind is printed from its own field, e.g. Integer -42 gives "-42" and Boolean true gives
// "1"; DateTime uses FDataType to choose its form. Fields of other kinds may hold older values but
// are not read.
TValueText TUniParam::AsValueText() const {
  switch (FKind) {
    case TParamValueKind::Null:
      return std::nullopt;
    case TParamValueKind::Text:
    case TParamValueKind::Bytes:
      return FText;
    case TParamValueKind::Integer:
      return std::to_string(FInteger);
    case TParamValueKind::Float:
      return FormatDouble(FFloat);
    case TParamValueKind::Boolean:
      return std::string(FBoolean ? "1" : "0");
    case TParamValueKind::DateTime:
      return FormatDateTimeParts(FDateTime, FDataType);
  }
  return std::nullopt;
}

TUniParam* TUniParams::FindParam(const std::string& name) const {
  // Linear search that ignores case; the first match wins.
  for (const auto& item : FItems)
    if (SameText(item->GetName(), name)) return item.get();
  return nullptr;
}

TUniParam& TUniParams::ParamByName(const std::string& name) {
  TUniParam* param = FindParam(name);
  if (param == nullptr) throw EUniError("Parameter '" + name + "' not found");
  return *param;
}

void TUniParams::Rebuild(const std::vector<std::string>& names) {
  // The map points at FItems slots by lower-cased name; a taken slot becomes null, so a name
  // repeated in names cannot take the same parameter twice and gets a fresh one instead.
  std::unordered_map<std::string, std::unique_ptr<TUniParam>*> old;
  for (auto& item : FItems)
    if (item) old.emplace(LowerCase(item->GetName()), &item);
  std::vector<std::unique_ptr<TUniParam>> items;
  items.reserve(names.size());
  for (const auto& name : names) {
    auto found = old.find(LowerCase(name));
    if (found != old.end() && *found->second) {
      items.push_back(std::move(*found->second));
    } else {
      // New names start untyped and NULL; parameters whose names are gone are destroyed with the
      // old list.
      items.push_back(std::make_unique<TUniParam>(name));
    }
  }
  FItems = std::move(items);
}
