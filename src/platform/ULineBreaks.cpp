// Line-break markers of one-line values.
#include "platform/ULineBreaks.h"

#include <string_view>

namespace {

struct TMarker {
  const char* Text;
  const char* LineBreak;
};

// "{<br>}" first: it is the CR LF pair, which must not be read as a CR and an LF.
constexpr TMarker Markers[] = {{"{<br>}", "\r\n"}, {"{<lf>}", "\n"}, {"{<cr>}", "\r"}};

}  // namespace

std::string EncodeLineBreaks(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // CR LF is tested before the lone forms, so the pair becomes one marker: "a\r\nb" gives
    // "a{<br>}b".
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      result += Markers[0].Text;
      ++i;
    } else if (c == '\n') {
      result += Markers[1].Text;
    } else if (c == '\r') {
      result += Markers[2].Text;
    } else {
      result += c;
    }
  }
  return result;
}

std::string DecodeLineBreaks(const std::string& text) {
  // Without "{<" there can be no marker, and the text is returned as it is.
  if (text.find("{<") == std::string::npos) return text;
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '{') {
      for (const TMarker& marker : Markers) {
        std::string_view m(marker.Text);
        // Markers are tried in table order. A '{' that starts no marker is copied and the scan
        // moves on by one character.
        if (text.compare(i, m.size(), m) == 0) {
          result += marker.LineBreak;
          i += m.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) result += text[i++];
  }
  return result;
}

std::string UnifyLineBreaks(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      result += '\n';
      // "a\r\nb\rc" becomes "a\nb\nc"; the LF of a pair is skipped.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}
