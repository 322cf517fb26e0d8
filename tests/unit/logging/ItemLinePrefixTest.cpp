// The item prefix of log lines: on every line a thread writes while it is set, inside multi-line
// texts too, and on no other thread's lines.
#include <gtest/gtest.h>

#include <thread>

#include "logging/UItemLinePrefix.h"
#include "logging/ULogger.h"

TEST(ItemLinePrefix, NamesEveryLineOfTheThreadsTexts) {
  struct Case {
    std::string text;
    std::string expected;
  };
  TItemLinePrefixScope scope("[dbo.T1] ");
  for (const Case& c : {Case{"100 records", "[dbo.T1] 100 records"},
                        Case{"Write Data Error, at:  Row 5\r\nCol: 0  Value: x\r\n",
                             "[dbo.T1] Write Data Error, at:  Row 5\r\n[dbo.T1] Col: 0  Value: "
                             "x\r\n"},
                        Case{"a\nb", "[dbo.T1] a\n[dbo.T1] b"}, Case{"", "[dbo.T1] "}})
    EXPECT_EQ(PrefixItemLines(c.text), c.expected) << c.text;
}

TEST(ItemLinePrefix, BelongsToItsThreadAndEndsWithItsScope) {
  TMemoryLogAppender appender;
  TLogger logger("ItemLinePrefixTest");
  logger.AddAppender(&appender);
  {
    TItemLinePrefixScope scope("[a] ");
    std::thread other([&] { logger.Info("other"); });
    other.join();
    logger.Info("mine");
  }
  logger.Info("after");
  std::string text = appender.GetText();
  EXPECT_NE(text.find("[info]\tother"), std::string::npos) << text;
  EXPECT_NE(text.find("[info]\t[a] mine"), std::string::npos) << text;
  EXPECT_NE(text.find("[info]\tafter"), std::string::npos) << text;
}
