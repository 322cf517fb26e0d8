// Dialect behaviour shared by every database kind.
#include "database/UDBHelper.h"

#include <stdexcept>

#include "platform/UPlatformError.h"
#include "platform/UStrings.h"

std::string TDBHelper::EscapeString(const std::string& text) const {
  // Example: O'Brien becomes O''Brien; the caller adds the enclosing quotes.
  return ReplaceAll(text, "'", "''");
}

std::string TDBHelper::GetParamExpression(const std::string& paramName,
                                          const std::string& castType) const {
  // The base ignores castType.
  return ":" + paramName;
}

std::string TDBHelper::GetBlobParamExpression(const std::string& paramName,
                                              const std::string& castType) const {
  return ":" + paramName;
}

std::string TDBHelper::GetStringToDateFunction(TFieldType fieldType) const {
  // A dialect that needs the function but does not override it fails at first use, not with SQL
  // that lacks the function; ClassName names the dialect in the message.
  if (NeedsStringToDateFunction())
    throw std::logic_error("Class: " + ClassName() + " Should implement GetStringToDateFunction");
  return {};
}

std::string TDBHelper::GetQualifiedTableName(const std::string& schema,
                                             const std::string& table) const {
  // Example: schema " dbo " and table "T " give QuoteName("dbo") + "." + QuoteName("T"); a blank
  // schema leaves only the quoted table.
  std::string qualified = QuoteName(TrimBlanks(table));
  std::string trimmedSchema = TrimBlanks(schema);
  if (!trimmedSchema.empty()) qualified = QuoteName(trimmedSchema) + "." + qualified;
  return qualified;
}

std::string TDBHelper::GetQuotedNameList(const std::vector<std::string>& names) const {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += ",";
    list += QuoteName(names[i]);
  }
  return list;
}

size_t TDBHelper::KeyFieldIndex(const std::vector<std::string>& fields,
                                const std::string& keyField) {
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i] == keyField) return i;
  // This raises before any part is built, so MakeUpsertParts never returns parts without a key
  // condition.
  throw EQuillmoorError("The key field " + keyField + " is not among the fields to write");
}

TDBHelper::TUpsertParts TDBHelper::MakeUpsertParts(const std::vector<std::string>& values,
                                                   const std::vector<std::string>& fields,
                                                   const std::string& keyField,
                                                   bool assignKey) const {
  TUpsertParts parts;
  // The key's value is found by its position in fields; values.at raises std::out_of_range when
  // values is shorter.
  parts.KeyCondition = QuoteName(keyField) + "=" + values.at(KeyFieldIndex(fields, keyField));
  for (size_t i = 0; i < fields.size(); ++i) {
    // Example: fields {id,name}, values {1,'x'}, key id, assignKey false give Names "id,name",
    // Values "1,'x'", Assignments "name='x'" and KeyCondition "id=1", each name passed through
    // QuoteName.
    std::string separator = i == 0 ? "" : ",";
    parts.Names += separator + QuoteName(fields[i]);
    parts.Values += separator + values.at(i);
    // Assignments tests its own emptiness for the separator because the key may be skipped; with
    // only the key field and assignKey false it stays empty.
    if (assignKey || fields[i] != keyField)
      parts.Assignments +=
          (parts.Assignments.empty() ? "" : ",") + QuoteName(fields[i]) + "=" + values.at(i);
  }
  return parts;
}
