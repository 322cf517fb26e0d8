// Loggers, appenders and the log line format.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "TestServices.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "platform/UTextFile.h"

namespace {

// Splits the file's bytes at each CR LF and steps 2 past the pair. A trailing piece without CR LF
// fails the test and is dropped, and an empty file gives no lines.
std::vector<std::string> FileLines(const std::string& file) {
  std::string text = ReadFileBytes(file);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line must end with CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace

// The timestamp "[yyyy-mm-dd hh:mm:ss:zzz]" takes 25 characters and is followed by one space, so
// substr(26) starts at the level tag.
TEST(Logger, FileLinesCarryTimestampLevelTagAndCrLf) {
  std::string file = MakeTestFolder("log") + "/run.log";
  TFileLogAppender appender(file);
  TLogger logger("formats");
  logger.AddAppender(&appender);
  logger.Debug("one");
  logger.Info("two");
  logger.Log(llWarn, "three");
  logger.Error("four");
  logger.Log(llFatal, "five");
  // A level number that is not one of the named levels is written with the debug tag.
  logger.Log(17, "odd level");

  auto lines = FileLines(file);
  ASSERT_EQ(lines.size(), 6u);
  const std::regex stamp(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}:\d{3}\] )");
  const char* expected[] = {"[debug]\tone",  "[info]\ttwo",   "[warn]\tthree",
                            "[error]\tfour", "[fatal]\tfive", "[debug]\todd level"};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_search(lines[i], stamp)) << lines[i];
    EXPECT_EQ(lines[i].substr(26), expected[i]);
  }
}

// SetInfoLevel makes the memory appender drop debug lines. The appender with no file name accepts
// lines without writing or throwing.
TEST(Logger, ThresholdDropsLowerLevelsAndEmptyFileNameIsSilent) {
  TMemoryLogAppender memory;
  memory.SetInfoLevel();
  TFileLogAppender silent;  // no file name
  TLogger& cmdline = TLog::GetLogger("cmdline-threshold-test");
  cmdline.AddAppender(&memory);
  cmdline.AddAppender(&silent);
  cmdline.Debug("dropped");
  cmdline.Info("kept info");
  cmdline.Error("kept error");
  std::string text = memory.GetText();
  EXPECT_EQ(text.find("dropped"), std::string::npos);
  EXPECT_NE(text.find("\t[info]\tkept info\r\n"), std::string::npos);
  EXPECT_NE(text.find("\t[error]\tkept error\r\n"), std::string::npos);
  // The registry's logger lives past this test, so these local appenders are taken off it before
  // they are destroyed.
  cmdline.RemoveAppender(&memory);
  cmdline.RemoveAppender(&silent);

  // A logger with no appenders drops the line without throwing.
  TLogger empty("no appenders");
  EXPECT_NO_THROW(empty.Error("goes nowhere"));
}

// Registry names match in any letter case, and "global" resolves to the same logger as Global().
TEST(Logger, RegistryNamesIgnoreCase) {
  EXPECT_EQ(&TLog::GetLogger("GLOBAL"), &TLog::Global());
  EXPECT_EQ(&TLog::GetLogger("CmdLine"), &TLog::GetLogger("cmdline"));
  EXPECT_NE(&TLog::GetLogger("cmdline"), &TLog::Global());
}

// The limit of 1024 is counted in UTF-8 characters. After trimming, the text starts with "......"
// and ends with the latest line; 15 is its 13 characters plus CR LF.
TEST(Logger, MemoryAppenderTrimsOnThe1001stAppend) {
  TMemoryLogAppender memory(1024);
  for (int i = 0; i < 1000; ++i) memory.Append("x");
  // 1000 short lines are far above the limit, but the size is only checked on the 1001st append.
  EXPECT_GT(memory.GetText().size(), 3000u);
  memory.Append("the last line");
  std::string text = memory.GetText();
  EXPECT_EQ(Utf8Length(text), 1024u);
  EXPECT_EQ(text.substr(0, 6), "......");
  EXPECT_EQ(text.substr(text.size() - 15), "the last line\r\n");
  // The counter restarted: the next 1000 appends grow the text again without a check.
  for (int i = 0; i < 1000; ++i) memory.Append("y");
  EXPECT_GT(Utf8Length(memory.GetText()), 1024u);
  memory.Append("z");
  EXPECT_EQ(Utf8Length(memory.GetText()), 1024u);
}

// Without a limit, AppendCounter stays at 0 however many lines are appended, so no trimming check
// ever runs. Clear empties the text.
TEST(Logger, MemoryAppenderWithoutLimitKeepsEverything) {
  TMemoryLogAppender memory;
  for (int i = 0; i < 3000; ++i) memory.Append("line");
  EXPECT_EQ(memory.AppendCounter, 0);
  memory.Clear();
  EXPECT_EQ(memory.GetText(), "");
}

// The error text carries both the path and the system's reason. A 300-character file name in an
// existing folder also throws EInOutError.
TEST(Logger, UnwritableLogFileRaisesWithPathAndReason) {
  std::string file = "/nonexistent-folder-for-quillmoor/sub/run.log";
  try {
    WriteLogLine(file, "text");
    FAIL() << "writing into a missing folder must fail";
  } catch (const EInOutError& e) {
    std::string message = e.what();
    EXPECT_NE(message.find(file), std::string::npos) << message;
    EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
  }
  std::string tooLong = MakeTestFolder("log") + "/" + std::string(300, 'a') + ".log";
  EXPECT_THROW(WriteLogLine(tooLong, "text"), EInOutError);
}

// Two threads each write 200 lines of 500 identical characters. Every line body must be entirely
// one letter, so a line from one writer never splits another's.
TEST(Logger, ConcurrentWritersNeverInterleaveWithinALine) {
  std::string file = MakeTestFolder("log") + "/shared.log";
  const std::string a(500, 'a');
  const std::string b(500, 'b');
  auto writer = [&](const std::string& text) {
    for (int i = 0; i < 200; ++i) WriteLogLine(file, text);
  };
  std::thread first(writer, a);
  std::thread second(writer, b);
  first.join();
  second.join();
  auto lines = FileLines(file);
  ASSERT_EQ(lines.size(), 400u);
  for (const auto& line : lines) {
    std::string body = line.substr(26);
    EXPECT_TRUE(body == a || body == b) << "interleaved line: " << line.substr(0, 80);
  }
}
