// The schedule tests' crontab: the stand-in program of data/ keeping the crontab in a file of the
// test's own folder, chosen through QUILLMOOR_CRONTAB while the fixture lives. Batch files are
// made in the same folder.
#pragma once

#include <string>

#include "UiTestSupport.h"

class TScheduleTest : public TUiTest {
 protected:
  TScheduleTest();
  ~TScheduleTest() override;

  // The crontab as stored; "<none>" when there is none.
  std::string Stored() const;
  void Store(const std::string& text) const;
  // An executable script in the test folder (name may hold blanks, quotes, ...) that writes
  // "ran" into <name>.ran.
  std::string MakeBatchFile(const std::string& name) const;

  std::string Folder;
  std::string StoreFile;
};
