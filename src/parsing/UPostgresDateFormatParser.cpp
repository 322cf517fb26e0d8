// PostgreSQL format translation and date text clean-up for to_timestamp.
#include "parsing/UPostgresDateFormatParser.h"

#include "parsing/UDateTimeText.h"
#include "platform/UStrings.h"

namespace {

// Replaces every run of exactly n "f" by the replacement, as a non-overlapping left-to-right scan.
std::string ReplaceFractionRuns(const std::string& text, size_t n, std::string_view replacement) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // Any n consecutive "f" at a position are replaced; otherwise one character is copied and the
    // scan moves on.
    if (text.compare(i, n, std::string(n, 'f')) == 0) {
      out += replacement;
      i += n;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// TZR is read by to_timestamp as hours and minutes of the offset.
std::string OffsetPattern(std::string pattern) {
  return ReplaceAll(std::move(pattern), "TZR", "TZH:TZM");
}

// The value of a run of digits the pattern matched.
int Digits(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Indexed by month − 1, so MonthNumberOf's 1…12 maps straight onto the abbreviations to_timestamp
// reads.
const char* const kMonthAbbreviations[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

TPostgresDateFormatParser::TPostgresDateFormatParser()
    : TPostgresDateFormatParser(UserLocaleFacts()) {}

TPostgresDateFormatParser::TPostgresDateFormatParser(const TLocaleFacts& locale)
    : TDateFormatParser(locale) {
  // Runs once the object is of this class, so virtual calls made from here reach this class's
  // overrides.
  BuildFormatMaps();
}

std::string TPostgresDateFormatParser::TranslateFormat(std::string_view format) const {
  std::string text(format);
  // Longest runs go first, so "ffffff" becomes "US" at n = 6 before n = 3 could split it into
  // "MSMS".
  for (size_t n = 12; n > 0; --n) text = ReplaceFractionRuns(text, n, n < 4 ? "MS" : "US");
  // "TZ" and "Time" are lowered so that the T quoting skips them; UpperCase restores them. For
  // example, "yyyy-mm-ddThh24:mi:ss.fffTZR" ends as YYYY-MM-DD"T"HH24:MI:SS.MSTZR.
  text = ReplaceAll(ReplaceAll(std::move(text), "TZ", "tz"), "Time", "time");
  if (!ContainsText(format, "DETECT")) {
    std::string quoted;
    bool inQuotes = false;
    for (char c : text) {
      // A double quote toggles quoting, so a T already inside quotes is copied as it is.
      if (c == '"') inQuotes = !inQuotes;
      if (c == 'T' && !inQuotes)
        quoted += "\"T\"";
      else
        quoted += c;
    }
    text = std::move(quoted);
  }
  return UpperCase(text);
}

// Formats without an entry are translated as written. Per-record and ISODate formats get
// kIsoPattern, because CleanValue rewrites their values to that ISO shape.
std::string TPostgresDateFormatParser::GetDBFormat(std::string_view format) const {
  if (SameText(format, kDetectPerRecord)) return std::string(kIsoPattern);
  const TDateFormatEntry* entry = FindEntry(format);
  if (entry == nullptr) return OffsetPattern(TranslateFormat(format));
  if (entry->IsISODate) return std::string(kIsoPattern);
  switch (entry->Spreadsheet) {
    case TSpreadsheetKind::DateTime:
      return "YYYY-MM-DD HH24:MI:SS.MS";
    case TSpreadsheetKind::Date:
      return "YYYY-MM-DD";
    case TSpreadsheetKind::Time:
      return "HH24:MI:SS.MS";
    case TSpreadsheetKind::None:
      break;
  }
  return OffsetPattern(TranslateFormat(entry->Format));
}

void TPostgresDateFormatParser::CleanValue() {
  const TDateFormatEntry* entry = EffectiveEntry();
  if (IsPerRecord() || (entry != nullptr && entry->IsISODate)) {
    WriteIsoText();
    return;
  }
  if (entry == nullptr || WasSpreadsheetConverted()) return;
  // RewriteParts also cuts long fractions. The plain cut runs only when no offset, month name or
  // AM/PM word needs rewriting.
  if (entry->HasOffset || entry->HasMonthName || entry->HasAmPm)
    RewriteParts(*entry);
  else if (entry->FractionDigits > 3)
    CutLongFractions();
}

void TPostgresDateFormatParser::RewriteParts(const TDateFormatEntry& effective) {
  // FWorkText and FWorkOut are members reused for every value, so their capacity carries over
  // between values.
  std::string& text = FWorkText;
  text.assign(CurrentText());
  TDateFormatDetector::NormalizeInPlace(text);
  const TDateFormatEntry* entry = FitEntry(&effective, text);
  if (entry == nullptr) return;  // to_timestamp reports what it cannot read
  const TRegexMatch& match = Detector().LastMatch();
  std::string& out = FWorkOut;
  out.clear();
  size_t copied = 0;
  // Copies the untouched text since the last cut, then the replacement. It relies on the spans
  // coming in left-to-right order.
  auto replace = [&](size_t start, size_t end, std::string_view with) {
    out.append(text, copied, start - copied);
    out += with;
    copied = end;
  };
  using R = TDateGroupRole;
  // Roles[i] describes capture group i + 1.
  for (size_t i = 0; i < entry->Roles.size(); ++i) {
    int group = static_cast<int>(i) + 1;
    if (!match.GroupMatched(group)) continue;
    size_t start = match.GroupStart(group);
    size_t end = match.GroupEnd(group);
    switch (entry->Roles[i]) {
      case R::MonthName: {
        int month = Translator().MonthNumberOf(match.Group(group));
        if (month > 0) replace(start, end, kMonthAbbreviations[month - 1]);
        break;
      }
      case R::AmPm: {
        int amPm = Translator().AmPmOf(match.Group(group));
        if (amPm > 0) replace(start, end, amPm == 1 ? "AM" : "PM");
        break;
      }
      case R::Fraction:
        // The fraction is cut, not rounded: "1234567" becomes "123456".
        if (end - start > 6) replace(start, end, match.Group(group).substr(0, 6));
        break;
      case R::OffsetSign: {
        // Sign, hours, optional colon and minutes become +hh:mm (-00:30 keeps its sign), which
        // TZH:TZM reads.
        int hourGroup = group + 1;
        int minuteGroup = group + 2;
        size_t offsetEnd = match.GroupEnd(hourGroup);
        int minutes = 0;
        if (match.GroupMatched(minuteGroup)) {
          offsetEnd = match.GroupEnd(minuteGroup);
          minutes = Digits(match.Group(minuteGroup));
        } else if (offsetEnd < text.size() && text[offsetEnd] == ':') {
          ++offsetEnd;
        }
        // For example, "+01" without minutes gives 60, written as "+01:00"; "-05:30" gives 330,
        // written as "-05:30".
        int offset = Digits(match.Group(hourGroup)) * 60 + minutes;
        // The offset is cut out with an empty replacement, and its normalized form is appended
        // directly to out.
        replace(start, offsetEnd, "");
        AppendOffsetText(out, match.Group(group) == "-" ? -offset : offset);
        break;
      }
      default:
        break;
    }
  }
  out.append(text, copied, std::string::npos);
  // The swap leaves the previous text's buffer in FWorkOut for the next value.
  CurrentText().swap(out);
}

void TPostgresDateFormatParser::CutLongFractions() { CutFractionsToMicroseconds(CurrentText()); }

void TPostgresDateFormatParser::WriteIsoText() {
  std::string& text = FWorkText;
  text.assign(CurrentText());
  TDateFormatDetector::NormalizeInPlace(text);
  const TDateFormatEntry* entry = EffectiveEntry();
  // An ISODate wrapper, or a spreadsheet conversion, clears the entry so that FitEntry looks for
  // the shape of the text as it is now.
  if (entry != nullptr && entry->IsISODate) {
    text = UnwrapISODate(text);
    entry = nullptr;
  } else if (WasSpreadsheetConverted()) {
    entry = nullptr;  // the text is now a date text of its own shape
  }
  entry = FitEntry(entry, text);
  // An entry that is still ISODate means unwrapping gave no other shape, and the text is left
  // unchanged.
  if (entry == nullptr || entry->IsISODate) return;  // to_timestamp reports what it cannot read
  TDateTimeParts parts = DecodeWithEntry(*entry, text, CurrentText());
  std::string& out = FWorkOut;
  out.clear();
  AppendDateText(out, parts.Year, parts.Month, parts.Day);
  out += 'T';
  AppendTimeText(out, parts.Hour, parts.Minute, parts.Second);
  // Always six fraction digits and a "T" separator, to match kIsoPattern. The offset is added only
  // when the parts carry one. For example, "2023-12-25 10:00:00" with zero nanoseconds becomes
  // "2023-12-25T10:00:00.000000".
  AppendFractionText(out, parts.Nanosecond, 6);
  if (parts.HasOffset) AppendOffsetText(out, parts.OffsetMinutes);
  CurrentText().swap(out);
}
