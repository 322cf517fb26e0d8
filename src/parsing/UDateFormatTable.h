// The table of recognisable date/time formats: each generic format name (in the date format
// vocabulary: "yyyy", "mm", "mon", "dd", "hh24", "mi", "ss", "f…", "AM", "TZR" …) with the anchored
// regular expression that recognises it, in the order detection tries them. The table is compiled
// once per process and shared read-only by every detector and parser.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "parsing/URegex.h"

// Names the date code uses for texts that are not formats of the table.
inline constexpr std::string_view kCannotDetect = "Cannot Detect";
inline constexpr std::string_view kAutoDetect = "Auto Detect";
inline constexpr std::string_view kDetectPerRecord = "detect per record";
inline constexpr std::string_view kExcelTime = "Excel Time";
inline constexpr std::string_view kExcelDate = "Excel Date";
inline constexpr std::string_view kExcelDateTime = "Excel DateTime";
inline constexpr std::string_view kISODate = "ISODate";

// What a capturing group of a format's pattern holds.
enum class TDateGroupRole {
  None,
  Year4,
  Year2,
  Century,
  Month,
  MonthName,
  Day,
  Hour,
  Minute,
  Second,
  Fraction,
  AmPm,
  OffsetSign,
  OffsetHour,
  OffsetMinute,
};

enum class TSpreadsheetKind { None, Time, Date, DateTime };

struct TDateFormatEntry {
  std::string Format;   // the generic format name, such as "yyyy-mm-dd hh24:mi:ss"
  std::string Pattern;  // the anchored regular expression
  std::unique_ptr<TRegex> Regex;
  std::vector<TDateGroupRole> Roles;  // Roles[i] is the role of group i + 1
  bool HasTime = false;
  bool HasAmPm = false;
  bool HasMonthName = false;
  bool HasOffset = false;  // a signed hours[:minutes] offset follows the time
  bool HasWeekday = false;
  bool IsUtc = false;      // a literal Z, UTC or GMT marks the time as UTC
  int FractionDigits = 0;  // the number of "f" in the format
  TSpreadsheetKind Spreadsheet = TSpreadsheetKind::None;
  bool IsISODate = false;

  // The group number (1-based) of the first group with the role, or 0.
  int GroupOf(TDateGroupRole role) const;
};

class TDateFormatTable {
 public:
  static const TDateFormatTable& Instance();

  const std::vector<TDateFormatEntry>& Entries() const { return FEntries; }
  // The entry of a generic format name (letter case ignored), or nullptr.
  const TDateFormatEntry* Find(std::string_view format) const;
  int IndexOf(std::string_view format) const;

 private:
  TDateFormatTable();
  std::vector<TDateFormatEntry> FEntries;
};
