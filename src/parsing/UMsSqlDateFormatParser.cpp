// SQL Server format naming and date text rearrangement.
#include "parsing/UMsSqlDateFormatParser.h"

#include <algorithm>

#include "parsing/UDateTimeText.h"
#include "platform/UStrings.h"

namespace {

// Linear search by pointer identity. An entry is pushed into a cache at most once, so these lists
// stay short.
bool InCache(const std::vector<const TDateFormatEntry*>& cache, const TDateFormatEntry* entry) {
  return std::find(cache.begin(), cache.end(), entry) != cache.end();
}

// Acts only when the text ends with the word. It then cuts the text at the position PosText
// reports for the word and drops the blanks left before it.
void CutFrom(std::string& text, std::string_view word) {
  if (EndsText(word, text)) text = TrimRightBlanks(text.substr(0, PosText(word, text)));
}

}  // namespace

// Delegates with the user's locale facts, read at construction time.
TMsSqlDateFormatParser::TMsSqlDateFormatParser() : TMsSqlDateFormatParser(UserLocaleFacts()) {}

TMsSqlDateFormatParser::TMsSqlDateFormatParser(const TLocaleFacts& locale)
    : TDateFormatParser(locale) {
  // Runs once the object is of this class, so virtual functions called from here dispatch to this
  // class's overrides, such as TranslateFormat.
  BuildFormatMaps();
}

// Order matters: "hh24" is replaced before every "f". So "dd mon yyyy hh24:mi:ss:fff" becomes "dd
// mon yyyy hh:mi:ss:nnn".
std::string TMsSqlDateFormatParser::TranslateFormat(std::string_view format) const {
  return ReplaceAll(ReplaceAll(std::string(format), "hh24", "hh"), "f", "n");
}

// CleanValue leaves a value of any format in this list untouched. Values of these formats are
// rearranged by RewriteSpecialValue instead.
void TMsSqlDateFormatParser::FillSpecialFormats() {
  FSpecialFormats = {
      "dd/mm/yyyy",
      "dd.mm.yyyy",
      "dd-mm-yyyy",
      "dd.mm.yyyy.",
      "yy.mm.dd",
      "yy/mm/dd",
      "dd/mm/yy",
      "dd.mm.yy",
      "dd-mm-yy",
      "mm/dd/yy",
      "mm-dd-yy",
      "mm.dd.yyyy hh24.mi.ss",
      "dd.mm.yyyy hh24:mi:ss",
      "yyyy_mm_dd_hh24:mi:ss",
      "yyyy_mm_dd hh24:mi:ss",
      "yyyy_mm_dd hh24_mi_ss",
      "yyyy mm dd hh24:mi:ss",
      "dd.mm.yyyy. hh24:mi:ss",
      "dd/mm/yyyy hh24.mi",
      "dd-mm-yy hh24:mi",
      "yyyymmddhh24miss",
      "yyyymm",
      "yyyy-mm",
      "yyyy:mm:dd",
      "yyyy:mm:dd hh24:mi:ss",
      "yyyy:mm:dd hh24:mi:ssTZR",
      "yyyy-mm-dd-hh24.mi.ss.ffffff",
      "yyyy/mm/dd AM hh:mi:ss",
      "dd/mm/yyyy hh:mi:ss AM",
      "mm/dd/yy hh:mi AM",
      "mm/dd/yy hh:mi:ss AM",
      "mm/dd/yy hh24:mi:ss",
      "dd mon yy",
      "dd-mon-yy",
      "dd mon yyyy",
      "dd mon yyyy hh24:mi:ss:fff",
      "dy, dd mon yyyy",
      "dy, dd mon yyyy hh24:mi:ss TZR",
      "dy mon dd yyyy hh24:mi:ss GMTTZR",
      "dy mon dd hh24:mi:ss TZR yyyy",
      "dd/mon/yyyy:hh24:mi:ss TZR",
      "yyyy-mm-dd hh24:mi:ss UTC",
  };
}

// Works on a normalized copy. DecodeWithEntry receives both the copy and the original text. For
// example, "25.12.2023 14:30:05" under "dd.mm.yyyy hh24:mi:ss" becomes "2023-12-25 14:30:05".
void TMsSqlDateFormatParser::RewriteSpecialValue() {
  std::string text = CurrentText();
  TDateFormatDetector::NormalizeInPlace(text);
  const TDateFormatEntry* entry = FitEntry(EffectiveEntry(), text);
  // No fitting entry, a spreadsheet entry or an ISODate entry: the current text stays exactly as
  // it was.
  if (entry == nullptr || entry->Spreadsheet != TSpreadsheetKind::None || entry->IsISODate) return;
  TDateTimeParts parts = DecodeWithEntry(*entry, text, CurrentText());
  std::string out;
  AppendDateText(out, parts.Year, parts.Month, parts.Day);
  // A date-only format gets no time part at all. The fraction adds nothing when FractionDigits is
  // 0.
  if (entry->HasTime) {
    out += ' ';
    AppendTimeText(out, parts.Hour, parts.Minute, parts.Second);
    AppendFractionText(out, parts.Nanosecond, parts.FractionDigits);
  }
  CurrentText() = std::move(out);
}

// Steps run in this order: month names, AM/PM words, ISODate or offset, then GMT/UTC, then the
// weekday. Each step reads the text the earlier steps left. Spreadsheet-converted values and
// special formats are skipped.
void TMsSqlDateFormatParser::CleanValue() {
  const TDateFormatEntry* entry = EffectiveEntry();
  if (entry == nullptr || WasSpreadsheetConverted() || IsSpecialFormat(entry)) return;
  std::string& text = CurrentText();
  if (entry->HasMonthName) {
    // Once one value of an entry held a locale month name, later values of that entry are
    // translated without asking HasLocaleMonth again.
    if (InCache(FMonthCache, entry) || Translator().HasLocaleMonth(text)) {
      if (!InCache(FMonthCache, entry)) FMonthCache.push_back(entry);
      text = Translator().TranslateMonth(text);
    }
    // Runs even when no locale translation happened, turning the month name into its number.
    ReplaceMonthNames(*entry);
  }
  if (entry->HasAmPm && (InCache(FAmPmCache, entry) || Translator().HasLocaleAmPm(text))) {
    if (!InCache(FAmPmCache, entry)) FAmPmCache.push_back(entry);
    text = Translator().TranslateAmPm(text);
  }
  // After unwrapping, RemoveOffset gets nullptr, so FitEntry looks for an entry that fits the
  // unwrapped text.
  if (entry->IsISODate) {
    text = UnwrapISODate(text);
    RemoveOffset(nullptr);
  } else if (entry->HasOffset) {
    RemoveOffset(entry);
  }
  if (entry->HasOffset || entry->IsISODate || entry->IsUtc) {
    CutFrom(text, "GMT");
    CutFrom(text, "UTC");
  }
  // A format with "dy," drops everything through the first comma; otherwise everything through the
  // first blank is dropped. For example, "Mon, 25 Dec 2023" becomes "25 Dec 2023".
  if (entry->HasWeekday) {
    bool comma = entry->Format.find("dy,") != std::string::npos;
    size_t cut = text.find(comma ? ',' : ' ');
    if (cut != std::string::npos) text = TrimBlanks(text.substr(cut + 1));
  }
}

// The match spans are positions in the normalized copy, so it is the copy that is written back.
// For example, "25 Dec 2023" becomes "25 12 2023". Group 0 means the entry has no month-name
// group; month 0 means the name is unknown. In both cases the text stays unchanged.
void TMsSqlDateFormatParser::ReplaceMonthNames(const TDateFormatEntry& effective) {
  std::string text = CurrentText();
  TDateFormatDetector::NormalizeInPlace(text);
  const TDateFormatEntry* entry = FitEntry(&effective, text);
  if (entry == nullptr) return;
  int group = entry->GroupOf(TDateGroupRole::MonthName);
  if (group == 0) return;
  const TRegexMatch& match = Detector().LastMatch();
  int month = Translator().MonthNumberOf(match.Group(group));
  if (month == 0) return;
  text.replace(match.GroupStart(group), match.GroupEnd(group) - match.GroupStart(group),
               std::to_string(month));
  CurrentText() = std::move(text);
}

// The groups are the sign, then the hours at sign+1 and the minutes at sign+2. When the minutes
// group did not match, the cut ends after the hours plus one trailing colon. The blanks before the
// sign go too. For example, "Mon Dec 25 10:00:00 +05:30 2023" becomes "Mon Dec 25 10:00:00 2023".
void TMsSqlDateFormatParser::RemoveOffset(const TDateFormatEntry* preferred) {
  std::string text = CurrentText();
  TDateFormatDetector::NormalizeInPlace(text);
  const TDateFormatEntry* entry = FitEntry(preferred, text);
  if (entry == nullptr) return;
  int sign = entry->GroupOf(TDateGroupRole::OffsetSign);
  if (sign == 0) return;
  const TRegexMatch& match = Detector().LastMatch();
  size_t start = match.GroupStart(sign);
  size_t end = match.GroupMatched(sign + 2) ? match.GroupEnd(sign + 2) : match.GroupEnd(sign + 1);
  if (!match.GroupMatched(sign + 2) && end < text.size() && text[end] == ':') ++end;
  while (start > 0 && text[start - 1] == ' ') --start;
  std::string rest = text.substr(end);
  text.erase(start);
  // Puts one blank between the head and a rest that would otherwise be glued to it.
  if (!rest.empty() && rest[0] != ' ' && !text.empty()) text += ' ';
  CurrentText() = TrimBlanks(text + rest);
}
