// Line-break encoding of multi-line INI values.
#include "sessions/UMyIniFile.h"

#include "platform/UStrings.h"

std::string EncodeLineBreaks(const std::string& text) { return ReplaceAll(text, "\r\n", "{<br>}"); }

std::string DecodeLineBreaks(const std::string& text) { return ReplaceAll(text, "{<br>}", "\r\n"); }
