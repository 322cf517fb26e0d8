// One destination of a conversion (a table on the target database) with the destination fields
// that receive the selected source columns, their date formats and NULLIF texts. TDestOptions holds
// what does not depend on the kind of destination; the table kind derives from it.
#pragma once

#include <string>
#include <vector>

#include "platform/UNameValueList.h"
#include "sessions/UDataConvertModel.h"

class TDataWriter;

// One destination field as the field map gives it.
struct TDestItemInfo {
  std::string Name;
  std::string DateFormat;
  std::string NullIf;
  bool Flag = false;
};

class TDestOptions : public TDataConvertModel {
 public:
  TDestOptions();
  ~TDestOptions() override;

  // Compares the destination fields, date formats and NULLIF texts.
  bool SameAs(const TDataConvertModel& other) const override;

  virtual void CreateWriters() = 0;
  virtual void FreeWriters();
  // Chooses and prepares the writer of the current destination.
  virtual void PrepareWriter() = 0;
  // False when the destination only receives structure.
  virtual bool WritesData() const { return true; }
  virtual std::string DescribeTarget() const = 0;
  virtual std::string TargetName() const = 0;
  // Every field of the destination, date and time fields with "auto detect".
  virtual void SelectAllFields() = 0;

  // Whether a destination field is of a date or time type (the date-format matcher's answer).
  virtual bool IsDateField(const std::string& name) const { return false; }

  void ClearFields();
  // Appends a field; its date format is kept only for a date or time field.
  void AddField(const TDestItemInfo& info);
  // Appends a field as a session file gives it.
  void AddFieldAsIs(const TDestItemInfo& info);
  int FieldCount() const { return static_cast<int>(DestFieldNames.size()); }
  std::string FieldName(int index) const;
  // Empty when the field has none.
  std::string FieldDateFormat(int index) const;
  std::string FieldNullIf(int index) const;
  bool FieldFlag(int index) const;

  static constexpr const char* AutoDetect = "auto detect";

  std::vector<std::string> DestFieldNames;
  TNameValueList DateFormats;
  TNameValueList NullIfs;
  std::vector<std::string> FlaggedFields;
  TDataWriter* Writer = nullptr;  // chosen by PrepareWriter; not owned when it is the subclass's

  // Several sources go into this destination (a similar-tables session): it is prepared before
  // the first item only and finished after the last item only.
  bool IsSharedTarget = false;
  bool IsFirstItem = true;
  bool IsLastItem = true;
};
