// The cipher of stored passwords (session files, the recent-logon list). It is DES in ECB mode
// with a key derived from a fixed pass phrase built into the program, written as lower-case hex.
// It only keeps passwords from being read at a glance: anyone with the program can decrypt them.
// Stored files rely on this exact form, so it must not change.
#pragma once

#include <string>

// Raises EQuillmoorError "Error: the last char is NULL char." for a text ending in a NUL.
std::string EncryptString(const std::string& text, const std::string& key);
// Raises EQuillmoorError "Error: not a Hex String" for a character outside 0-9, A-F, a-f.
std::string DecryptString(const std::string& hex, const std::string& key);

std::string EncryptPassword(const std::string& password);
std::string DecryptPassword(const std::string& stored);

// The key: upper-case hex of the MD5 digest of the program's pass phrase.
std::string PasswordKey();
