// Binds one value text to a statement parameter by the destination field's type, for the
// strategies that send parameters instead of inline values. Numbers are bound as their exact
// texts (the server reads them by the column's type, so a bigint, a decimal(38) or a float keeps
// every digit), binary values as their bytes, date texts prepared for the field's pattern.
#pragma once

#include <string>

#include "platform/UValueText.h"

class TUniParam;
class TSqlCreator;

class TParamValueBinder {
 public:
  void SetSqlCreator(TSqlCreator* creator) { FSqlCreator = creator; }
  // Parameters on a SQL Server connection keep empty long texts NULL as that server does.
  void SetSqlServer(bool sqlServer) { FSqlServer = sqlServer; }

  // Sets the parameter of value index from the text; a NULL, a NULL word and the field's NULL
  // text give NULL of the field's type. Date values are added to the trace when one is given.
  // Raises EConvertError for a value its field cannot take.
  void Bind(TUniParam& param, int valueIndex, const TValueText& text, std::string* dateTrace);

 private:
  void BindInteger(TUniParam& param, int valueIndex, const std::string& text);
  void BindNumber(TUniParam& param, int valueIndex, const std::string& text);

  TSqlCreator* FSqlCreator = nullptr;  // not owned
  bool FSqlServer = false;
};
