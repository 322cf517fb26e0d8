// The INI reader of session files. Values are read whole, however long (long SQL texts and field
// maps run to hundreds of thousands of characters). Multi-line texts are stored on one line with
// every CR LF written as "{<br>}".
#pragma once

#include <string>

#include "platform/UIniFile.h"

class TMyIniFile : public TIniFile {
 public:
  using TIniFile::TIniFile;

  // The longest value the program guarantees to read back.
  static constexpr size_t MaxValueChars = 307200;
};

// CR LF pairs to "{<br>}" for writing, and back for reading.
std::string EncodeLineBreaks(const std::string& text);
std::string DecodeLineBreaks(const std::string& text);
