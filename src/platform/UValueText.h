// A value as it travels from reader to writer: a text, or no value at all (SQL NULL).
// An empty text is a value; only std::nullopt is NULL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

using TValueText = std::optional<std::string>;

// A value kept from row to row: a new text reuses the storage of the texts before it, also
// across NULLs, so that moving many rows allocates nothing once the slot has room.
class TValueSlot {
 public:
  const TValueText& Value() const { return FValue; }
  bool IsNull() const { return !FValue; }
  void SetNull() {
    if (FValue) {
      FSpare.swap(*FValue);
      FValue.reset();
    }
  }
  // The slot's text, emptied, for the caller to fill.
  std::string& Text() {
    if (!FValue) {
      FValue.emplace();
      FValue->swap(FSpare);
    }
    FValue->clear();
    return *FValue;
  }
  void Assign(std::string_view text) { Text().assign(text.data(), text.size()); }
  void Assign(const TValueText& value) {
    if (value)
      Assign(std::string_view(*value));
    else
      SetNull();
  }
  // Gives the memory back when a text ever took more than the given bytes.
  void ReleaseAbove(size_t bytes) {
    if (FValue && FValue->capacity() > bytes) std::string().swap(*FValue);
    if (FSpare.capacity() > bytes) std::string().swap(FSpare);
  }

 private:
  TValueText FValue;
  std::string FSpare;
};

#include <vector>

// A sample of source rows: each row holds the values in source-column order.
using TSampleRow = std::vector<TValueText>;
using TSampleRows = std::vector<TSampleRow>;
