// Cron time fields.
#include "ui/UCronSchedule.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Inclusive bounds of one field; Names holds the words that are accepted only when they make up
// the whole field.
struct TFieldRange {
  int Low, High;
  std::vector<std::string> Names;  // lower case; the first one stands for Low
};

// The table is indexed by TField, so its rows must stay in the enum's order: minute, hour, day of
// month, month, day of week.
const TFieldRange& RangeOf(TCronSchedule::TField field) {
  static const TFieldRange ranges[TCronSchedule::FieldCount] = {
      {0, 59, {}},
      {0, 23, {}},
      {1, 31, {}},
      {1, 12, {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"}},
      {0, 7, {"sun", "mon", "tue", "wed", "thu", "fri", "sat"}},
  };
  return ranges[field];
}

// A number in the range; -1 when the text is not one.
int NumberIn(const std::string& text, const TFieldRange& range) {
  // The limit of four digits keeps std::stoi far from overflow, and the digit check refuses signs,
  // blanks and the empty text before std::stoi could accept or throw on them.
  if (text.empty() || text.size() > 4 ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
    return -1;
  int value = std::stoi(text);
  return value >= range.Low && value <= range.High ? value : -1;
}

// "*", "n" or "n-m", then "/step" after "*" or a range.
bool IsValidItem(const std::string& item, const TFieldRange& range) {
  // For "1-30/5" the base becomes "1-30" and the step "5"; a step of 0, an empty step or a step
  // after a single number ("5/2") is refused.
  std::string base = item;
  size_t slash = item.find('/');
  if (slash != std::string::npos) {
    base = item.substr(0, slash);
    std::string step = item.substr(slash + 1);
    if (step.empty() || step.size() > 4 ||
        !std::all_of(step.begin(), step.end(), [](unsigned char c) { return std::isdigit(c); }) ||
        std::stoi(step) < 1)
      return false;
    if (base != "*" && base.find('-') == std::string::npos) return false;
  }
  if (base == "*") return true;
  size_t dash = base.find('-');
  if (dash == std::string::npos) return NumberIn(base, range) >= 0;
  // Both ends must lie in the range and must not descend: "5-1" fails, "3-3" passes.
  int first = NumberIn(base.substr(0, dash), range);
  int last = NumberIn(base.substr(dash + 1), range);
  return first >= 0 && last >= 0 && first <= last;
}

}  // namespace

const std::array<const char*, TCronSchedule::FieldCount>& TCronSchedule::FieldNames() {
  static const std::array<const char*, FieldCount> names = {"Minute", "Hour", "Day of month",
                                                            "Month", "Day of week"};
  return names;
}

std::string TCronSchedule::Text() const {
  std::string text;
  for (const std::string& field : Fields) text += (text.empty() ? "" : " ") + field;
  return text;
}

bool IsValidCronField(TCronSchedule::TField field, const std::string& text) {
  const TFieldRange& range = RangeOf(field);
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // A name counts only as the whole field, with case ignored: "Jan" passes, but "jan,feb" or
  // "jan-mar" go on to the item checks and fail there, because NumberIn refuses "jan".
  if (std::find(range.Names.begin(), range.Names.end(), lower) != range.Names.end()) return true;
  if (text.empty()) return false;
  // Each comma-separated item must pass on its own, so an empty item from "1,,2" or from a
  // trailing comma fails the whole field.
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!IsValidItem(item, range)) return false;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

int TCronSchedule::InvalidField(std::string& message) const {
  for (int i = 0; i < FieldCount; ++i) {
    const std::string& text = Fields[i];
    auto field = static_cast<TField>(i);
    // An empty field gets its own message before the syntax check, and the first failing field
    // ends the loop, so later fields are not checked.
    if (text.empty()) {
      message = std::string("Please enter ") + FieldNames()[i] + ".";
      return i;
    }
    if (!IsValidCronField(field, text)) {
      const TFieldRange& range = RangeOf(field);
      message = std::string(FieldNames()[i]) + " \"" + text +
                "\" is not a valid cron field: use *, " + "numbers from " +
                std::to_string(range.Low) + " to " + std::to_string(range.High) +
                (range.Names.empty() ? "" : " (or one name such as \"" + range.Names[1] + "\")") +
                ", lists (1,3), ranges (1-5) and steps (*/2).";
      return i;
    }
  }
  return -1;
}
