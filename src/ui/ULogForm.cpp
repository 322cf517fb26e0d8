// The log window.
#include "ui/ULogForm.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

TLogForm::TLogForm(const QString& text, QWidget* parent) : QDialog(parent) {
  setObjectName("LogForm");
  setWindowTitle("Log");
  // The log is shown read-only, unwrapped and in the system's fixed-width font, so columns of the
  // text line up and long lines scroll sideways.
  FText = new QPlainTextEdit(text, this);
  FText->setObjectName("memLog");
  FText->setReadOnly(true);
  FText->setLineWrapMode(QPlainTextEdit::NoWrap);
  FText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText("Close");
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FText);
  layout->addWidget(buttons);
  resize(760, 480);
  // Starts scrolled to the end, where the newest lines of the log are.
  FText->verticalScrollBar()->setValue(FText->verticalScrollBar()->maximum());
}

// The editor is read-only and nothing here changes it, so this is the text given to the
// constructor.
QString TLogForm::Text() const { return FText->toPlainText(); }
