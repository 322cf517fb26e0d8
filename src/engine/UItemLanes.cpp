// Grouping items into lanes by their destination.
#include "engine/UItemLanes.h"

#include <map>

std::vector<std::vector<int>> ItemLanes(const std::vector<std::string>& targetKeys) {
  std::vector<std::vector<int>> lanes;
  std::map<std::string, size_t> laneOfKey;
  for (size_t i = 0; i < targetKeys.size(); ++i) {
    // A key seen before keeps its first lane, since emplace does not overwrite: keys a, b, a give
    // lanes {0, 2} and {1}.
    auto [found, added] = laneOfKey.emplace(targetKeys[i], lanes.size());
    if (added) lanes.emplace_back();
    lanes[found->second].push_back(static_cast<int>(i));
  }
  return lanes;
}
