// How many items of a run may run at once: "workers=" of the command line, else key "Workers" of
// section "DBImport" in config.ini of the user's Quillmoor folder, else 1 (one after another).
#pragma once

#include <string>

class TWorkersSetting {
 public:
  static constexpr int MaxWorkers = 64;

  // The number a text gives (1..MaxWorkers); else 0 with error saying why.
  static int Parse(const std::string& text, std::string& error);
  // config.ini's value, read on every call; 1 without the file or the key. A value that is not
  // a number of 1..MaxWorkers gives 1, with warning saying so (else warning is left empty).
  static int Configured(std::string& warning);
};
