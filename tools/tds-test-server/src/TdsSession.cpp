// Connection handling.
#include "TdsSession.h"

#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>

#include "Catalog.h"
#include "SqlFunctions.h"
#include "TdsLogin.h"
#include "TsqlParser.h"

namespace tds {

TdsSession::TdsSession(int socketFd, int spid, const StorageFile& storage, const std::vector<Account>& accounts)
    : fd_(socketFd), channel_(socketFd), accounts_(accounts), db_(storage.Open()) {
  state_.Spid = spid;
  state_.Db = db_.get();
  RegisterFunctions(db_.get(), &state_);
  // Long statements that produce no rows yet (sorts, aggregates) still notice an attention.
  sqlite3_progress_handler(
      db_.get(), 200000, [](void* self) -> int { return static_cast<TdsSession*>(self)->Cancelled() ? 1 : 0; }, this);
  // The executor is built last, after state_ has its spid and database handle.
  executor_ = std::make_unique<Executor>(state_, *this);
}

// The executor is released first. Then any open transaction is rolled back. Then this session's
// temporary tables, recognised by the "#...__<spid>" name pattern, are dropped from storage and
// the catalog.
TdsSession::~TdsSession() {
  executor_.reset();
  if (db_ && !sqlite3_get_autocommit(db_.get())) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  // Temporary tables of this session go with it.
  if (db_) {
    try {
      // Names are collected inside a scope that finishes the query before any DROP runs on the
      // same connection.
      std::vector<std::string> names;
      {
        SqliteStatement q(db_.get(),
                          "SELECT storage_name, object_id FROM qm_objects WHERE db = 'tempdb' AND name LIKE ?");
        q.Bind(1, "#%__" + std::to_string(state_.Spid));
        while (q.Step()) names.push_back(q.Text(0) + "\x1F" + std::to_string(q.Int(1)));
      }
      // Each entry is "storage\x1Fid". For example, "t1\x1F42" splits into storage "t1" and id 42.
      for (const auto& n : names) {
        size_t sep = n.find('\x1F');
        std::string storage = n.substr(0, sep);
        int64_t id = std::stoll(n.substr(sep + 1));
        sqlite3_exec(db_.get(), ("DROP TABLE IF EXISTS " + QuoteSqliteName(storage)).c_str(), nullptr, nullptr,
                     nullptr);
        Catalog(db_.get()).DropObject(id);
      }
    } catch (...) {
    }
  }
  ForgetSession(state_.Spid);
  ::close(fd_);
}

void TdsSession::Run() {
  try {
    if (!Login()) return;
    Message m;
    while (channel_.ReadMessage(m)) {
      if (m.ResetConnection) {
        executor_->ResetSession();
        std::string old = state_.Database;
        state_.Database = loginDatabase_;
        SetSessionDatabase(state_.Spid, state_.Database);
      }
      // An attention from the previous request must not cancel this one.
      cancelled_ = false;
      switch (m.Type) {
        case PacketType::SqlBatch: HandleBatch(m.Payload); break;
        case PacketType::Rpc: HandleRpc(m.Payload); break;
        case PacketType::TransactionManager: HandleTransaction(m.Payload); break;
        case PacketType::BulkLoad: HandleBulk(m.Payload); break;
        case PacketType::Attention: SendAttentionAck(); break;
        // An unexpected message type gets error 4002 and ends the connection by returning from
        // Run.
        default: {
          channel_.Begin(PacketType::TabularResult);
          TokenWriter t(out_, level_);
          t.Message(
              true, 4002, 1, 16,
              "The incoming tabular data stream (TDS) protocol stream is incorrect. The stream ended unexpectedly.", 0);
          t.Done(kTokenDone, kDoneError, 0, 0);
          Flush();
          channel_.End();
          return;
        }
      }
    }
  } catch (const ProtocolError&) {
  } catch (const DecodeError&) {
  } catch (const std::exception& e) {
    std::cerr << "tds-test-server: connection " << state_.Spid << " ended: " << e.what() << std::endl;
  }
}

// PRELOGIN is optional. When it comes, its response is sent before any encryption check, and a
// client that asks for encryption (1 or 3) is then dropped. A second PRELOGIN in place of LOGIN7
// ends the login without an error.
bool TdsSession::Login() {
  Message m;
  if (!channel_.ReadMessage(m)) return false;
  if (m.Type == PacketType::PreLogin) {
    PreLoginRequest pre = ParsePreLogin(m.Payload);
    channel_.Begin(PacketType::TabularResult);
    channel_.Append(BuildPreLoginResponse());
    channel_.End();
    if (pre.HasEncryption && (pre.Encryption == 1 || pre.Encryption == 3)) {
      std::cerr << "tds-test-server: refused a client that requires encryption (this server speaks TDS without TLS)"
                << std::endl;
      return false;
    }
    if (!channel_.ReadMessage(m)) return false;
  }
  if (m.Type != PacketType::Login7) {
    if (m.Type == PacketType::PreLogin) return false;
    throw ProtocolError("expected a LOGIN7 request");
  }
  Login7 login = ParseLogin7(m.Payload);
  level_ = NegotiatedLevel(login.TdsVersion);
  channel_.Begin(PacketType::TabularResult);
  TokenWriter t(out_, level_);
  bool ok = false;
  for (const auto& a : accounts_)
    if (strcasecmp(a.User.c_str(), login.UserName.c_str()) == 0 && a.Password == login.Password) ok = true;
  if (!ok) {
    t.Message(true, 18456, 1, 14, "Login failed for user '" + login.UserName + "'.", 1);
    t.Done(kTokenDone, kDoneError, 0, 0);
    Flush();
    channel_.End();
    return false;
  }
  state_.Login = login.UserName;
  // ODBC clients get an unlimited TEXTSIZE, others 4096. WriteRow truncates large values by this
  // value.
  state_.DefaultTextSize = login.OdbcDefaults ? 2147483647 : 4096;
  state_.TextSize = state_.DefaultTextSize;
  state_.AppName = login.AppName;
  state_.HostName = login.HostName;
  if (!login.Database.empty()) {
    auto canonical = Catalog(db_.get()).DatabaseName(login.Database);
    // An unknown database sends 4060 followed by 18456 and fails the login.
    if (!canonical) {
      t.Message(true, 4060, 1, 11,
                "Cannot open database \"" + login.Database + "\" requested by the login. The login failed.", 1);
      t.Message(true, 18456, 1, 14, "Login failed for user '" + login.UserName + "'.", 1);
      t.Done(kTokenDone, kDoneError, 0, 0);
      Flush();
      channel_.End();
      return false;
    }
    loginDatabase_ = *canonical;
  }
  state_.Database = loginDatabase_;
  SetSessionDatabase(state_.Spid, state_.Database);
  // A request of 0 means the default of 4096; otherwise the same 512..32767 clamp as the channel
  // applies.
  size_t packetSize = login.PacketSize == 0 ? 4096 : std::clamp<size_t>(login.PacketSize, 512, 32767);
  t.EnvChange(EnvChange::Database, state_.Database, "master");
  t.Message(false, 5701, 2, 0, "Changed database context to '" + state_.Database + "'.", 1);
  if (level_ >= 71) t.CollationChange();
  t.EnvChange(EnvChange::Language, "us_english", "");
  t.Message(false, 5703, 1, 0, "Changed language setting to us_english.", 1);
  t.LoginAck("Microsoft SQL Server");
  t.EnvChange(EnvChange::PacketSize, std::to_string(packetSize), std::to_string(packetSize));
  t.Done(kTokenDone, kDoneFinal, 0, 0);
  Flush();
  channel_.End();
  // The new size takes effect only after End, so the login reply itself still uses the old packet
  // size.
  channel_.SetPacketSize(packetSize);
  return true;
}

// From level 72, requests start with an ALL_HEADERS block whose 32-bit total includes its own 4
// bytes. A total of 22 puts the body at byte 22.
size_t TdsSession::SkipAllHeaders(const std::string& payload) {
  if (level_ < 72) return 0;
  ByteReader in(payload);
  uint32_t total = in.U32();
  if (total < 4 || total > payload.size()) throw DecodeError("bad ALL_HEADERS length");
  return total;
}

void TdsSession::Flush() {
  if (!out_.empty()) {
    channel_.Append(out_);
    out_.clear();
  }
}

// A DONE is held back until the next token shows whether more follows. Then DONE_MORE is set, or
// it is cleared when the DONE is final.
void TdsSession::FlushPendingDone(bool final) {
  if (!hasPendingDone_) return;
  TokenWriter t(out_, level_);
  uint16_t status = pendingStatus_;
  if (final) status &= ~kDoneMore;
  else status |= kDoneMore;
  t.Done(pendingToken_, status, pendingCommand_, pendingCount_);
  hasPendingDone_ = false;
}

// SQL errors become an error message plus an error DONE, and the request goes on. Cancel, decode
// and protocol failures go to the caller. Any other exception is reported as error 40002.
void TdsSession::RunGuarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const BatchCancelled&) {
    throw;
  } catch (const SqlError& e) {
    Error(e, 1);
    SetPendingDone(inRpc_ ? kTokenDoneProc : kTokenDone, kDoneError | kDoneMore, 0, 0);
  } catch (const DecodeError&) {
    throw;
  } catch (const ProtocolError&) {
    throw;
  } catch (const std::exception& e) {
    Error(SqlError(40002, std::string("Internal error of the TDS test server: ") + e.what(), 16), 1);
    SetPendingDone(inRpc_ ? kTokenDoneProc : kTokenDone, kDoneError | kDoneMore, 0, 0);
  }
}

// Turns the held DONE into the final one. Without one, it writes a bare DONE, or DONEPROC inside
// an RPC, carrying the in-transaction bit while TranCount > 0.
void TdsSession::Finish() {
  if (hasPendingDone_) FlushPendingDone(true);
  else {
    TokenWriter t(out_, level_);
    t.Done(inRpc_ ? kTokenDoneProc : kTokenDone, state_.TranCount > 0 ? kDoneInTransaction : 0, 0, 0);
  }
  Flush();
  channel_.End();
}

// Buffered tokens and the held DONE are discarded, so only the attention DONE follows whatever
// packets were already sent. An open response message is reused; otherwise a new one is begun.
void TdsSession::SendAttentionAck() {
  hasPendingDone_ = false;
  out_.clear();
  if (!channel_.InMessage()) channel_.Begin(PacketType::TabularResult);
  TokenWriter t(out_, level_);
  t.Done(kTokenDone, kDoneAttention, 0, 0);
  Flush();
  channel_.End();
  channel_.ClearAttention();
}

void TdsSession::HandleBatch(const std::string& payload) {
  size_t start = SkipAllHeaders(payload);
  // The batch text is UTF-16 from the end of ALL_HEADERS to the end of the payload.
  std::string sql = Utf16ToUtf8(std::string_view(payload).substr(start));
  if (getenv("QM_TDS_DEBUG")) std::cerr << "batch " << state_.Spid << ": " << sql << std::endl;
  channel_.Begin(PacketType::TabularResult);
  inRpc_ = false;
  try {
    RunGuarded([&] { executor_->ExecuteBatch(sql); });
  } catch (const BatchCancelled&) {
    SendAttentionAck();
    return;
  }
  Finish();
}

// Several calls can share one request, each ending at a 0x80 or 0xFF separator byte. A name length
// of 0xFFFF means a numeric procedure id follows instead of a name.
void TdsSession::HandleRpc(const std::string& payload) {
  size_t start = SkipAllHeaders(payload);
  ByteReader in(std::string_view(payload).substr(start));
  channel_.Begin(PacketType::TabularResult);
  inRpc_ = true;
  try {
    while (!in.AtEnd()) {
      uint16_t nameLength = in.U16();
      std::string proc;
      int procId = 0;
      if (nameLength == 0xFFFF) procId = in.U16();
      else proc = in.Utf16(nameLength);
      in.U16();  // option flags
      std::vector<Parameter> params;
      while (!in.AtEnd()) {
        // A batch separator ends this call.
        uint8_t peek = in.PeekU8();
        if (peek == 0x80 || peek == 0xFF) break;
        Parameter p;
        std::string name = in.BVarchar();
        uint8_t status = in.U8();
        WireTypeInfo info = ReadTypeInfo(in, level_);
        p.Type = SqlTypeOfWire(info);
        p.Current = ReadValue(in, info);
        // Names are lowercased so that named arguments match declared variables
        // case-insensitively.
        p.Name = ToLower(name);
        p.Output = (status & 1) != 0;
        params.push_back(std::move(p));
      }
      if (getenv("QM_TDS_DEBUG")) {
        std::cerr << "rpc " << state_.Spid << ": " << (proc.empty() ? "procedure " + std::to_string(procId) : proc);
        for (const auto& p : params) std::cerr << " [" << p.Name << " " << TypeDeclaration(p.Type) << "]";
        std::cerr << std::endl;
      }
      // Parameter 0 is the statement and parameter 1 is the declaration list. The remaining
      // parameters are the arguments.
      bool executesql = procId == 10 || strcasecmp(proc.c_str(), "sp_executesql") == 0 ||
                        strcasecmp(proc.c_str(), "sys.sp_executesql") == 0;
      RunGuarded([&] {
        if (executesql) {
          if (params.empty())
            throw SqlError(
                201, "Procedure or function 'sp_executesql' expects parameter '@statement', which was not supplied.");
          std::string sql = params[0].Current.S;
          std::vector<Parameter> vars;
          if (params.size() > 1) {
            std::string decl = params[1].Current.S;
            std::vector<Variable> declared = ParseParameterDeclarations(decl);
            {
              for (size_t k = 0; k < declared.size(); ++k) {
                Parameter v;
                v.Name = declared[k].Name;
                v.Type = declared[k].Type;
                // Named arguments match by name, the others by position.
                const Parameter* arg = nullptr;
                // The last argument with a matching name wins. For declarations "@a int, @b int"
                // with arguments [1, @b=5], @a takes the unnamed params[2] by position and @b
                // takes 5 by name.
                for (size_t a = 2; a < params.size(); ++a)
                  if (params[a].Name == v.Name) arg = &params[a];
                if (!arg && k + 2 < params.size() && params[k + 2].Name.empty()) arg = &params[k + 2];
                if (arg) {
                  v.Current = ConvertToType(arg->Current, v.Type);
                  v.Output = arg->Output;
                }
                vars.push_back(std::move(v));
              }
            }
          }
          executor_->ExecuteWithParameters(sql, vars);
          FlushPendingDone(false);
          TokenWriter t(out_, level_);
          t.ReturnStatus(0);
          // Ordinals advance for every declared variable, output or not. With @a,@b where only @b
          // is output, @b is returned as ordinal 3.
          uint16_t ordinal = 2;
          for (const auto& v : vars) {
            if (v.Output) t.ReturnValue(ordinal, v.Name, v.Type, v.Current);
            ++ordinal;
          }
          SetPendingDone(kTokenDoneProc, kDoneMore, 0, 0);
        } else {
          std::string name = proc.empty() ? "procedure " + std::to_string(procId) : proc;
          // Numeric ids other than the sp_executesql one have no named procedure to run.
          if (procId != 0) throw SqlError(2812, "Could not find stored procedure '" + name + "'.", 16, 62);
          // Other procedures run as EXEC with the parameters bound as variables.
          std::string text = "EXEC " + proc;
          std::vector<Parameter> vars;
          for (size_t k = 0; k < params.size(); ++k) {
            Parameter v = params[k];
            v.Name = "@qm_p" + std::to_string(k);
            text += std::string(k ? ", " : " ") + (params[k].Name.empty() ? "" : params[k].Name + " = ") + v.Name;
            vars.push_back(std::move(v));
          }
          executor_->ExecuteWithParameters(text, vars);
          FlushPendingDone(false);
          TokenWriter t(out_, level_);
          t.ReturnStatus(0);
          SetPendingDone(kTokenDoneProc, kDoneMore, 0, 0);
        }
      });
      if (!in.AtEnd()) {
        // The separator is consumed, and the held DONEPROC goes out with DONE_MORE before the next
        // call.
        in.U8();  // batch separator
        FlushPendingDone(false);
      }
    }
  } catch (const BatchCancelled&) {
    SendAttentionAck();
    inRpc_ = false;
    return;
  }
  Finish();
  inRpc_ = false;
}

void TdsSession::HandleTransaction(const std::string& payload) {
  size_t start = SkipAllHeaders(payload);
  ByteReader in(std::string_view(payload).substr(start));
  uint16_t request = in.U16();
  channel_.Begin(PacketType::TabularResult);
  inRpc_ = false;
  std::string sql;
  // Request 5 begins, 7 commits, 8 rolls back, and 9 runs nothing. Commit and rollback are guarded
  // by @@TRANCOUNT, and flag bit 1 starts a new transaction right after.
  switch (request) {
    case 5: sql = "BEGIN TRANSACTION"; break;
    case 7:
    case 8: {
      bool commit = request == 7;
      if (!in.AtEnd()) in.BVarchar();  // transaction name
      uint8_t flags = in.AtEnd() ? 0 : in.U8();
      sql = commit ? "IF @@TRANCOUNT > 0 COMMIT TRANSACTION" : "IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION";
      if (flags & 1) sql += "; BEGIN TRANSACTION";
      break;
    }
    case 9: sql = ""; break;
    // Unsupported requests answer with error 40003 and close the response directly.
    default: {
      TokenWriter t(out_, level_);
      t.Message(true, 40003, 1, 16,
                "The TDS test server does not support transaction manager request " + std::to_string(request) + ".", 1);
      t.Done(kTokenDone, kDoneError, 0, 0);
      Flush();
      channel_.End();
      return;
    }
  }
  try {
    RunGuarded([&] {
      if (!sql.empty()) executor_->ExecuteBatch(sql);
    });
  } catch (const BatchCancelled&) {
    SendAttentionAck();
    return;
  }
  Finish();
}

void TdsSession::HandleBulk(const std::string& payload) {
  channel_.Begin(PacketType::TabularResult);
  inRpc_ = false;
  RunGuarded([&] {
    // Bulk rows are accepted only after the executor has a pending bulk insert.
    if (!executor_->BulkPending())
      throw SqlError(4804,
                     "While reading current row from host, a premature end-of-message was encountered--an incoming "
                     "data stream was interrupted when the server expected to see more data.",
                     21);
    ByteReader in(payload);
    std::vector<std::string> names;
    std::vector<WireTypeInfo> infos;
    std::vector<std::vector<Value>> rows;
    while (!in.AtEnd()) {
      uint8_t token = in.U8();
      if (token == kTokenColMetadata) {
        uint16_t count = in.U16();
        // A count of 0xFFFF means no metadata, so no columns are added.
        if (count == 0xFFFF) continue;
        for (uint16_t k = 0; k < count; ++k) {
          if (level_ >= 72) in.U32();
          else in.U16();
          in.U16();
          WireTypeInfo info = ReadTypeInfo(in, level_);
          // For these three type codes a table name follows the type info: at level 72 or above as
          // a part count plus that many names, otherwise as one name.
          if (info.TdsType == 0x23 || info.TdsType == 0x63 || info.TdsType == 0x22) {
            if (level_ >= 72) {
              uint8_t parts = in.U8();
              for (uint8_t p = 0; p < parts; ++p) in.UsVarchar();
            } else {
              in.UsVarchar();
            }
          }
          infos.push_back(info);
          names.push_back(in.BVarchar());
        }
      } else if (token == kTokenRow) {
        std::vector<Value> row;
        for (const auto& info : infos) row.push_back(ReadValue(in, info));
        rows.push_back(std::move(row));
      } else if (token == kTokenNbcRow) {
        // The null bitmap has one bit per column. With 10 columns it is 2 bytes, and column 9 is
        // bit 1 of byte 1.
        size_t bytes = (infos.size() + 7) / 8;
        std::string_view bitmap = in.Bytes(bytes);
        std::vector<Value> row;
        for (size_t k = 0; k < infos.size(); ++k) {
          if ((uint8_t(bitmap[k / 8]) >> (k % 8)) & 1) row.push_back(Value::Null());
          else row.push_back(ReadValue(in, infos[k]));
        }
        rows.push_back(std::move(row));
      } else if (token == kTokenDone) {
        break;
      } else {
        throw DecodeError("unexpected token in bulk data");
      }
    }
    int64_t n = executor_->BulkInsert(names, rows);
    executor_->ClearBulk();
    Done(kDoneMore | kDoneCount, kCmdInsert, n);
  });
  // Cleared again outside RunGuarded so the pending bulk state is dropped even when the insert
  // threw.
  executor_->ClearBulk();
  Finish();
}

// A held DONE must precede the new COLMETADATA. Wire types are computed once per result set and
// reused for every row.
void TdsSession::BeginRows(const std::vector<ResultColumn>& columns) {
  FlushPendingDone(false);
  columns_ = columns;
  wireTypes_.clear();
  for (const auto& c : columns) wireTypes_.push_back(WireTypeFor(c.Type, level_));
  TokenWriter t(out_, level_);
  t.ColMetadata(columns_, wireTypes_);
  Flush();
}

void TdsSession::Row(sqlite3_stmt* stmt) {
  // A value that cannot take its column's type fails the row as a whole, never half a row.
  size_t rowStart = out_.size();
  try {
    WriteRow(stmt);
  } catch (...) {
    out_.resize(rowStart);
    throw;
  }
  // Rows accumulate in out_ and go to the channel in chunks of about 32 KiB.
  if (out_.size() >= 32768) Flush();
}

void TdsSession::WriteRow(sqlite3_stmt* stmt) {
  ByteWriter w(out_);
  w.U8(kTokenRow);
  for (size_t k = 0; k < columns_.size(); ++k) {
    const SqlType& declared = columns_[k].Type;
    if (WriteColumnFast(w, declared, wireTypes_[k], stmt, int(k))) continue;
    Value v = ColumnValue(stmt, int(k));
    // Truncation applies only when 0 <= TextSize < 2147483647. The limit counts bytes in the wire
    // encoding.
    if (declared.IsLob() && !v.IsNull() && state_.TextSize < 2147483647 && state_.TextSize >= 0) {
      size_t limit = size_t(state_.TextSize);
      if (v.K == Value::Kind::Blob) {
        if (v.S.size() > limit) v.S.resize(limit);
      } else if (v.K == Value::Kind::Text) {
        if (declared.IsUnicode() || declared.Id == TypeId::Xml) {
          // For Unicode, the limit is rounded down to whole UTF-16 units. With TextSize 5, 4 bytes
          // (2 characters) are kept.
          if (v.S.size() * 2 > limit) v.S = Utf16ToUtf8(Utf8ToUtf16(v.S).substr(0, limit & ~size_t(1)));
        } else if (v.S.size() > limit) {
          // Non-Unicode text is cut in code page 1252 bytes, then converted back to UTF-8.
          v.S = Cp1252ToUtf8(Utf8ToCp1252(v.S).substr(0, limit));
        }
      }
    }
    WriteValue(w, declared, wireTypes_[k], v, level_);
  }
}

void TdsSession::Done(uint16_t status, uint16_t command, int64_t rowCount) {
  // The executor closes a batch with a bare DONE; the last statement's DONE becomes final instead.
  if (status == kDoneFinal && command == kCmdNone && rowCount == 0) return;
  // Inside an RPC, statement DONEs become DONEINPROC so that the client keeps them within the
  // procedure call.
  SetPendingDone(inRpc_ ? kTokenDoneInProc : kTokenDone, status, command, rowCount);
}

void TdsSession::SetPendingDone(uint8_t token, uint16_t status, uint16_t command, int64_t rowCount) {
  FlushPendingDone(false);
  hasPendingDone_ = true;
  pendingToken_ = token;
  pendingStatus_ = status;
  // The in-transaction bit reflects TranCount at the time the DONE is recorded, not when it is
  // sent.
  if (state_.TranCount > 0) pendingStatus_ |= kDoneInTransaction;
  pendingCommand_ = command;
  pendingCount_ = rowCount;
  Flush();
}

// Any held DONE goes out first so that the error follows the statement it closes.
void TdsSession::Error(const SqlError& error, int line) {
  FlushPendingDone(false);
  TokenWriter t(out_, level_);
  t.Message(true, error.Number, error.State, error.Severity, error.what(), line);
}

void TdsSession::Info(int number, const std::string& message, int line, int severity, int state) {
  FlushPendingDone(false);
  TokenWriter t(out_, level_);
  t.Message(false, number, state, severity, message, line);
}

void TdsSession::Environment(EnvChange kind, const std::string& newValue, const std::string& oldValue) {
  FlushPendingDone(false);
  TokenWriter t(out_, level_);
  // The transaction id is the counter plus the spid in the high 32 bits. For spid 53 and the third
  // BEGIN, it is (53 << 32) + 3. COMMIT and ROLLBACK reuse the current id.
  if (kind == EnvChange::BeginTransaction) t.TransactionChange(kind, ++transactionId_ + (uint64_t(state_.Spid) << 32));
  else if (kind == EnvChange::CommitTransaction || kind == EnvChange::RollbackTransaction)
    t.TransactionChange(kind, transactionId_ + (uint64_t(state_.Spid) << 32));
  else t.EnvChange(kind, newValue, oldValue);
}

// Once set, cancellation stays set until Run clears it for the next message, and the socket is no
// longer polled.
bool TdsSession::Cancelled() {
  if (!cancelled_ && channel_.PollAttention()) cancelled_ = true;
  return cancelled_;
}

}  // namespace tds
