// The database information dialog.
#include "ui/UDBInfoDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

// Close calls reject, as Escape does, and Copy takes the whole text. The text box is read-only, so
// Text returns what the dialog shows, not user edits.
TDBInfoDlg::TDBInfoDlg(const QString& text, QWidget* parent) : QDialog(parent) {
  setObjectName("DBInfoDlg");
  setWindowTitle("Database Information");
  auto* tools = new QToolBar(this);
  tools->setObjectName("tbDBInfo");
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QAction* close = tools->addAction("&Close", this, &QDialog::reject);
  close->setObjectName("actClose");
  QAction* copy = tools->addAction("C&opy", this, [this] { CopyText(); });
  copy->setObjectName("actCopy");
  FText = new QPlainTextEdit(text, this);
  FText->setObjectName("memInfo");
  FText->setReadOnly(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(tools);
  layout->addWidget(FText);
  resize(520, 300);
}

QString TDBInfoDlg::Text() const { return FText->toPlainText(); }

// Copies the whole text, not a selection, and replaces whatever the clipboard held before.
void TDBInfoDlg::CopyText() { QApplication::clipboard()->setText(FText->toPlainText()); }
