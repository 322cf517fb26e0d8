// The SQL message window of the create-table dialog.
#include "ui/USqlMessageForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/USqlHighlighter.h"

TSqlMessageForm::TSqlMessageForm(QWidget* parent) : QDialog(parent) {
  setObjectName("SqlMessageForm");
  setWindowTitle("Sql Message");
  txtMessage = new QLabel(this);
  txtMessage->setObjectName("txtMessage");
  txtMessage->setWordWrap(true);
  QFont bold = txtMessage->font();
  bold.setBold(true);
  txtMessage->setFont(bold);
  edtSql = new QPlainTextEdit(this);
  edtSql->setObjectName("edtSql");
  edtSql->setReadOnly(true);
  // The style hint lets a fixed-pitch font be chosen when the named family is not installed.
  QFont editorFont("Courier New", 10);
  editorFont.setStyleHint(QFont::TypeWriter);
  edtSql->setFont(editorFont);
  // The highlighter is parented to the editor's document, which owns and deletes it, so no pointer
  // is kept.
  new TSqlHighlighter(edtSql->document());
  btnClose = new QPushButton("Close", this);
  btnClose->setObjectName("btnClose");
  // As the default button it also closes the window on Enter.
  btnClose->setDefault(true);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(txtMessage);
  layout->addWidget(edtSql, 1);
  layout->addLayout(buttons);
  resize(640, 360);
}

void TSqlMessageForm::SetSqlText(const QString& sql) { edtSql->setPlainText(sql); }

void TSqlMessageForm::SetMessage(const QString& message, bool flagged) {
  txtMessage->setText(message);
  QPalette messagePalette = txtMessage->palette();
  // A QLabel draws its text in the palette's WindowText colour, so setting that alone switches the
  // message between red and black.
  messagePalette.setColor(QPalette::WindowText, flagged ? QColor(Qt::red) : QColor(Qt::black));
  txtMessage->setPalette(messagePalette);
}

QString TSqlMessageForm::Message() const { return txtMessage->text(); }

QString TSqlMessageForm::SqlText() const { return edtSql->toPlainText(); }
