// The SQL colouring rules.
#include "ui/USqlHighlighter.h"

namespace {

constexpr int InBlockComment = 1;

// Joined into the "\b(...)\b" pattern in the constructor and matched case-insensitively, so
// "SELECT", "Select" and "select" are coloured alike, but "selected" is not.
const char* const KeywordList =
    "add|all|alter|and|any|as|asc|begin|between|by|case|cast|check|column|commit|constraint|"
    "create|cross|database|declare|default|define|delete|desc|distinct|drop|else|end|exec|"
    "execute|exists|foreign|from|full|go|grant|group|having|if|in|index|inner|insert|into|is|"
    "join|key|left|like|limit|not|null|offset|on|or|order|outer|pragma|primary|references|"
    "returning|right|rollback|schema|select|set|table|then|top|transaction|truncate|union|"
    "unique|update|using|values|view|when|where|while|with";

}  // namespace

TSqlHighlighter::TSqlHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document),
      FKeywords(QString("\\b(%1)\\b").arg(KeywordList), QRegularExpression::CaseInsensitiveOption),
      FNumbers("\\b\\d+(\\.\\d+)?\\b") {
  FKeywordFormat.setForeground(QColor(0x00, 0x00, 0x99));
  FKeywordFormat.setFontWeight(QFont::Bold);
  FStringFormat.setForeground(QColor(0x99, 0x00, 0x00));
  FNumberFormat.setForeground(QColor(0x00, 0x66, 0x66));
  FCommentFormat.setForeground(QColor(0x00, 0x77, 0x00));
  FCommentFormat.setFontItalic(true);
}

// Colouring runs in passes: key words, then numbers, then the literal and comment scan, whose
// formats overwrite the earlier ones, so a key word inside a string or comment ends up coloured as
// string or comment.
void TSqlHighlighter::highlightBlock(const QString& text) {
  for (auto it = FKeywords.globalMatch(text); it.hasNext();) {
    auto match = it.next();
    setFormat(match.capturedStart(), match.capturedLength(), FKeywordFormat);
  }
  for (auto it = FNumbers.globalMatch(text); it.hasNext();) {
    auto match = it.next();
    setFormat(match.capturedStart(), match.capturedLength(), FNumberFormat);
  }
  // Literals and comments, left to right, over what the rules above coloured.
  setCurrentBlockState(0);
  int pos = 0;
  if (previousBlockState() == InBlockComment) {
    int end = text.indexOf("*/");
    if (end < 0) {
      setFormat(0, text.size(), FCommentFormat);
      setCurrentBlockState(InBlockComment);
      return;
    }
    setFormat(0, end + 2, FCommentFormat);
    pos = end + 2;
  }
  while (pos < text.size()) {
    QChar c = text[pos];
    // Two quotes in a row are an escaped quote, so 'it''s' is one literal. An unclosed literal
    // runs to the end of the line; literals never carry over to the next block.
    if (c == '\'') {
      int end = pos + 1;
      while (end < text.size()) {
        if (text[end] == '\'' && end + 1 < text.size() && text[end + 1] == '\'')
          end += 2;
        else if (text[end] == '\'')
          break;
        else
          ++end;
      }
      // The min keeps an unclosed literal inside the line: for "'ab" end stops at 3, so the length
      // is min(3, 2) - 0 + 1 = 3. For "'ab'" end is 3 and the length is 4.
      setFormat(pos, std::min<int>(end, text.size() - 1) - pos + 1, FStringFormat);
      pos = end + 1;
    } else if (c == '-' && pos + 1 < text.size() && text[pos + 1] == '-') {
      // A "--" comment takes the rest of the line, so nothing after it needs scanning.
      setFormat(pos, text.size() - pos, FCommentFormat);
      return;
    } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
      int end = text.indexOf("*/", pos + 2);
      if (end < 0) {
        setFormat(pos, text.size() - pos, FCommentFormat);
        setCurrentBlockState(InBlockComment);
        return;
      }
      setFormat(pos, end + 2 - pos, FCommentFormat);
      pos = end + 2;
    } else {
      ++pos;
    }
  }
}
