// The map texts of many-tables sessions.
// "TableMaps": one record per table pair, records joined with "|", fields with ";": included
// ("-1"/"0"), source table, destination table (or "To Be Created"). Earlier versions wrote "#"
// between fields.
// "FieldsMaps": source table name "=" field-map text, entries as a comma-separated list. A
// field-map text has one record per source column, joined with "|", fields with ";": included,
// source column, destination field, date format, flag ("-1"/"0"); the last two may be missing.
#pragma once

#include <string>
#include <vector>

#include "platform/UNameValueList.h"

// One row of the table map.
struct TItemMapItem {
  bool Include = true;
  std::string SourceItem;
  std::string DestItem;
  bool operator==(const TItemMapItem&) const = default;
};

// One record of a field-map text.
struct TFieldMapRecord {
  bool Include = false;
  std::string SourceColumn;
  std::string DestField;
  std::string DateFormat;
  bool Flag = false;
};

std::string TableMapsText(const std::vector<TItemMapItem>& items);
// Only the included records; a first field that is not a Boolean text raises EConvertError
// (an empty value is such a record).
std::vector<TItemMapItem> ParseTableMaps(const std::string& value);

std::string FieldMapText(const std::vector<TFieldMapRecord>& records);
std::vector<TFieldMapRecord> ParseFieldMap(const std::string& text);

std::string FieldsMapsText(const TNameValueList& maps);
TNameValueList ParseFieldsMaps(const std::string& value);
