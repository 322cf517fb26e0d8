// Parameters of a statement, bound by name. A parameter holds a typed value or NULL of its data
// type; providers turn it into their own parameter or literal form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "parsing/UFieldTypes.h"
#include "platform/UDateTimeParts.h"
#include "platform/UValueText.h"

enum class TParamValueKind { Null, Text, Integer, Float, Boolean, Bytes, DateTime };

class TUniParam {
 public:
  explicit TUniParam(std::string name) : FName(std::move(name)) {}

  const std::string& GetName() const { return FName; }
  TFieldType GetDataType() const { return FDataType; }
  // Setting a data type keeps the value; a parameter without a value is NULL of that type.
  void SetDataType(TFieldType type) { FDataType = type; }

  void Clear() { FKind = TParamValueKind::Null; }  // NULL, keeping the data type
  void SetNull(TFieldType type) {
    FDataType = type;
    FKind = TParamValueKind::Null;
  }
  void SetAsString(std::string value);
  void SetAsValueText(const TValueText& value);  // nullopt gives NULL of the current type
  void SetAsInteger(std::int64_t value);
  void SetAsFloat(double value);
  void SetAsBoolean(bool value);
  void SetAsBytes(std::string bytes);
  void SetAsDateTime(const TDateTimeParts& value, TFieldType type = ftDateTime);

  bool IsNull() const { return FKind == TParamValueKind::Null; }
  TParamValueKind GetKind() const { return FKind; }
  const std::string& GetText() const { return FText; }  // Text and Bytes
  std::int64_t GetInteger() const { return FInteger; }
  double GetFloat() const { return FFloat; }
  bool GetBoolean() const { return FBoolean; }
  const TDateTimeParts& GetDateTime() const { return FDateTime; }

  // The value as text in the form the layer prints values (the text itself for texts, raw bytes
  // for bytes); nullopt for NULL.
  TValueText AsValueText() const;

 private:
  std::string FName;
  TFieldType FDataType = ftUnknown;
  TParamValueKind FKind = TParamValueKind::Null;
  std::string FText;
  std::int64_t FInteger = 0;
  double FFloat = 0;
  bool FBoolean = false;
  TDateTimeParts FDateTime;
};

class TUniParams {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TUniParam& operator[](int index) { return *FItems.at(index); }
  const TUniParam& operator[](int index) const { return *FItems.at(index); }
  TUniParam* FindParam(const std::string& name) const;  // without regard to case
  TUniParam& ParamByName(const std::string& name);      // raises when absent

  // Rebuilds the list for a new statement, keeping type and value of names that stay.
  void Rebuild(const std::vector<std::string>& names);
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TUniParam>> FItems;
};
