// Translation of a query result column's field type (ftString, ftInteger ...) into a destination
// type text, for conversions whose source has no database types.
#pragma once

#include <map>
#include <string>

#include "platform/UNameValueList.h"

class TFieldKindTypeMap {
 public:
  TFieldKindTypeMap();

  // Selects the destination's table by the kind's selector; an unknown kind selects none.
  void SetDestDBType(const std::string& kind);
  // The type text for a field type name such as "ftString": "string" gives the settings file's
  // default field type when one is set; names not in the table give its "unknown" entry; empty
  // while no table is selected.
  std::string ConvertFieldType(const std::string& fieldTypeName) const;

 private:
  std::map<std::string, TNameValueList> FMaps;  // by selector: field type name -> type text
  const TNameValueList* FMap = nullptr;
};
