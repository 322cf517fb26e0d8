// The date format parser: the vocabulary of date formats, their detection in texts and in sample
// columns, their translation into a destination database's pattern language, the clean-up of a
// date text before it is sent, and the decoding of a text into date/time parts. The base class
// serves table structures without a database kind; each destination kind derives its variant.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parsing/UDateFormatDetector.h"
#include "parsing/UDateFormatTable.h"
#include "parsing/UDateLocaleTranslator.h"
#include "platform/UDateTimeParts.h"
#include "platform/UValueText.h"

class TDateFormatParser {
 public:
  TDateFormatParser();
  explicit TDateFormatParser(const TLocaleFacts& locale);
  virtual ~TDateFormatParser();
  TDateFormatParser(const TDateFormatParser&) = delete;
  TDateFormatParser& operator=(const TDateFormatParser&) = delete;

  // The kind's own formats that RewriteSpecialValue rearranges (none for the base).
  virtual void FillSpecialFormats();
  // Rearranges the current text of a special format (nothing for the base).
  virtual void RewriteSpecialValue();
  // The kind's clean-up of the current text (nothing for the base).
  virtual void CleanValue();
  // The destination's name of a generic format (the base keeps it).
  virtual std::string TranslateFormat(std::string_view format) const;
  // The translated format of a text, the default format when it cannot be detected.
  virtual std::string DetectDBFormat(std::string_view text);
  // The pattern of the destination's string-to-date function for a configured format.
  virtual std::string GetDBFormat(std::string_view format) const;

  // "Auto Detect" followed by the translated names of the table's formats.
  const std::vector<std::string>& GetFormatList() const { return FFormatList; }
  std::string GetDefaultFormat() const;
  // The generic format of a text or "Cannot Detect"; starts the translation caches afresh.
  std::string DetectFormat(std::string_view text);

  // The translated format of a sample column; empty and N/A values are skipped. When the values
  // disagree, the first format of the table that fits every one of them is taken (a column of
  // 13/02/2024 and 01/02/2024 is day-first), else the format of one of them that the others
  // only shorten (seconds with and without fraction), else the last value decides. Falls back
  // to the default format.
  // A NULL value counts as empty.
  std::string DetectColumnFormat(const TSampleRows& rows, size_t column);
  // The same without translation and fallback (only empty values skipped): "Cannot Detect" when
  // the column is not a date column.
  std::string DetectColumnFormatRaw(const TSampleRows& rows, size_t column);
  // Whether a sample column holds a value to detect a format from (not NULL, empty or N/A). A
  // column without one says nothing about its format: its default would be a guess.
  static bool HasColumnValues(const TSampleRows& rows, size_t column);

  // The text to send to the destination for a value of a column configured with the format
  // (a translated or generic name, "detect per record", or "Auto Detect").
  std::string PrepareDateText(std::string_view text, std::string_view configuredFormat);

  // Decodes a text of the format (generic or translated name). A format that is not in the
  // table, such as "Auto Detect", decodes each text by its own detected format. Fails with
  // EConvertError when the text does not fit the format or names an impossible date.
  TDateTimeParts DecodeDateText(std::string_view text, std::string_view format);

  // Forgets which formats needed the locale's words translated (the SQL creator starts each run
  // afresh; DetectFormat does it too).
  void ClearTranslationCaches();

 protected:
  // Rebuilds the database-format map and the format list with this class's TranslateFormat and
  // fills its special formats; every derived constructor calls it once its overrides are in place.
  void BuildFormatMaps();

  // The table entry a format name stands for: a generic name, or a name of the database-format
  // map; nullptr for names such as "Auto Detect".
  const TDateFormatEntry* FindEntry(std::string_view format) const;
  int EntryIndex(const TDateFormatEntry& entry) const;
  bool IsSpecialFormat(const TDateFormatEntry* entry) const;

  // The entry that fits a normalised text: the given one when it fits, else the detected one
  // (nullptr when none). Its groups, over the same text, are then in Detector().LastMatch().
  const TDateFormatEntry* FitEntry(const TDateFormatEntry* preferred,
                                   std::string_view normalizedText);
  // Decodes a normalised text with an entry it must fit (spreadsheet and ISODate included).
  TDateTimeParts DecodeWithEntry(const TDateFormatEntry& entry, std::string_view normalizedText,
                                 std::string_view originalText);
  // The ISO date-time inside an ISODate("…") wrapper, or the text unchanged.
  static std::string UnwrapISODate(const std::string& text);

  TDateFormatDetector& Detector() { return *FDetector; }
  const TDateLocaleTranslator& Translator() const { return *FTranslator; }

  // Working fields of PrepareDateText, for the kind's hooks.
  std::string& CurrentText() { return FCurrentText; }
  const TDateFormatEntry* EffectiveEntry() const { return FEffectiveEntry; }
  bool IsPerRecord() const { return FPerRecord; }
  bool WasSpreadsheetConverted() const { return FSpreadsheetConverted; }

  // Buffers the kind's hooks reuse for every value, so that cleaning a text allocates nothing.
  std::string FWorkText;
  std::string FWorkOut;

  std::vector<std::string> FSpecialFormats;
  std::vector<const TDateFormatEntry*> FAmPmCache;
  std::vector<const TDateFormatEntry*> FMonthCache;

 private:
  struct TFormatChoice {
    std::string Configured;
    const TDateFormatEntry* Entry = nullptr;
    bool PerRecord = false;
  };
  const TFormatChoice& Choose(std::string_view configuredFormat);
  std::string DetectColumn(const std::vector<std::string_view>& values, bool translate);
  static std::vector<std::string_view> ColumnValues(const TSampleRows& rows, size_t column,
                                                    bool skipNotAvailable);

  std::unique_ptr<TDateFormatDetector> FDetector;
  std::unique_ptr<TDateLocaleTranslator> FTranslator;
  // Translated name -> table index, in the order the names were first added.
  std::vector<std::pair<std::string, int>> FDBFormats;
  std::vector<std::string> FFormatList;
  std::vector<TFormatChoice> FChoices;

  std::string FCurrentText;
  std::string FDecodeText;
  const TFormatChoice* FChoice = nullptr;
  const TDateFormatEntry* FEffectiveEntry = nullptr;
  bool FPerRecord = false;
  bool FSpreadsheetConverted = false;
};
