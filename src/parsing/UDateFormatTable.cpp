// The format table and its token patterns, compiled once per process.
#include "parsing/UDateFormatTable.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/UStrings.h"

namespace {

// Builds the process-wide table of date formats from rows of format names and templates written
// with placeholders such as {Y4} or {TZ}. Expand swaps each placeholder for a regular-expression
// piece and records, in order, the role of every capturing group it opens. The constructor
// compiles each expanded pattern, checks that the compiled group count equals the number of
// recorded roles, and derives the entry's flags from those roles and from its format name.
// Instance builds the table once, on first use, and never changes it after that. Find and IndexOf
// look entries up by name, ignoring letter case, and entries keep the row order of kEntries.
struct TToken {
  const char* Placeholder;
  const char* Pattern;
  std::vector<TDateGroupRole> Roles;
};

// The pieces the format patterns are written from. {F1}, {F2} and {C} spell the same expressions
// as the one-digit fraction, the two-digit year and the century literal, but name what the digits
// mean: hundredths in "ss.ff", the first two digits of the year in "yyyymmdd".
const std::vector<TToken>& Tokens() {
  using R = TDateGroupRole;
  // Built on the first call and kept for the rest of the process. Every placeholder ends in '}',
  // so none is a prefix of another, and the order of this list never changes which token Expand
  // picks. Each token's role list must have as many roles as its pattern has capturing groups;
  // {TZ} and {STZ} open three groups and so list three roles.
  static const std::vector<TToken> tokens = {
      {"{Y4}", R"((\d{4}))", {R::Year4}},
      {"{Y2}", R"((\d{2}))", {R::Year2}},
      {"{M}", R"((1[0-2]|0?[0-9]))", {R::Month}},
      {"{M2}", R"((1[0-2]|0[0-9]))", {R::Month}},
      {"{MW}", R"(([^\d\s\-\\]*))", {R::MonthName}},
      {"{D}", R"(([1|2][0-9]|3[0-1]|0?[0-9]))", {R::Day}},
      {"{D2}", R"(([1|2][0-9]|3[0-1]|0[0-9]))", {R::Day}},
      {"{H}", R"((2[0-4]|1[0-9]|0?[0-9]))", {R::Hour}},
      {"{MI}", R"(([0-5]?[0-9]))", {R::Minute}},
      {"{S}", R"((0?[0-9]|[1-5][0-9]))", {R::Second}},
      {"{F1}", R"((\d))", {R::Fraction}},
      {"{F2}", R"((\d{2}))", {R::Fraction}},
      {"{F3}", R"((\d{3}))", {R::Fraction}},
      {"{F6}", R"((\d{6}))", {R::Fraction}},
      {"{F7}", R"((\d{7}))", {R::Fraction}},
      {"{F9}", R"((\d{9}))", {R::Fraction}},
      {"{C}", R"((19|20))", {R::Century}},
      // The sign is captured too (the text it matches is unchanged), so an offset keeps it.
      {"{TZ}",
       R"(([+|-]?)(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?)",
       {R::OffsetSign, R::OffsetHour, R::OffsetMinute}},
      // An offset right after the digits of the seconds needs its sign: without it, 10:20:30
      // would read as 10:20:3 at offset +0 hours.
      {"{STZ}",
       R"(([+|-])(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?)",
       {R::OffsetSign, R::OffsetHour, R::OffsetMinute}},
      {"{AP}", R"(([^\d\s]*))", {R::AmPm}},
  };
  return tokens;
}

// One row of kEntries: the generic format name that becomes TDateFormatEntry::Format, and the
// template that Expand turns into its Pattern and Roles.
struct TEntryText {
  const char* Format;
  const char* Template;
};

// Detection tries the entries in this order and takes the first match: "mm/dd/yyyy" before
// "dd/mm/yyyy", the short forms before the long ones that would swallow them. The date parts of
// "yyyy.mm.dd hh24:mi:ss.fff" are separated by any character. "dd-mm-yy hh24:mi" reads the day
// first, as its name says and as the destination's pattern for it reads the text. An offset glued
// to the seconds carries its sign.
const TEntryText kEntries[] = {
    {"dd/mon/yyyy:hh24:mi:ss TZR", R"(^{D}/{MW}/{Y4}:{H}:{MI}:{S}\s+{TZ}$)"},                // 1
    {"mon dd yyyy hh:miAM", R"(^{MW}\s+{D}\s+{Y4}\s+{H}:{MI}{AP}$)"},                        // 2
    {"mm/dd/yyyy", R"(^{M}/{D}/{Y4}$)"},                                                     // 3
    {"yyyy.mm.dd", R"(^{Y4}\.{M}\.{D}$)"},                                                   // 4
    {"dd/mm/yyyy", R"(^{D}/{M}/{Y4}$)"},                                                     // 5
    {"dd.mm.yyyy", R"(^{D}\.{M}\.{Y4}$)"},                                                   // 6
    {"dd-mm-yyyy", R"(^{D}-{M}-{Y4}$)"},                                                     // 7
    {"dd mon yyyy", R"(^{D}\s+{MW}\s+{Y4}$)"},                                               // 8
    {"mon dd, yyyy", R"(^{MW}\s+{D},\s+{Y4}$)"},                                             // 9
    {"hh24:mi:ss", R"(^{H}:{MI}:{S}$)"},                                                     // 10
    {"mon dd yyyy hh:mi:ss:fffAM", R"(^{MW}\s+{D}\s+{Y4}\s+{H}:{MI}:{S}:{F3}{AP}$)"},        // 11
    {"mm-dd-yyyy", R"(^{M}-{D}-{Y4}$)"},                                                     // 12
    {"yyyy/mm/dd", R"(^{Y4}/{M}/{D}$)"},                                                     // 13
    {"yyyymmdd", R"(^{C}{Y2}{M2}{D2}$)"},                                                    // 14
    {"yyyymmddhh24miss", R"(^{Y4}{M2}{D2}{H}{MI}{S}$)"},                                     // 15
    {"dd mon yyyy hh24:mi:ss:fff", R"(^{D}\s+{MW}\s+{Y4}\s+{H}:{MI}:{S}:{F3}$)"},            // 16
    {"hh24:mi:ss:fff", R"(^{H}:{MI}:{S}:{F3}$)"},                                            // 17
    {"hh24:mi:ss AM", R"(^{H}:{MI}:{S}\s+{AP}$)"},                                           // 18
    {"yyyy-mm-dd hh24:mi:ss", R"(^{Y4}-{M}-{D}\s+{H}:{MI}:{S}$)"},                           // 19
    {"yyyy-mm-dd hh24:mi", R"(^{Y4}-{M}-{D}\s+{H}:{MI}$)"},                                  // 20
    {"yyyymmdd hh24:mi:ss", R"(^{Y4}{M2}{D2}\s+{H}:{MI}:{S}$)"},                             // 21
    {"yyyy-mm-dd hh24:mi:ss.f", R"(^{Y4}-{M}-{D}\s+{H}:{MI}:{S}\.{F1}$)"},                   // 22
    {"yyyy-mm-dd hh24:mi:ss.ff", R"(^{Y4}-{M}-{D}\s+{H}:{MI}:{S}\.{F2}$)"},                  // 23
    {"yyyy-mm-dd hh24:mi:ss.fff", R"(^{Y4}-{M}-{D}\s+{H}:{MI}:{S}\.{F3}$)"},                 // 24
    {"yyyy-mm-ddThh24:mi:ss.fff", R"(^{Y4}-{M}-{D}T{H}:{MI}:{S}\.{F3}$)"},                   // 25
    {"yyyy.mm.dd hh24:mi:ss.fff", R"(^{Y4}.{M}.{D}\s+{H}:{MI}:{S}\.{F3}$)"},                 // 26
    {"yyyy mm dd hh24:mi:ss", R"(^{Y4}\s+{M}\s+{D}\s+{H}:{MI}:{S}$)"},                       // 27
    {"mm/dd/yy", R"(^{M}/{D}/{Y2}$)"},                                                       // 28
    {"yy.mm.dd", R"(^{Y2}\.{M}\.{D}$)"},                                                     // 29
    {"dd/mm/yy", R"(^{D}/{M}/{Y2}$)"},                                                       // 30
    {"dd.mm.yy", R"(^{D}\.{M}\.{Y2}$)"},                                                     // 31
    {"dd-mm-yy", R"(^{D}-{M}-{Y2}$)"},                                                       // 32
    {"dd mon yy", R"(^{D}\s+{MW}\s+{Y2}$)"},                                                 // 33
    {"mon dd, yy", R"(^{MW}\s+{D},\s+{Y2}$)"},                                               // 34
    {"mm-dd-yy", R"(^{M}-{D}-{Y2}$)"},                                                       // 35
    {"yy/mm/dd", R"(^{Y2}/{M}/{D}$)"},                                                       // 36
    {"yymmdd", R"(^{Y2}{M2}{D2}$)"},                                                         // 37
    {"yyyymm", R"(^{Y4}{M2}$)"},                                                             // 38
    {"yyyy-mm", R"(^{Y4}-{M2}$)"},                                                           // 39
    {"mm/dd/yy hh:mi:ss AM", R"(^{M}/{D}/{Y2}\s+{H}:{MI}:{S}\s+{AP}$)"},                     // 40
    {"yyyy-mm-dd", R"(^{Y4}-{M}-{D}$)"},                                                     // 41
    {"dd/mm/yyyy hh24:mi:ss", R"(^{D}/{M}/{Y4}\s+{H}:{MI}:{S}$)"},                           // 42
    {"mm.dd.yyyy hh24.mi.ss", R"(^{M}\.{D}\.{Y4}\s+{H}\.{MI}\.{S}$)"},                       // 43
    {"yyyy/mm/dd hh24:mi", R"(^{Y4}/{M}/{D}\s+{H}:{MI}$)"},                                  // 44
    {"dd/mm/yyyy hh24:mi", R"(^{D}/{M}/{Y4}\s+{H}:{MI}$)"},                                  // 45
    {"dd-mon-yy", R"(^{D}-{MW}-{Y2}$)"},                                                     // 46
    {"yyyy/mm/dd AM hh:mi:ss", R"(^{Y4}/{M}/{D}\s+{AP}\s+{H}:{MI}:{S}$)"},                   // 47
    {"yyyy-mm-dd AM hh:mi:ss", R"(^{Y4}-{M}-{D}\s+{AP}\s+{H}:{MI}:{S}$)"},                   // 48
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", R"(^{Y4}-{M}-{D}-{H}\.{MI}\.{S}\.{F6}$)"},              // 49
    {"yyyy-mm-dd hh24:mi:ss.ffffff", R"(^{Y4}-{M}-{D}\s+{H}:{MI}:{S}\.{F6}$)"},              // 50
    {"yyyy-mm-dd hh24:mi:ss.fffffff", R"(^{Y4}-{M}-{D}\s+{H}:{MI}:{S}\.{F7}$)"},             // 51
    {"yyyy-mm-dd hh24:mi:ss.fffffffff", R"(^{Y4}-{M}-{D}\s+{H}:{MI}:{S}\.{F9}$)"},           // 52
    {"yyyy-mm-dd hh24:mi:ss.fffffff TZR", R"(^{Y4}-{M}-{D}\s+{H}:{MI}:{S}\.{F7}\s+{TZ}$)"},  // 53
    {"yyyy-mm-dd hh24:mi:ss.ffffffTZR", R"(^{Y4}-{M}-{D}\s+{H}:{MI}:{S}\.{F6}{STZ}$)"},      // 54
    {"dy, dd mon yyyy", R"(^\w{3},\s+{D}\s+{MW}\s+{Y4}$)"},                                  // 55
    {"dy, dd mon yyyy hh24:mi:ss TZR",
     R"(^\w{3},\s+{D}\s+{MW}\s+{Y4}\s+{H}:{MI}:{S}\s+{TZ}$)"},  // 56
    {"dy mon dd yyyy hh24:mi:ss GMTTZR",
     R"(^\w{3}\s+{MW}\s+{D}\s+{Y4}\s+{H}:{MI}:{S}\s+(GMT){TZ}$)"},  // 57
    {"dy mon dd hh24:mi:ss TZR yyyy",
     R"(^\w{3}\s+{MW}\s+{D}\s+{H}:{MI}:{S}\s+{TZ}\s+{Y4}$)"},                       // 58
    {"ISODate", R"(^ISODATE)"},                                                     // 59
    {"yyyy-mm-dd hh24:mi:ssTZR", R"(^{Y4}-{M}-{D}\s+{H}:{MI}:{S}{STZ}$)"},          // 60
    {"yyyy-mm-dd hh24:mi:ssZ", R"(^{Y4}-{M}-{D}\s+{H}:{MI}:{S}Z$)"},                // 61
    {"yyyy-mm-ddThh24:mi:ssZ", R"(^{Y4}-{M}-{D}T{H}:{MI}:{S}Z$)"},                  // 62
    {"yyyy-mm-ddThh24:mi:ss.fffZ", R"(^{Y4}-{M}-{D}T{H}:{MI}:{S}\.{F3}Z$)"},        // 63
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ", R"(^{Y4}-{M}-{D}T{H}:{MI}:{S}\.{F6}Z$)"},     // 64
    {"yyyy-mm-ddThh24:mi:ss.ffffff", R"(^{Y4}-{M}-{D}T{H}:{MI}:{S}\.{F6}$)"},       // 65
    {"yyyy-mm-ddThh24:mi:ss", R"(^{Y4}-{M}-{D}T{H}:{MI}:{S}$)"},                    // 66
    {"yyyy-mm-ddThh24:mi:ssTZR", R"(^{Y4}-{M}-{D}T{H}:{MI}:{S}{STZ}$)"},            // 67
    {"yyyy-mm-ddThh24:mi:ss.fffTZR", R"(^{Y4}-{M}-{D}T{H}:{MI}:{S}\.{F3}{STZ}$)"},  // 68
    {"dd.mm.yyyy.", R"(^{D}\.{M}\.{Y4}\.$)"},                                       // 69
    {"dd.mm.yyyy. hh24:mi:ss", R"(^{D}\.{M}\.{Y4}\.\s+{H}:{MI}:{S}$)"},             // 70
    {"dd.mm.yyyy hh24:mi:ss", R"(^{D}\.{M}\.{Y4}\s+{H}:{MI}:{S}$)"},                // 71
    {"yyyy/mm/dd hh24:mi:ss", R"(^{Y4}/{M}/{D}\s+{H}:{MI}:{S}$)"},                  // 72
    {"mm/dd/yy hh24:mi:ss", R"(^{M}/{D}/{Y2}\s+{H}:{MI}:{S}$)"},                    // 73
    {"dd-mm-yy hh24:mi", R"(^{D}-{M}-{Y2}\s+{H}:{MI}$)"},                           // 74
    {"mm/dd/yyyy hh:mi:ss AM", R"(^{M}/{D}/{Y4}\s+{H}:{MI}:{S}\s+{AP}$)"},          // 75
    {"dd/mm/yyyy hh:mi:ss AM", R"(^{D}/{M}/{Y4}\s+{H}:{MI}:{S}\s+{AP}$)"},          // 76
    {"mm/dd/yy hh:mi AM", R"(^{M}/{D}/{Y2}\s+{H}:{MI}\s+{AP}$)"},                   // 77
    {"dd/mm/yyyy hh24.mi", R"(^{D}/{M}/{Y4}\s+{H}\.{MI}$)"},                        // 78
    {"yyyy_mm_dd_hh24:mi:ss", R"(^{Y4}_{M}_{D}_{H}:{MI}:{S}$)"},                    // 79
    {"yyyy_mm_dd hh24:mi:ss", R"(^{Y4}_{M}_{D}\s+{H}:{MI}:{S}$)"},                  // 80
    {"yyyy_mm_dd hh24_mi_ss", R"(^{Y4}_{M}_{D}\s+{H}_{MI}_{S}$)"},                  // 81
    {"yyyy:mm:dd", R"(^{Y4}:{M}:{D}$)"},                                            // 82
    {"yyyy:mm:dd hh24:mi:ss", R"(^{Y4}:{M}:{D}\s+{H}:{MI}:{S}$)"},                  // 83
    {"yyyy:mm:dd hh24:mi:ssTZR", R"(^{Y4}:{M}:{D}\s+{H}:{MI}:{S}{STZ}$)"},          // 84
    {"yyyy-mm-dd hh24:mi:ss UTC", R"(^{Y4}-{M}-{D}\s+{H}:{MI}:{S}\s+(UTC)$)"},      // 85
    {"Excel Time", R"(^0\.(\d*)$)"},                                                // 86
    {"Excel Date", R"(^(\d{1,5})$)"},                                               // 87
    {"Excel DateTime", R"(^(\d{1,5})\.(\d*)$)"},                                    // 88
};

// Expands the placeholders of one entry and lists the role of each capturing group in order.
void Expand(const char* text, std::string& pattern, std::vector<TDateGroupRole>& roles) {
  // The loop consumes one placeholder, one escaped pair or one plain character per step. It
  // appends to pattern and roles without clearing them, so the caller must pass them in empty.
  std::string_view rest(text);
  while (!rest.empty()) {
    bool expanded = false;
    // Only a '{' can start a placeholder. A '{' that begins no known placeholder, such as the one
    // in the quantifier of \w{3} or \d{1,5}, falls through and is copied as a plain character.
    if (rest[0] == '{') {
      for (const TToken& token : Tokens()) {
        size_t length = std::strlen(token.Placeholder);
        // substr clamps to the remaining length, so a tail shorter than the placeholder simply
        // compares unequal.
        if (rest.substr(0, length) == token.Placeholder) {
          pattern += token.Pattern;
          // A token adds all of its roles at once and in the order of its groups, so {TZ} appends
          // sign, hour and minute together.
          roles.insert(roles.end(), token.Roles.begin(), token.Roles.end());
          rest.remove_prefix(length);
          expanded = true;
          break;
        }
      }
    }
    if (expanded) continue;
    // The escaped pair is copied whole, so the backslash stays with its character and \( or \. is
    // never counted as a group. A lone trailing backslash falls through and is copied as a plain
    // character.
    if (rest[0] == '\\' && rest.size() > 1) {
      pattern += rest.substr(0, 2);
      rest.remove_prefix(2);
      continue;
    }
    // A literal group such as (GMT) or the spreadsheet digits: nothing to decode from it.
    if (rest[0] == '(' && !(rest.size() > 1 && rest[1] == '?'))
      roles.push_back(TDateGroupRole::None);
    // Every character not consumed above is copied unchanged. Example: "Excel DateTime",
    // ^(\d{1,5})\.(\d*)$, gets a None role at each of its two '(' and ends with roles {None,
    // None}, which matches its two groups.
    pattern += rest[0];
    rest.remove_prefix(1);
  }
}

// Lets the constructor derive the Has… flags from the roles an entry's placeholders recorded.
bool HasRole(const std::vector<TDateGroupRole>& roles, TDateGroupRole role) {
  return std::find(roles.begin(), roles.end(), role) != roles.end();
}

}  // namespace

// The index shift follows the Roles layout, so 0 is never a real group and can serve as the
// not-found result. For entry 56, "dy, dd mon yyyy hh24:mi:ss TZR", Day is group 1 and OffsetHour
// is group 8, because \w{3} opens no group.
int TDateFormatEntry::GroupOf(TDateGroupRole role) const {
  for (size_t i = 0; i < Roles.size(); ++i)
    if (Roles[i] == role) return static_cast<int>(i) + 1;
  return 0;
}

// Any mismatch between a template and its roles throws logic_error here. Because Instance builds
// the table as a function-local static, that exception leaves the first call to Instance.
TDateFormatTable::TDateFormatTable() {
  using R = TDateGroupRole;
  for (const TEntryText& text : kEntries) {
    TDateFormatEntry entry;
    entry.Format = text.Format;
    Expand(text.Template, entry.Pattern, entry.Roles);
    // The regex is compiled once, before the entry is moved into FEntries; the unique_ptr carries
    // it across the move without recompiling it.
    entry.Regex = std::make_unique<TRegex>(entry.Pattern);
    // This check keeps the role bookkeeping honest. A group that Expand counted differently from
    // the regex, or a token whose role list is out of step, would shift every later role onto the
    // wrong group, so construction stops instead.
    if (entry.Regex->GroupCount() != static_cast<int>(entry.Roles.size()))
      throw std::logic_error("Date format " + entry.Format + ": groups and roles differ");
    const auto& roles = entry.Roles;
    entry.HasTime = HasRole(roles, R::Hour);
    entry.HasAmPm = HasRole(roles, R::AmPm);
    entry.HasMonthName = HasRole(roles, R::MonthName);
    // HasOffset tests OffsetHour, the role that both offset tokens include. A format marked only
    // by a literal Z or UTC has no such group and leaves this false.
    entry.HasOffset = HasRole(roles, R::OffsetHour);
    // The weekday and UTC markers are read from the format name, not from the roles, because their
    // text either opens no group (\w{3}, Z) or opens one with the None role ((UTC), (GMT)).
    entry.HasWeekday = entry.Format.find("dy") != std::string::npos;
    // back() needs a non-empty name, which every row of kEntries has. For example,
    // "yyyy-mm-ddThh24:mi:ssZ" ends in 'Z', while entry 57 qualifies through "GMT".
    entry.IsUtc = entry.Format.back() == 'Z' || entry.Format.find("UTC") != std::string::npos ||
                  entry.Format.find("GMT") != std::string::npos;
    // Every 'f' in the name is counted: "yyyy-mm-dd hh24:mi:ss.fff" gives 3, and names without a
    // fraction give 0.
    entry.FractionDigits =
        static_cast<int>(std::count(entry.Format.begin(), entry.Format.end(), 'f'));
    // The spreadsheet and ISODate entries are recognised by an exact, case-sensitive comparison
    // with the header constants, so those constants must spell the same names as their rows in
    // kEntries.
    if (entry.Format == kExcelTime) entry.Spreadsheet = TSpreadsheetKind::Time;
    if (entry.Format == kExcelDate) entry.Spreadsheet = TSpreadsheetKind::Date;
    if (entry.Format == kExcelDateTime) entry.Spreadsheet = TSpreadsheetKind::DateTime;
    entry.IsISODate = entry.Format == kISODate;
    FEntries.push_back(std::move(entry));
  }
}

// C++ runs the static's initialisation once, even when threads race to the first call. After that,
// every caller shares the same instance, and it is never modified.
const TDateFormatTable& TDateFormatTable::Instance() {
  static const TDateFormatTable table;
  return table;
}

// The scan is linear and uses SameText, so the result is the first entry whose name matches, or -1
// if none does. The index equals the row's position in kEntries.
int TDateFormatTable::IndexOf(std::string_view format) const {
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (SameText(FEntries[i].Format, format)) return static_cast<int>(i);
  return -1;
}

// The returned pointer points into FEntries, which is filled only by the constructor, so it stays
// valid as long as the table exists.
const TDateFormatEntry* TDateFormatTable::Find(std::string_view format) const {
  int index = IndexOf(format);
  return index < 0 ? nullptr : &FEntries[static_cast<size_t>(index)];
}
