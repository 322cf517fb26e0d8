// A statement split at the places where values go: fixed text pieces with, between them, the value
// index whose SQL text belongs there. Filling it with one row's value texts gives the statement
// with every value written inline, without searching the statement text for markers (so a value
// can never be mistaken for a marker, and a marker never for the start of a longer one).
#pragma once

#include <functional>
#include <string>
#include <vector>

class TSqlTemplate {
 public:
  // The builder writes the statement from one expression per value; the template remembers where
  // each expression went.
  using TBuilder = std::function<std::string(const std::vector<std::string>& expressions)>;
  static TSqlTemplate Build(size_t valueCount, const TBuilder& builder);

  // Appends the statement with valueTexts[slot value index] at every slot.
  void Render(std::string& out, const std::vector<std::string>& valueTexts) const;
  std::string Render(const std::vector<std::string>& valueTexts) const;

  bool Empty() const { return FPieces.empty(); }
  size_t SlotCount() const { return FSlots.size(); }
  // The value index of each slot, in text order.
  const std::vector<int>& Slots() const { return FSlots; }
  // The text between the slots: one more piece than slots.
  const std::vector<std::string>& Pieces() const { return FPieces; }

 private:
  std::vector<std::string> FPieces;
  std::vector<int> FSlots;
};
