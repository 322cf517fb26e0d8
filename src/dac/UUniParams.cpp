// Parameter values of statements.
#include "dac/UUniParams.h"

#include <unordered_map>

#include "dac/UDacValueText.h"
#include "dac/UUniError.h"
#include "platform/UStrings.h"

void TUniParam::SetAsString(std::string value) {
  if (DataType_ == ftUnknown) DataType_ = ftString;
  Kind_ = TParamValueKind::Text;
  Text_ = std::move(value);
}

void TUniParam::SetAsValueText(const TValueText& value) {
  if (value)
    SetAsString(*value);
  else
    Clear();
}

void TUniParam::SetAsInteger(std::int64_t value) {
  if (DataType_ == ftUnknown || !IsNumericType(DataType_)) DataType_ = ftLargeint;
  Kind_ = TParamValueKind::Integer;
  Integer_ = value;
}

void TUniParam::SetAsFloat(double value) {
  DataType_ = ftFloat;
  Kind_ = TParamValueKind::Float;
  Float_ = value;
}

void TUniParam::SetAsBoolean(bool value) {
  DataType_ = ftBoolean;
  Kind_ = TParamValueKind::Boolean;
  Boolean_ = value;
}

void TUniParam::SetAsBytes(std::string bytes) {
  if (DataType_ != ftBytes && DataType_ != ftVarBytes && !IsBinaryLobType(DataType_))
    DataType_ = ftBlob;
  Kind_ = TParamValueKind::Bytes;
  Text_ = std::move(bytes);
}

void TUniParam::SetAsDateTime(const TDateTimeParts& value, TFieldType type) {
  DataType_ = type;
  Kind_ = TParamValueKind::DateTime;
  DateTime_ = value;
}

TValueText TUniParam::AsValueText() const {
  switch (Kind_) {
    case TParamValueKind::Null:
      return std::nullopt;
    case TParamValueKind::Text:
    case TParamValueKind::Bytes:
      return Text_;
    case TParamValueKind::Integer:
      return std::to_string(Integer_);
    case TParamValueKind::Float:
      return FormatDouble(Float_);
    case TParamValueKind::Boolean:
      return std::string(Boolean_ ? "1" : "0");
    case TParamValueKind::DateTime:
      return FormatDateTimeParts(DateTime_, DataType_);
  }
  return std::nullopt;
}

TUniParam* TUniParams::FindParam(const std::string& name) const {
  for (const auto& item : Items_)
    if (SameText(item->GetName(), name)) return item.get();
  return nullptr;
}

TUniParam& TUniParams::ParamByName(const std::string& name) {
  TUniParam* param = FindParam(name);
  if (param == nullptr) throw EUniError("Parameter '" + name + "' not found");
  return *param;
}

void TUniParams::Rebuild(const std::vector<std::string>& names) {
  std::unordered_map<std::string, std::unique_ptr<TUniParam>*> old;
  for (auto& item : Items_)
    if (item) old.emplace(LowerCase(item->GetName()), &item);
  std::vector<std::unique_ptr<TUniParam>> items;
  items.reserve(names.size());
  for (const auto& name : names) {
    auto found = old.find(LowerCase(name));
    if (found != old.end() && *found->second) {
      items.push_back(std::move(*found->second));
    } else {
      items.push_back(std::make_unique<TUniParam>(name));
    }
  }
  Items_ = std::move(items);
}
