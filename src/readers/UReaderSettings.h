// Process-wide settings every database reader follows: the read buffer (rows fetched per round
// trip, from config.ini) and whether date/time values are handed on in their standard text form.
// Written once when the program starts, read by the readers and their factory.
#pragma once

class TReaderSettings {
 public:
  // The read buffer of the settings file: key "ReadBuffer" of section "DBRead", or of section
  // "Unload" when that yields 50; 50 when the file does not exist. Read once, on first use.
  static int ReadBuffer();
  // Reads the settings file again (the program start does it; tests after changing the file).
  // Raises "Cannot create \"<folder>\"" when the user's Quillmoor folder cannot be created.
  static void LoadReadBuffer();

  // On in this program: date/time values are read as the canonical texts of the field types.
  static bool UseStandardDateTimeText();
  static void SetUseStandardDateTimeText(bool value);
};
