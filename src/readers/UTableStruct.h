// The field structure of one side of a conversion item: which fields are written (value index i is
// write field i), their field types and destination type texts, the date format of every date
// field, the text that stands for NULL in each field, and the numeric fields found in the data.
// The structure owns the date parser of its database kind and runs the sample-based detection of
// date formats. TDBTableStruct fills a structure from a live database.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "parsing/UFieldTypes.h"
#include "platform/UNameValueList.h"
#include "platform/UValueText.h"

class TDateFormatParser;
class TDBObjectFactory;

// Field name -> field-type code, in the order the fields were added; names compare without
// regard to case.
class TFieldTypeMap {
 public:
  void Set(const std::string& name, TFieldType type);
  // ftUnknown for a name that is not there.
  TFieldType Get(const std::string& name) const;
  bool Contains(const std::string& name) const;
  bool Empty() const { return FItems.empty(); }
  size_t Count() const { return FItems.size(); }
  void Clear() { FItems.clear(); }
  const std::vector<std::pair<std::string, TFieldType>>& Items() const { return FItems; }

 private:
  std::vector<std::pair<std::string, TFieldType>> FItems;
};

class TTableStruct {
 public:
  TTableStruct();
  virtual ~TTableStruct();
  TTableStruct(const TTableStruct&) = delete;
  TTableStruct& operator=(const TTableStruct&) = delete;

  // Empties names, load type ("Replace"), key and every list; the kind and its parser stay.
  void Clear();
  // A new kind gets its own date parser (the base parser for an empty kind).
  void SetDBKind(const std::string& kind);
  const std::string& GetDBKind() const { return FDBKind; }
  TDateFormatParser& DateParser() { return *FDateParser; }

  void SetWriteFields(const std::vector<std::string>& names) { WriteFields = names; }
  // One "name=ftType" entry per write field, for log texts.
  std::vector<std::string> GetFieldTypeNames() const;
  bool IsDateField(const std::string& name) const;
  TFieldType FieldType(const std::string& name) const { return FieldTypes.Get(name); }
  // Position among the write fields (letter case ignored), or -1.
  int IndexOfWriteField(const std::string& name) const;
  // True when some date format is "auto detect" (letter case ignored).
  bool NeedSourceSample() const;
  // For the load types Update and Upsert: raises unless the update key is one of the write fields
  // (without it every statement would change every row of the table). The message names the
  // table and the key. A key that differs from its field in letter case only takes the field's
  // spelling.
  void CheckUpdateKey();

  // Every "auto detect" date format becomes the format detected from its sample column, in the
  // destination's translation; explicit formats stay, and so does "auto detect" for a column whose
  // sample holds no value. Sample column i belongs to write field i. Fails when a field lies
  // beyond the sample.
  void ReadSourceSample(const TSampleRows& sample);
  // For script output: the date formats and numeric fields found in the sample columns of the
  // write fields. Fails when a write field lies beyond the sample.
  void ReadSourceSampleForToFile(const TSampleRows& sample);

  std::string SchemaName;
  std::string TableName;
  std::string LoadType = "Replace";
  std::string UpdateKey;
  std::vector<std::string> FieldNames;  // all fields, in result-column order
  std::vector<std::string> WriteFields;
  TNameValueList DBFieldTypes;  // field -> type text as the dictionary reports it
  TFieldTypeMap FieldTypes;
  TNameValueList DateFormats;  // field -> translated format or "auto detect"
  TNameValueList NullTexts;    // field -> the text that means NULL
  std::vector<std::string> NumericFields;

 protected:
  // The format of a column of time-of-day texts with fractions of a second, which the format
  // table has no entry for; empty when the column is something else.
  std::string TimeWithFractionFormat(const TSampleRows& sample, size_t column) const;

  std::string FDBKind;
  std::unique_ptr<TDateFormatParser> FDateParser;
};

class TDBTableStruct : public TTableStruct {
 public:
  // The factory gives the connection, the dictionary and the kind (not owned).
  void SetFactory(TDBObjectFactory* factory);
  TDBObjectFactory* Factory() const { return FFactory; }
  // Destination type texts from the dictionary, then names and types from an empty select.
  void FillStruct();
  // All field names, the write fields and the field types from the columns of a statement.
  void FetchFieldNamesAndTypes(const std::string& sql);

 private:
  TDBObjectFactory* FFactory = nullptr;
};

// The date parser of a database kind, created through the class registry; the base parser for an
// empty kind.
std::unique_ptr<TDateFormatParser> NewDateFormatParser(const std::string& kind);
