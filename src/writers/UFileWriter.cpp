// File names with date macros, backups and encoded text output.
#include "writers/UFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "readers/UTableStruct.h"

namespace {

// Pads to at least two digits, so a month of 3 becomes "03" and a value of 0 becomes "00"; the
// buffer is large enough for any int.
std::string TwoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

// Both "Unicode" and "Unicode Big Endian" start with "Unicode", so both are written as UTF-16;
// IsBigEndian picks the byte order.
bool IsUtf16(const std::string& encoding) { return StartsText("Unicode", encoding); }
bool IsBigEndian(const std::string& encoding) { return SameText(encoding, "Unicode Big Endian"); }

// Only "UTF-8 + BOM" and the two UTF-16 encodings get a mark; "ANSI", "UTF-8" and unknown names
// get an empty string, so OpenFile writes nothing at the start.
std::string MarkOf(const std::string& encoding) {
  if (SameText(encoding, "UTF-8 + BOM")) return ByteOrderMark(TTextEncoding::Utf8);
  if (SameText(encoding, "Unicode")) return ByteOrderMark(TTextEncoding::Utf16LE);
  if (IsBigEndian(encoding)) return ByteOrderMark(TTextEncoding::Utf16BE);
  return {};
}

}  // namespace

// A name without '#' is returned as is, skipping six replacements. tm_year counts from 1900 and
// tm_mon from 0, hence the additions: tm_mon 0 becomes "01".
std::string ExpandFileNameMacros(const std::string& fileName, const std::tm& when) {
  if (fileName.find('#') == std::string::npos) return fileName;
  std::string result = ReplaceAllText(fileName, "#yyyy#", std::to_string(when.tm_year + 1900));
  result = ReplaceAllText(result, "#mm#", TwoDigits(when.tm_mon + 1));
  result = ReplaceAllText(result, "#dd#", TwoDigits(when.tm_mday));
  result = ReplaceAllText(result, "#hh#", TwoDigits(when.tm_hour));
  result = ReplaceAllText(result, "#mi#", TwoDigits(when.tm_min));
  result = ReplaceAllText(result, "#ss#", TwoDigits(when.tm_sec));
  return result;
}

// Write fields already set by SetWriteFields are kept. Source names and types are replaced on
// every call, and the type map is cleared first so that no type of an earlier source is left
// behind.
void TFileWriter::InitBySourceTableStruct(TTableStruct& sourceStruct) {
  if (WriteFields.empty()) WriteFields = sourceStruct.WriteFields;
  SourceFieldNames = sourceStruct.FieldNames;
  SourceFieldTypes.clear();
  for (const auto& [name, type] : sourceStruct.FieldTypes.Items()) SourceFieldTypes[name] = type;
}

// The macros are expanded once, with the local time of this call, so the name stays fixed however
// long before OpenFile the call is made.
void TFileWriter::SetFileName(const std::string& fileName) {
  FileName = fileName;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  ExpandedFileName = ExpandFileNameMacros(fileName, local);
}

// A close failing here goes unreported; AfterWork goes through CloseFile, which raises on it.
TFlatFileWriter::~TFlatFileWriter() {
  if (FFile != nullptr) std::fclose(FFile);
}

// Closing first means a second open does not leak the earlier handle. The append branch applies
// only to an existing file; it makes no backup and writes no byte order mark.
void TFlatFileWriter::OpenFile(bool append) {
  CloseFile();
  namespace fs = std::filesystem;
  const std::string& name = ExpandedFileName;
  std::error_code ignored;
  if (append && fs::exists(name, ignored)) {
    FFile = std::fopen(name.c_str(), "ab");
    if (FFile == nullptr) {
      int err = errno;
      throw EInOutError("Cannot open file \"" + name + "\": " + SystemErrorText(err), err);
    }
    return;
  }
  // Folder creation errors are ignored here; a folder that could not be made surfaces as the open
  // failure below.
  fs::path folder = fs::path(name).parent_path();
  if (!folder.empty()) fs::create_directories(folder, ignored);
  // An earlier backup is removed before the current file is renamed over it; errors of both steps
  // are ignored.
  if (fs::exists(name, ignored)) {
    std::string backup = name + ".bak";
    fs::remove(backup, ignored);
    fs::rename(name, backup, ignored);
  }
  // O_CLOEXEC keeps the descriptor out of child processes. Owner-only files get mode 0600;
  // otherwise 0666, still reduced by the process umask.
  int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                        FOwnerOnly ? S_IRUSR | S_IWUSR : 0666);
  // When fdopen fails, no FILE owns the descriptor, so it is closed here. errno is saved first
  // because close may change it.
  FFile = descriptor < 0 ? nullptr : fdopen(descriptor, "wb");
  if (FFile == nullptr) {
    int err = errno;
    if (descriptor >= 0) close(descriptor);
    throw EInOutError("Cannot create file \"" + name + "\": " + SystemErrorText(err), err);
  }
  std::string mark = MarkOf(Encoding);
  if (!mark.empty() && std::fwrite(mark.data(), 1, mark.size(), FFile) != mark.size()) {
    int err = errno;
    throw EInOutError("Cannot write file \"" + name + "\": " + SystemErrorText(err), err);
  }
}

// FFile is cleared before the error is raised, so neither a later call nor the destructor closes
// the same FILE again. fclose writes out buffered data, so a write error can first appear here.
void TFlatFileWriter::CloseFile() {
  if (FFile == nullptr) return;
  int result = std::fclose(FFile);
  FFile = nullptr;
  if (result != 0) {
    int err = errno;
    throw EInOutError("Cannot write file \"" + ExpandedFileName + "\": " + SystemErrorText(err),
                      err);
  }
}

// Without an open file there is nothing to flush, and the call returns quietly.
void TFlatFileWriter::Flush() {
  if (FFile == nullptr || std::fflush(FFile) == 0) return;
  int err = errno;
  throw EInOutError("Cannot write file \"" + ExpandedFileName + "\": " + SystemErrorText(err), err);
}

// Each call converts its own text. UTF-16 encodings re-encode the UTF-8 input; every other
// encoding writes the bytes unchanged. A short fwrite count means a failed write.
void TFlatFileWriter::WriteText(const std::string& text) {
  if (FFile == nullptr) throw EInOutError("File \"" + ExpandedFileName + "\" is not open", EBADF);
  if (text.empty()) return;
  std::string bytes = IsUtf16(Encoding) ? Utf8ToUtf16(text, IsBigEndian(Encoding)) : text;
  if (std::fwrite(bytes.data(), 1, bytes.size(), FFile) != bytes.size()) {
    int err = errno;
    throw EInOutError("Cannot write file \"" + ExpandedFileName + "\": " + SystemErrorText(err),
                      err);
  }
}
