// Verification of each item of a session: before the item writes, notes what its target table
// holds (a Replace empties it; an Append, Update or Upsert adds to rows that were there); after
// the item, compares the rows it read with the table through TCopyVerifier, and says in one line
// what it found.
#pragma once

#include <string>

#include "engine/UCopyVerifier.h"

class TConvertItem;

struct TItemVerifyOutcome {
  bool Verified = false;  // false: the item could not be verified (Text says why)
  bool Equal = true;
  std::string Text;  // the log line
};

class TItemVerifier {
 public:
  // Run when the item is prepared, before it writes.
  void BeforeWrite(TConvertItem& item);
  // Run after the item's rows were written.
  TItemVerifyOutcome Verify(TConvertItem& item);

 private:
  // False (Text set) when the item has nothing this verifier can compare.
  bool BuildPlan(TConvertItem& item, TCopyVerifyPlan& plan, std::string& why);

  bool FPrepared = false;
  TVerifyMode FMode = TVerifyMode::Whole;
  long long FRowsBefore = 0;
  bool FMissingRowsAllowed = false;
};
