// The file settings of the four session kinds.
#include "sessions/USessionFileSetting.h"

const std::vector<TSessionFileSetting>& BuiltInSessionFileSettings() {
  // Built once, on the first call, and returned by reference. The fields run kind, recent-files
  // list, dialog filter, extension and section, and every kind keeps its session in section
  // "Load".
  static const std::vector<TSessionFileSetting> settings = {
      {"TableToTable", "TableSessions", "Import From Table Session(*.uld)|*.uld", "uld", "Load"},
      {"QueryToTable", "QuerySessions", "Import From Query Session(*.ulq)|*.ulq", "ulq", "Load"},
      {"TableSetToTableSet", "AllSessions", "Batch Table Import Session(*.ula)|*.ula", "ula",
       "Load"},
      {"TableSetToTable", "SimilarTablesSessions",
       "Similar Tables To 1 Table Import Session(*.uls)|*.uls", "uls", "Load"},
  };
  return settings;
}
