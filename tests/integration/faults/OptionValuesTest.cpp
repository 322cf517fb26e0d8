// Session values the program would have to guess at refuse the session when it is loaded: exit
// code 3, a message naming the key and the value, nothing written.
#include "FaultSupport.h"

TEST_F(FaultTest, BadOptionValuesRefuseTheSession) {
  CreateTables(50);
  struct Case {
    std::string lines;    // appended to the session's [Load] section
    std::string message;  // in the log
  };
  const std::string load = "Invalid session value [Load] ";
  const Case cases[] = {
      {"LoadType=99\n", load + "LoadType=99: expected a whole number from 0 to 3"},
      {"LoadType=-1\n", load + "LoadType=-1: expected a whole number from 0 to 3"},
      {"LoadType=abc\n", load + "LoadType=abc: expected a whole number from 0 to 3"},
      {"LoadType=\n", load + "LoadType=: expected a whole number from 0 to 3"},
      {"LoadRowsType=Part\nLoadRows=-5\n", load + "LoadRows=-5: expected a whole number from 0"},
      {"LoadRowsType=Part\nLoadRows=99999999999\n",
       load + "LoadRows=99999999999: expected a whole number from 0"},
      {"LoadRowsType=part\nSkipRows=-5\nLoadRows=10\n",
       load + "SkipRows=-5: expected a whole number from 0"},
      {"ErrorsToAllow=many\n", load + "ErrorsToAllow=many: expected a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // The key given last wins over the session's own LoadType line.
    std::string session =
        WriteSession("bad.uld",
                     "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                     "SourceStoreType=\nSourceSchema=dbo\nSourceTable=Big\nDestSchema=public\n"
                     "DestTable=big\nDestFields=id;;;|name;;;|amount;;;\n" +
                         c.lines);
    TQuillmoorRun run = Run({"session=" + session});
    EXPECT_EQ(run.ExitCode, 3) << run.Output << run.Log;
    EXPECT_NE(run.Log.find(c.message), std::string::npos) << run.Log;
    EXPECT_EQ(TargetIds(*Target), OldIds) << run.Log;
  }
  // A session without a LoadType line appends.
  std::string session =
      WriteSession("nokey.uld",
                   "ConvertType=TableToTable\nSourceType=Table\nDestType=Table\n"
                   "SourceStoreType=\nSourceSchema=dbo\nSourceTable=Big\nDestSchema=public\n"
                   "DestTable=big\nDestFields=id;;;|name;;;|amount;;;\n");
  TQuillmoorRun run = Run({"session=" + session});
  EXPECT_EQ(run.ExitCode, 0) << run.Output << run.Log;
  EXPECT_EQ(TargetIds(*Target).size(), OldIds.size() + 50);
}
