// Which bare default values PostgreSQL takes for a column type, and how they are written.
#include <gtest/gtest.h>

#include "schema/UPostgresDefaultValue.h"

// Each row gives a column type, a default as a source catalog holds it, and the expression
// PostgresDefaultFor must return, or nullptr where it must refuse. The integer rows sit on the
// type limits: bigint takes 9223372036854775807 and -9223372036854775808 and refuses one step
// past. Surrounding blanks and a leading plus are accepted and kept inside the quotes, while
// fractions, exponents and expressions are refused.
TEST(PostgresDefaultValue, AcceptedAndRefusedPerType) {
  struct TCase {
    const char* Type;
    const char* Value;
    const char* Expression;  // nullptr: refused
  };
  // Worked decimal(5,2) cases: 999.994 rounds to 999.99, which fits five digits, so it is
  // accepted. 999.995 rounds to 1000.00, six digits, so it is refused. Likewise 1e2 is 100.00 and
  // fits, but 1e3 does not. Every timestamp and date value becomes now() whatever it holds. A
  // bytea 0x value is rewritten to the \x form, and an odd digit count gets a leading zero, so
  // 0xABC becomes \x0ABC.
  const TCase cases[] = {
      {"timestamp", "getdate()", "now()"},
      {"timestamp", "1900-01-01", "now()"},
      {"date", "anything", "now()"},
      {"timestamp(3) with time zone", "x", "now()"},
      {"bigint", "0", "'0'"},
      {"bigint", " -12 ", "' -12 '"},
      {"bigint", "+7", "'+7'"},
      {"bigint", "9223372036854775807", "'9223372036854775807'"},
      {"bigint", "-9223372036854775808", "'-9223372036854775808'"},
      {"bigint", "9223372036854775808", nullptr},
      {"bigint", "0.0", nullptr},
      {"bigint", "1e3", nullptr},
      {"bigint", "(1)+(2)", nullptr},
      {"integer", "2147483648", nullptr},
      {"smallint", "-32768", "'-32768'"},
      {"smallint", "32768", nullptr},
      {"decimal(18,2)", "0", "'0'"},
      {"decimal(5,2)", "999.99", "'999.99'"},
      {"decimal(5,2)", "999.995", nullptr},  // rounds to 1000.00
      {"decimal(5,2)", "999.994", "'999.994'"},
      {"numeric(3,1)", "-99.94", "'-99.94'"},
      {"numeric(5,2)", "12345", nullptr},
      {"numeric(5,2)", "1e2", "'1e2'"},
      {"numeric(5,2)", "1e3", nullptr},
      {"numeric(5,2)", "NaN", "'NaN'"},
      {"numeric(5,2)", "Infinity", nullptr},
      {"numeric", "Infinity", "'Infinity'"},
      {"numeric", ".5", "'.5'"},
      {"numeric", ".", nullptr},
      {"numeric", "1_000", nullptr},
      {"decimal", "12.50", "'12.50'"},
      {"decimal", "abc", nullptr},
      {"real", "1.5", "'1.5'"},
      {"real", "1e39", nullptr},
      {"real", "1e-50", nullptr},
      {"double precision", "1e39", "'1e39'"},
      {"double precision", "1e400", nullptr},
      {"double precision", "-inf", "'-inf'"},
      {"double precision", "1.5x", nullptr},
      {"boolean", "1", "'1'"},
      {"boolean", "0", "'0'"},
      {"boolean", "TRUE", "'TRUE'"},
      {"boolean", "tr", "'tr'"},
      {"boolean", " of ", "' of '"},
      {"boolean", "o", nullptr},
      {"boolean", "maybe", nullptr},
      {"boolean", "10", nullptr},
      {"varchar(3)", "abc", "'abc'"},
      {"varchar(3)", "abc  ", "'abc  '"},  // blanks beyond the length are cut by the server
      {"varchar(3)", "abcd", nullptr},
      {"varchar(3)", "\xC3\xA4\xC3\xB6\xC3\xBC", "'\xC3\xA4\xC3\xB6\xC3\xBC'"},  // 3 characters
      {"char(2)", "abc", nullptr},
      {"char", "ab", nullptr},
      {"varchar", "any length at all", "'any length at all'"},
      {"varchar(255)", "newid()", nullptr},
      {"varchar(255)", "dbo.fn(1)", nullptr},
      {"varchar(255)", "Mr (Smith)", "'Mr (Smith)'"},
      {"varchar(255)", "it's", "'it''s'"},
      {"text", "O'Brien", "'O''Brien'"},
      {"bytea", "0x0102", "'\\x0102'"},
      {"bytea", "0xABC", "'\\x0ABC'"},
      {"bytea", "plain", "'plain'"},
      {"bytea", "\\x01 02", "'\\x01 02'"},
      {"bytea", "\\x0 1", nullptr},
      {"bytea", "a\\\\b\\101", "'a\\\\b\\101'"},
      {"bytea", "\\q", nullptr},
      {"xml", "plain content", "'plain content'"},
      {"xml", "<a>", nullptr},
      {"bit(3)", "101", "'101'"},
      {"bit(3)", "10", nullptr},
      {"bit varying(3)", "10", "'10'"},
      {"interval", "1 day", "'1 day'"},  // not checked: written as it is
  };
  for (const TCase& c : cases) {
    TPostgresDefault result = PostgresDefaultFor(c.Type, c.Value);
    // A refusal must carry a non-empty Reason, so a dropped default can always be reported with
    // its cause.
    if (c.Expression == nullptr) {
      EXPECT_FALSE(result.Accepted) << c.Type << " " << c.Value;
      EXPECT_FALSE(result.Reason.empty()) << c.Type << " " << c.Value;
    } else {
      // The Reason is printed on failure, so a wrongly refused row shows why it was refused.
      EXPECT_TRUE(result.Accepted) << c.Type << " " << c.Value << ": " << result.Reason;
      EXPECT_EQ(result.Expression, c.Expression) << c.Type << " " << c.Value;
    }
  }
}
