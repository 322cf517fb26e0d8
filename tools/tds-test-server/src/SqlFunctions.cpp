// SQL Server built-in functions as SQLite user functions.
#include "SqlFunctions.h"

#include <strings.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>

#include "Catalog.h"
#include "LikePattern.h"
#include "SqlError.h"
#include "Storage.h"
#include "TdsBytes.h"

namespace tds {

// Returned as static text by SysVar for the "version" name; the newlines and tabs inside it reach
// the client unchanged.
const char* const kVersionText =
    "Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) \n\tSep 24 2019 13:48:23 \n\tCopyright (C) 2019 "
    "Microsoft Corporation\n\tDeveloper Edition (64-bit) on Linux (Debian GNU/Linux 12 (bookworm)) <X64>";
// SERVERPROPERTY('ProductVersion') hands this pointer to SQLite as static text.
const char* const kProductVersion = "15.0.2000.5";

namespace {

// One counter shared by every session and thread, hence atomic. RowVersion pre-increments it, so
// the first rowversion handed out is 2001. @@DBTS only reads it.
std::atomic<uint64_t> gRowVersion{2000};

// The pointer RegisterFunctions passed as user data. Each connection's functions therefore read
// and write their own session's state.
SessionState* State(sqlite3_context* ctx) { return static_cast<SessionState*>(sqlite3_user_data(ctx)); }

// SQLite functions can only fail with a text message, so the SqlError is packed as
// "QMERR|number|severity|state|message". Error 102, for example, becomes "QMERR|102|15|1|Incorrect
// syntax near 'x'.".
void RaiseError(sqlite3_context* ctx, const SqlError& e) {
  std::string msg = "QMERR|" + std::to_string(e.Number) + "|" + std::to_string(e.Severity) + "|" +
                    std::to_string(e.State) + "|" + e.what();
  sqlite3_result_error(ctx, msg.c_str(), int(msg.size()));
}

// NULL gives an empty string. The length comes from sqlite3_value_bytes, so an embedded NUL byte
// does not cut the text short.
std::string TextArg(sqlite3_value* v) {
  const unsigned char* p = sqlite3_value_text(v);
  return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_value_bytes(v)) : std::string();
}

bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// The cast to unsigned char keeps bytes at or above 0x80 from reaching tolower as negative values.
// Only ASCII letters change case.
std::string Lower(std::string s) {
  for (auto& c : s) c = char(tolower(static_cast<unsigned char>(c)));
  return s;
}

// Same ASCII-only rule as Lower. ObjectProperty uses it to turn a trigger event name such as
// "insert" into "INSERT".
std::string ToUpperAscii(std::string s) {
  for (auto& c : s) c = char(toupper(static_cast<unsigned char>(c)));
  return s;
}

// Parsed type of a constant type argument, cached by SQLite between rows.
const SqlType* TypeArg(sqlite3_context* ctx, sqlite3_value** argv, int index) {
  // The cache is keyed by argument index, so each constant type argument is parsed once per
  // statement rather than once per row.
  auto* cached = static_cast<SqlType*>(sqlite3_get_auxdata(ctx, index));
  if (cached) return cached;
  auto t = ParseSqlTypeText(TextArg(argv[index]));
  if (!t) return nullptr;
  // The parsed type is not returned directly. SQLite may free auxdata at once when it cannot keep
  // it, so the pointer is read back afterwards. A null result makes Conv parse a local copy
  // instead.
  auto* owned = new SqlType(*t);
  sqlite3_set_auxdata(ctx, index, owned, [](void* p) { delete static_cast<SqlType*>(p); });
  return static_cast<SqlType*>(sqlite3_get_auxdata(ctx, index));
}

// qm_conv(value, type, target): a value assigned to a column, with truncation errors naming it.
void Conv(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  try {
    if (IsNull(argv[0])) {
      sqlite3_result_null(ctx);
      return;
    }
    // The cached type is tried first. When the cache yields nothing, the type text is parsed into
    // the local optional, which lives until the end of the call.
    const SqlType* type = TypeArg(ctx, argv, 1);
    std::optional<SqlType> parsed;
    // A type text that does not parse leaves the value unconverted rather than raising an error.
    if (!type) {
      parsed = ParseSqlTypeText(TextArg(argv[1]));
      if (!parsed) {
        sqlite3_result_value(ctx, argv[0]);
        return;
      }
      type = &*parsed;
    }
    // The optional third argument is the target name passed to ConvertToType. Without it an empty
    // name is passed.
    std::string target = argc > 2 ? TextArg(argv[2]) : std::string();
    ResultValue(ctx, ConvertToType(ValueOf(argv[0]), *type, target));
  } catch (const SqlError& e) {
    RaiseError(ctx, e);
  }
}

// qm_cast(value, type, style, try)
void Cast(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // The try flag is read before the try block because the catch needs it: TRY_CAST and TRY_CONVERT
  // turn any conversion error into NULL.
  bool tryCast = argc > 3 && sqlite3_value_int(argv[3]) != 0;
  try {
    if (IsNull(argv[0])) {
      sqlite3_result_null(ctx);
      return;
    }
    auto t = ParseSqlTypeText(TextArg(argv[1]));
    if (!t) {
      sqlite3_result_value(ctx, argv[0]);
      return;
    }
    // Style defaults to 0 when the call has only value and type. For example, qm_cast(x,
    // 'varchar(10)') converts with style 0.
    int style = argc > 2 ? sqlite3_value_int(argv[2]) : 0;
    ResultValue(ctx, ConvertWithStyle(ValueOf(argv[0]), *t, style));
  } catch (const SqlError& e) {
    // Only SqlError is caught. Any other exception type passes through unchanged.
    if (tryCast) sqlite3_result_null(ctx);
    else RaiseError(ctx, e);
  }
}

// a + b when the operand types were not known at translation: texts concatenate, numbers add.
void Add(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // These are SQLite storage classes, not SQL Server types, so the branch taken follows how each
  // operand is stored at run time.
  int a = sqlite3_value_type(argv[0]), b = sqlite3_value_type(argv[1]);
  if (a == SQLITE_NULL || b == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  // Two texts concatenate. 'ab' + 'cd' gives 'abcd'.
  if (a == SQLITE_TEXT && b == SQLITE_TEXT) {
    std::string s = TextArg(argv[0]) + TextArg(argv[1]);
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
    return;
  }
  // Two blobs also concatenate, byte for byte.
  if (a == SQLITE_BLOB && b == SQLITE_BLOB) {
    std::string s = ValueOf(argv[0]).S + ValueOf(argv[1]).S;
    sqlite3_result_blob(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
    return;
  }
  try {
    // A text operand first tries bigint, then float. In '5' + 2 the text becomes bigint 5 and the
    // result is 7. In '1.5' + 2 the bigint conversion throws, float gives 1.5, and the sum is 3.5.
    auto number = [&](sqlite3_value* v) -> Value {
      Value x = ValueOf(v);
      if (x.K == Value::Kind::Text) {
        // A text operand converts to the other side's number type, as SQL Server converts.
        try {
          return ConvertToType(x, SqlType{TypeId::BigInt});
        } catch (const SqlError&) {
          return ConvertToType(x, SqlType{TypeId::Float});
        }
      }
      return x;
    };
    Value x = number(argv[0]), y = number(argv[1]);
    // Integer plus integer stays integer. The GCC/Clang builtin detects wraparound, so
    // 9223372036854775807 + 1 raises error 8115 rather than wrapping.
    if (x.K == Value::Kind::Int && y.K == Value::Kind::Int) {
      int64_t r;
      if (__builtin_add_overflow(x.I, y.I, &r))
        throw SqlError(8115, "Arithmetic overflow error converting expression to data type bigint.");
      sqlite3_result_int64(ctx, r);
      return;
    }
    // Any other mix falls back to double arithmetic. An int plus a float, for example, is computed
    // as two doubles.
    double dx = x.K == Value::Kind::Int ? double(x.I) : x.R, dy = y.K == Value::Kind::Int ? double(y.I) : y.R;
    sqlite3_result_double(ctx, dx + dy);
  } catch (const SqlError& e) {
    RaiseError(ctx, e);
  }
}

// kind selects both the time zone and the result type. "utc" and "utc2" use gmtime_r; every other
// kind uses local time. "datetime2" and "utc2" give datetime2(7), "datetimeoffset" gives
// datetimeoffset(7), and anything else gives datetime.
std::string FormatNow(const char* kind) {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto since = duration_cast<nanoseconds>(now.time_since_epoch()).count();
  // Both "utc" and "utc2" select UTC. They differ only in the result type chosen further down.
  bool utc = strcmp(kind, "utc") == 0 || strcmp(kind, "utc2") == 0;
  time_t secs = time_t(since / 1000000000);
  struct tm tmv;
  if (utc) gmtime_r(&secs, &tmv);
  else localtime_r(&secs, &tmv);
  DateTimeParts p;
  p.Year = tmv.tm_year + 1900;
  p.Month = tmv.tm_mon + 1;
  p.Day = tmv.tm_mday;
  p.Hour = tmv.tm_hour;
  p.Minute = tmv.tm_min;
  p.Second = tmv.tm_sec;
  // Fraction is in 100-nanosecond ticks, from 0 to 9999999. A clock at ...123456789 ns past the
  // second gives 1234567.
  p.Fraction = (since % 1000000000) / 100;
  p.HasDate = p.HasTime = true;
  // tm_gmtoff is in seconds, so a local zone 2 hours ahead of UTC gives 7200 / 60 = 120 minutes.
  p.OffsetMinutes = utc ? 0 : int(tmv.tm_gmtoff / 60);
  SqlType t{TypeId::DateTime};
  // datetime2 and datetimeoffset keep 7 fractional digits. Plain datetime keeps the default
  // SqlType precision.
  if (strcmp(kind, "datetime2") == 0 || strcmp(kind, "utc2") == 0) t = SqlType{TypeId::DateTime2, 0, 0, 7};
  if (strcmp(kind, "datetimeoffset") == 0) t = SqlType{TypeId::DateTimeOffset, 0, 0, 7};
  // The moment is first written as full-precision datetimeoffset text. ConvertToType then narrows
  // it to the chosen type, so every kind starts from the same formatted value.
  return ConvertToType(Value::String(FormatDateTime(p, SqlType{TypeId::DateTimeOffset, 0, 0, 7})), t).S;
}

void GetDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // Called with no argument, the function behaves as GETDATE with kind "datetime".
  std::string kind = argc > 0 ? TextArg(argv[0]) : "datetime";
  std::string s = FormatNow(kind.c_str());
  sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

void SysVar(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Every @@name is served here by comparing the bare name. Values that depend on the session come
  // from its SessionState; the rest are constants.
  SessionState* st = State(ctx);
  std::string name = TextArg(argv[0]);
  // @@IDENTITY and SCOPE_IDENTITY both read the same ScopeIdentity field, which IdentityNext and
  // IdentitySeen set.
  if (name == "version") sqlite3_result_text(ctx, kVersionText, -1, SQLITE_STATIC);
  else if (name == "rowcount") sqlite3_result_int64(ctx, st->RowCount);
  else if (name == "identity") {
    if (st->ScopeIdentity) sqlite3_result_int64(ctx, *st->ScopeIdentity);
    else sqlite3_result_null(ctx);
  } else if (name == "spid") sqlite3_result_int(ctx, st->Spid);
  else if (name == "servername" || name == "servicename")
    sqlite3_result_text(ctx, name == "servername" ? "QUILLMOOR-TDS" : "MSSQLSERVER", -1, SQLITE_STATIC);
  else if (name == "language") sqlite3_result_text(ctx, st->Language.c_str(), -1, SQLITE_TRANSIENT);
  else if (name == "langid") sqlite3_result_int(ctx, 0);
  else if (name == "trancount") sqlite3_result_int(ctx, st->TranCount);
  else if (name == "error") sqlite3_result_int(ctx, st->LastError);
  else if (name == "max_precision") sqlite3_result_int(ctx, 38);
  else if (name == "textsize") sqlite3_result_int64(ctx, st->TextSize);
  else if (name == "datefirst") sqlite3_result_int(ctx, 7);
  else if (name == "microsoftversion") sqlite3_result_int64(ctx, 251658240 + 2000);
  else if (name == "dbts") {
    // @@DBTS reads the shared counter without advancing it. It therefore reports the last
    // rowversion handed out by any session.
    uint64_t v = gRowVersion.load();
    std::string b;
    // The value is written most significant byte first. The starting value 2000 gives 00 00 00 00
    // 00 00 07 D0.
    for (int k = 7; k >= 0; --k) b.push_back(char(v >> (8 * k)));
    sqlite3_result_blob(ctx, b.data(), 8, SQLITE_TRANSIENT);
  } else if (name == "options" || name == "nestlevel" || name == "procid" || name == "fetch_status" ||
             name == "lock_timeout")
    sqlite3_result_int(ctx, name == "lock_timeout" ? -1 : 0);
  else {
    // Any unknown name raises error 137 with severity 15 and state 2. The message puts "@@" back
    // in front of the bare name.
    std::string msg = "QMERR|137|15|2|Must declare the scalar variable \"@@" + name + "\".";
    sqlite3_result_error(ctx, msg.c_str(), -1);
  }
}

void RowVersion(sqlite3_context* ctx, int, sqlite3_value**) {
  // Pre-increment gives each call a fresh value across all threads. Two concurrent inserts never
  // get the same rowversion.
  uint64_t v = ++gRowVersion;
  char b[8];
  // The bytes are big-endian, like @@DBTS, so rowversions compare as blobs in the same order as
  // the counter.
  for (int k = 0; k < 8; ++k) b[k] = char(v >> (8 * (7 - k)));
  sqlite3_result_blob(ctx, b, 8, SQLITE_TRANSIENT);
}

// A table the registry does not know (its creation or drop was rolled back) continues after
// the values it already holds.
void LoadIdentity(SessionState& st, int64_t objectId) {
  // The query finds the table's identity column together with the SQLite table that stores it. A
  // table with no identity column returns no row and nothing is registered.
  SqliteStatement q(st.Db,
                    "SELECT c.seed_value, c.increment_value, c.name, o.storage_name FROM qm_columns c "
                    "JOIN qm_objects o ON o.object_id = c.object_id WHERE c.object_id = ? AND c.is_identity = 1");
  q.Bind(1, objectId);
  // Returns before registering when the object has no identity column.
  if (!q.Step()) return;
  int64_t seed = q.Int(0), increment = q.Int(1);
  IdentityRegistry::Register(objectId, seed, increment);
  // A positive increment scans for the largest stored value, because values grow. A negative
  // increment scans for the smallest. The names are quoted with QuoteSqliteName before being put
  // into the SQL.
  SqliteStatement m(st.Db, std::string(increment > 0 ? "SELECT max(" : "SELECT min(") + QuoteSqliteName(q.Text(2)) +
                               ") FROM " + QuoteSqliteName(q.Text(3)));
  // An empty table has a NULL aggregate, so Seen is skipped and only seed and increment are
  // registered.
  if (m.Step() && !m.IsNull(0)) IdentityRegistry::Seen(objectId, m.Int(0));
}

void IdentityNext(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // argv[0] is the object id of the table being inserted into. It is resolved before the statement
  // runs, not looked up by name here.
  int64_t objectId = sqlite3_value_int64(argv[0]);
  // The registry is filled lazily on first use. Errors from LoadIdentity's queries come back as
  // SQL errors for this row.
  if (!IdentityRegistry::Known(objectId)) {
    try {
      LoadIdentity(*State(ctx), objectId);
    } catch (const SqlError& e) {
      RaiseError(ctx, e);
      return;
    }
  }
  int64_t v = IdentityRegistry::Next(objectId);
  // Recording the value in the session is what makes SCOPE_IDENTITY() and @@IDENTITY return it
  // after the insert.
  State(ctx)->ScopeIdentity = v;
  sqlite3_result_int64(ctx, v);
}

// An explicit identity value inserted under IDENTITY_INSERT ON moves the counter.
void IdentitySeen(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // The registry is loaded first so that Seen compares the explicit value with a counter already
  // set from the table's stored values.
  if (!IdentityRegistry::Known(sqlite3_value_int64(argv[0]))) {
    try {
      LoadIdentity(*State(ctx), sqlite3_value_int64(argv[0]));
    } catch (const SqlError& e) {
      RaiseError(ctx, e);
      return;
    }
  }
  // Only integer storage moves the counter. A NULL or text value is passed through without
  // touching the registry or ScopeIdentity.
  if (sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
    int64_t v = sqlite3_value_int64(argv[1]);
    IdentityRegistry::Seen(sqlite3_value_int64(argv[0]), v);
    State(ctx)->ScopeIdentity = v;
  }
  // The argument comes back unchanged, so the call can wrap the inserted value in place.
  sqlite3_result_value(ctx, argv[1]);
}

void ScopeIdentity(sqlite3_context* ctx, int, sqlite3_value**) {
  // Without an identity insert in this session the result is NULL.
  auto v = State(ctx)->ScopeIdentity;
  if (v) sqlite3_result_int64(ctx, *v);
  else sqlite3_result_null(ctx);
}

void IdentCurrent(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // IDENT_CURRENT only resolves user tables (type "U"). A name that is not found gives id 0 and a
  // NULL result.
  int64_t id = ResolveObjectId(*State(ctx), TextArg(argv[0]), "U");
  auto v = id ? IdentityRegistry::Current(id) : std::nullopt;
  // Reached when the table exists but the registry has no current value for it. In that case the
  // declared seed is read from the catalog.
  if (id && !v) {
    // A table whose identity has not been used yet reports its seed.
    SqliteStatement q(State(ctx)->Db, "SELECT seed_value FROM qm_columns WHERE object_id = ? AND is_identity = 1");
    q.Bind(1, id);
    if (q.Step()) v = q.Int(0);
  }
  if (v) sqlite3_result_int64(ctx, *v);
  else sqlite3_result_null(ctx);
}

// The identity value a table last handed out (sys.identity_columns.last_value), NULL before its first.
void IdentLast(sqlite3_context* ctx, int, sqlite3_value** argv) {
  int64_t id = sqlite3_value_int64(argv[0]);
  if (!IdentityRegistry::Known(id)) {
    try {
      LoadIdentity(*State(ctx), id);
    } catch (const SqlError& e) {
      RaiseError(ctx, e);
      return;
    }
  }
  auto v = IdentityRegistry::Current(id);
  if (v) sqlite3_result_int64(ctx, *v);
  else sqlite3_result_null(ctx);
}

// IDENT_SEED and IDENT_INCR: the identity column's declared seed or increment.
void IdentProperty(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // A NULL object name gives NULL.
  if (IsNull(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  // The empty type filter lets any object type match. A name that is not found gives id 0, and the
  // check below then yields NULL.
  int64_t id = ResolveObjectId(*State(ctx), TextArg(argv[0]), "");
  bool seed = TextArg(argv[1]) == "seed";
  // The second argument picks the column. Only "seed" selects seed_value; any other text reads
  // increment_value.
  SqliteStatement q(State(ctx)->Db, std::string("SELECT ") + (seed ? "seed_value" : "increment_value") +
                                        " FROM qm_columns WHERE object_id = ? AND is_identity = 1");
  q.Bind(1, id);
  // id is tested before Step, so an unresolved name never runs the query.
  if (id && q.Step()) sqlite3_result_int64(ctx, q.Int(0));
  else sqlite3_result_null(ctx);
}

// qm_type_fact(declaration, fact): a catalog fact of a type written as text (routines, domains).
void TypeFact(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // A NULL declaration and text that does not parse both give NULL, for every fact.
  auto t = IsNull(argv[0]) ? std::nullopt : ParseSqlTypeText(TextArg(argv[0]));
  if (!t) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string fact = TextArg(argv[1]);
  TypeFacts f = FactsOf(*t);
  std::optional<int> number;
  // Only character types other than xml report a collation and character set. Every other type
  // reports NULL for both.
  bool collated = t->IsCharacter() && t->Id != TypeId::Xml;
  if (fact == "name") {
    std::string n = TypeName(*t);
    sqlite3_result_text(ctx, n.data(), int(n.size()), SQLITE_TRANSIENT);
    return;
  }
  // For character types the collation is fixed. The character set is "UNICODE" for Unicode types
  // and "iso_1" for the others.
  if (fact == "collation" || fact == "charset") {
    if (!collated) sqlite3_result_null(ctx);
    else if (fact == "collation") sqlite3_result_text(ctx, "SQL_Latin1_General_CP1_CI_AS", -1, SQLITE_STATIC);
    else sqlite3_result_text(ctx, t->IsUnicode() ? "UNICODE" : "iso_1", -1, SQLITE_STATIC);
    return;
  }
  // Each numeric fact comes from FactsOf and stays NULL when that fact does not apply to the type.
  // An unknown fact name also leaves number empty and yields NULL.
  if (fact == "char_max_len") number = f.CharMaxLength;
  else if (fact == "char_octet_len") number = f.CharOctetLength;
  else if (fact == "numeric_precision") number = f.NumericPrecision;
  else if (fact == "numeric_precision_radix") number = f.NumericPrecisionRadix;
  else if (fact == "numeric_scale") number = f.NumericScale;
  else if (fact == "datetime_precision") number = f.DatetimePrecision;
  if (number) sqlite3_result_int64(ctx, *number);
  else sqlite3_result_null(ctx);
}

void ObjectId(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNull(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  // The optional type filter is ignored when it is missing or NULL. OBJECT_ID('t') matches any
  // type, while OBJECT_ID('t','U') matches only user tables.
  std::string type = argc > 1 && !IsNull(argv[1]) ? TextArg(argv[1]) : std::string();
  try {
    int64_t id = ResolveObjectId(*State(ctx), TextArg(argv[0]), type);
    if (id) sqlite3_result_int64(ctx, id);
    else sqlite3_result_null(ctx);
  } catch (const SqlError& e) {
    RaiseError(ctx, e);
  }
}

void ObjectName(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // The lookup is by id alone, with no check on database or schema. An unknown id gives NULL.
  SqliteStatement q(State(ctx)->Db, "SELECT name FROM qm_objects WHERE object_id = ?");
  q.Bind(1, sqlite3_value_int64(argv[0]));
  if (q.Step()) {
    std::string n = q.Text(0);
    sqlite3_result_text(ctx, n.data(), int(n.size()), SQLITE_TRANSIENT);
  } else sqlite3_result_null(ctx);
}

// COL_NAME(object id, column id).
void ColName(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Both ids are bound before the NULL test. A NULL in either argument still returns NULL, because
  // the test comes before Step.
  SqliteStatement q(State(ctx)->Db, "SELECT name FROM qm_columns WHERE object_id = ? AND column_id = ?");
  q.Bind(1, sqlite3_value_int64(argv[0])).Bind(2, sqlite3_value_int64(argv[1]));
  if (!IsNull(argv[0]) && !IsNull(argv[1]) && q.Step()) {
    std::string n = q.Text(0);
    sqlite3_result_text(ctx, n.data(), int(n.size()), SQLITE_TRANSIENT);
  } else sqlite3_result_null(ctx);
}

// TYPE_NAME(user type id) and TYPE_ID(name): system types and the alias types of the database.
void TypeNameOrId(sqlite3_context* ctx, int, sqlite3_value** argv, bool byName) {
  if (IsNull(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  // Rows with a NULL db are system types visible from every database. Alias types match only the
  // session's current database, bound as ?2.
  SqliteStatement q(State(ctx)->Db,
                    byName ? "SELECT user_type_id FROM qm_types WHERE name = ?1 AND (db IS NULL OR db = ?2)"
                           : "SELECT name FROM qm_types WHERE user_type_id = ?1 AND (db IS NULL OR db = ?2)");
  if (byName) q.Bind(1, TextArg(argv[0]));
  else q.Bind(1, sqlite3_value_int64(argv[0]));
  // The current database is read at call time, so USE changes which alias types TYPE_ID and
  // TYPE_NAME can see.
  q.Bind(2, State(ctx)->Database);
  if (!q.Step()) sqlite3_result_null(ctx);
  else if (byName) sqlite3_result_int64(ctx, q.Int(0));
  else {
    std::string n = q.Text(0);
    sqlite3_result_text(ctx, n.data(), int(n.size()), SQLITE_TRANSIENT);
  }
}
void TypeNameOf(sqlite3_context* ctx, int argc, sqlite3_value** argv) { TypeNameOrId(ctx, argc, argv, false); }
void TypeIdOf(sqlite3_context* ctx, int argc, sqlite3_value** argv) { TypeNameOrId(ctx, argc, argv, true); }

void DbName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // With no argument or a NULL one, DB_NAME() returns the session's current database without a
  // query.
  if (argc == 0 || IsNull(argv[0])) {
    const std::string& n = State(ctx)->Database;
    sqlite3_result_text(ctx, n.data(), int(n.size()), SQLITE_TRANSIENT);
    return;
  }
  SqliteStatement q(State(ctx)->Db, "SELECT name FROM qm_databases WHERE database_id = ?");
  q.Bind(1, sqlite3_value_int64(argv[0]));
  if (q.Step()) {
    std::string n = q.Text(0);
    sqlite3_result_text(ctx, n.data(), int(n.size()), SQLITE_TRANSIENT);
  } else sqlite3_result_null(ctx);
}

void DbId(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // DB_ID() with no argument looks up the current database's name. An unknown name gives NULL.
  std::string name = argc > 0 && !IsNull(argv[0]) ? TextArg(argv[0]) : State(ctx)->Database;
  SqliteStatement q(State(ctx)->Db, "SELECT database_id FROM qm_databases WHERE name = ?");
  q.Bind(1, name);
  if (q.Step()) sqlite3_result_int64(ctx, q.Int(0));
  else sqlite3_result_null(ctx);
}

void SchemaName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // SCHEMA_NAME() with no argument is always "dbo", whatever the database.
  if (argc == 0 || IsNull(argv[0])) {
    sqlite3_result_text(ctx, "dbo", -1, SQLITE_STATIC);
    return;
  }
  SqliteStatement q(State(ctx)->Db, "SELECT name FROM qm_schemas WHERE db = ? AND schema_id = ?");
  q.Bind(1, State(ctx)->Database).Bind(2, sqlite3_value_int64(argv[0]));
  if (q.Step()) {
    std::string n = q.Text(0);
    sqlite3_result_text(ctx, n.data(), int(n.size()), SQLITE_TRANSIENT);
  } else sqlite3_result_null(ctx);
}

void SchemaId(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // SCHEMA_ID defaults to "dbo" and is looked up in the current database only, so the same name
  // can have different ids in different databases.
  std::string name = argc > 0 && !IsNull(argv[0]) ? TextArg(argv[0]) : "dbo";
  SqliteStatement q(State(ctx)->Db, "SELECT schema_id FROM qm_schemas WHERE db = ? AND name = ?");
  q.Bind(1, State(ctx)->Database).Bind(2, name);
  if (q.Step()) sqlite3_result_int64(ctx, q.Int(0));
  else sqlite3_result_null(ctx);
}

void ColumnProperty(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // A NULL object id or column name gives NULL, whatever the property. A missing row also gives
  // NULL.
  if (IsNull(argv[0]) || IsNull(argv[1])) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string prop = TextArg(argv[2]);
  SqliteStatement q(State(ctx)->Db,
                    "SELECT is_identity, is_nullable, precision, scale, max_length, column_id, type_decl "
                    "FROM qm_columns WHERE object_id = ? AND name = ?");
  q.Bind(1, sqlite3_value_int64(argv[0])).Bind(2, TextArg(argv[1]));
  if (!q.Step()) {
    sqlite3_result_null(ctx);
    return;
  }
  // Property names compare without regard to case, so 'isidentity' and 'IsIdentity' both work.
  if (strcasecmp(prop.c_str(), "IsIdentity") == 0) sqlite3_result_int64(ctx, q.Int(0));
  else if (strcasecmp(prop.c_str(), "AllowsNull") == 0) sqlite3_result_int64(ctx, q.Int(1));
  else if (strcasecmp(prop.c_str(), "Precision") == 0) {
    // For character columns Precision reports the declared character length instead of the stored
    // precision. A varchar(50) column gives 50; an int column falls back to the precision column.
    auto t = ParseSqlTypeText(q.Text(6));
    TypeFacts f = FactsOf(t.value_or(SqlType{}));
    sqlite3_result_int64(ctx, f.CharMaxLength ? *f.CharMaxLength : q.Int(2));
  } else if (strcasecmp(prop.c_str(), "Scale") == 0) sqlite3_result_int64(ctx, q.Int(3));
  else if (strcasecmp(prop.c_str(), "ColumnId") == 0) sqlite3_result_int64(ctx, q.Int(5));
  else if (strcasecmp(prop.c_str(), "IsComputed") == 0 || strcasecmp(prop.c_str(), "IsRowGuidCol") == 0)
    sqlite3_result_int(ctx, 0);
  else sqlite3_result_null(ctx);
}

// OBJECTPROPERTY and OBJECTPROPERTYEX for the properties install scripts and tools test.
void ObjectProperty(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNull(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  // Property names are lowercased once, so every comparison below uses lowercase literals.
  int64_t id = sqlite3_value_int64(argv[0]);
  std::string prop = Lower(TextArg(argv[1]));
  sqlite3* db = State(ctx)->Db;
  // The LEFT JOINs still return a row for objects with no module or check constraint. For those,
  // events reads as empty, insteadOf as 0, and is_disabled as NULL.
  SqliteStatement q(db,
                    "SELECT o.type, m.trigger_events, m.is_instead_of_trigger, k.is_disabled FROM qm_objects o "
                    "LEFT JOIN qm_modules m ON m.object_id = o.object_id "
                    "LEFT JOIN qm_check_constraints k ON k.object_id = o.object_id WHERE o.object_id = ?");
  q.Bind(1, id);
  if (!q.Step()) {
    sqlite3_result_null(ctx);
    return;
  }
  // Type codes may carry trailing blanks, so "U " is trimmed to "U" before it is compared.
  std::string type = q.Text(0);
  while (!type.empty() && type.back() == ' ') type.pop_back();
  std::string events = q.Text(1);
  bool insteadOf = q.Int(2) != 0;
  // A child object of the table of the given type exists (TableHasForeignKey and such).
  auto hasChild = [&](const char* childType) {
    SqliteStatement c(db, "SELECT 1 FROM qm_objects WHERE parent_object_id = ? AND type = ?");
    c.Bind(1, id).Bind(2, std::string(childType));
    return type == "U" && c.Step();
  };
  // Scalar, inline and table-valued functions all count as executable for IsExecuted.
  bool isFunction = type == "FN" || type == "IF" || type == "TF";
  int r = 0;
  if (prop == "isusertable" || prop == "istable") r = type == "U";
  else if (prop == "isview") r = type == "V";
  else if (prop == "isprocedure") r = type == "P";
  else if (prop == "istrigger") r = type == "TR";
  else if (prop == "isscalarfunction") r = type == "FN";
  else if (prop == "istablefunction") r = type == "IF" || type == "TF";
  else if (prop == "isinlinefunction") r = type == "IF";
  else if (prop == "isprimarykey") r = type == "PK";
  else if (prop == "isuniquecnst") r = type == "UQ";
  else if (prop == "isforeignkey") r = type == "F";
  else if (prop == "ischeckcnst") r = type == "C";
  else if (prop == "isdefaultcnst" || prop == "isdefault") r = type == "D";
  else if (prop == "isconstraint") r = type == "PK" || type == "UQ" || type == "F" || type == "C" || type == "D";
  else if (prop == "isexecuted") r = type == "P" || type == "TR" || isFunction;
  else if (prop == "ismsshipped" || prop == "issystemtable" || prop == "isencrypted" || prop == "isschemabound") r = 0;
  else if (prop == "ownerid") r = 1;
  else if (prop == "cnstisdisabled") r = !q.IsNull(3) && q.Int(3) != 0;
  else if (prop == "execisinserttrigger") r = type == "TR" && events.find("INSERT") != std::string::npos;
  else if (prop == "execisupdatetrigger") r = type == "TR" && events.find("UPDATE") != std::string::npos;
  else if (prop == "execisdeletetrigger") r = type == "TR" && events.find("DELETE") != std::string::npos;
  else if (prop == "execisaftertrigger") r = type == "TR" && !insteadOf;
  else if (prop == "execisinsteadoftrigger") r = type == "TR" && insteadOf;
  else if (prop == "execistriggerdisabled") r = 0;
  else if (prop == "tablehasprimarykey") r = hasChild("PK");
  else if (prop == "tablehasforeignkey") r = hasChild("F");
  else if (prop == "tablehascheckcnst") r = hasChild("C");
  else if (prop == "tablehasdefaultcnst") r = hasChild("D");
  else if (prop == "tablehasuniquecnst") r = hasChild("UQ");
  else if (prop == "tablehasinserttrigger" || prop == "tablehasupdatetrigger" || prop == "tablehasdeletetrigger") {
    // Trigger events are matched by substring within the stored trigger_events text of the table's
    // child modules.
    SqliteStatement t(db,
                      "SELECT 1 FROM qm_objects o JOIN qm_modules m ON m.object_id = o.object_id "
                      "WHERE o.parent_object_id = ? AND instr(m.trigger_events, ?) > 0");
    // The event word is cut out of the property name: "tablehas" is 8 characters and "trigger" is
    // 7. So "tablehasupdatetrigger" (21 characters) gives substr(8, 6) = "update", uppercased to
    // "UPDATE".
    t.Bind(1, id).Bind(2, ToUpperAscii(prop.substr(8, prop.size() - 15)));
    r = type == "U" && t.Step();
  } else if (prop == "tablehasidentity") {
    SqliteStatement i(db, "SELECT 1 FROM qm_columns WHERE object_id = ? AND is_identity = 1");
    i.Bind(1, id);
    // Unlike the other TableHas properties, this one does not check that the object is a user
    // table.
    r = i.Step();
  } else {
    // An unknown property gives NULL rather than 0, so callers can tell unsupported from false.
    sqlite3_result_null(ctx);
    return;
  }
  sqlite3_result_int(ctx, r);
}

void ServerProperty(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Names compare without regard to case. EngineEdition and IsIntegratedSecurityOnly return
  // integers; the others return static text, and unknown names give NULL.
  std::string p = TextArg(argv[0]);
  const char* v = nullptr;
  if (strcasecmp(p.c_str(), "ProductVersion") == 0) v = kProductVersion;
  else if (strcasecmp(p.c_str(), "ProductLevel") == 0) v = "RTM";
  else if (strcasecmp(p.c_str(), "Edition") == 0) v = "Developer Edition (64-bit)";
  else if (strcasecmp(p.c_str(), "EngineEdition") == 0) {
    sqlite3_result_int(ctx, 3);
    return;
  } else if (strcasecmp(p.c_str(), "ServerName") == 0 || strcasecmp(p.c_str(), "MachineName") == 0) v = "QUILLMOOR-TDS";
  else if (strcasecmp(p.c_str(), "Collation") == 0) v = "SQL_Latin1_General_CP1_CI_AS";
  else if (strcasecmp(p.c_str(), "IsIntegratedSecurityOnly") == 0) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  if (v) sqlite3_result_text(ctx, v, -1, SQLITE_STATIC);
  else sqlite3_result_null(ctx);
}

void UserName(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_text(ctx, "dbo", -1, SQLITE_STATIC); }
void LoginName(sqlite3_context* ctx, int, sqlite3_value**) {
  // SUSER_SNAME returns the login stored on the session. The text is copied because the session
  // string may change later.
  const std::string& n = State(ctx)->Login;
  sqlite3_result_text(ctx, n.data(), int(n.size()), SQLITE_TRANSIENT);
}
void HostName(sqlite3_context* ctx, int, sqlite3_value**) {
  const std::string& n = State(ctx)->HostName;
  sqlite3_result_text(ctx, n.data(), int(n.size()), SQLITE_TRANSIENT);
}
void AppName(sqlite3_context* ctx, int, sqlite3_value**) {
  const std::string& n = State(ctx)->AppName;
  sqlite3_result_text(ctx, n.data(), int(n.size()), SQLITE_TRANSIENT);
}

// LEN: characters without trailing blanks.
void Len(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNull(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  // Trailing blanks are removed for both storage classes before counting. LEN('ab  ') is 2.
  std::string s = sqlite3_value_type(argv[0]) == SQLITE_BLOB ? ValueOf(argv[0]).S : TextArg(argv[0]);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // Binary values count bytes. Text is counted in UTF-16 units.
  if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
    sqlite3_result_int64(ctx, int64_t(s.size()));
    return;
  }
  // Characters as SQL Server counts them: UTF-16 units.
  sqlite3_result_int64(ctx, int64_t(Utf16Length(s)));
}

void DataLength(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // The optional second argument picks byte counting. When it is absent or non-zero, text is sized
  // as UTF-16, 2 bytes per unit.
  bool unicode = argc < 2 || sqlite3_value_int(argv[1]) != 0;
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_BLOB: sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0])); return;
    // Integers always report 4 and floats 8. The storage class alone decides the size, not the
    // declared column type.
    case SQLITE_INTEGER: sqlite3_result_int(ctx, 4); return;
    case SQLITE_FLOAT: sqlite3_result_int(ctx, 8); return;
    default: {
      std::string s = TextArg(argv[0]);
      // 'abc' gives 6 bytes as Unicode and 3 in the single-byte code page. Unlike LEN, trailing
      // blanks are counted.
      sqlite3_result_int64(ctx, unicode ? int64_t(Utf16Length(s) * 2) : int64_t(Utf8ToCp1252(s).size()));
    }
  }
}

std::u32string Codepoints(const std::string& s) {
  std::u32string out;
  std::string u16 = Utf8ToUtf16(s);
  std::string back;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    // The length of the UTF-8 sequence comes from the lead byte. Below 0x80 it is 1, below 0xE0 it
    // is 2, below 0xF0 it is 3, and otherwise 4.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4.
    // "é" (C3 A9) gives (0x03 << 6) | 0x29 = 0xE9.
    char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
    // The bound on i + k keeps a sequence truncated at the end of the string from reading past it.
    // It decodes only the bytes that are present.
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

std::string FromCodepoints(const std::u32string& cps) {
  std::string out;
  for (char32_t cp : cps) {
    // The inverse of Codepoints. It writes 1 to 4 UTF-8 bytes depending on which range the code
    // point falls in, so 0xE9 becomes C3 A9 again.
    if (cp < 0x80) out.push_back(char(cp));
    else if (cp < 0x800) {
      out.push_back(char(0xC0 | (cp >> 6)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(char(0xE0 | (cp >> 12)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (cp >> 18)));
      out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u32string Fold(std::u32string s) {
  for (auto& c : s)
    if (c < 0x80) c = char32_t(tolower(int(c)));
  return s;
}

void CharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNull(argv[0]) || IsNull(argv[1])) {
    sqlite3_result_null(ctx);
    return;
  }
  // Both sides are folded, so CHARINDEX('b', 'ABC') finds position 2.
  std::u32string needle = Fold(Codepoints(TextArg(argv[0]))), hay = Fold(Codepoints(TextArg(argv[1])));
  // The start position is clamped to at least 1. A start of 0 or below searches from the
  // beginning, and NULL means 1.
  int64_t start = argc > 2 && !IsNull(argv[2]) ? std::max<int64_t>(1, sqlite3_value_int64(argv[2])) : 1;
  if (needle.empty()) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  // Positions count code points, not bytes, and are 1-based. A start past the end, or a needle
  // that is not found, gives 0.
  size_t p = hay.find(needle, size_t(start - 1));
  sqlite3_result_int64(ctx, p == std::u32string::npos ? 0 : int64_t(p) + 1);
}

void Right(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNull(argv[0]) || IsNull(argv[1])) {
    sqlite3_result_null(ctx);
    return;
  }
  std::u32string s = Codepoints(TextArg(argv[0]));
  int64_t n = sqlite3_value_int64(argv[1]);
  if (n < 0) {
    RaiseError(ctx, SqlError(536, "Invalid length parameter passed to the right function."));
    return;
  }
  // An n at or above the length keeps the whole string. RIGHT('hello', 3) gives 'llo', and
  // RIGHT('hi', 5) gives 'hi'.
  if (size_t(n) < s.size()) s = s.substr(s.size() - size_t(n));
  std::string r = FromCodepoints(s);
  sqlite3_result_text(ctx, r.data(), int(r.size()), SQLITE_TRANSIENT);
}

void Replicate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNull(argv[0]) || IsNull(argv[1])) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string s = TextArg(argv[0]), r;
  int64_t n = sqlite3_value_int64(argv[1]);
  // A negative count gives NULL rather than an error, unlike RIGHT.
  if (n < 0) {
    sqlite3_result_null(ctx);
    return;
  }
  // Results above 100 MiB of UTF-8 bytes raise error 1105 before any memory is built up.
  if (n * int64_t(s.size()) > 100 * 1024 * 1024) {
    RaiseError(ctx, SqlError(1105, "The result of REPLICATE is too large."));
    return;
  }
  // The repeats are plain byte appends, so multibyte characters are copied whole.
  for (int64_t k = 0; k < n; ++k) r += s;
  sqlite3_result_text(ctx, r.data(), int(r.size()), SQLITE_TRANSIENT);
}

void Reverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNull(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  // The string is reversed by code point so multibyte UTF-8 characters stay intact. Reversing
  // bytes would break them.
  std::u32string s = Codepoints(TextArg(argv[0]));
  std::reverse(s.begin(), s.end());
  std::string r = FromCodepoints(s);
  sqlite3_result_text(ctx, r.data(), int(r.size()), SQLITE_TRANSIENT);
}

// QUOTENAME(text [, quote]): the text in brackets (or the given quote character), the closing
// character doubled; NULL for NULL, for more than 128 characters and for another quote character.
void QuoteName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNull(argv[0]) || (argc > 1 && IsNull(argv[1]))) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string text = TextArg(argv[0]);
  std::string quote = argc > 1 ? TextArg(argv[1]) : "[";
  std::string open, close;
  // Either bracket of a pair selects that pair. Quotes and the backtick open and close with the
  // same character. Any other quote text leaves open empty.
  if (quote == "[" || quote == "]") open = "[", close = "]";
  else if (quote == "\"" || quote == "'" || quote == "`") open = close = quote;
  else if (quote == "(" || quote == ")") open = "(", close = ")";
  else if (quote == "<" || quote == ">") open = "<", close = ">";
  else if (quote == "{" || quote == "}") open = "{", close = "}";
  // The 128 limit counts UTF-16 units of the input. It is checked before quoting, so doubling
  // closing characters can make the result longer than 130.
  if (open.empty() || Utf16Length(text) > 128) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string r = open;
  // Matching byte by byte is enough here: close is always ASCII, and UTF-8 continuation bytes are
  // never ASCII. QUOTENAME('a]b') gives '[a]]b]'.
  for (char c : text) {
    r += c;
    if (std::string(1, c) == close) r += c;
  }
  r += close;
  sqlite3_result_text(ctx, r.data(), int(r.size()), SQLITE_TRANSIENT);
}

void Concat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  std::string r;
  for (int k = 0; k < argc; ++k) {
    if (IsNull(argv[k])) continue;
    Value v = ValueOf(argv[k]);
    // NULL arguments are skipped, so they count as empty text. Non-text values are converted to
    // nvarchar(max) text first, so CONCAT('n', 5) gives 'n5'.
    r += v.K == Value::Kind::Text ? v.S : ConvertToType(v, SqlType{TypeId::NVarChar, kMaxLength}).S;
  }
  sqlite3_result_text(ctx, r.data(), int(r.size()), SQLITE_TRANSIENT);
}

void NewId(sqlite3_context* ctx, int, sqlite3_value**) {
  // Each thread has its own generator, seeded once from random_device. Sessions on different
  // threads therefore never share generator state.
  thread_local std::mt19937_64 rng{std::random_device{}()};
  uint64_t a = rng(), b = rng();
  // Bits 12 to 15 of a hold the version nibble 4. Those bits appear as the leading digit of the
  // third group.
  a = (a & ~0xF000ULL) | 0x4000ULL;  // version 4
  // The top two bits of b are set to binary 10, the variant marker. The fourth group then starts
  // with 8, 9, A or B.
  b = (b & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
  char buf[40];
  // The output has 8-4-4-4-12 uppercase hex digits. The first three groups come from a and the
  // last two from b, 36 characters in all.
  snprintf(buf, sizeof buf, "%08X-%04X-%04X-%04X-%012llX", unsigned(a >> 32), unsigned((a >> 16) & 0xFFFF),
           unsigned(a & 0xFFFF), unsigned(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFULL));
  sqlite3_result_text(ctx, buf, -1, SQLITE_TRANSIENT);
}

std::string CanonicalPart(std::string p) {
  for (auto& c : p) c = char(tolower(static_cast<unsigned char>(c)));
  // Matching happens after lowercasing, so 'YYYY' and 'yyyy' are the same part. Full names such as
  // "year" pass through unchanged below.
  if (p == "yy" || p == "yyyy") return "year";
  if (p == "qq" || p == "q") return "quarter";
  if (p == "mm" || p == "m") return "month";
  if (p == "dy" || p == "y") return "dayofyear";
  if (p == "dd" || p == "d") return "day";
  if (p == "wk" || p == "ww") return "week";
  if (p == "dw" || p == "w") return "weekday";
  if (p == "hh") return "hour";
  if (p == "mi" || p == "n") return "minute";
  if (p == "ss" || p == "s") return "second";
  if (p == "ms") return "millisecond";
  if (p == "mcs") return "microsecond";
  if (p == "ns") return "nanosecond";
  if (p == "tz") return "tzoffset";
  // Unknown parts come back lowercased but otherwise unchanged. The date functions then reject
  // them with error 155.
  return p;
}

// The type a date text has by its shape, so results keep the shape of the input.
SqlType ShapeOf(const std::string& s, const DateTimeParts& p) {
  // Counts the digits after the first '.'. '10:00:00.1234567' gives 7, and a text with no dot
  // gives 0.
  size_t dot = s.find('.');
  int digits = 0;
  if (dot != std::string::npos)
    while (dot + 1 + digits < s.size() && isdigit(static_cast<unsigned char>(s[dot + 1 + digits]))) ++digits;
  // A value without a time is a date, whatever else it holds. A value without a date is a time
  // with the counted digits.
  if (!p.HasTime) return {TypeId::Date};
  if (!p.HasDate) return {TypeId::Time, 0, 0, digits};
  if (p.HasOffset) return {TypeId::DateTimeOffset, 0, 0, digits};
  // Exactly three fraction digits are read as datetime. '2020-01-01 10:00:00.123' gives datetime,
  // while '.12' gives datetime2(2).
  if (digits == 3) return {TypeId::DateTime};
  return {TypeId::DateTime2, 0, 0, digits};
}

int64_t TicksOf(const DateTimeParts& p) {
  // Ticks are 100-nanosecond units, and 864000000000 is 86400 seconds times 10^7. A time-only
  // value is placed on 1900-01-01 so that it has a day.
  int64_t days = p.HasDate ? DaysFromCivil(p.Year, p.Month, p.Day) : DaysFromCivil(1900, 1, 1);
  return days * 864000000000LL + ((p.Hour * 60LL + p.Minute) * 60 + p.Second) * 10000000LL + p.Fraction;
}

void FromTicks(int64_t ticks, DateTimeParts& p) {
  // The inverse of TicksOf. Days go back to a calendar date, and the remainder is split into hour,
  // minute, second and 7-digit fraction.
  int64_t days = ticks / 864000000000LL, rest = ticks % 864000000000LL;
  CivilFromDays(days, p.Year, p.Month, p.Day);
  p.Fraction = rest % 10000000;
  int64_t s = rest / 10000000;
  p.Second = int(s % 60);
  p.Minute = int(s / 60 % 60);
  p.Hour = int(s / 3600);
}

bool DateArg(sqlite3_value* v, DateTimeParts& p, std::string& text) {
  // Numeric arguments are first turned into datetime text by ConvertToType, and then take the same
  // parsing path as text.
  if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT) {
    text = ConvertToType(ValueOf(v), SqlType{TypeId::DateTime}).S;
  } else {
    text = TextArg(v);
  }
  // The text is returned to the caller as well, so ShapeOf can read its fraction digits.
  auto parsed = ParseDateTime(text);
  if (!parsed) return false;
  p = *parsed;
  return true;
}

void DateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNull(argv[1]) || IsNull(argv[2])) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string part = CanonicalPart(TextArg(argv[0])), text;
  int64_t n = sqlite3_value_int64(argv[1]);
  DateTimeParts p;
  if (!DateArg(argv[2], p, text)) {
    RaiseError(ctx, SqlError(241, "Conversion failed when converting date and/or time from character string."));
    return;
  }
  SqlType shape = ShapeOf(text, p);
  if (part == "year" || part == "quarter" || part == "month") {
    // Year and quarter become months, so all three share one path. DATEADD(quarter, 1, d) adds 3
    // months.
    int64_t months = part == "year" ? n * 12 : part == "quarter" ? n * 3 : n;
    int64_t total = p.Year * 12LL + (p.Month - 1) + months;
    p.Year = int(total / 12);
    p.Month = int(total % 12) + 1;
    static const int dim[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The day is clamped to the target month's last day, including leap years. DATEADD(month, 1,
    // '2021-01-31') gives 2021-02-28; starting from 2020-01-31 it gives 2020-02-29.
    int last = dim[p.Month - 1] + (p.Month == 2 && ((p.Year % 4 == 0 && p.Year % 100 != 0) || p.Year % 400 == 0));
    if (p.Day > last) p.Day = last;
  } else {
    // The width of each part in 100 ns ticks. Nanosecond is 0, a marker for the n / 100 branch,
    // and -1 marks an unknown part.
    int64_t unit = part == "day" || part == "dayofyear" || part == "weekday" ? 864000000000LL
                   : part == "week"                                          ? 7 * 864000000000LL
                   : part == "hour"                                          ? 36000000000LL
                   : part == "minute"                                        ? 600000000LL
                   : part == "second"                                        ? 10000000LL
                   : part == "millisecond"                                   ? 10000LL
                   : part == "microsecond"                                   ? 10LL
                   : part == "nanosecond"                                    ? 0
                                                                             : -1;
    if (unit < 0) {
      RaiseError(ctx, SqlError(155, "'" + TextArg(argv[0]) + "' is not a recognized dateadd option.", 15));
      return;
    }
    // Nanoseconds are divided by 100 into ticks, truncated, so DATEADD(ns, 150, t) adds 1 tick and
    // 99 ns adds nothing.
    int64_t ticks = TicksOf(p) + (unit ? n * unit : n / 100);
    bool hadDate = p.HasDate;
    FromTicks(ticks, p);
    // A time-only value stays time-only even when the addition crosses midnight. The carried day
    // is dropped by clearing HasDate again.
    if (!hadDate) p.HasDate = false;
  }
  // Results outside years 1 to 9999 raise error 517, whatever the input type.
  if (p.Year < 1 || p.Year > 9999) {
    RaiseError(ctx, SqlError(517, "Adding a value to a 'datetime' column caused an overflow."));
    return;
  }
  // The result keeps the input's shape. A date text comes back as a date, and a datetime2(7) text
  // keeps 7 digits.
  std::string r = FormatDateTime(p, shape);
  sqlite3_result_text(ctx, r.data(), int(r.size()), SQLITE_TRANSIENT);
}

// Division that rounds toward negative infinity. FloorDiv(-1, 7) gives -1 where plain division
// gives 0, so boundary counts stay correct before the tick origin.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

void DateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNull(argv[1]) || IsNull(argv[2])) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string part = CanonicalPart(TextArg(argv[0])), ta, tb;
  DateTimeParts a, b;
  if (!DateArg(argv[1], a, ta) || !DateArg(argv[2], b, tb)) {
    RaiseError(ctx, SqlError(241, "Conversion failed when converting date and/or time from character string."));
    return;
  }
  int64_t r;
  // Year, quarter and month count calendar boundaries from the date fields alone. DATEDIFF(year,
  // '2020-12-31', '2021-01-01') is 1, and time zone offsets are ignored here.
  if (part == "year") r = b.Year - a.Year;
  else if (part == "quarter") r = (b.Year * 4 + (b.Month - 1) / 3) - (a.Year * 4 + (a.Month - 1) / 3);
  else if (part == "month") r = (b.Year * 12 + b.Month) - (a.Year * 12 + a.Month);
  else {
    // For the smaller parts, both values are moved to UTC ticks by subtracting their offsets,
    // 600000000 ticks per minute. Different offsets then compare correctly.
    int64_t x = TicksOf(a) - int64_t(a.OffsetMinutes) * 600000000LL,
            y = TicksOf(b) - int64_t(b.OffsetMinutes) * 600000000LL;
    int64_t unit = part == "day" || part == "dayofyear" || part == "weekday" ? 864000000000LL
                   : part == "hour"                                          ? 36000000000LL
                   : part == "minute"                                        ? 600000000LL
                   : part == "second"                                        ? 10000000LL
                   : part == "millisecond"                                   ? 10000LL
                   : part == "microsecond"                                   ? 10LL
                   : part == "nanosecond"                                    ? 1
                                                                             : 0;
    // Adding 1 to the day number moves week boundaries onto Sundays.
    if (part == "week") {
      // Sunday boundaries: 0001-01-01 was a Monday.
      r = FloorDiv(y / 864000000000LL + 1, 7) - FloorDiv(x / 864000000000LL + 1, 7);
    } else if (unit == 0) {
      RaiseError(ctx, SqlError(155, "'" + TextArg(argv[0]) + "' is not a recognized datediff option.", 15));
      return;
    } else {
      // Boundaries crossed, not elapsed time: DATEDIFF(day, '2021-01-01 23:59', '2021-01-02
      // 00:01') is 1, because the floors of the two day numbers differ by one.
      r = FloorDiv(y, unit) - FloorDiv(x, unit);
      // The tick is the smallest unit, so nanosecond differences are counted in ticks and scaled
      // by 100.
      if (part == "nanosecond") r *= 100;
    }
  }
  sqlite3_result_int64(ctx, r);
}

void DatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNull(argv[1])) {
    sqlite3_result_null(ctx);
    return;
  }
  std::string part = CanonicalPart(TextArg(argv[0])), text;
  DateTimeParts p;
  if (!DateArg(argv[1], p, text)) {
    RaiseError(ctx, SqlError(241, "Conversion failed when converting date and/or time from character string."));
    return;
  }
  // The day count is computed even for time-only inputs. The parts that need it read it below.
  int64_t days = DaysFromCivil(p.Year, p.Month, p.Day);
  int64_t r;
  if (part == "year") r = p.Year;
  else if (part == "quarter") r = (p.Month - 1) / 3 + 1;
  else if (part == "month") r = p.Month;
  else if (part == "dayofyear") r = days - DaysFromCivil(p.Year, 1, 1) + 1;
  else if (part == "day") r = p.Day;
  else if (part == "weekday") r = (days + 1) % 7 + 1;  // Sunday = 1
  else if (part == "week") {
    // Weeks are counted from January 1, with Sunday boundaries. (jan1 + 1) % 7 is how many days
    // January 1 lies after the Sunday that starts its week.
    int64_t jan1 = DaysFromCivil(p.Year, 1, 1);
    // When January 1 is a Sunday the offset is 0, so January 7 is week 1 and January 8 is week 2.
    // A year starting on Saturday moves to week 2 on January 2.
    r = ((days - jan1) + (jan1 + 1) % 7) / 7 + 1;
  } else if (part == "hour") r = p.Hour;
  else if (part == "minute") r = p.Minute;
  else if (part == "second") r = p.Second;
  else if (part == "millisecond") r = p.Fraction / 10000;
  else if (part == "microsecond") r = p.Fraction / 10;
  else if (part == "nanosecond") r = p.Fraction * 100;
  else if (part == "tzoffset") r = p.OffsetMinutes;
  else {
    RaiseError(ctx, SqlError(155, "'" + TextArg(argv[0]) + "' is not a recognized datepart option.", 15));
    return;
  }
  sqlite3_result_int64(ctx, r);
}

void IsDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNull(argv[0])) {
    // ISDATE(NULL) is 0, not NULL.
    sqlite3_result_int(ctx, 0);
    return;
  }
  try {
    // Any value that converts to datetime counts as a date, numbers included. The converted result
    // is discarded.
    ConvertToType(ValueOf(argv[0]), SqlType{TypeId::DateTime});
    sqlite3_result_int(ctx, 1);
  } catch (const SqlError&) {
    sqlite3_result_int(ctx, 0);
  }
}

void IsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
  int t = sqlite3_value_type(argv[0]);
  // Stored numbers are always numeric.
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
    sqlite3_result_int(ctx, 1);
    return;
  }
  // Blobs and anything else not stored as text are reported as non-numeric.
  if (t != SQLITE_TEXT) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  std::string s = TextArg(argv[0]);
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  // strtod must consume the whole text, and hex, NaN and infinity spellings are rejected by their
  // letters. '1e5' gives 1, while '0x1A', 'nan' and '' give 0; leading blanks pass and trailing
  // blanks fail.
  bool ok = !s.empty() && end && *end == '\0' && s.find_first_of("xXnNiI") == std::string::npos;
  sqlite3_result_int(ctx, ok);
}

// ROUND with SQL Server's half-away-from-zero rule; a third argument truncates instead.
void Round(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (IsNull(argv[0]) || IsNull(argv[1])) {
    sqlite3_result_null(ctx);
    return;
  }
  int64_t n = sqlite3_value_int64(argv[1]);
  bool truncate = argc > 2 && !IsNull(argv[2]) && sqlite3_value_int64(argv[2]) != 0;
  // Integers with n >= 0 come back unchanged. With negative n they are rounded in integer
  // arithmetic, so no precision is lost through double.
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
    int64_t v = sqlite3_value_int64(argv[0]);
    if (n >= 0) {
      sqlite3_result_int64(ctx, v);
      return;
    }
    int64_t unit = 1;
    // unit is 10^-n, capped at 10^18 so that it fits in int64. ROUND(x, -30) uses 10^18.
    for (int64_t k = 0; k < -n && unit < 1000000000000000000LL; ++k) unit *= 10;
    int64_t q = v / unit, rem = v % unit;
    // Half away from zero: ROUND(125, -1) gives q = 12 and rem = 5; 10 >= 10, so the result is
    // 130. -125 gives -130, and with truncate set 129 gives 120.
    if (!truncate && std::llabs(rem) * 2 >= unit) q += v < 0 ? -1 : 1;
    sqlite3_result_int64(ctx, q * unit);
    return;
  }
  double v = sqlite3_value_double(argv[0]);
  // Floating values are scaled by 10^n. std::round also rounds halves away from zero, so
  // ROUND(2.5, 0) is 3 and ROUND(-2.5, 0) is -3.
  double scale = std::pow(10.0, double(n));
  double r = truncate ? std::trunc(v * scale) / scale : std::round(v * scale) / scale;
  sqlite3_result_double(ctx, r);
}

void Ceiling(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNull(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  // An integer passes through with its integer storage class kept. Only floating inputs go through
  // std::ceil and come back as double.
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
    sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    return;
  }
  sqlite3_result_double(ctx, std::ceil(sqlite3_value_double(argv[0])));
}

void Floor(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (IsNull(argv[0])) {
    sqlite3_result_null(ctx);
    return;
  }
  // Same as Ceiling: integers return as they are, and other values are floored as doubles.
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
    sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    return;
  }
  sqlite3_result_double(ctx, std::floor(sqlite3_value_double(argv[0])));
}

// qm_like(value, pattern[, escape]): SQL Server's LIKE; NULL when an operand is NULL.
void Like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  for (int k = 0; k < argc; ++k)
    if (IsNull(argv[k])) {
      sqlite3_result_null(ctx);
      return;
    }
  // Operands not stored as text are converted to nvarchar(max) first, so a number can be matched
  // against a pattern.
  auto text = [](sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT) return TextArg(v);
    return ConvertToType(ValueOf(v), SqlType{TypeId::NVarChar, kMaxLength}).S;
  };
  std::optional<std::string> escape;
  if (argc > 2) escape = text(argv[2]);
  // The view points into escape, which lives until LikeMatch returns. Without a third argument no
  // escape character is used.
  std::optional<std::string_view> escapeView;
  if (escape) escapeView = *escape;
  sqlite3_result_int(ctx, LikeMatch(text(argv[0]), text(argv[1]), escapeView) ? 1 : 0);
}

// qm_raise(number, message): an error raised inside a statement (division by zero and such).
void Raise(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // Severity and state use SqlError's defaults, 16 and 1.
  RaiseError(ctx, SqlError(sqlite3_value_int(argv[0]), TextArg(argv[1])));
}

// Division with SQL Server's error for a zero divisor.
void Divide(sqlite3_context* ctx, int, sqlite3_value** argv) {
  int a = sqlite3_value_type(argv[0]), b = sqlite3_value_type(argv[1]);
  if (a == SQLITE_NULL || b == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  Value x = ValueOf(argv[0]), y = ValueOf(argv[1]);
  try {
    // Text operands become float before dividing. '7' / 2 is therefore a floating division giving
    // 3.5, not integer division.
    if (x.K == Value::Kind::Text) x = ConvertToType(x, SqlType{TypeId::Float});
    if (y.K == Value::Kind::Text) y = ConvertToType(y, SqlType{TypeId::Float});
  } catch (const SqlError& e) {
    RaiseError(ctx, e);
    return;
  }
  // The zero test runs after conversion, so a divisor of '0' also raises error 8134.
  bool zero = y.K == Value::Kind::Int ? y.I == 0 : y.R == 0.0;
  if (zero) {
    RaiseError(ctx, SqlError(8134, "Divide by zero error encountered."));
    return;
  }
  if (x.K == Value::Kind::Int && y.K == Value::Kind::Int) {
    // INT64_MIN / -1 is the one integer quotient that does not fit in 64 bits. It raises 8115
    // instead of reaching the division.
    if (x.I == INT64_MIN && y.I == -1) {
      RaiseError(ctx, SqlError(8115, "Arithmetic overflow error converting expression to data type bigint."));
      return;
    }
    // Integer division truncates toward zero: 7 / 2 is 3 and -7 / 2 is -3.
    sqlite3_result_int64(ctx, x.I / y.I);
    return;
  }
  double dx = x.K == Value::Kind::Int ? double(x.I) : x.R, dy = y.K == Value::Kind::Int ? double(y.I) : y.R;
  sqlite3_result_double(ctx, dx / dy);
}

// One row of the registration table that RegisterFunctions walks.
struct Fn {
  const char* Name;
  // The argument count passed to SQLite. -1 accepts any count, and the function body then checks
  // argc for its optional arguments.
  int Args;
  void (*F)(sqlite3_context*, int, sqlite3_value**);
  // Marks functions whose result depends only on their arguments. Those that read the clock, the
  // catalog, session state or counters are registered without the flag.
  bool Deterministic;
};

}  // namespace

std::vector<std::string> SplitObjectName(const std::string& text) {
  // Starts with one empty part and adds one at each unquoted dot. The result is never empty: ''
  // gives one empty part, and 'a..b' gives an empty middle part.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Inside brackets or double quotes, dots and spaces are kept as written. A doubled closing
    // character stands for one literal character.
    if (c == '[' || c == '"') {
      char close = c == '[' ? ']' : '"';
      ++i;
      while (i < text.size()) {
        if (text[i] == close) {
          // '[my]].db].dbo.t' splits into "my].db", "dbo" and "t".
          if (i + 1 < text.size() && text[i + 1] == close) {
            parts.back().push_back(close);
            i += 2;
            continue;
          }
          break;
        }
        parts.back().push_back(text[i++]);
      }
    } else if (c == '.') {
      parts.emplace_back();
    } else if (c != ' ' || !parts.back().empty()) {
      parts.back().push_back(c);
    }
  }
  // Trailing blanks are trimmed after parsing, which also removes blanks that were inside quotes
  // at the end of a part.
  for (auto& p : parts)
    while (!p.empty() && p.back() == ' ') p.pop_back();
  return parts;
}

int64_t ResolveObjectId(SessionState& st, const std::string& nameText, const std::string& typeIn) {
  auto parts = SplitObjectName(nameText);
  // Names with more than three parts give 0, the same as an object that was not found.
  if (parts.empty() || parts.size() > 3) return 0;
  std::string name = parts.back();
  std::string schema = parts.size() >= 2 && !parts[parts.size() - 2].empty() ? parts[parts.size() - 2] : "dbo";
  std::string db = parts.size() == 3 && !parts[0].empty() ? parts[0] : st.Database;
  // A temporary name is looked up in tempdb under a per-session suffix. '#t' for spid 51 becomes
  // tempdb.dbo."#t__51", so sessions never see each other's temporary tables.
  if (!name.empty() && name[0] == '#') {
    db = "tempdb";
    schema = "dbo";
    name = name + "__" + std::to_string(st.Spid);
  }
  // The type filter is trimmed like catalog type codes, so "U " and "U" both match.
  std::string type = typeIn;
  while (!type.empty() && type.back() == ' ') type.pop_back();
  std::string sql = "SELECT object_id FROM qm_objects WHERE db = ? AND schema_name = ? AND name = ?";
  // The type condition is added only when a type is given. The parameter is then bound as ?4
  // below.
  if (!type.empty()) sql += " AND type = ?";
  SqliteStatement q(st.Db, sql);
  q.Bind(1, db).Bind(2, schema).Bind(3, name);
  if (!type.empty()) q.Bind(4, type);
  // 0 means not found. Callers rely on this value: ObjectId and IdentCurrent turn it into NULL.
  return q.Step() ? q.Int(0) : 0;
}

void RegisterFunctions(sqlite3* db, SessionState* state) {
  // The names are what translated SQL calls. The array is static, so one copy serves every
  // connection that registers it.
  static const Fn fns[] = {
      {"qm_conv", -1, Conv, true},
      {"qm_cast", -1, Cast, true},
      {"qm_add", 2, Add, true},
      {"qm_getdate", -1, GetDate, false},
      {"qm_sysvar", 1, SysVar, false},
      {"qm_rowversion", 0, RowVersion, false},
      {"qm_identity_next", 1, IdentityNext, false},
      {"qm_identity_seen", 2, IdentitySeen, false},
      {"qm_scope_identity", 0, ScopeIdentity, false},
      {"qm_ident_current", 1, IdentCurrent, false},
      {"qm_ident_last", 1, IdentLast, false},
      {"qm_ident_property", 2, IdentProperty, false},
      {"qm_type_fact", 2, TypeFact, true},
      {"qm_object_id", -1, ObjectId, false},
      {"qm_object_name", -1, ObjectName, false},
      {"qm_col_name", 2, ColName, false},
      {"qm_type_name", 1, TypeNameOf, false},
      {"qm_type_id", 1, TypeIdOf, false},
      {"qm_db_name", -1, DbName, false},
      {"qm_db_id", -1, DbId, false},
      {"qm_schema_name", -1, SchemaName, false},
      {"qm_schema_id", -1, SchemaId, false},
      {"qm_columnproperty", 3, ColumnProperty, false},
      {"qm_objectproperty", 2, ObjectProperty, false},
      {"qm_serverproperty", 1, ServerProperty, true},
      {"qm_user_name", -1, UserName, true},
      {"qm_suser_sname", -1, LoginName, false},
      {"qm_host_name", 0, HostName, false},
      {"qm_app_name", 0, AppName, false},
      {"qm_len", 1, Len, true},
      {"qm_datalength", -1, DataLength, true},
      {"qm_charindex", -1, CharIndex, true},
      {"qm_right", 2, Right, true},
      {"qm_replicate", 2, Replicate, true},
      {"qm_reverse", 1, Reverse, true},
      {"qm_quotename", -1, QuoteName, true},
      {"qm_concat", -1, Concat, true},
      {"qm_newid", 0, NewId, false},
      {"qm_dateadd", 3, DateAdd, true},
      {"qm_datediff", 3, DateDiff, true},
      {"qm_datepart", 2, DatePart, true},
      {"qm_isdate", 1, IsDate, true},
      {"qm_isnumeric", 1, IsNumeric, true},
      {"qm_round", -1, Round, true},
      {"qm_ceiling", 1, Ceiling, true},
      {"qm_floor", 1, Floor, true},
      {"qm_raise", 2, Raise, false},
      {"qm_like", -1, Like, true},
      {"qm_div", 2, Divide, true},
  };
  for (const auto& f : fns) {
    // Every function takes UTF-8 text. SQLite may reuse the result of a deterministic function
    // within a statement, so only functions whose result depends solely on their arguments carry
    // that flag.
    int flags = SQLITE_UTF8 | (f.Deterministic ? SQLITE_DETERMINISTIC : 0);
    // The same SessionState pointer becomes every function's user data, read back through State.
    // It must stay valid for as long as the connection runs statements.
    sqlite3_create_function_v2(db, f.Name, f.Args, flags, state, f.F, nullptr, nullptr, nullptr);
  }
}

}  // namespace tds
