// "Text": shows one long value of a result grid (a memo's text, a binary value as hexadecimal).
#pragma once

#include <QDialog>

class QPlainTextEdit;

class TTextViewerForm : public QDialog {
 public:
  explicit TTextViewerForm(QWidget* parent = nullptr);
  void SetText(const QString& text);
  QString Text() const;

 private:
  QPlainTextEdit* memLog;
};
