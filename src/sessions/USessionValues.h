// Checked reads of session values: a value the program would otherwise have to guess at (a load
// type it does not know, a negative row count, a number out of range) refuses the session when it
// is loaded, with a message naming the key and the value, before anything is written.
#pragma once

#include <string>
#include <vector>

class TIniFile;

// The integer of the key, or defaultValue when the key is missing (or empty, when emptyIsDefault).
// Raises EQuillmoorError for a value that is not an integer within [minimum, maximum].
int ReadCheckedInteger(const TIniFile& ini, const std::string& section, const std::string& key,
                       int defaultValue, int minimum, int maximum, bool emptyIsDefault = true);
// The value of the key as stored, or defaultValue when missing or empty. Raises EQuillmoorError
// for a value that is none of the allowed ones (compared without letter case).
std::string ReadCheckedChoice(const TIniFile& ini, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              const std::vector<std::string>& allowed);
