// Recent-file lists in the per-user store: values "1", "2", ... under the list's key.
#include "platform/URecentFileList.h"

#include <algorithm>

#include "platform/URegistry.h"

// A capacity below 1 is raised to 1.
TRecentFileList::TRecentFileList(std::string key, int capacity)
    : FKey(std::move(key)), FCapacity(capacity < 1 ? 1 : capacity) {}

std::vector<std::string> TRecentFileList::Items() const {
  TRegistry registry;
  std::vector<std::string> items;
  for (int i = 1; i <= FCapacity; ++i) {
    std::string name = std::to_string(i);
    // The list ends at the first missing number; an entry that is present but empty is skipped and
    // reading goes on.
    if (!registry.ValueExists(FKey, name)) break;
    std::string value = registry.ReadString(FKey, name);
    if (!value.empty()) items.push_back(value);
  }
  return items;
}

void TRecentFileList::Store(const std::vector<std::string>& items) {
  TRegistry registry;
  for (int i = 1; i <= FCapacity; ++i) {
    std::string name = std::to_string(i);
    // Numbers beyond the new list, up to the capacity, are deleted so that no older entry survives
    // behind a shorter list.
    if (i <= static_cast<int>(items.size()))
      registry.WriteString(FKey, name, items[i - 1]);
    else
      registry.DeleteValue(FKey, name);
  }
}

void TRecentFileList::Add(const std::string& fileName) {
  if (fileName.empty()) return;
  std::vector<std::string> items = Items();
  // std::erase matches exactly, so names that differ only in case stay separate entries. With
  // capacity 3 and items c, b, a, adding d gives d, c, b.
  std::erase(items, fileName);
  items.insert(items.begin(), fileName);
  if (static_cast<int>(items.size()) > FCapacity) items.resize(FCapacity);
  Store(items);
}

void TRecentFileList::Remove(const std::string& fileName) {
  std::vector<std::string> items = Items();
  std::erase(items, fileName);
  Store(items);
}
