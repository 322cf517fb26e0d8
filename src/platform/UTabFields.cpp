// Escaping of tab-separated fields.
#include "platform/UTabFields.h"

std::string EscapedTabField(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The backslash is escaped as well, so a literal backslash followed by "t" cannot read back as
    // a tab.
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

std::string UnescapedTabField(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    // An unknown escape gives the character itself ("\\" gives "\"), and a backslash at the very
    // end is kept as it is.
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

std::vector<std::string> SplitTabFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    // Escaped fields hold no raw tab, so every tab found is a separator; an empty line gives one
    // empty field, and a trailing tab gives an empty last field.
    size_t tab = line.find('\t', start);
    fields.push_back(
        UnescapedTabField(line.substr(start, tab == std::string::npos ? tab : tab - start)));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}
