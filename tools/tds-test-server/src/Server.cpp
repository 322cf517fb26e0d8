// Listener, connection threads, start-up scripts and shutdown.
#include "Server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "Catalog.h"
#include "SqlFunctions.h"
#include "TsqlParser.h"

namespace tds {
namespace {

// The signal handler writes a byte to the write end. The accept loop polls the read end and leaves
// as soon as a byte arrives.
int gStopPipe[2] = {-1, -1};

// The handler only calls write, which may be called from a signal handler. A failed write is
// ignored.
void OnSignal(int) {
  char c = 1;
  if (write(gStopPipe[1], &c, 1) < 0) {
  }
}

// Runs start-up scripts: rows are dropped, the first error is kept.
class ScriptSink : public ResultSink {
 public:
  void BeginRows(const std::vector<ResultColumn>&) override {}
  void Row(sqlite3_stmt*) override {}
  void Done(uint16_t, uint16_t, int64_t) override {}
  // Only the first error is recorded, so later errors from the same batch cannot replace the line
  // that RunScripts reports.
  void Error(const SqlError& e, int line) override {
    if (!Failed) {
      Failed = true;
      Number = e.Number;
      Severity = e.Severity;
      State = e.State;
      Message = e.what();
      Line = line;
    }
  }
  void Info(int, const std::string&, int, int, int) override {}
  void Environment(EnvChange, const std::string&, const std::string&) override {}
  bool Cancelled() override { return false; }

  bool Failed = false;
  int Number = 0, Severity = 0, State = 0, Line = 0;
  std::string Message;
};

std::string StatementAt(const std::string& batch, int line) {
  try {
    int ignored;
    auto statements = ParseBatch(batch, ignored);
    std::string found;
    for (const auto& s : statements)
      if (s->Line <= line) found = s->SourceText;
    if (!found.empty()) return found;
  } catch (const SqlError&) {
  }
  std::istringstream in(batch);
  std::string text;
  for (int k = 1; std::getline(in, text); ++k)
    if (k == line) return text;
  return batch;
}

// Runs as spid 1 and login sa on one connection shared by all scripts. It stops at the first
// failing batch, returning false so RunServer exits with status 1.
bool RunScripts(const StorageFile& storage, const std::vector<std::string>& scripts) {
  SqliteHandle db(storage.Open());
  SessionState state;
  state.Spid = 1;
  state.Db = db.get();
  state.Login = "sa";
  state.DefaultTextSize = state.TextSize = 2147483647;
  RegisterFunctions(db.get(), &state);
  ScriptSink sink;
  Executor executor(state, sink);
  for (const auto& path : scripts) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::cerr << "tds-test-server: cannot read script " << path << std::endl;
      return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // A UTF-8 byte order mark at the start of the file would otherwise become part of the first
    // statement.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    // Each script starts in master, whatever database an earlier script switched to.
    state.Database = "master";
    int batchNumber = 0;
    for (const auto& batch : SplitScript(text)) {
      ++batchNumber;
      executor.ExecuteBatch(batch);
      if (sink.Failed) {
        std::cerr << "tds-test-server: script " << path << " failed in batch " << batchNumber << " at this statement:\n"
                  << StatementAt(batch, sink.Line) << "\n"
                  << "Msg " << sink.Number << ", Level " << sink.Severity << ", State " << sink.State << ", Line "
                  << sink.Line << "\n"
                  << sink.Message << std::endl;
        return false;
      }
    }
  }
  // The session is reset only after every script has succeeded, before any client connection
  // starts.
  executor.ResetSession();
  return true;
}

struct Connection {
  int Socket = -1;
  std::thread Thread;
};

// Connection threads by session id (sockets are reused by the system, ids are not).
struct Connections {
  std::mutex Mutex;
  std::map<int, Connection> Active;
  std::vector<int> Finished;
};

}  // namespace

std::vector<std::string> SplitScript(const std::string& text) {
  std::vector<std::string> batches;
  std::string current;
  bool inComment = false;
  size_t start = 0;
  while (start < text.size()) {
    // A batch keeps the script's characters as they are, line breaks included: a literal that
    // spans lines holds exactly the CR LF (or LF) the file has there.
    size_t newline = text.find('\n', start);
    size_t end = newline == std::string::npos ? text.size() : newline + 1;
    std::string written = text.substr(start, end - start);
    start = end;
    std::string line = written;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::string trimmed = line;
    size_t b = trimmed.find_first_not_of(" \t");
    size_t e = trimmed.find_last_not_of(" \t");
    trimmed = b == std::string::npos ? "" : trimmed.substr(b, e - b + 1);
    // A trailing comment after GO is allowed.
    std::string word = trimmed.substr(0, trimmed.find_first_of(" \t-"));
    bool isGo = !inComment && word.size() == 2 && std::toupper(static_cast<unsigned char>(word[0])) == 'G' &&
                std::toupper(static_cast<unsigned char>(word[1])) == 'O';
    int repeat = 1;
    if (isGo) {
      // After GO, a -- comment is dropped, and whatever remains must be all digits. "GO 3" pushes
      // the batch three times, "GO 0" counts as one, and "GO x" is not a separator, so the line
      // stays in the batch.
      std::string rest = trimmed.substr(2);
      size_t dash = rest.find("--");
      if (dash != std::string::npos) rest = rest.substr(0, dash);
      size_t rb = rest.find_first_not_of(" \t");
      if (rb != std::string::npos) {
        rest = rest.substr(rb);
        size_t re = rest.find_last_not_of(" \t");
        rest = rest.substr(0, re + 1);
        bool digits = !rest.empty() && std::all_of(rest.begin(), rest.end(),
                                                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        if (digits) repeat = std::max(1, std::atoi(rest.c_str()));
        else isGo = false;
      }
    }
    if (isGo) {
      // A batch holding only blanks is not kept. The GO line itself never goes into any batch.
      if (current.find_first_not_of(" \t\r\n") != std::string::npos)
        for (int k = 0; k < repeat; ++k) batches.push_back(current);
      current.clear();
      continue;
    }
    // Track block comments so a GO inside one is not a separator.
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      if (!inComment && line[i] == '-' && line[i + 1] == '-') break;
      if (!inComment && line[i] == '/' && line[i + 1] == '*') {
        inComment = true;
        ++i;
      } else if (inComment && line[i] == '*' && line[i + 1] == '/') {
        inComment = false;
        ++i;
      }
    }
    current += written;
  }
  // Text after the last GO, or a script with no GO at all, forms the final batch.
  if (current.find_first_not_of(" \t\r\n") != std::string::npos) batches.push_back(current);
  return batches;
}

// Storage and the catalog are set up, then signal handling, then the start-up scripts, and only
// then the listener. "ready" is printed only once all of these have succeeded.
int RunServer(const ServerOptions& options) {
  std::unique_ptr<StorageFile> storage;
  try {
    storage = std::make_unique<StorageFile>();
    SqliteHandle db(storage->Open());
    Catalog::Initialize(db.get());
  } catch (const std::exception& e) {
    std::cerr << "tds-test-server: " << e.what() << std::endl;
    return 1;
  }
  if (pipe(gStopPipe) != 0) return 1;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // With SIGPIPE ignored, a write to a client that has gone away returns an error instead of
  // ending the process.
  signal(SIGPIPE, SIG_IGN);

  if (!RunScripts(*storage, options.Scripts)) return 1;

  int listener = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(options.Port));
  if (inet_pton(AF_INET, options.Host.c_str(), &addr.sin_addr) != 1) {
    std::cerr << "tds-test-server: bad listen address " << options.Host << std::endl;
    return 1;
  }
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 128) != 0) {
    std::cerr << "tds-test-server: cannot listen on " << options.Host << ":" << options.Port << ": " << strerror(errno)
              << std::endl;
    return 1;
  }
  std::cout << "ready" << std::endl;

  Connections connections;
  // Spids start at 51 and only grow, so a new connection never takes the key of one still waiting
  // to be joined.
  std::atomic<int> nextSpid{51};
  for (;;) {
    pollfd fds[2] = {{listener, POLLIN, 0}, {gStopPipe[0], POLLIN, 0}};
    // The one-second timeout lets finished threads be joined even while no client connects.
    int rc = poll(fds, 2, 1000);
    {
      std::lock_guard lock(connections.Mutex);
      for (int spid : connections.Finished) {
        auto it = connections.Active.find(spid);
        if (it != connections.Active.end()) {
          // A thread adds itself to Finished as its last step under the lock and never takes the
          // lock again. Joining here while holding the lock therefore only waits for it to return.
          it->second.Thread.join();
          connections.Active.erase(it);
        }
      }
      connections.Finished.clear();
    }
    if (rc < 0 && errno == EINTR) continue;
    // A stop byte ends the loop even when a connection is waiting to be accepted.
    if (fds[1].revents & POLLIN) break;
    if (!(fds[0].revents & POLLIN)) continue;
    int client = accept(listener, nullptr, nullptr);
    if (client < 0) continue;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    int spid = nextSpid++;
    std::lock_guard lock(connections.Mutex);
    Connection& c = connections.Active[spid];
    c.Socket = client;
    // storage, options and connections are captured by reference. They outlive every thread
    // because RunServer joins them all before returning.
    c.Thread = std::thread([client, spid, &storage, &options, &connections] {
      try {
        TdsSession session(client, spid, *storage, options.Accounts);
        session.Run();
      } catch (const std::exception& e) {
        std::cerr << "tds-test-server: connection " << spid << " failed: " << e.what() << std::endl;
        ::close(client);
      }
      std::lock_guard lock(connections.Mutex);
      // The socket is marked gone, so the shutdown loop never calls shutdown on a descriptor
      // number the system may already have given to another connection.
      connections.Active[spid].Socket = -1;
      connections.Finished.push_back(spid);
    });
  }
  close(listener);
  // Wake every connection so its thread ends, then wait for them.
  {
    // Shutting down each live socket wakes any thread blocked reading it, so its session ends.
    std::lock_guard lock(connections.Mutex);
    for (auto& [spid, c] : connections.Active)
      if (c.Socket >= 0) shutdown(c.Socket, SHUT_RDWR);
  }
  // Each thread is taken out under the lock but joined outside it, since an ending thread takes
  // the lock to record itself. If that thread ran after its entry was erased, operator[]
  // re-creates an entry with no thread, which is why joinable is checked.
  for (;;) {
    std::thread t;
    {
      std::lock_guard lock(connections.Mutex);
      if (connections.Active.empty()) break;
      auto it = connections.Active.begin();
      t = std::move(it->second.Thread);
      connections.Active.erase(it);
    }
    if (t.joinable()) t.join();
  }
  return 0;
}

}  // namespace tds
