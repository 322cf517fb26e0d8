// Text helpers shared by every layer. Case-insensitive comparisons fold ASCII letters only, as the
// program's name look-ups (keys, options, formats) are ASCII.
#pragma once

#include <string>
#include <string_view>
#include <vector>

std::string TrimBlanks(std::string_view text);  // drops blanks and control characters at both ends
std::string_view TrimBlanksView(std::string_view text);  // the same without a copy
std::string TrimLeftBlanks(std::string_view text);
std::string TrimRightBlanks(std::string_view text);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);  // <0, 0, >0 without regard to case
bool StartsText(std::string_view prefix, std::string_view text);
bool EndsText(std::string_view suffix, std::string_view text);
bool ContainsText(std::string_view text, std::string_view part);  // without regard to case
size_t PosText(std::string_view part, std::string_view text);     // npos when absent

// Replaces every occurrence (case-sensitive).
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
// Replaces every occurrence without regard to case.
std::string ReplaceAllText(const std::string& text, std::string_view from, std::string_view to);

// Cuts text at every occurrence of separator; items are not trimmed. An empty text gives no items.
std::vector<std::string> SplitText(const std::string& text, std::string_view separator);
std::string JoinText(const std::vector<std::string>& items, std::string_view separator);

// Text before / after the first occurrence of a separator (the whole text / empty when absent).
std::string TextBefore(const std::string& text, std::string_view separator);
std::string TextAfter(const std::string& text, std::string_view separator);

// Decimal integer with optional sign, or hexadecimal with "$" or "0x"; blanks around are allowed.
bool TryStrToInt(std::string_view text, int& value);
bool TryStrToInt64(std::string_view text, long long& value);
int StrToIntDef(std::string_view text, int defaultValue);

// Index of a name in a list without regard to case, or -1.
int IndexOfText(const std::vector<std::string>& list, std::string_view name);
