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
    FData.clear();
    FEnds.clear();
    FNulls.clear();
  }
  void AddNull() {
    FEnds.push_back(FData.size());
    FNulls.push_back(1);
  }
  void AddValue(std::string_view value) {
    FData.append(value);
    FEnds.push_back(FData.size());
    FNulls.push_back(0);
  }
  // For providers that print a value in place: append to Buffer(), then EndValue().
  std::string& Buffer() { return FData; }
  void EndValue() {
    FEnds.push_back(FData.size());
    FNulls.push_back(0);
  }

  int Count() const { return static_cast<int>(FEnds.size()); }
  // The bytes the row's values take.
  size_t Bytes() const { return FData.size(); }
  // Gives the memory back when the row ever held more than the given bytes: a row that once
  // carried a large value does not keep its size for every row after it.
  void ReleaseAbove(size_t bytes) {
    if (FData.capacity() > bytes) std::string().swap(FData);
  }
  bool IsNull(int i) const { return FNulls[i] != 0; }
  std::string_view Value(int i) const {
    size_t begin = i == 0 ? 0 : FEnds[i - 1];
    return std::string_view(FData).substr(begin, FEnds[i] - begin);
  }

 private:
  std::string FData;
  std::vector<size_t> FEnds;
  std::vector<char> FNulls;
};
