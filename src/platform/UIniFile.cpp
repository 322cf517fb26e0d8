// Private-profile INI reading and writing (see UIniFile.h for the rules kept).
#include "platform/UIniFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <optional>

#include "platform/UFileReplace.h"
#include "platform/ULineBreaks.h"
#include "platform/UPlatformError.h"
#include "platform/UStrings.h"
#include "platform/UTextFile.h"

// Keeps the encoding and byte order mark found by Load, so Store writes the file back in the same
// form.
struct TIniFile::TLines {
  std::vector<std::string> Lines;
  TTextEncoding Encoding = TTextEncoding::Utf8;
  bool ByteOrderMark = false;
};

namespace {

// The section name of a "[name]" line, or nothing.
std::optional<std::string> SectionOf(const std::string& line) {
  std::string t = TrimBlanks(line);
  // Needs at least "[" and one more character; text after the first ']' is ignored, so "[a] x" is
  // section "a".
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  size_t close = t.find(']');
  if (close == std::string::npos) return std::nullopt;
  return TrimBlanks(t.substr(1, close - 1));
}

// The key name of a "key=value" line, or nothing.
std::optional<std::string> KeyOf(const std::string& line) {
  // Takes the text before the first '=', trimmed, as the name. A line starting with ';' or '[' is
  // never a key, even when it holds '='. "=v" gives an empty key name.
  size_t eq = line.find('=');
  if (eq == std::string::npos) return std::nullopt;
  std::string key = TrimBlanks(line.substr(0, eq));
  if (!key.empty() && (key[0] == ';' || key[0] == '[')) return std::nullopt;
  return key;
}

// Index range [begin, end) of a section's body lines; begin is the header line's index.
struct TSectionRange {
  size_t Header;
  size_t End;
};

// Returns the first section with that name. Its body runs up to the next header line or the end of
// the file, so a later section with the same name is not seen.
std::optional<TSectionRange> FindSection(const std::vector<std::string>& lines,
                                         const std::string& section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    auto name = SectionOf(lines[i]);
    if (name && SameText(*name, section)) {
      size_t end = i + 1;
      while (end < lines.size() && !SectionOf(lines[end])) ++end;
      return TSectionRange{i, end};
    }
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<std::string>& lines, const TSectionRange& range,
                              const std::string& key) {
  // Looks only inside the section's body and returns the first matching key.
  for (size_t i = range.Header + 1; i < range.End; ++i) {
    auto name = KeyOf(lines[i]);
    if (name && SameText(*name, key)) return i;
  }
  return std::nullopt;
}

}  // namespace

std::string CleanIniValue(const std::string& raw) {
  std::string v = TrimBlanks(raw);
  // Only one pair is dropped, and only when both ends hold the same quote: "'a'" gives a, "\"a'"
  // stays as it is.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

// The text written for a value, so that reading it back gives the value itself: a value that the
// reading rules would change (surrounding blanks trimmed, a surrounding pair of quotes taken off)
// is written inside one more pair of quotes.
namespace {

// For example " a" is written as "\" a\"". Reading takes off the quotes, and the blank is kept
// because trimming comes first.
std::string StoredIniValue(const std::string& value) {
  if (value.empty()) return value;
  bool blankEdge =
      value.front() == ' ' || value.front() == '\t' || value.back() == ' ' || value.back() == '\t';
  bool quotedPair = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                    value.back() == value.front();
  return blankEdge || quotedPair ? '"' + value + '"' : value;
}

}  // namespace

TIniFile::TIniFile(const std::string& fileName)
    : FFileName(fileName.empty() ? fileName : std::filesystem::absolute(fileName).string()) {}

TIniFile::TLines TIniFile::Load() const {
  TLines result;
  std::string bytes;
  try {
    bytes = ReadFileBytes(FFileName);
  } catch (const EInOutError&) {
    return result;  // a missing or unreadable file reads as empty
  }
  std::string text;
  // The byte order mark picks UTF-16 little or big endian, which is converted to UTF-8. A UTF-8
  // mark is only dropped.
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    result.Encoding = TTextEncoding::Utf16LE;
    result.ByteOrderMark = true;
    text = Utf16ToUtf8(bytes.substr(2), false);
  } else if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
    result.Encoding = TTextEncoding::Utf16BE;
    result.ByteOrderMark = true;
    text = Utf16ToUtf8(bytes.substr(2), true);
  } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    result.ByteOrderMark = true;
    text = bytes.substr(3);
  } else {
    text = std::move(bytes);
  }
  size_t start = 0;
  // Splits at LF and drops one CR before it. A last line without a newline is kept, a trailing
  // newline adds no empty line, and an empty file gives no lines.
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t stop = nl == std::string::npos ? text.size() : nl;
    size_t len = stop - start;
    if (len > 0 && text[start + len - 1] == '\r') --len;
    result.Lines.push_back(text.substr(start, len));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return result;
}

void TIniFile::Store(const TLines& lines) const {
  std::string text;
  for (const auto& line : lines.Lines) {
    text += line;
    // Every line, the last one too, ends with CR LF.
    text += "\r\n";
  }
  // Any write error from ReplaceFileBytes goes on to the caller.
  ReplaceFileBytes(FFileName, TextFileBytes(text, lines.Encoding, lines.ByteOrderMark));
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  TLines file = Load();
  auto range = FindSection(file.Lines, section);
  if (!range) return defaultValue;
  auto index = FindKey(file.Lines, *range, key);
  if (!index) return defaultValue;
  const std::string& line = file.Lines[*index];
  // The value is everything after the first '=', so "a=b=c" gives "b=c" for key a. Quotes are
  // taken off before markers are decoded.
  return DecodeLineBreaks(CleanIniValue(line.substr(line.find('=') + 1)));
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key,
                          int defaultValue) const {
  std::string text = ReadString(section, key, "");
  int value = 0;
  // A value TryStrToInt rejects, a missing key included, gives the default.
  if (!TryStrToInt(text, value)) return defaultValue;
  return value;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const {
  // The default goes in as 1 or 0, so a missing key returns it unchanged; "2" reads as true.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& rawValue) {
  // Markers are put in before the quoting test, so that test sees the text actually written.
  const std::string value = StoredIniValue(EncodeLineBreaks(rawValue));
  TLines file = Load();
  auto& lines = file.Lines;
  auto range = FindSection(lines, section);
  if (!range) {
    // A new section goes at the end of the file, with no blank line added before it.
    lines.push_back("[" + section + "]");
    lines.push_back(key + "=" + value);
  } else if (auto index = FindKey(lines, *range, key)) {
    std::string& line = lines[*index];
    // The key keeps its spelling as it stands in the file, trimmed; only the value changes.
    line = TrimBlanks(line.substr(0, line.find('='))) + "=" + value;
  } else {
    size_t insertAt = range->End;
    while (insertAt > range->Header + 1 && TrimBlanks(lines[insertAt - 1]).empty()) --insertAt;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), key + "=" + value);
  }
  Store(file);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string& section) const {
  return FindSection(Load().Lines, section).has_value();
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  TLines file = Load();
  auto range = FindSection(file.Lines, section);
  return range && FindKey(file.Lines, *range, key).has_value();
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const auto& line : Load().Lines)
    if (auto name = SectionOf(line)) names.push_back(*name);
  return names;
}

std::vector<std::string> TIniFile::ReadSectionKeys(const std::string& section) const {
  std::vector<std::string> keys;
  TLines file = Load();
  auto range = FindSection(file.Lines, section);
  if (!range) return keys;
  for (size_t i = range->Header + 1; i < range->End; ++i)
    if (auto key = KeyOf(file.Lines[i])) keys.push_back(*key);
  return keys;
}

void TIniFile::CreateSection(const std::string& section) {
  TLines file = Load();
  // A section that already exists is left as it is and the file is not written.
  if (FindSection(file.Lines, section)) return;
  file.Lines.push_back("[" + section + "]");
  Store(file);
}

void TIniFile::EraseSection(const std::string& section) {
  TLines file = Load();
  bool changed = false;
  // Repeats until no section of that name is left, because FindSection finds only the first one on
  // each pass.
  while (auto range = FindSection(file.Lines, section)) {
    file.Lines.erase(file.Lines.begin() + static_cast<std::ptrdiff_t>(range->Header),
                     file.Lines.begin() + static_cast<std::ptrdiff_t>(range->End));
    changed = true;
  }
  // An unchanged file is not rewritten.
  if (changed) Store(file);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  TLines file = Load();
  auto range = FindSection(file.Lines, section);
  if (!range) return;
  auto index = FindKey(file.Lines, *range, key);
  if (!index) return;
  // Only the first matching key in the section is removed.
  file.Lines.erase(file.Lines.begin() + static_cast<std::ptrdiff_t>(*index));
  Store(file);
}
