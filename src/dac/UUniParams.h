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
  explicit TUniParam(std::string name) : Name_(std::move(name)) {}

  const std::string& GetName() const { return Name_; }
  TFieldType GetDataType() const { return DataType_; }
  // Setting a data type keeps the value; a parameter without a value is NULL of that type.
  void SetDataType(TFieldType type) { DataType_ = type; }

  void Clear() { Kind_ = TParamValueKind::Null; }  // NULL, keeping the data type
  void SetNull(TFieldType type) {
    DataType_ = type;
    Kind_ = TParamValueKind::Null;
  }
  void SetAsString(std::string value);
  void SetAsValueText(const TValueText& value);  // nullopt gives NULL of the current type
  void SetAsInteger(std::int64_t value);
  void SetAsFloat(double value);
  void SetAsBoolean(bool value);
  void SetAsBytes(std::string bytes);
  void SetAsDateTime(const TDateTimeParts& value, TFieldType type = ftDateTime);

  bool IsNull() const { return Kind_ == TParamValueKind::Null; }
  TParamValueKind GetKind() const { return Kind_; }
  const std::string& GetText() const { return Text_; }  // Text and Bytes
  std::int64_t GetInteger() const { return Integer_; }
  double GetFloat() const { return Float_; }
  bool GetBoolean() const { return Boolean_; }
  const TDateTimeParts& GetDateTime() const { return DateTime_; }

  // The value as text in the form the layer prints values (the text itself for texts, raw bytes
  // for bytes); nullopt for NULL.
  TValueText AsValueText() const;

 private:
  std::string Name_;
  TFieldType DataType_ = ftUnknown;
  TParamValueKind Kind_ = TParamValueKind::Null;
  std::string Text_;
  std::int64_t Integer_ = 0;
  double Float_ = 0;
  bool Boolean_ = false;
  TDateTimeParts DateTime_;
};

class TUniParams {
 public:
  int Count() const { return static_cast<int>(Items_.size()); }
  TUniParam& operator[](int index) { return *Items_.at(index); }
  const TUniParam& operator[](int index) const { return *Items_.at(index); }
  TUniParam* FindParam(const std::string& name) const;  // without regard to case
  TUniParam& ParamByName(const std::string& name);      // raises when absent

  // Rebuilds the list for a new statement, keeping type and value of names that stay.
  void Rebuild(const std::vector<std::string>& names);
  void Clear() { Items_.clear(); }

 private:
  std::vector<std::unique_ptr<TUniParam>> Items_;
};
