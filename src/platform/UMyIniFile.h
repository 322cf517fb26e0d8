// The INI reader of session files. Values are read whole, however long (long SQL texts and field
// maps run to hundreds of thousands of characters). Multi-line texts are stored on one line with
// their line breaks written as markers (ULineBreaks.h); the INI file writes and reads them.
#pragma once

#include <string>

#include "platform/UIniFile.h"
#include "platform/ULineBreaks.h"

class TMyIniFile : public TIniFile {
 public:
  using TIniFile::TIniFile;

  // The longest value the program guarantees to read back.
  static constexpr size_t MaxValueChars = 307200;
};
