// Field-type translation and proposed column lists for new tables.
#include "schema/UTableCreateHelper.h"

#include "logging/ULogger.h"

// The map starts with no destination kind; MapFieldTypes sets one on each call.
TTableCreateHelper::TTableCreateHelper()
    : FFieldKindTypeMap(std::make_unique<TFieldKindTypeMap>()) {}

void TTableCreateHelper::MapFieldTypes(const TNameValueList& columns,
                                       const std::string& destDBType) {
  // The destination kind is set before any conversion, so each ConvertFieldType call below
  // translates for this kind.
  FFieldKindTypeMap->SetDestDBType(destDBType);
  TLog::Global().Debug("Source DB Type: Query");
  TLog::Global().Debug(columns.Text());
  // Cleared first, so columns from an earlier call do not stay behind.
  MappedTypes.Clear();
  for (const auto& [name, fieldType] : columns)
    MappedTypes.SetValue(name, FFieldKindTypeMap->ConvertFieldType(fieldType));
  TLog::Global().Debug("Dest DB Type: " + destDBType);
  TLog::Global().Debug(MappedTypes.Text());
}

TNameValueList TTableCreateHelper::ProposedColumns(const std::string& defaultFieldType) const {
  // Once MapFieldTypes has filled MappedTypes, those types are returned as they are and
  // defaultFieldType is ignored.
  if (!MappedTypes.Empty()) return MappedTypes;
  TNameValueList columns;
  for (size_t i = 0; i < FieldNames.size(); ++i) {
    std::string name = FieldNames[i].empty() ? "Field_" + std::to_string(i) : FieldNames[i];
    // Example: FieldNames {"A", "", "A", "A"} gives A, Field_1, A_2, A_3.
    if (columns.Contains(name)) {
      int n = 2;
      while (columns.Contains(name + "_" + std::to_string(n))) ++n;
      name += "_" + std::to_string(n);
    }
    columns.Add(name, defaultFieldType);
  }
  return columns;
}
