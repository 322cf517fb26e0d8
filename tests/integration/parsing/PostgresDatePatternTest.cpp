// Runs the to_timestamp patterns of the PostgreSQL date parser on a real server: for every
// format, the prepared text read with the format's pattern must give the instant the text
// stands for. A pattern the server reads differently would corrupt every row of a column.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <string>
#include <vector>

#include "DateFormatSamples.h"
#include "DateTestHelpers.h"
#include "TestServices.h"
#include "parsing/UDateTimeText.h"
#include "parsing/UPostgresDateFormatParser.h"

namespace {

struct TConnectionCloser {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct TResultClearer {
  void operator()(PGresult* result) const { PQclear(result); }
};
using TResult = std::unique_ptr<PGresult, TResultClearer>;

// One session with the settings the product's writing connections use (TimeZone UTC), and a
// DateStyle and time locale other than the defaults, which to_timestamp must not depend on.
class TSession {
 public:
  explicit TSession(const TServiceAddress& address) {
    std::string port = std::to_string(address.Port);
    const char* keys[] = {"host", "port", "user", "password", "dbname", "connect_timeout", nullptr};
    const char* values[] = {address.Host.c_str(),
                            port.c_str(),
                            address.User.c_str(),
                            address.Password.c_str(),
                            address.Database.empty() ? "postgres" : address.Database.c_str(),
                            "10",
                            nullptr};
    Connection_.reset(PQconnectdbParams(keys, values, 0));
    if (PQstatus(Connection_.get()) != CONNECTION_OK)
      Error_ = PQerrorMessage(Connection_.get());
    else
      Error_ = Run("SET TimeZone = 'UTC'; SET DateStyle = 'SQL, DMY'; SET lc_time = 'C'");
  }
  const std::string& Error() const { return Error_; }

  // to_char(to_timestamp(text, pattern), shape) in the session's time zone; "ERROR: …" on failure.
  std::string ToTimestamp(const std::string& text, const std::string& pattern, bool timeOnly) {
    const char* params[] = {text.c_str(), pattern.c_str(),
                            timeOnly ? "HH24:MI:SS.US" : "YYYY-MM-DD HH24:MI:SS.US"};
    TResult result(PQexecParams(Connection_.get(), "select to_char(to_timestamp($1, $2), $3)", 3,
                                nullptr, params, nullptr, nullptr, 0));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
      return std::string("ERROR: ") + PQresultErrorMessage(result.get());
    return PQgetvalue(result.get(), 0, 0);
  }

 private:
  std::string Run(const char* sql) {
    TResult result(PQexec(Connection_.get(), sql));
    return PQresultStatus(result.get()) == PGRES_COMMAND_OK ? ""
                                                            : PQresultErrorMessage(result.get());
  }
  std::unique_ptr<PGconn, TConnectionCloser> Connection_;
  std::string Error_;
};

class PostgresDatePattern : public ::testing::Test {
 protected:
  void SetUp() override {
    TServiceAddress address = RequirePostgres();
    if (HasFatalFailure()) return;
    Session_ = std::make_unique<TSession>(address);
    ASSERT_EQ(Session_->Error(), "");
  }
  std::string Read(const std::string& text, const std::string& configured, bool timeOnly) {
    std::string prepared = Parser_.PrepareDateText(text, configured);
    std::string pattern = Parser_.GetDBFormat(configured);
    SCOPED_TRACE("to_timestamp('" + prepared + "', '" + pattern + "')");
    return Session_->ToTimestamp(prepared, pattern, timeOnly);
  }

  TPostgresDateFormatParser Parser_{EnglishLocale()};
  std::unique_ptr<TSession> Session_;
};

TEST_F(PostgresDatePattern, EveryFormatReadsItsPreparedTextAsTheInstantItStandsFor) {
  for (const auto& sample : DateFormatSamples()) {
    bool timeOnly = IsTimeOnlySample(sample);
    // A column's format is stored under the destination's name; a generic name works as well.
    std::string translated = Parser_.TranslateFormat(sample.Format);
    EXPECT_EQ(Read(sample.Text, translated, timeOnly), sample.Expected)
        << sample.Format << " as " << translated << " <- " << sample.Text;
    EXPECT_EQ(Read(sample.Text, sample.Format, timeOnly), sample.Expected)
        << sample.Format << " <- " << sample.Text;
  }
}

TEST_F(PostgresDatePattern, DetectionPerRecordSendsEveryFormatAsOneIsoShape) {
  for (const auto& sample : DateFormatSamples()) {
    bool timeOnly = IsTimeOnlySample(sample);
    EXPECT_EQ(Read(sample.Text, "detect per record", timeOnly), sample.Expected)
        << sample.Format << " <- " << sample.Text;
  }
}

TEST_F(PostgresDatePattern, TheStatementAndTheLoaderReadTheSameInstant) {
  struct Case {
    const char* Text;
    const char* Format;
  };
  const Case cases[] = {
      {"03/05/24 12:00:00 AM", "mm/dd/yy hh:mi:ss AM"},
      {"03/05/24 12:00:00 PM", "mm/dd/yy hh:mi:ss AM"},
      {"03/05/24 12:30:00 pm", "mm/dd/yy hh:mi:ss AM"},
      {"01/01/69", "mm/dd/yy"},
      {"01/01/70", "mm/dd/yy"},
      {"05 september 2024", "dd mon yyyy"},
      {"05 Sept 2024", "dd mon yyyy"},
      {"2024-03-05 10:20:30-00:30", "yyyy-mm-dd hh24:mi:ssTZR"},
      {"2024-03-05 10:20:30", "yyyy-mm-dd hh24:mi:ssTZR"},
      {"Tue, 05 Mar 2024 23:20:30 -1400", "dy, dd mon yyyy hh24:mi:ss TZR"},
      {"2024-03-05", "yyyy-mm-dd hh24:mi:ss"},
      {"Thu, 29 Feb 2024 23:59:59 -1400", "dy, dd mon yyyy hh24:mi:ss TZR"},
      {"2024-03-05 10:20:30.000001", "yyyy-mm-dd hh24:mi:ss.fffffff"},
      {"2024-03-05 10:20:30.9999999", "yyyy-mm-dd hh24:mi:ss.fffffff"},
      {"ISODate(\"2024-03-05T10:20:30Z\")", "ISODate"},
      {"ISODate(\"2024-03-05\")", "ISODate"},
      {"45000.999999", "Excel DateTime"},
      {"0.000011574", "Excel Time"},
  };
  for (const Case& c : cases) {
    std::string configured = Parser_.TranslateFormat(c.Format);
    bool timeOnly = std::string(c.Format) == "Excel Time";
    std::string decoded = UtcText(Parser_.DecodeDateText(c.Text, configured), timeOnly);
    EXPECT_EQ(Read(c.Text, configured, timeOnly), decoded) << c.Text << " as " << configured;
  }
}

// A column whose sample mixes shapes gets a format whose pattern reads every value of it.
TEST_F(PostgresDatePattern, ColumnsOfMixedShapesReadEveryValue) {
  struct Value {
    const char* Text;
    const char* Expected;
  };
  const std::vector<std::vector<Value>> columns = {
      {{"2024-03-05 10:20:30.5", "2024-03-05 10:20:30.500000"},
       {"2024-03-05 10:20:30", "2024-03-05 10:20:30.000000"},
       {"2024-03-05 10:20:30.25", "2024-03-05 10:20:30.250000"}},
      {{"2024-03-05 10:20:30+05:30", "2024-03-05 04:50:30.000000"},
       {"2024-03-05 10:20:30", "2024-03-05 10:20:30.000000"}},
      {{"13/02/2024", "2024-02-13 00:00:00.000000"}, {"01/02/2024", "2024-02-01 00:00:00.000000"}},
  };
  for (const auto& column : columns) {
    TSampleRows rows;
    for (const Value& value : column) rows.push_back({value.Text});
    std::string format = Parser_.DetectColumnFormat(rows, 0);
    for (const Value& value : column) {
      EXPECT_EQ(Read(value.Text, format, false), value.Expected) << value.Text << " as " << format;
      EXPECT_EQ(UtcText(Parser_.DecodeDateText(value.Text, format), false), value.Expected)
          << value.Text << " decoded as " << format;
    }
  }
}

// The database reader's canonical texts of every date/time column type, detected from a sample
// as the product does and written through to_timestamp, keep their values.
TEST_F(PostgresDatePattern, ReaderTextsOfEveryColumnTypeKeepTheirValues) {
  struct Column {
    TFieldType Type;
    int Digits;
  };
  const Column columns[] = {{ftDate, 0},           {ftDateTime, 3},  {ftTimeStamp, 0},
                            {ftTimeStamp, 1},      {ftTimeStamp, 3}, {ftTimeStamp, 4},
                            {ftTimeStamp, 6},      {ftTimeStamp, 7}, {ftTimeStamp, 9},
                            {ftTimeStampOffset, 7}};
  const int nanoseconds[] = {0, 5000000, 123456700, 999999900};
  for (const Column& column : columns) {
    std::vector<TDateTimeParts> values;
    TSampleRows rows;
    for (int i = 0; i < 4; ++i) {
      TDateTimeParts v;
      v.Year = 1999 + i * 10;
      v.Month = 12 - i;
      v.Day = 31 - i;
      v.Hour = i == 0 ? 0 : 23 - i;
      v.Minute = 59;
      v.Second = 58;
      int unit = 1;
      for (int d = column.Digits; d < 9; ++d) unit *= 10;
      v.Nanosecond = column.Type == ftDate ? 0 : nanoseconds[i] / unit * unit;
      if (column.Type == ftDate) v.Hour = v.Minute = v.Second = 0;
      v.FractionDigits = column.Digits;
      v.HasOffset = column.Type == ftTimeStampOffset;
      v.OffsetMinutes = v.HasOffset ? (i - 2) * 330 : 0;
      values.push_back(v);
      rows.push_back({FormatFieldDateTime(column.Type, v)});
    }
    std::string format = Parser_.DetectColumnFormat(rows, 0);
    for (size_t i = 0; i < values.size(); ++i) {
      std::string expected = UtcText(values[i], false);  // to the microsecond, as timestamptz holds
      EXPECT_EQ(Read(*rows[i][0], format, false), expected)
          << FieldTypeName(column.Type) << "(" << column.Digits << ") " << *rows[i][0] << " as "
          << format;
    }
  }
}

}  // namespace
