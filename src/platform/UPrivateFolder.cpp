// Private temporary folders.
#include "platform/UPrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/UPlatformError.h"
#include "platform/UTextFile.h"

TPrivateFolder::TPrivateFolder(const std::string& namePrefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  std::string pattern = base + "/" + namePrefix + "-XXXXXX";
  // mkdtemp rewrites the six X characters in place, so it needs a writable, NUL-terminated copy of
  // the pattern rather than the string's own buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    // errno is saved at once, because building the message below may change it.
    int err = errno;
    throw EInOutError("Cannot create a temporary folder in " + base + ": " + SystemErrorText(err),
                      err);
  }
  FPath = buffer.data();
}

TPrivateFolder::~TPrivateFolder() {
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
  // left behind without a word.
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}
