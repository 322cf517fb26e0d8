// The item's transaction and its savepoint.
#include "writers/UWriteTransaction.h"

#include "dac/UUniConnection.h"
#include "writers/UWriteFault.h"

namespace {

const char* const SavepointName = "qm_refusable";

}  // namespace

// Destroying an open transaction discards what it wrote; after Commit or Rollback, Rollback finds
// no connection and does nothing.
TWriteTransaction::~TWriteTransaction() { Rollback(); }

void TWriteTransaction::Begin(TUniConnection& connection) {
  // Only one transaction is open per object: Commit or Rollback must end it before the next Begin.
  if (FConnection != nullptr) throw std::logic_error("TWriteTransaction.Begin: already open");
  connection.EnsureOpen();
  // A transaction a previous user left open would take this item's rows into its fate.
  if (connection.InTransaction()) connection.Rollback();
  connection.StartTransaction();
  FConnection = &connection;
  // The session is held while the transaction is open, so the connection cannot reopen itself
  // silently; End releases it.
  FConnection->SetKeepSession(true);
  FSavepointSet = false;
  FSavepointUsed = false;
}

void TWriteTransaction::Fault(const std::string& what, const std::string& message) {
  // The rollback comes before the throw, so no transaction is left open when an EWriteFault leaves
  // here.
  Rollback();
  throw EWriteFault(what + ": " + message);
}

void TWriteTransaction::Exec(const std::string& sql) {
  if (FConnection == nullptr) throw std::logic_error("TWriteTransaction.Exec: not open");
  try {
    FConnection->ExecSQL(sql);
  } catch (const std::exception& e) {
    Fault(sql, e.what());
  }
}

void TWriteTransaction::Protect() {
  if (FConnection == nullptr) return;
  // When nothing has been kept since the savepoint was set, it still marks the same state, so it
  // is reused rather than set again.
  if (FSavepointSet && !FSavepointUsed) return;
  std::string name = SavepointName;
  // Renewing releases the old savepoint before setting it again, so only one savepoint of this
  // name exists at a time.
  Exec(FSavepointSet ? "release savepoint " + name + "; savepoint " + name : "savepoint " + name);
  FSavepointSet = true;
  FSavepointUsed = false;
}

void TWriteTransaction::Kept() {
  if (FConnection != nullptr) FSavepointUsed = true;
}

void TWriteTransaction::Undo(const std::string& refusal) {
  if (FConnection == nullptr) return;
  // A dropped connection has already ended the transaction on the server, so the refusal becomes a
  // fault; "Lost connection" is put in front unless the message already holds it.
  if (!FConnection->Connected()) {
    std::string message =
        refusal.find("Lost connection") == std::string::npos
            ? "Lost connection to the " + FConnection->GetProviderName() + " server: " + refusal
            : refusal;
    Rollback();
    throw EWriteFault(message);
  }
  if (!FSavepointSet) throw std::logic_error("TWriteTransaction.Undo without Protect");
  // Rolling back to a savepoint keeps it: it serves the next statements as it is.
  Exec(std::string("rollback to savepoint ") + SavepointName);
}

void TWriteTransaction::Run(const std::function<void()>& statements) {
  Protect();
  try {
    statements();
  } catch (const EWriteFault&) {
    throw;
  } catch (const std::exception& e) {
    Undo(e.what());
    throw;
  }
  Kept();
}

void TWriteTransaction::End() {
  if (FConnection == nullptr) return;
  FConnection->SetKeepSession(false);
  FConnection = nullptr;
}

void TWriteTransaction::Commit() {
  if (FConnection == nullptr) return;
  TUniConnection& connection = *FConnection;
  // End comes before the commit, so the object is closed even when the commit throws.
  End();
  try {
    connection.Commit();
  } catch (const std::exception& e) {
    try {
      // Errors of this cleanup are swallowed, so the commit's own error is the one raised.
      if (connection.InTransaction()) connection.Rollback();
    } catch (const std::exception&) {
    }
    throw EWriteFault(std::string("COMMIT: ") + e.what());
  }
}

void TWriteTransaction::Rollback() {
  if (FConnection == nullptr) return;
  TUniConnection& connection = *FConnection;
  End();
  try {
    if (connection.Connected()) connection.Rollback();
  } catch (const std::exception&) {
  }
}
