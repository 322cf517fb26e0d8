// Replacing a file's content in one step. The new content is written to a new file beside the
// old one and renamed over it, so a write that fails half-way (a full disk, a size limit) leaves
// the previous file whole instead of cut short. The file keeps its permissions and owner; a
// symbolic link keeps pointing at the file it names; a file that is not a regular file (a device,
// a pipe) is written directly, never replaced.
#pragma once

#include <string>

// Raises EInOutError naming the file (not the temporary one) when the content cannot be stored.
// permissions (such as 0600) are given to the file from the start when not negative; otherwise
// it keeps those it had (a new file gets the defaults).
void ReplaceFileBytes(const std::string& fileName, const std::string& bytes, int permissions = -1);

// A private file (mode 0600) in the system's temporary folder, removed with the object: room to
// build a file's new content before it replaces the file.
class TScratchFile {
 public:
  // The file starts with these bytes. Raises EInOutError when it cannot be made.
  explicit TScratchFile(const std::string& bytes);
  ~TScratchFile();
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;

  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
};
