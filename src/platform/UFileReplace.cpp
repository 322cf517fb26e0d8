// Replacing files through a temporary file and a rename.
#include "platform/UFileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "platform/UPlatformError.h"
#include "platform/UTextFile.h"

namespace {

EInOutError WriteError(const std::string& fileName, int err) {
  return EInOutError("Cannot write file \"" + fileName + "\": " + SystemErrorText(err), err);
}

// Writes all bytes to an open file; the errno of the failure, 0 when all were written.
int WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// A device or a pipe takes the bytes as they are written.
void WriteInPlace(const std::string& path, const std::string& shownName, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) throw WriteError(shownName, errno);
  int err = WriteAll(fd, bytes);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) throw WriteError(shownName, err);
}

// A new, unused name in the folder; the file is created (empty) and opened for writing.
int CreateTemporary(const std::filesystem::path& folder, std::string& name) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string base =
        ".qm" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".tmp";
    name = (folder / base).string();
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

void ReplaceFileBytes(const std::string& fileName, const std::string& bytes, int permissions) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path target(fileName);
  if (fs::is_symlink(target, error)) {
    fs::path resolved = fs::weakly_canonical(target, error);
    if (!error) target = resolved;
  }
  struct stat current {};
  bool exists = ::stat(target.c_str(), &current) == 0;
  if (exists && !S_ISREG(current.st_mode)) {
    WriteInPlace(target.string(), fileName, bytes);
    return;
  }
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";

  std::string temporary;
  int fd = CreateTemporary(folder, temporary);
  if (fd < 0) throw WriteError(fileName, errno);
  // The replacement is the same file to everyone who could use the old one; it is given its
  // permissions before it holds anything.
  int err = 0;
  if (permissions >= 0) {
    if (::fchmod(fd, static_cast<mode_t>(permissions) & 07777) != 0) err = errno;
  } else if (exists) {
    if (::fchmod(fd, current.st_mode & 07777) != 0) err = errno;
  }
  // Only root can give a file to another owner; anyone else's replacement stays their own.
  if (err == 0 && exists && ::fchown(fd, current.st_uid, current.st_gid) != 0) errno = 0;
  if (err == 0) err = WriteAll(fd, bytes);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temporary.c_str());
    throw WriteError(fileName, err);
  }
}

TScratchFile::TScratchFile(const std::string& bytes) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) folder = "/tmp";
  std::string pattern = (folder / "quillmoor-XXXXXX").string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    int err = errno;
    throw EInOutError(
        "Cannot create a temporary file in \"" + folder.string() + "\": " + SystemErrorText(err),
        err);
  }
  FFileName = pattern;
  int err = WriteAll(fd, bytes);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(FFileName.c_str());
    throw WriteError(FFileName, err);
  }
}

TScratchFile::~TScratchFile() { ::unlink(FFileName.c_str()); }
