// Which items of a session may run at once: items that write into one table run one after another
// in one lane, in their order; lanes run beside each other.
#pragma once

#include <string>
#include <vector>

// The lanes of items 0..n-1 given each item's destination key (TConvertSession::ItemTargetKey:
// equal keys write into one table; an empty key, the one destination of the session). Each lane
// holds its items in ascending order; the lanes are ordered by their first item.
std::vector<std::vector<int>> ItemLanes(const std::vector<std::string>& targetKeys);
