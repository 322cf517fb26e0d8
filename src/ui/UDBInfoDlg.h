// "Database Information": what the two connected servers are, with a button that copies it.
#pragma once

#include <QDialog>

class QPlainTextEdit;

class TDBInfoDlg : public QDialog {
 public:
  explicit TDBInfoDlg(const QString& text, QWidget* parent = nullptr);
  QString Text() const;
  void CopyText();

 private:
  QPlainTextEdit* FText;
};
