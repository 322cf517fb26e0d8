// Source query options.
#include "sessions/USourceQueryOptions.h"

#include "platform/ULineBreaks.h"
#include "platform/UMyIniFile.h"
#include "platform/UStrings.h"

void TSourceQueryOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile(fileName).WriteString(section, "Sql", Sql);
}

void TSourceQueryOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  Sql = TMyIniFile(fileName).ReadString(section, "Sql", "");
}

// An editor gives a query back with its own line breaks (LF): the same query read from a file of
// an earlier version (CR LF) is not a change.
bool TSourceQueryOptions::SameAs(const TDataConvertModel& other) const {
  const std::string& otherSql = SameClass(*this, other).Sql;
  return UnifyLineBreaks(TrimBlanks(Sql)) == UnifyLineBreaks(TrimBlanks(otherSql));
}
