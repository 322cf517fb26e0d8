// SQL colouring for the editors: key words, string literals, numbers and comments.
#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class TSqlHighlighter : public QSyntaxHighlighter {
 public:
  explicit TSqlHighlighter(QTextDocument* document);

 protected:
  void highlightBlock(const QString& text) override;

 private:
  QRegularExpression FKeywords;
  QRegularExpression FNumbers;
  QTextCharFormat FKeywordFormat;
  QTextCharFormat FStringFormat;
  QTextCharFormat FNumberFormat;
  QTextCharFormat FCommentFormat;
};
