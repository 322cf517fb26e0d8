// "Sql Message": the outcome of creating a table (a message, black or red) with the statements
// that were run.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TSqlMessageForm : public QDialog {
 public:
  explicit TSqlMessageForm(QWidget* parent = nullptr);
  void SetSqlText(const QString& sql);
  // Red when flagged, black otherwise.
  void SetMessage(const QString& message, bool flagged);
  QString Message() const;
  QString SqlText() const;

 private:
  QLabel* txtMessage;
  QPlainTextEdit* edtSql;
  QPushButton* btnClose;
};
