// The shared tests for texts that stand for no value.
#pragma once

#include <string_view>

// True exactly for "null" and "(null)" (letter case respected).
bool IsNullWord(std::string_view text);
// True for an empty text, "-", "--" and "N/A" in any letter case.
bool IsNullLike(std::string_view text);
