// A most-recently-used list of file names kept in the per-user store under one key, newest first.
#pragma once

#include <string>
#include <vector>

class TRecentFileList {
 public:
  explicit TRecentFileList(std::string key, int capacity = 10);

  const std::string& Key() const { return FKey; }
  // Puts the file first; an older entry of the same file is removed; the oldest beyond the
  // capacity drop out.
  void Add(const std::string& fileName);
  void Remove(const std::string& fileName);
  std::vector<std::string> Items() const;

 private:
  void Store(const std::vector<std::string>& items);

  std::string FKey;
  int FCapacity;
};
