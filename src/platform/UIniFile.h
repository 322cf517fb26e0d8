// The private-profile INI file: the format of session files, the settings file and the per-user
// store. It keeps the rules of the Windows profile functions so that files written elsewhere read
// the same here and the other way round:
//  - "[name]" starts a section; "key=value" is a value; names compare without regard to case;
//  - writing an existing key replaces its value in place, a new key goes after the last line of its
//    section, a missing section is appended at the end of the file; saving never deletes keys;
//  - reading trims blanks at both ends and drops one pair of matching quotes around the value;
//  - integers are decimal (a non-integer reads as the default); booleans are written "1"/"0" and
//    any non-zero integer reads as true;
//  - a value holds no line break: each one is written as its marker ("{<br>}" for CR LF, see
//    ULineBreaks.h) and read back as the break it stands for.
// Every call reads the file afresh and every write stores it at once, so several objects may write
// the same file one after another. A write replaces the file in one step: when it fails the file
// is left as it was. The file's encoding (UTF-8, or UTF-16 with a byte order mark) is kept on
// writing; new files are UTF-8 without a mark. Lines end with CR LF.
#pragma once

#include <string>
#include <vector>

class TIniFile {
 public:
  // The file name is expanded to an absolute path.
  explicit TIniFile(const std::string& fileName);
  virtual ~TIniFile() = default;

  const std::string& FileName() const { return FFileName; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

  // Raises EInOutError when the file cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSectionKeys(const std::string& section) const;

  // Writes "[section]" when the section is missing (an empty section).
  void CreateSection(const std::string& section);
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);

 private:
  struct TLines;
  TLines Load() const;
  void Store(const TLines& lines) const;

  std::string FFileName;
};

// The value rules of reading: blanks trimmed, one pair of enclosing matching quotes dropped.
std::string CleanIniValue(const std::string& raw);
