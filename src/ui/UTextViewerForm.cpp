// The text viewer of the query window.
#include "ui/UTextViewerForm.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TTextViewerForm::TTextViewerForm(QWidget* parent) : QDialog(parent) {
  setObjectName("TextViewerForm");
  setWindowTitle("Text");
  memLog = new QPlainTextEdit(this);
  memLog->setObjectName("memLog");
  memLog->setReadOnly(true);
  // No wrapping and both scroll bars always shown keep long lines and hexadecimal dumps in their
  // layout.
  memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText("Close");
  // The Close button emits rejected, so closing returns QDialog::Rejected.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memLog);
  layout->addWidget(buttons);
  resize(640, 420);
}

// Replaces the whole text; Text returns what the editor holds.
void TTextViewerForm::SetText(const QString& text) { memLog->setPlainText(text); }

QString TTextViewerForm::Text() const { return memLog->toPlainText(); }
