// A PostgreSQL session lost to a terminated backend: outside a load the next statement reopens it
// with every setting the connection makes (time zone, standard_conforming_strings, DateStyle,
// client encoding); while a load keeps the session, it is never reopened behind the writer's back.
#include <gtest/gtest.h>

#include "DacTestSupport.h"
#include "dac/UUniError.h"
#include "dac/UUniQuery.h"

namespace {

std::string Value(TUniConnection& connection, const std::string& sql) {
  TUniQuery query(&connection);
  query.SetParamCheck(false);
  query.SetSQL(sql);
  query.Open();
  return query.Fields(0).AsString();
}

// Terminates the backend of the connection from a second session.
void TerminateBackend(TUniConnection& connection) {
  std::string pid = Value(connection, "select pg_backend_pid()");
  auto admin = OpenTestConnection("PostgreSQL");
  ASSERT_TRUE(admin);
  admin->ExecSQL("select pg_terminate_backend(" + pid + ")");
}

// The statement after the loss fails with the connection lost (libpq learns of it then).
void ExpectLost(TUniConnection& connection) {
  try {
    Value(connection, "select 1");
    ADD_FAILURE() << "the lost session answered";
  } catch (const EUniError& e) {
    EXPECT_TRUE(e.ConnectionLost) << e.what();
  }
}

}  // namespace

TEST(ReconnectTest, AReopenedSessionHasEverySettingAgain) {
  auto connection = OpenTestConnection("PostgreSQL");
  ASSERT_TRUE(connection);
  connection->Close();
  connection->SpecificOptions().SetValue("TimeZone", "America/New_York");
  connection->Open();
  const std::string settings =
      "select current_setting('TimeZone') || ' ' || current_setting('standard_conforming_strings') "
      "|| ' ' || current_setting('DateStyle') || ' ' || current_setting('client_encoding')";
  const std::string expected = "America/New_York on ISO, YMD UTF8";
  ASSERT_EQ(Value(*connection, settings), expected);
  std::string pid = Value(*connection, "select pg_backend_pid()");
  TerminateBackend(*connection);
  ExpectLost(*connection);
  EXPECT_EQ(Value(*connection, settings), expected);
  EXPECT_NE(Value(*connection, "select pg_backend_pid()"), pid);
}

TEST(ReconnectTest, ASessionKeptForALoadIsNotReopened) {
  auto connection = OpenTestConnection("PostgreSQL");
  ASSERT_TRUE(connection);
  connection->SetKeepSession(true);
  TerminateBackend(*connection);
  ExpectLost(*connection);
  // Still lost: the transaction of the load went with the session.
  ExpectLost(*connection);
  connection->SetKeepSession(false);
  EXPECT_EQ(Value(*connection, "select 1"), "1");
}
