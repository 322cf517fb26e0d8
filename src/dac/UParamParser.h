// Finds the named parameters ":name" of a statement. Markers inside string literals, quoted names,
// dollar-quoted bodies and comments are text, and so are PostgreSQL's "::" casts and ":=".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dac/USqlLexer.h"

struct TParsedSql {
  std::string Text;                    // the statement as written
  std::vector<std::string> TextParts;  // the text around the markers: one more than ParamRefs
  std::vector<std::string> ParamRefs;  // the parameter name of each marker, in text order
  std::vector<std::string>
      ParamNames;  // distinct names (compared without regard to case), first use first
  std::vector<int> RefNameIndexes;  // the index in ParamNames of each marker's name

  // Index in ParamNames of the name of marker i.
  int NameIndexOfRef(size_t i) const;
};

// With paramCheck false the text is taken whole, without parameters.
TParsedSql ParseSqlParams(std::string_view sql, TSqlDialect dialect, bool paramCheck = true);
