// The state file of a run: reading, the skip decisions and the atomic rewrite after each item.
#include "engine/UResumeState.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/UConvertSession.h"
#include "platform/UFileReplace.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "platform/UTabFields.h"
#include "platform/UTextFile.h"
#include "platform/UUserFolders.h"
#include "sessions/UConvertTypeOptions.h"
#include "sessions/UItemMapOptions.h"

namespace {

constexpr const char* Heading =
    "# Quillmoor run state: the items of this run that ended \"Success\" (resume=1 skips them)";

// XDG_STATE_HOME is used only when it is an absolute path, starting with '/'. Otherwise the folder
// falls back to ~/.local/state.
std::string StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base =
      state != nullptr && *state == '/' ? std::string(state) : UserHomeFolder() + "/.local/state";
  return base + "/Quillmoor";
}

}  // namespace

TResumeState::TResumeState(std::string path, std::string identity)
    : FPath(std::move(path)), FIdentity(std::move(identity)) {}

// Produces the SHA-256 digest as 64 lowercase hex characters, high nibble first for each byte.
std::string TResumeState::Digest(const std::string& text) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, sizeof digest, digest);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (uint8_t byte : digest) {
    out += hex[byte >> 4];
    out += hex[byte & 15];
  }
  return out;
}

std::string TResumeState::PathFor(const std::string& logFile, const std::string& identityKey) {
  if (!logFile.empty()) return logFile + ".state";
  // Without a log file, the name uses the first 16 hex characters of the identity key's digest.
  // The same session path therefore always finds the same file, while the content digest is left
  // out of the name.
  return StateFolder() + "/run-" + Digest(identityKey).substr(0, 16) + ".state";
}

std::string TResumeState::FileIdentityKey(const std::string& kind, const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // If the absolute path cannot be formed, the path is used as given. lexically_normal removes "."
  // and ".." parts, so "/a/b/../c" and "/a/c" give the same key.
  return kind + " " + (error ? path : absolute.lexically_normal().string());
}

std::string TResumeState::FileIdentity(const std::string& kind, const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  // Reads the whole file. Its digest ends up in the identity, so any edit to the session file
  // makes an older state file count as another run's.
  content << file.rdbuf();
  if (!file)
    throw EInOutError("Can not read " + kind + " file " + path + ": " + SystemErrorText(errno),
                      errno);
  return FileIdentityKey(kind, path) + " sha256 " + Digest(content.str());
}

void TResumeState::TakePreviousDetachedKeys() {
  // A separate object reads the file, so only its detached keys are taken over. The finished
  // items, created tables, carried work and any warning it finds are dropped.
  TResumeState previous(FPath, FIdentity);
  std::string ignored;
  if (!previous.TakePrevious(ignored)) return;
  std::lock_guard<std::mutex> guard(FLock);
  FDetached = std::move(previous.FDetached);
  FPreviousDetached = FDetached.size();
}

bool TResumeState::TakePrevious(std::string& warning) {
  std::lock_guard<std::mutex> guard(FLock);
  std::ifstream file(FPath, std::ios::binary);
  // A missing file returns false without a warning. A warning is given only when the file exists
  // but cannot be opened.
  if (!file) {
    if (std::filesystem::exists(FPath))
      warning = "the state file " + FPath + " can not be read: " + SystemErrorText(errno) +
                "; every item runs";
    return false;
  }
  std::string line, identity;
  bool complete = false;
  std::set<std::pair<std::string, std::string>> finished;
  std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> created;
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> carried;
  std::vector<std::string> detached;
  while (std::getline(file, line)) {
    // Strips a CR, so a file with CRLF line ends still parses.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // rfind with position 0 tests only whether the line starts with the prefix. Lines with any
    // other start, including the heading, are skipped.
    if (line.rfind("Run=", 0) == 0) {
      identity = UnescapedTabField(line.substr(4));
    } else if (line == "Complete=1") {
      complete = true;
    } else if (line.rfind("Done=", 0) == 0) {
      std::string rest = line.substr(5);
      size_t tab = rest.find('\t');
      // A Done line without a tab is dropped.
      if (tab != std::string::npos)
        finished.emplace(UnescapedTabField(rest.substr(0, tab)),
                         UnescapedTabField(rest.substr(tab + 1)));
    } else if (line.rfind("Created=", 0) == 0) {
      std::vector<std::string> fields = SplitTabFields(line.substr(8));
      // Created and Carried lines with the wrong number of fields are dropped. A later Created
      // line for the same item replaces an earlier one.
      if (fields.size() == 4) created[{fields[0], fields[1]}] = {fields[2], fields[3]};
    } else if (line.rfind("Carried=", 0) == 0) {
      std::vector<std::string> fields = SplitTabFields(line.substr(8));
      if (fields.size() == 3) carried[{fields[0], fields[1]}].push_back(fields[2]);
    } else if (line.rfind("Detached=", 0) == 0) {
      detached.push_back(UnescapedTabField(line.substr(9)));
    }
  }
  // Everything is parsed into locals first, so a file of another run leaves this object's state
  // untouched.
  if (identity != FIdentity) {
    warning = "the state file " + FPath + " is of another run (" +
              (identity.empty() ? std::string("no run named") : identity) + "), not of this one (" +
              FIdentity + "); it is ignored and every item runs";
    return false;
  }
  FFinished = std::move(finished);
  FCreated = std::move(created);
  FCarried = std::move(carried);
  FDetached = std::move(detached);
  // Marks how many of FDetached came from the file. KeysDetached appends new keys after them, and
  // TakePreviousDetached returns only these first ones.
  FPreviousDetached = FDetached.size();
  FPreviousComplete = complete;
  return true;
}

std::string TResumeState::Content() const {
  // The order is heading, Run, Complete, Done, Created, Carried and Detached. The set and map
  // iterate in sorted key order, so the same state always gives the same text.
  std::string text = std::string(Heading) + "\nRun=" + EscapedTabField(FIdentity) +
                     "\nComplete=" + (FComplete ? "1" : "0") + "\n";
  for (const auto& [session, item] : FFinished)
    text += "Done=" + EscapedTabField(session) + "\t" + EscapedTabField(item) + "\n";
  for (const auto& [item, table] : FCreated)
    text += "Created=" + EscapedTabField(item.first) + "\t" + EscapedTabField(item.second) + "\t" +
            EscapedTabField(table.first) + "\t" + EscapedTabField(table.second) + "\n";
  for (const auto& [item, records] : FCarried)
    for (const std::string& record : records)
      text += "Carried=" + EscapedTabField(item.first) + "\t" + EscapedTabField(item.second) +
              "\t" + EscapedTabField(record) + "\n";
  for (const std::string& record : FDetached) text += "Detached=" + EscapedTabField(record) + "\n";
  return text;
}

void TResumeState::Save() {
  std::lock_guard<std::mutex> guard(FLock);
  std::filesystem::path parent = std::filesystem::path(FPath).parent_path();
  std::error_code ignored;
  // A failure to create the folders is ignored here. The write itself then raises.
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  ReplaceFileBytes(FPath, Content());
}

// Takes no lock: each caller already holds FLock, and std::mutex is not recursive.
std::string TResumeState::SaveReporting() {
  try {
    std::filesystem::path parent = std::filesystem::path(FPath).parent_path();
    std::error_code ignored;
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    ReplaceFileBytes(FPath, Content());
    return {};
  } catch (const std::exception& e) {
    // Only the first failed write returns a warning. The flag is never cleared, so later failures
    // stay silent.
    if (FWriteFailed) return {};
    FWriteFailed = true;
    return std::string(
               "warning: the state file can not be written, resume=1 will not know this "
               "run: ") +
           e.what();
  }
}

std::vector<bool> TResumeState::ItemsToSkip(const std::string& session,
                                            const std::vector<std::string>& items,
                                            bool allOrNothing) const {
  std::lock_guard<std::mutex> guard(FLock);
  std::vector<bool> skip(items.size(), false);
  bool all = true;
  // For example, with items A, B and C where A and B are finished, skip is {true, true, false}.
  // With allOrNothing, C's absence resets all three to false. An empty list returns an empty
  // vector.
  for (size_t i = 0; i < items.size(); ++i) {
    skip[i] = FFinished.count({session, items[i]}) > 0;
    all = all && skip[i];
  }
  if (allOrNothing && !all) skip.assign(items.size(), false);
  return skip;
}

std::string TResumeState::ItemEnded(const std::string& session, const std::string& item,
                                    bool success) {
  std::lock_guard<std::mutex> guard(FLock);
  if (success) {
    FFinished.emplace(session, item);
  } else {
    // A failure removes an earlier success and its carried work, so the next resumed run runs the
    // item again. Its Created entry stays, so DropLeftover can drop that table.
    FFinished.erase({session, item});
    FCarried.erase({session, item});
  }
  return SaveReporting();
}

std::string TResumeState::TableCreated(const std::string& session, const std::string& item,
                                       const std::string& schema, const std::string& table) {
  std::lock_guard<std::mutex> guard(FLock);
  FCreated[{session, item}] = {schema, table};
  return SaveReporting();
}

std::optional<std::pair<std::string, std::string>> TResumeState::CreatedTable(
    const std::string& session, const std::string& item) const {
  std::lock_guard<std::mutex> guard(FLock);
  auto found = FCreated.find({session, item});
  if (found == FCreated.end()) return std::nullopt;
  return found->second;
}

void TResumeState::SetCarried(const std::string& session, const std::string& item,
                              std::vector<std::string> records) {
  std::lock_guard<std::mutex> guard(FLock);
  // An empty list removes the entry. Nothing is written here; the next write (ItemEnded) carries
  // it.
  if (records.empty())
    FCarried.erase({session, item});
  else
    FCarried[{session, item}] = std::move(records);
}

std::vector<std::string> TResumeState::Carried(const std::string& session,
                                               const std::string& item) const {
  std::lock_guard<std::mutex> guard(FLock);
  auto found = FCarried.find({session, item});
  return found == FCarried.end() ? std::vector<std::string>() : found->second;
}

std::string TResumeState::KeysDetached(const std::vector<std::string>& records) {
  if (records.empty()) return {};
  std::lock_guard<std::mutex> guard(FLock);
  bool added = false;
  for (const std::string& record : records) {
    // This is a linear search, so a record is kept only once, even when it repeats within records.
    if (std::find(FDetached.begin(), FDetached.end(), record) != FDetached.end()) continue;
    FDetached.push_back(record);
    added = true;
  }
  // Writes only when a new key was added.
  return added ? SaveReporting() : std::string();
}

std::vector<std::string> TResumeState::TakePreviousDetached() {
  std::lock_guard<std::mutex> guard(FLock);
  if (FPreviousDetachedTaken) return {};
  FPreviousDetachedTaken = true;
  // FDetached's first FPreviousDetached entries are those loaded from the file. Keys noted in this
  // run come after them and are left out. A second call returns nothing.
  return std::vector<std::string>(FDetached.begin(),
                                  FDetached.begin() + static_cast<long>(FPreviousDetached));
}

void TResumeState::PutBack() {
  std::lock_guard<std::mutex> guard(FLock);
  // Only memory is cleared. The file loses the keys at the next write, such as RunEnded.
  FDetached.clear();
  FPreviousDetached = 0;
}

std::string TResumeState::RunEnded(bool complete) {
  std::lock_guard<std::mutex> guard(FLock);
  FComplete = complete;
  return SaveReporting();
}

int TResumeState::FinishedCount() const {
  std::lock_guard<std::mutex> guard(FLock);
  return static_cast<int>(FFinished.size());
}

std::vector<std::string> TResumeState::ItemKeys(TConvertSession& session) {
  int count = session.ItemCount();
  std::vector<std::string> keys;
  if (auto* map = dynamic_cast<TNToNItemMapOptions*>(session.ItemMapOptions())) {
    for (const TItemMapItem& row : map->Items)
      if (row.Include) keys.push_back(ItemKey(row.SourceItem, row.DestItem));
  }
  // Falls back to index keys when the map is not tables-to-tables or its included rows do not
  // match the item count. For example, 3 items with 2 included rows give "item 0", "item 1" and
  // "item 2".
  if (static_cast<int>(keys.size()) != count) {
    keys.clear();
    for (int i = 0; i < count; ++i) keys.push_back("item " + std::to_string(i));
  }
  return keys;
}

std::string TResumeState::ItemKey(const std::string& source, const std::string& dest) {
  // For example, "a" and "b" give "a -> b".
  return source + " -> " + dest;
}

bool TResumeState::ItemsShareTarget(TConvertSession& session) {
  return session.ConvertTypeOptions().ConvertType == "TableSetToTable";
}
