// The base date format parser: format maps, detection, text preparation and decoding.
#include "parsing/UDateFormatParser.h"

#include <algorithm>

#include "parsing/UDateTextDecoder.h"
#include "parsing/UDateTimeText.h"
#include "parsing/USpreadsheetDate.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"

namespace {

// Different configured formats a parser remembers the resolution of (one per date field, as a
// rule); beyond that the memory starts afresh.
constexpr size_t kMaxRememberedFormats = 64;

// Builds a text from the parts of a spreadsheet serial: the date alone for a Date kind, the time
// alone for a Time kind, otherwise date, a space and time, with three fraction digits only when
// nanoseconds are nonzero.
std::string SpreadsheetText(TSpreadsheetKind kind, const TDateTimeParts& parts) {
  std::string out;
  if (kind != TSpreadsheetKind::Time) AppendDateText(out, parts.Year, parts.Month, parts.Day);
  if (kind == TSpreadsheetKind::Date) return out;
  if (!out.empty()) out += ' ';
  AppendTimeText(out, parts.Hour, parts.Minute, parts.Second);
  if (parts.Nanosecond != 0) AppendFractionText(out, parts.Nanosecond, 3);
  return out;
}

}  // namespace

TDateFormatParser::TDateFormatParser() : TDateFormatParser(UserLocaleFacts()) {}

TDateFormatParser::TDateFormatParser(const TLocaleFacts& locale)
    : FDetector(std::make_unique<TDateFormatDetector>()),
      FTranslator(std::make_unique<TDateLocaleTranslator>(locale)) {
  // During the base constructor, virtual calls reach only the base overrides, so these maps hold
  // untranslated names until a derived constructor calls BuildFormatMaps again.
  BuildFormatMaps();
}

TDateFormatParser::~TDateFormatParser() = default;

// Derived kinds add their own formats here; with none added, IsSpecialFormat is false for every
// entry.
void TDateFormatParser::FillSpecialFormats() {}

void TDateFormatParser::RewriteSpecialValue() {}

void TDateFormatParser::CleanValue() {}

std::string TDateFormatParser::TranslateFormat(std::string_view format) const {
  return std::string(format);
}

std::string TDateFormatParser::GetDBFormat(std::string_view format) const {
  return std::string(format);
}

void TDateFormatParser::BuildFormatMaps() {
  FDBFormats.clear();
  const auto& entries = FDetector->Table().Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string name = TranslateFormat(entries[i].Format);
    auto same = std::find_if(FDBFormats.begin(), FDBFormats.end(),
                             [&](const auto& item) { return SameText(item.first, name); });
    // When two generic formats translate to the same name, the later table index wins but keeps
    // the position of the first; entries 3 and 5 sharing a name leave one pair (name, 5) where 3
    // was added.
    if (same != FDBFormats.end())
      same->second = static_cast<int>(i);  // a later format of the same name replaces the earlier
    else
      FDBFormats.emplace_back(std::move(name), static_cast<int>(i));
  }
  FSpecialFormats.clear();
  FillSpecialFormats();
  // The list always starts with Auto Detect and follows the map's order, so it holds no duplicate
  // translated names.
  FFormatList.assign(1, std::string(kAutoDetect));
  for (const auto& item : FDBFormats) FFormatList.push_back(item.first);
  // Remembered choices hold entries resolved through the old map, and FChoice points into
  // FChoices, so both are reset together.
  FChoices.clear();
  FChoice = nullptr;
}

std::string TDateFormatParser::GetDefaultFormat() const {
  // Goes through the virtual TranslateFormat, so each kind gets its own name for the default.
  return TranslateFormat("yyyy-mm-dd hh24:mi:ss");
}

std::string TDateFormatParser::DetectFormat(std::string_view text) {
  ClearTranslationCaches();
  return std::string(FDetector->Detect(text));
}

std::string TDateFormatParser::DetectDBFormat(std::string_view text) {
  std::string format = TranslateFormat(DetectFormat(text));
  // Compares in upper case, so the marker is caught whatever case a derived TranslateFormat passes
  // it through in.
  if (UpperCase(format) == "CANNOT DETECT") return GetDefaultFormat();
  return format;
}

void TDateFormatParser::ClearTranslationCaches() {
  FAmPmCache.clear();
  FMonthCache.clear();
}

// The map comes first, so a translated name resolves to the index the map kept for it; generic
// names not in the map go to the table's own lookup.
const TDateFormatEntry* TDateFormatParser::FindEntry(std::string_view format) const {
  const auto& entries = FDetector->Table().Entries();
  for (const auto& item : FDBFormats)
    if (SameText(item.first, format)) return &entries[static_cast<size_t>(item.second)];
  return FDetector->Table().Find(format);
}

int TDateFormatParser::EntryIndex(const TDateFormatEntry& entry) const {
  // Pointer arithmetic: the entry must be an element of the table's Entries, or the index is
  // meaningless.
  return static_cast<int>(&entry - FDetector->Table().Entries().data());
}

bool TDateFormatParser::IsSpecialFormat(const TDateFormatEntry* entry) const {
  return entry != nullptr && IndexOfText(FSpecialFormats, entry->Format) >= 0;
}

std::vector<std::string_view> TDateFormatParser::ColumnValues(const TSampleRows& rows,
                                                              size_t column,
                                                              bool skipNotAvailable) {
  std::vector<std::string_view> values;
  // Only the first row's width decides whether the column exists; shorter rows after it are
  // skipped one by one.
  if (rows.empty() || column >= rows.front().size()) return values;
  for (const auto& row : rows) {
    if (column >= row.size()) continue;
    // A null cell counts as empty and is skipped with the empty values.
    std::string_view value = row[column] ? std::string_view(*row[column]) : std::string_view();
    if (value.empty() || (skipNotAvailable && SameText(value, "N/A"))) continue;
    values.push_back(value);
  }
  return values;
}

std::string TDateFormatParser::DetectColumn(const std::vector<std::string_view>& values,
                                            bool translate) {
  // The last value's detection is the fallback result; it also starts the translation caches
  // afresh.
  std::string result = values.empty() ? std::string(kCannotDetect) : DetectFormat(values.back());
  std::vector<int> detected;  // the distinct formats of the values
  bool allRecognised = !values.empty();
  for (std::string_view value : values) {
    int index = FDetector->DetectIndex(value);
    // One value that no format claims ends the check, leaving the last value's detection as the
    // result.
    if (index < 0) {
      allRecognised = false;
      break;
    }
    if (std::find(detected.begin(), detected.end(), index) == detected.end())
      detected.push_back(index);
  }
  if (allRecognised && detected.size() > 1) {
    const auto& entries = FDetector->Table().Entries();
    // The values disagree. First choice: the first format that fits them all; detection takes
    // each value's first fit, so it lies at or after the latest of their detections.
    std::vector<std::string> normalized;
    normalized.reserve(values.size());
    for (std::string_view value : values)
      normalized.push_back(TDateFormatDetector::NormalizeText(value));
    // With 13/02/2024 detected day-first and 01/02/2024 detected month-first at an earlier index,
    // the search starts at the day-first entry, which fits both.
    size_t latest = static_cast<size_t>(*std::max_element(detected.begin(), detected.end()));
    bool found = false;
    for (size_t i = latest; i < entries.size() && !found; ++i) {
      found = std::all_of(normalized.begin(), normalized.end(), [&](const std::string& v) {
        return FDetector->Fits(static_cast<int>(i), v);
      });
      if (found) result = entries[i].Format;
    }
    // Next: a format that the others only shorten (seconds without their fraction, a time
    // without its offset): its pattern reads them all, as they stop early.
    for (size_t i = 0; i < detected.size() && !found; ++i) {
      // The candidate passes its own test trivially, and the first candidate in detection order
      // that every other name starts like wins.
      std::string name = TranslateFormat(entries[static_cast<size_t>(detected[i])].Format);
      found = std::all_of(detected.begin(), detected.end(), [&](int other) {
        return StartsText(TranslateFormat(entries[static_cast<size_t>(other)].Format), name);
      });
      if (found) result = entries[static_cast<size_t>(detected[i])].Format;
    }
  }
  if (!translate) return result;
  // Only the translated form falls back; DetectColumnFormatRaw returns "Cannot Detect" as it is.
  if (SameText(result, kCannotDetect)) return GetDefaultFormat();
  return TranslateFormat(result);
}

std::string TDateFormatParser::DetectColumnFormat(const TSampleRows& rows, size_t column) {
  return DetectColumn(ColumnValues(rows, column, true), true);
}

std::string TDateFormatParser::DetectColumnFormatRaw(const TSampleRows& rows, size_t column) {
  return DetectColumn(ColumnValues(rows, column, false), false);
}

bool TDateFormatParser::HasColumnValues(const TSampleRows& rows, size_t column) {
  return !ColumnValues(rows, column, true).empty();
}

const TDateFormatParser::TFormatChoice& TDateFormatParser::Choose(
    std::string_view configuredFormat) {
  // Configured strings compare exactly, so names that differ only in case are remembered
  // separately.
  for (const TFormatChoice& choice : FChoices)
    if (choice.Configured == configuredFormat) return choice;
  // Clearing makes every reference returned earlier invalid; PrepareDateText takes FChoice afresh
  // from each call.
  if (FChoices.size() >= kMaxRememberedFormats) FChoices.clear();
  TFormatChoice choice;
  choice.Configured = std::string(configuredFormat);
  choice.PerRecord = SameText(configuredFormat, kDetectPerRecord);
  // A name the table does not know, such as Auto Detect, leaves Entry null; PrepareDateText then
  // neither rewrites nor converts, and only CleanValue runs.
  if (!choice.PerRecord) choice.Entry = FindEntry(configuredFormat);
  FChoices.push_back(std::move(choice));
  return FChoices.back();
}

std::string TDateFormatParser::PrepareDateText(std::string_view text,
                                               std::string_view configuredFormat) {
  // Texts that are empty, or empty once trimmed and unquoted, return before the working fields are
  // reset and before any hook runs.
  if (text.empty()) return {};
  FCurrentText.assign(text);
  TDateFormatDetector::TrimAndUnquoteInPlace(FCurrentText);
  if (FCurrentText.empty()) return {};
  FChoice = &Choose(configuredFormat);
  FPerRecord = FChoice->PerRecord;
  FSpreadsheetConverted = false;
  FEffectiveEntry = FChoice->Entry;
  if (FPerRecord) {
    // Per-record detection sees the trimmed, unquoted text; DetectIndex applies the upper-casing
    // itself.
    int index = FDetector->DetectIndex(FCurrentText);
    FEffectiveEntry =
        index < 0 ? nullptr : &FDetector->Table().Entries()[static_cast<size_t>(index)];
  }
  // A special format takes precedence over spreadsheet conversion, even when its entry is a
  // spreadsheet kind.
  if (IsSpecialFormat(FEffectiveEntry)) {
    RewriteSpecialValue();
  } else if (FEffectiveEntry != nullptr && FEffectiveEntry->Spreadsheet != TSpreadsheetKind::None) {
    FCurrentText =
        SpreadsheetText(FEffectiveEntry->Spreadsheet, SpreadsheetSerialToParts(FCurrentText));
    // This flag tells the CleanValue of a kind that the text now comes from a serial number and
    // not from the source.
    FSpreadsheetConverted = true;
  }
  CleanValue();
  return FCurrentText;
}

const TDateFormatEntry* TDateFormatParser::FitEntry(const TDateFormatEntry* preferred,
                                                    std::string_view normalizedText) {
  // The preferred entry must be a table element because of EntryIndex; LastMatch holds the groups
  // of whichever of Fits or DetectIndex ran last.
  if (preferred != nullptr && FDetector->Fits(EntryIndex(*preferred), normalizedText))
    return preferred;
  int index = FDetector->DetectIndex(normalizedText);
  if (index < 0) return nullptr;
  return &FDetector->Table().Entries()[static_cast<size_t>(index)];
}

std::string TDateFormatParser::UnwrapISODate(const std::string& text) {
  size_t start = PosText("ISODate(\"", text);
  if (start == std::string::npos) return text;
  // Skips the nine characters of the ISODate(" opening; ISODate("2024-01-02T03:04:05Z") gives
  // 2024-01-02T03:04:05Z, and a text without the closing quote and parenthesis stays unchanged.
  start += 9;
  size_t end = text.find("\")", start);
  if (end == std::string::npos) return text;
  return text.substr(start, end - start);
}

TDateTimeParts TDateFormatParser::DecodeWithEntry(const TDateFormatEntry& entry,
                                                  std::string_view normalizedText,
                                                  std::string_view originalText) {
  if (entry.Spreadsheet != TSpreadsheetKind::None) {
    TDateTimeParts parts = SpreadsheetSerialToParts(normalizedText);
    // A Date kind drops the serial's time of day; a Time kind puts its time on 1900-01-01.
    if (entry.Spreadsheet == TSpreadsheetKind::Date) {
      parts.Hour = parts.Minute = parts.Second = parts.Nanosecond = parts.FractionDigits = 0;
    } else if (entry.Spreadsheet == TSpreadsheetKind::Time) {
      parts.Year = 1900;
      parts.Month = parts.Day = 1;
    }
    return parts;
  }
  if (entry.IsISODate) {
    std::string inner = UnwrapISODate(std::string(normalizedText));
    // An unchanged length means nothing was unwrapped. The inner text must detect as a plain
    // format, so nested ISODate wrappers and serial numbers are rejected and the recursion goes
    // only one level deep.
    int index = inner.size() == normalizedText.size() ? -1 : FDetector->DetectIndex(inner);
    const auto& entries = FDetector->Table().Entries();
    if (index < 0 || entries[static_cast<size_t>(index)].IsISODate ||
        entries[static_cast<size_t>(index)].Spreadsheet != TSpreadsheetKind::None)
      throw EConvertError("'" + std::string(originalText) + "' is not a valid ISODate");
    return DecodeWithEntry(entries[static_cast<size_t>(index)], inner, originalText);
  }
  if (FDetector->Fits(EntryIndex(entry), normalizedText))
    return DecodeMatchedDate(entry, FDetector->LastMatch(), *FTranslator);
  // A destination name can stand for several formats ("ss.f", "ss.ff" and "ss.fff" are all
  // SS.MS for PostgreSQL): a text of any of them is a text of that name.
  std::string name = TranslateFormat(entry.Format);
  const auto& entries = FDetector->Table().Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    // Skips the entry itself, which has already failed, and any entry whose translated name
    // differs.
    if (&entries[i] == &entry || !SameText(TranslateFormat(entries[i].Format), name)) continue;
    if (FDetector->Fits(static_cast<int>(i), normalizedText))
      return DecodeMatchedDate(entries[i], FDetector->LastMatch(), *FTranslator);
  }
  // A text that stops early, as the destination reads it: a date without its time, a time
  // without its offset.
  int own = FDetector->DetectIndex(normalizedText);
  if (own >= 0 && StartsText(TranslateFormat(entries[static_cast<size_t>(own)].Format), name) &&
      FDetector->Fits(own, normalizedText))
    return DecodeMatchedDate(entries[static_cast<size_t>(own)], FDetector->LastMatch(),
                             *FTranslator);
  throw EConvertError("'" + std::string(originalText) + "' does not match the date format " + name);
}

TDateTimeParts TDateFormatParser::DecodeDateText(std::string_view text, std::string_view format) {
  std::string& normalized = FDecodeText;
  normalized.assign(text);
  TDateFormatDetector::NormalizeInPlace(normalized);
  // Both "detect per record" and names the table does not know, such as Auto Detect, detect a
  // format for each text.
  const TDateFormatEntry* entry = SameText(format, kDetectPerRecord) ? nullptr : FindEntry(format);
  if (entry == nullptr) {
    int index = FDetector->DetectIndex(normalized);
    if (index < 0) throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
    entry = &FDetector->Table().Entries()[static_cast<size_t>(index)];
  }
  return DecodeWithEntry(*entry, normalized, text);
}
