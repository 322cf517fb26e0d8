// The SQL creator: turns the destination's table structure into the statements that write rows
// (insert, update, upsert, truncate, delete) and turns one value text into what those statements
// need: a parameter expression (with the destination's string-to-date function for date fields),
// the value written inline as SQL, a number text, a prepared date text or decoded date parts.
// Value index i always means write field i of the structure.
// The statements are built in USqlCreator.cpp, the values encoded in USqlCreatorValues.cpp.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "parsing/UFieldTypes.h"
#include "parsing/UNumberFormatParser.h"
#include "platform/UDateTimeParts.h"
#include "platform/UValueText.h"
#include "writers/USqlTemplate.h"

class TDBHelper;
class TTableStruct;
class TFieldTypeMap;

// What a value becomes in a statement: NULL, a text (quoted when written inline), a number or
// truth value (bare when written inline), or a binary value (hexadecimal digits or the value's
// own bytes, see BinaryValueBytes).
enum class TSqlValueKind { Null, Text, Bare, Bytes };

class TSqlCreator {
 public:
  TSqlCreator();
  virtual ~TSqlCreator();
  TSqlCreator(const TSqlCreator&) = delete;
  TSqlCreator& operator=(const TSqlCreator&) = delete;

  // Attaches the destination structure (not owned) and creates the dialect helper of its kind.
  void SetTableStruct(TTableStruct* tableStruct);
  TTableStruct* GetTableStruct() const { return FTableStruct; }

  // Forgets the date parser's translation caches, then builds parameter names, classifies the
  // fields, resets the number kinds and builds the parameter expressions.
  void Prepare();

  // Prepare, then the statement of the load type: update, upsert, or (anything else) insert.
  std::string WriteSql();
  std::string InsertSql();
  // Prepare, then the insert with a bare ":name" for every value.
  std::string InsertParamSql();
  std::string UpdateSql();
  std::string UpsertSql();
  std::string TruncateSql() const;
  std::string DeleteSql() const;
  // Selects the written fields of the table and no row: fails when the table lacks one of them.
  std::string FieldsCheckSql();

  // The same statements as templates for writing values inline (Prepare first).
  TSqlTemplate WriteTemplate();
  TSqlTemplate InsertTemplate();
  TSqlTemplate UpdateTemplate();

  // The statement with value index's expression given the value written inline: NULL, NULL
  // markers and null texts become null, numbers and truth values bare, texts and dates quoted
  // (a text needs nothing but its single quotes doubled), binary values as byte literals; a text
  // holding U+0000 is refused (EConvertError), never cut. The
  // expression is found as a parameter of the statement, never inside a string literal and never
  // as the start of a longer parameter name.
  virtual std::string ReplaceParamWithValue(const std::string& statement, int index,
                                            const TValueText& value);
  // Appends what ReplaceParamWithValue puts in place of value index's expression.
  void AppendValueSql(std::string& out, int index, const TValueText& value);
  // The value as the strategies with values written inline or bound to a multi-row insert take
  // it, by the rules of ReplaceParamWithValue: its kind, and its text in text.
  TSqlValueKind ConvertValue(int index, const TValueText& value, std::string& text);

  // The number text of a value; the first value of a column that reaches here fixes its kind.
  std::string ParseNumber(int index, std::string_view text, std::string_view target);
  // The same into out, whose storage is used again (a plain number costs no allocation).
  void AssignNumber(int index, std::string_view text, std::string_view target, std::string& out);
  // The date text to send for a value of the field, by its configured format.
  std::string PrepareDate(const std::string& fieldName, std::string_view text);
  // The same by value index, also cut to the microseconds the field's pattern reads.
  std::string PrepareDateValue(int index, std::string_view text);
  // The text a date value is sent as: prepared for the field's pattern, or, for a field whose
  // format no sample settled, its ISO text (IsoDateText).
  std::string DateValueText(int index, std::string_view text);
  // The ISO text of a date value: a text in the shape the database reader gives stays as it is
  // (fractions cut to microseconds for PostgreSQL), so the server reads its fraction and offset
  // exactly; any other shape is decoded by the field's format (or the one detected from the
  // value) and written in the shape of the field's type. Raises for a text that is no date.
  std::string IsoDateText(int index, std::string_view text);
  // The same into out, whose storage is used again (an ISO text costs no allocation).
  void AssignIsoDateText(int index, std::string_view text, std::string& out);
  // The parts of a date text: by the field's format, or the format detected from the first value.
  TDateTimeParts DecodeDate(int index, std::string_view text);
  // The field has a null text and the value equals it (letter case ignored).
  bool IsNullMarker(const std::string& fieldName, const TValueText& text) const;
  // The same for the write field at index, by the null text read when the creator was prepared
  // (no lookup by name: this runs for every value of a load).
  bool IsNullMarkerOf(int index, std::string_view text) const {
    return IsNullMarkerAt(Field(index), text);
  }
  // True for the texts that mean no date: empty, "-", "--", "null", "N/A" (letter case ignored),
  // "(null)" and the zero dates "0000-00-00 00:00:00.0" and their kin; with the null rules on
  // (config.ini [DBImport] NullTexts=1) also the null dates 1899-12-31 and 1900-01-01, alone or
  // at midnight.
  static bool IsNullDateText(std::string_view text);

  bool IsDateField(const std::string& fieldName) const;
  bool IsNumericField(const std::string& fieldName) const;
  bool IsLobField(const std::string& fieldName) const;
  bool HasLobFields() const { return !FLobFields.empty(); }
  bool HasBinaryLob() const { return FHasBinaryLob; }
  // Some write field's destination type text equals the text exactly.
  bool HasDestinationType(const std::string& typeText) const;

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  const std::string& FieldName(int index) const;
  const std::string& ParamName(int index) const;
  const std::string& ParamExpression(int index) const;
  TFieldType FieldType(int index) const;
  std::string QualifiedTableName() const;
  const TDBHelper& Helper() const;
  bool IsPostgres() const { return FIsPostgres; }

  // Asks the structure to detect date formats and numeric columns for file output.
  void ReadSampleForFile(const TSampleRows& sample);
  // The numeric fields become the names whose type is numeric.
  void SetNumericFieldsFromTypes(const TFieldTypeMap& types);

 private:
  struct TWriteField {
    std::string Name;
    std::string ParamName;
    std::string DestType;
    TFieldType Type = ftUnknown;
    bool IsDate = false;
    bool IsNumeric = false;
    bool IsLob = false;
    bool IsBinary = false;
    std::string DateFormat;
    std::string ExprPrefix;  // the parameter expression is prefix + ":" + name + suffix
    std::string ExprSuffix;
    std::string Expression;
    bool CutMicroseconds = false;
    bool SendsIsoDate = false;  // a date field without a settled format: values as ISO texts
    bool HasNullText = false;
    std::string NullText;
    TNumberFormat NumberKind = nfUndefined;
  };

  void BuildParamNames();
  void ClassifyFields();
  void BuildParamExpressions();
  void BuildExpression(TWriteField& field);
  const TWriteField& Field(int index) const;
  TWriteField& Field(int index);
  bool IsNullMarkerAt(const TWriteField& field, std::string_view text) const;
  // Appends the value's SQL inside its expression; false when the whole expression is to give
  // way to null (a date field's null).
  bool AppendBareValue(std::string& out, int index, const TValueText& value);
  // The number text of a numeric field's value; isNull for the texts that stand for no number.
  std::string NumberText(int index, std::string_view text, bool& isNull);
  // "True"/"False" for PostgreSQL, 1/0 elsewhere.
  std::string BooleanText(int index, std::string_view text);
  void AppendBinaryValue(std::string& out, std::string_view text) const;

  std::string InsertSqlWith(const std::vector<std::string>& expressions) const;
  std::string UpdateSqlWith(const std::vector<std::string>& expressions) const;
  std::string UpsertSqlWith(const std::vector<std::string>& expressions) const;
  std::vector<std::string> Expressions() const;
  std::string LoadTypeLower() const;

  TTableStruct* FTableStruct = nullptr;  // not owned
  std::unique_ptr<TDBHelper> FHelper;
  TNumberFormatParser FNumberParser;
  bool FIsPostgres = false;
  std::vector<TWriteField> FFields;
  std::vector<std::string> FDateFields, FNumericFields, FLobFields;
  std::vector<std::string> FNumericFieldsFromTypes;
  bool FHasBinaryLob = false;
  std::string FValueText;  // reused for every value written inline
};
