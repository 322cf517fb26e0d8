// The error report window.
#include "ui/UErrorReportDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/UApp.h"
#include "logging/UExceptionStat.h"
#include "ui/UUserInteraction.h"

// The message box stretches to the spare height, while the system box is capped at 110 pixels so a
// long description does not crowd out the message. Close is both the default button and the reject
// role, so pressing it or Enter rejects the dialog.
TErrorReportDlg::TErrorReportDlg(const QString& title, const QString& message,
                                 const QString& systemInfo, QWidget* parent)
    : QDialog(parent), FMessage(message), FSystemInfo(systemInfo) {
  setObjectName("ErrorReportDlg");
  setWindowTitle(title);
  auto* messageText = new QPlainTextEdit(message, this);
  messageText->setObjectName("memMessage");
  messageText->setReadOnly(true);
  auto* systemLabel = new QLabel("System information:", this);
  auto* systemText = new QPlainTextEdit(systemInfo, this);
  systemText->setObjectName("memSystemInfo");
  systemText->setReadOnly(true);
  systemText->setMaximumHeight(110);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* copy = buttons->addButton("&Copy", QDialogButtonBox::ActionRole);
  copy->setObjectName("btnCopy");
  QPushButton* close = buttons->addButton("Close", QDialogButtonBox::RejectRole);
  close->setObjectName("btnClose");
  close->setDefault(true);
  connect(copy, &QPushButton::clicked, this, [this] { CopyReport(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(messageText, 1);
  layout->addWidget(systemLabel);
  layout->addWidget(systemText);
  layout->addWidget(buttons);
  resize(560, 360);
}

// A message "X" with system information "Y" gives "X\n\nY".
QString TErrorReportDlg::ReportText() const { return FMessage + "\n\n" + FSystemInfo; }

void TErrorReportDlg::CopyReport() { QApplication::clipboard()->setText(ReportText()); }

// The hook builds a new dialog for each error and runs it modally over the active window. Without
// a TApp instance, the system information box stays empty.
void InstallErrorReportWindow() {
  TExceptionStat::SetShowErrorWindow([](const std::string& title, const std::string& text) {
    std::string systemInfo = TApp::Exists() ? TApp::Instance().GetSystemInfo() : std::string();
    TErrorReportDlg dialog(DisplayText(title), DisplayText(text), DisplayText(systemInfo),
                           QApplication::activeWindow());
    ExecModal(dialog);
  });
}
