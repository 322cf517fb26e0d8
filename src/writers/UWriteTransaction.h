// The transaction an item writes in (PostgreSQL): begun before the destination is emptied,
// committed when the item ends "Success" or "Partly", rolled back when it fails, so that a failed
// Replace keeps the old rows and two Replace runs of one table do not interleave (the second waits
// for the lock the first one's TRUNCATE holds until it ends).
//
// Statements that the destination may refuse (a batch, a row, a load) run after Protect: a refused
// one is undone back to a savepoint, so that it costs only itself and the transaction goes on. One
// savepoint serves the whole item: it is renewed only after statements were kept since it was set.
// While the transaction is open the connection never reopens itself silently: a lost connection
// is an EWriteFault.
#pragma once

#include <functional>
#include <string>

class TUniConnection;

class TWriteTransaction {
 public:
  TWriteTransaction() = default;
  ~TWriteTransaction();
  TWriteTransaction(const TWriteTransaction&) = delete;
  TWriteTransaction& operator=(const TWriteTransaction&) = delete;

  void Begin(TUniConnection& connection);
  bool Active() const { return FConnection != nullptr; }
  // Runs a statement of the transaction itself (not refusable: a failure is an EWriteFault).
  void Exec(const std::string& sql);

  // Before statements that may be refused. Nothing outside a transaction.
  void Protect();
  // The statements since Protect were written.
  void Kept();
  // The statements since Protect were refused: the transaction is back where Protect left it.
  // Raises EWriteFault (with the refusal's message) when the connection was lost.
  void Undo(const std::string& refusal);
  // Protect, the statements, then Kept; or Undo and the statements' failure raised again.
  void Run(const std::function<void()>& statements);

  // Ends the transaction keeping what was written; a refused commit is an EWriteFault.
  void Commit();
  // Ends the transaction discarding what was written. Never raises (a lost connection has ended
  // it on the server already).
  void Rollback();

 private:
  void End();
  [[noreturn]] void Fault(const std::string& what, const std::string& message);

  TUniConnection* FConnection = nullptr;  // not owned; set while the transaction is open
  bool FSavepointSet = false;
  bool FSavepointUsed = false;  // statements were kept since the savepoint was set
};
