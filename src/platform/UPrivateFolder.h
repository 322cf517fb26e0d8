// A temporary folder only its owner may enter (mode 0700), made under $TMPDIR (else /tmp) and
// removed with everything in it when the object goes.
#pragma once

#include <string>

class TPrivateFolder {
 public:
  // Raises EInOutError when the folder cannot be made.
  explicit TPrivateFolder(const std::string& namePrefix);
  ~TPrivateFolder();
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;

  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};
