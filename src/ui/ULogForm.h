// "Log": the program's in-memory debug log, read-only.
#pragma once

#include <QDialog>

class QPlainTextEdit;

class TLogForm : public QDialog {
 public:
  explicit TLogForm(const QString& text, QWidget* parent = nullptr);
  QString Text() const;

 private:
  QPlainTextEdit* FText;
};
