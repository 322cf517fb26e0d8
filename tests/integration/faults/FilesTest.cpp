// The files a run depends on: a log or a bad-record file that cannot be written stops the run or
// fails the item with the reason, the item rolls back, and both files are the owner's only.
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "FaultSupport.h"
#include "platform/UTextFile.h"

namespace {

// A small tmpfs: a disk that fills up. Mounting needs root; without it the test says so.
class TSmallDisk {
 public:
  TSmallDisk(const std::string& folder, const std::string& size) : FFolder(folder) {
    std::filesystem::create_directories(folder);
    FMounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
    if (!FMounted) FError = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  }
  ~TSmallDisk() {
    if (FMounted) umount2(FFolder.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return FMounted; }
  const std::string& Error() const { return FError; }

 private:
  std::string FFolder;
  bool FMounted = false;
  std::string FError;
};

class FilesTest : public FaultTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    FaultTest::SetUp();
    if (IsSkipped() || HasFailure()) return;
    UseWriteMode(GetParam());
  }
};

}  // namespace

TEST_P(FilesTest, FullDiskForTheLogStopsTheRunWithTheReason) {
  CreateTables(20000);
  std::string disk = Folder + "/small";
  TSmallDisk small(disk, "16k");
  ASSERT_TRUE(small.Mounted()) << small.Error();
  // Full before the run starts: not even the first line of the log fits.
  {
    std::ofstream filler(disk + "/filler", std::ios::binary);
    std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  std::string log = disk + "/run.log";
  TRunningQuillmoor running = Start({"session=" + BigSession("replace.uld")}, log);
  TQuillmoorRun run = Wait(running);
  EXPECT_EQ(run.ExitCode, 1) << run.Output;
  EXPECT_NE(run.Output.find("Cannot write log file \"" + log + "\": No space left on device"),
            std::string::npos)
      << run.Output;
  EXPECT_EQ(TargetIds(*Target), OldIds);
}

TEST_P(FilesTest, BadRecordFileThatCannotBeWrittenFailsTheItem) {
  // Every tenth row is refused: far more bad records than the small disk holds.
  CreateTables(20000, "amount % 10 <> 0");
  TSmallDisk small(Folder + "/documents", "16k");
  ASSERT_TRUE(small.Mounted()) << small.Error();
  TQuillmoorRun run = Run({"session=" + BigSession("replace.uld")});
  EXPECT_EQ(run.ExitCode, 5) << run.Output << run.Log;
  EXPECT_NE(run.Log.find("Cannot write file \"" + BadFile() + "\": No space left on device"),
            std::string::npos)
      << run.Log;
  EXPECT_NE(run.Output.find("No space left on device"), std::string::npos) << run.Output;
  // Rolled back: no refused row is missing from a file while the good ones are kept.
  EXPECT_EQ(TargetIds(*Target), OldIds) << run.Log;
  EXPECT_EQ(LoggedTotal(run.Log), 0) << run.Log;
}

TEST_P(FilesTest, BadRecordFileInAFolderThatCannotBeCreatedFailsTheItem) {
  CreateTables(3000, "amount % 1000 <> 7");
  // The documents "folder" is a file: no folder can be made in it, not even by root.
  std::filesystem::remove_all(Folder + "/documents");
  WriteFile("documents", "not a folder");
  TQuillmoorRun run = Run({"session=" + BigSession("replace.uld")});
  EXPECT_EQ(run.ExitCode, 5) << run.Output << run.Log;
  EXPECT_NE(run.Log.find("Rolled back"), std::string::npos) << run.Log;
  EXPECT_EQ(TargetIds(*Target), OldIds) << run.Log;
  EXPECT_EQ(LoggedTotal(run.Log), 0) << run.Log;
}

TEST_P(FilesTest, LogAndBadRecordFileAreReadableByTheOwnerOnly) {
  CreateTables(3000, "amount % 1000 <> 7");
  TQuillmoorRun run = Run({"session=" + BigSession("replace.uld")});
  EXPECT_EQ(run.ExitCode, 5) << run.Output << run.Log;
  for (const std::string& file : {RunLog, BadFile()}) {
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0) << file;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
  }
  EXPECT_EQ(BadFileIds(), (std::vector<long long>{7, 1007, 2007}));
}

INSTANTIATE_TEST_SUITE_P(WriteModes, FilesTest, ::testing::Values("values_array", "loader"));
