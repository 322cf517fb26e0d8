// The kind-independent part of a conversion destination.
#include "sessions/UDestOptions.h"

#include "platform/UStrings.h"
#include "writers/UDataWriter.h"

TDestOptions::TDestOptions() = default;
TDestOptions::~TDestOptions() = default;

bool TDestOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass<TDestOptions>(*this, other);
  // The names are compared as joined texts, so their order matters. FlaggedFields and Writer take
  // no part in the comparison.
  return JoinText(DestFieldNames, "\r\n") == JoinText(o.DestFieldNames, "\r\n") &&
         DateFormats.Text() == o.DateFormats.Text() && NullIfs.Text() == o.NullIfs.Text();
}

// Only the pointer is dropped; nothing is deleted here.
void TDestOptions::FreeWriters() { Writer = nullptr; }

void TDestOptions::ClearFields() {
  DestFieldNames.clear();
  DateFormats.Clear();
  NullIfs.Clear();
  // ClearFields leaves Writer and the shared-target flags as they are.
  FlaggedFields.clear();
}

void TDestOptions::AddFieldAsIs(const TDestItemInfo& info) {
  DestFieldNames.push_back(info.Name);
  // An empty date format or NULLIF stores no entry, so the field reads back as having none.
  if (!info.DateFormat.empty()) DateFormats.SetValue(info.Name, info.DateFormat);
  if (!info.NullIf.empty()) NullIfs.SetValue(info.Name, info.NullIf);
  if (info.Flag) FlaggedFields.push_back(info.Name);
}

void TDestOptions::AddField(const TDestItemInfo& info) {
  TDestItemInfo kept = info;
  // The base IsDateField always answers false, so in the base class every date format is dropped;
  // subclasses that override IsDateField keep it for their date fields.
  if (!IsDateField(info.Name)) kept.DateFormat.clear();
  AddFieldAsIs(kept);
}

std::string TDestOptions::FieldName(int index) const {
  // An index out of range gives an empty name, and the lookups by name that follow then use that
  // empty name.
  return index >= 0 && index < FieldCount() ? DestFieldNames[index] : std::string();
}

std::string TDestOptions::FieldDateFormat(int index) const {
  return DateFormats.Value(FieldName(index));
}

std::string TDestOptions::FieldNullIf(int index) const { return NullIfs.Value(FieldName(index)); }

bool TDestOptions::FieldFlag(int index) const {
  return IndexOfText(FlaggedFields, FieldName(index)) >= 0;
}
