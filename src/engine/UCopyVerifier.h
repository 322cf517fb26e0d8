// Verification of a copy: compares the rows a conversion read from its source with what the target
// table holds afterwards, value by value in the canonical forms of database/UValueCanon.h (numbers
// by value, floats at the narrower side's precision, date/times as instants at the coarser
// fraction, bytes exact, texts exact). Both sides are read through the data-access layer and
// streamed: the row count and an order-independent digest (a sum of row hashes, and one per
// column) are all that is kept, so memory stays flat whatever the size of the table. Only when
// the digests differ and the table has a key is the source read once more, in chunks looked up by
// key in the target, to name the first differing key and column.
#pragma once

#include <string>
#include <vector>

class TUniConnection;

// One compared column: its position in the source statement's columns and its name in the target.
struct TVerifyColumn {
  int SourceIndex = 0;
  std::string TargetName;
  std::string NullIf;      // a source text the copy holds as NULL (the field's NULLIF)
  std::string DateFormat;  // the date format a text source column was written with, if any
};

enum class TVerifyMode {
  Whole,       // the target table holds exactly the rows read: counts and digests
  ByKey,       // the target held rows before: each row read is looked up by its key
  CountsOnly,  // the target held rows before and has no key: the rows added are counted
};

struct TCopyVerifyPlan {
  TUniConnection* SourceConnection = nullptr;  // not owned
  std::string SourceSql;                       // one statement giving the rows the item read
  int FirstRow = 1;                            // the row window: first row (1-based) ...
  int RowCount = -1;                           // ... and how many at most; -1: all
  TUniConnection* TargetConnection = nullptr;  // not owned
  std::string TargetSchema;
  std::string TargetTable;
  std::vector<TVerifyColumn> Columns;
  std::vector<std::string> KeyColumns;  // target names, each one of Columns; empty: no key
  TVerifyMode Mode = TVerifyMode::Whole;
  long long TargetRowsBefore = 0;   // CountsOnly: the rows the target held before the item
  bool MissingRowsAllowed = false;  // an Update writes no row whose key the target lacks
};

struct TCopyVerifyResult {
  bool Equal = false;
  long long SourceRows = 0;
  long long TargetRows = 0;
  std::string FirstKey;     // "id=5" of the first difference found by key, else empty
  std::string FirstColumn;  // the first differing column, else empty
  std::string Text;         // the log line
};

class TCopyVerifier {
 public:
  // Reads both sides as the plan says; raises what the data-access layer raises.
  static TCopyVerifyResult Verify(const TCopyVerifyPlan& plan);
  // The number of rows of a table.
  static long long CountRows(TUniConnection& connection, const std::string& schema,
                             const std::string& table);

  // Rows looked up by key in one statement.
  static constexpr int ChunkRows = 500;
};
