// Whole-file text helpers: UTF-8 and UTF-16 (LE/BE), with or without byte order mark.
#pragma once

#include <string>

enum class TTextEncoding { Utf8, Utf16LE, Utf16BE };

// Reads a whole file and returns its text as UTF-8. A byte order mark selects the encoding and is
// dropped; without one the bytes are taken as UTF-8. Raises EInOutError naming the file.
std::string ReadTextFile(const std::string& fileName);

// The bytes of a text (UTF-8) stored in the given encoding, with or without the byte order mark.
std::string TextFileBytes(const std::string& text, TTextEncoding encoding, bool withByteOrderMark);

// Writes text (UTF-8) to a file in the given encoding, replacing the file. Raises EInOutError.
void WriteTextFile(const std::string& fileName, const std::string& text, TTextEncoding encoding,
                   bool withByteOrderMark);

// Reads a whole file's bytes unchanged. Raises EInOutError naming the file.
std::string ReadFileBytes(const std::string& fileName);

// Encoding conversions between UTF-8 and UTF-16 code units as bytes. Invalid UTF-8 sequences
// become U+FFFD; unpaired surrogates likewise.
std::string Utf8ToUtf16(const std::string& utf8, bool bigEndian);
std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian);

// The byte order mark of an encoding.
std::string ByteOrderMark(TTextEncoding encoding);

// Number of code points in a UTF-8 text (what the program calls "characters").
size_t Utf8Length(const std::string& text);

// The system's message for an errno value.
std::string SystemErrorText(int errorNumber);
