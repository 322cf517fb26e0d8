// The schedule tests' crontab stand-in and batch files.
#include "ScheduleTestSupport.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Each fixture gets its own folder and store file; setenv's final 1 overwrites any value left in
// the environment.
TScheduleTest::TScheduleTest() {
  Folder = MakeTestFolder("schedule");
  StoreFile = Folder + "/crontab.txt";
  setenv("QUILLMOOR_CRONTAB", QM_TEST_DATA_DIR "/crontab-standin.sh", 1);
  setenv("QM_CRONTAB_STORE", StoreFile.c_str(), 1);
}

// Both variables are unset so they do not reach later tests.
TScheduleTest::~TScheduleTest() {
  unsetenv("QUILLMOOR_CRONTAB");
  unsetenv("QM_CRONTAB_STORE");
}

std::string TScheduleTest::Stored() const {
  std::ifstream in(StoreFile, std::ios::binary);
  if (!in) return "<none>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void TScheduleTest::Store(const std::string& text) const {
  std::ofstream(StoreFile, std::ios::binary) << text;
}

std::string TScheduleTest::MakeBatchFile(const std::string& name) const {
  std::string path = Folder + "/" + name;
  // The script records its run in a file named after itself plus ".ran"; "$0" is quoted so names
  // with blanks work.
  std::ofstream(path, std::ios::binary) << "#!/bin/sh\necho ran > \"$0.ran\"\n";
  // Mode 0755 makes the file executable, which the crontab checks require.
  chmod(path.c_str(), 0755);
  return path;
}
