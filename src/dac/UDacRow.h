// One result column as a provider describes it, and one fetched row: every value of the row back
// to back in one buffer, so that reading forward reuses the same memory row after row.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "parsing/UFieldTypes.h"

struct TDacColumn {
  std::string Name;
  TFieldType DataType = ftUnknown;
  std::string ServerTypeName;  // the server's own type name, lower case ("nvarchar", "int4")
  int Size = 0;                // declared length (characters or bytes); 0 for none or MAX
  int Precision = 0;
  int Scale = 0;
  int FractionDigits = 0;  // date/time columns: declared digits of the fraction of a second
};

class TDacRow {
 public:
  void Clear() {
    Data_.clear();
    Ends_.clear();
    Nulls_.clear();
  }
  void AddNull() {
    Ends_.push_back(Data_.size());
    Nulls_.push_back(1);
  }
  void AddValue(std::string_view value) {
    Data_.append(value);
    Ends_.push_back(Data_.size());
    Nulls_.push_back(0);
  }
  // For providers that print a value in place: append to Buffer(), then EndValue().
  std::string& Buffer() { return Data_; }
  void EndValue() {
    Ends_.push_back(Data_.size());
    Nulls_.push_back(0);
  }

  int Count() const { return static_cast<int>(Ends_.size()); }
  bool IsNull(int i) const { return Nulls_[i] != 0; }
  std::string_view Value(int i) const {
    size_t begin = i == 0 ? 0 : Ends_[i - 1];
    return std::string_view(Data_).substr(begin, Ends_[i] - begin);
  }

 private:
  std::string Data_;
  std::vector<size_t> Ends_;
  std::vector<char> Nulls_;
};
