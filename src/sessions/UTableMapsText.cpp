// Writing and parsing the map texts of many-tables sessions.
#include "sessions/UTableMapsText.h"

#include "platform/UStrings.h"
#include "sessions/UDelimitedText.h"

namespace {

// Values of earlier versions separate fields with "#".
std::string WithFieldSeparators(const std::string& value) {
  if (value.find(';') != std::string::npos) return value;
  return ReplaceAll(value, "#", ";");
}

std::string Field(const std::vector<std::string>& parts, size_t index) {
  return index < parts.size() ? parts[index] : std::string();
}

// The table name in front of a field map's "=": in double quotes when it holds "=" itself, a
// double quote or a blank at either end.
std::string FieldsMapName(const std::string& name) {
  bool quote = name.find_first_of("=\"") != std::string::npos ||
               (!name.empty() && (static_cast<unsigned char>(name.front()) <= ' ' ||
                                  static_cast<unsigned char>(name.back()) <= ' '));
  return quote ? '"' + ReplaceAll(name, "\"", "\"\"") + '"' : name;
}

}  // namespace

std::string TableMapsText(const std::vector<TItemMapItem>& items) {
  std::vector<std::string> records;
  for (const TItemMapItem& item : items)
    records.push_back(
        JoinRecordFields({BoolRecordText(item.Include), item.SourceItem, item.DestItem}, ';'));
  return JoinText(records, "|");
}

std::vector<TItemMapItem> ParseTableMaps(const std::string& value) {
  std::string text = WithFieldSeparators(TrimBlanks(value));
  std::vector<std::vector<std::string>> records = ParseRecords(text, '|', ';');
  if (records.empty()) records.push_back({});
  std::vector<TItemMapItem> items;
  for (const std::vector<std::string>& parts : records) {
    if (!StrToBool(Field(parts, 0))) continue;
    items.push_back(TItemMapItem{true, Field(parts, 1), Field(parts, 2)});
  }
  return items;
}

std::string FieldMapText(const std::vector<TFieldMapRecord>& records) {
  std::vector<std::string> texts;
  for (const TFieldMapRecord& r : records)
    texts.push_back(JoinRecordFields({BoolRecordText(r.Include), r.SourceColumn, r.DestField,
                                      r.DateFormat, BoolRecordText(r.Flag)},
                                     ';'));
  return JoinText(texts, "|");
}

std::vector<TFieldMapRecord> ParseFieldMap(const std::string& text) {
  std::vector<TFieldMapRecord> records;
  for (const std::vector<std::string>& parts :
       ParseRecords(WithFieldSeparators(TrimBlanks(text)), '|', ';')) {
    TFieldMapRecord r;
    r.Include = StrToBool(Field(parts, 0));
    r.SourceColumn = Field(parts, 1);
    r.DestField = Field(parts, 2);
    r.DateFormat = Field(parts, 3);
    std::string flag = Field(parts, 4);
    r.Flag = !flag.empty() && StrToBool(flag);
    records.push_back(r);
  }
  return records;
}

std::string FieldsMapsText(const TNameValueList& maps) {
  std::vector<std::string> entries;
  for (const auto& [name, text] : maps) entries.push_back(FieldsMapName(name) + "=" + text);
  return CommaText(entries);
}

TNameValueList ParseFieldsMaps(const std::string& value) {
  TNameValueList maps;
  // Quoted entries keep the commas inside them (a date format such as "mon dd, yyyy").
  for (const std::string& entry : ParseCommaText(WithFieldSeparators(value))) {
    if (entry.empty()) continue;
    if (entry.front() == '"') {
      // A quoted table name: up to its lone closing quote, then "=" and the field map.
      std::string name;
      size_t equals = entry.find('=', ReadQuoted(entry, 0, name));
      maps.Add(name, equals == std::string::npos ? "" : entry.substr(equals + 1));
      continue;
    }
    size_t equals = entry.find('=');
    if (equals == std::string::npos)
      maps.Add(entry, "");
    else
      maps.Add(entry.substr(0, equals), entry.substr(equals + 1));
  }
  return maps;
}
