// Little-endian byte building and bounds-checked reading for TDS payloads, plus the UTF-8 and
// UTF-16LE conversions every TDS text passes through.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tds {

// Input ran past the end of its buffer or held impossible values.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ByteWriter {
 public:
  explicit ByteWriter(std::string& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  void U16BE(uint16_t v) {
    U8(v >> 8);
    U8(v & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void U32BE(uint32_t v) {
    U16BE(v >> 16);
    U16BE(v & 0xFFFF);
  }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
  void Bytes(std::string_view b) { out_.append(b); }
  void Bytes(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
  // B_VARCHAR: length in UTF-16 units as one byte, then UTF-16LE.
  void BVarchar(std::string_view utf8);
  // US_VARCHAR: length in UTF-16 units as two bytes, then UTF-16LE.
  void UsVarchar(std::string_view utf8);
  size_t Size() const { return out_.size(); }
  std::string& Buffer() { return out_; }

 private:
  std::string& out_;
};

class ByteReader {
 public:
  ByteReader(const char* data, size_t size) : p_(reinterpret_cast<const uint8_t*>(data)), end_(p_ + size), begin_(p_) {}
  explicit ByteReader(std::string_view s) : ByteReader(s.data(), s.size()) {}
  size_t Remaining() const { return static_cast<size_t>(end_ - p_); }
  size_t Position() const { return static_cast<size_t>(p_ - begin_); }
  bool AtEnd() const { return p_ == end_; }
  void Need(size_t n) const {
    if (Remaining() < n) throw DecodeError("truncated data");
  }
  uint8_t U8() {
    Need(1);
    return *p_++;
  }
  uint8_t PeekU8() const {
    Need(1);
    return *p_;
  }
  uint16_t U16() {
    Need(2);
    uint16_t v = uint16_t(p_[0] | (p_[1] << 8));
    p_ += 2;
    return v;
  }
  uint16_t U16BE() {
    Need(2);
    uint16_t v = uint16_t((p_[0] << 8) | p_[1]);
    p_ += 2;
    return v;
  }
  uint32_t U32() {
    uint32_t lo = U16();
    uint32_t hi = U16();
    return lo | (hi << 16);
  }
  uint64_t U64() {
    uint64_t lo = U32();
    uint64_t hi = U32();
    return lo | (hi << 32);
  }
  std::string_view Bytes(size_t n) {
    Need(n);
    std::string_view v(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return v;
  }
  void Skip(size_t n) {
    Need(n);
    p_ += n;
  }
  // UTF-16LE of n code units, returned as UTF-8.
  std::string Utf16(size_t units);
  std::string BVarchar() { return Utf16(U8()); }
  std::string UsVarchar() { return Utf16(U16()); }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  const uint8_t* begin_;
};

// UTF-8 to UTF-16LE bytes; invalid UTF-8 bytes become U+FFFD.
std::string Utf8ToUtf16(std::string_view utf8);
// UTF-16LE bytes to UTF-8; lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::string_view utf16le);
// Number of UTF-16 code units the UTF-8 text needs.
size_t Utf16Length(std::string_view utf8);
// Code page 1252 (the default collation's code page) to and from UTF-8. Characters the code
// page cannot hold become '?', one per UTF-16 unit, as SQL Server does.
std::string Utf8ToCp1252(std::string_view utf8);
std::string Cp1252ToUtf8(std::string_view bytes);

}  // namespace tds
