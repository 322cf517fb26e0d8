// Descriptions and bad-file names of database sources.
#include "readers/UDBReader.h"

#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "platform/UUserFolders.h"
#include "readers/UBadFileName.h"

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte offset after the first n characters (code points) of a UTF-8 text.
size_t OffsetOfCharacter(const std::string& text, size_t n) {
  size_t pos = 0;
  for (size_t count = 0; pos < text.size() && count < n; ++count) {
    ++pos;
    while (pos < text.size() && IsContinuationByte(text[pos])) ++pos;
  }
  return pos;
}

// The first 40 and the last 20 characters of a long statement around "   ......   ".
std::string ShortenedStatement(const std::string& sql) {
  size_t length = Utf8Length(sql);
  if (length <= 256) return sql;
  return sql.substr(0, OffsetOfCharacter(sql, 40)) + "   ......   " +
         sql.substr(OffsetOfCharacter(sql, length - 20));
}

}  // namespace

std::string TDBReader::GetDesc() const {
  if (SourceStoreType != "Table") {
    return "From Query: " + ShortenedStatement(FSql);
  }
  if (!FSchemaName.empty()) return "From Table: " + FSchemaName + "." + FTableName;
  return "From Table: " + FTableName;
}

std::string TDBReader::GetBadFileName() const {
  std::string folder = GetDocumentsFolder() + "Quillmoor";
  try {
    ForceFolder(folder);
  } catch (const std::exception&) {
    // The bad-record file moves itself when its folder cannot be written.
  }
  return folder + "/" + BadFileNameOf(FSchemaName, FTableName);
}
