// Destination table structures built in memory for the creator and writer tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "parsing/UFieldTypes.h"
#include "readers/UTableStruct.h"

// One test column: a name with an optional type (wide string by default), a date format and a null
// text.
struct TTestField {
  TTestField(const char* name, TFieldType type = ftWideString, std::string dateFormat = "",
             std::string nullText = "")
      : Name(name), Type(type), DateFormat(std::move(dateFormat)), NullText(std::move(nullText)) {}
  // Lets brace lists hold a std::string name, such as std::string(40, 'x'); the parameter stays
  // alive while the delegated constructor copies it.
  TTestField(std::string name) : TTestField(name.c_str()) {}
  std::string Name;
  TFieldType Type;
  std::string DateFormat;  // empty: none
  std::string NullText;    // empty: none
};

// Builds the Postgres table "public"."t" in which every field is both a source name and a write
// field, in the given order. Date formats and null texts are stored only when non-empty, so ""
// leaves a field without either. The tests pass s.get() onward and keep the owning pointer in
// scope.
inline std::unique_ptr<TTableStruct> MakeStruct(const std::vector<TTestField>& fields,
                                                const std::string& loadType = "Append",
                                                const std::string& updateKey = "",
                                                const std::string& kind = "Postgres") {
  auto s = std::make_unique<TTableStruct>();
  s->SetDBKind(kind);
  s->SchemaName = "public";
  s->TableName = "t";
  s->LoadType = loadType;
  s->UpdateKey = updateKey;
  for (const auto& field : fields) {
    s->FieldNames.push_back(field.Name);
    s->WriteFields.push_back(field.Name);
    s->FieldTypes.Set(field.Name, field.Type);
    if (!field.DateFormat.empty()) s->DateFormats.SetValue(field.Name, field.DateFormat);
    if (!field.NullText.empty()) s->NullTexts.SetValue(field.Name, field.NullText);
  }
  return s;
}
