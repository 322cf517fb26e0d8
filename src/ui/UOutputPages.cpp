// The controls and the idle/running states of the conversion pages.
#include "ui/UOutputPages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Sets the object name and returns the widget, so a control can be created, named and added in one
// expression. RunStarted and RunEnded find the buttons by these names.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

}  // namespace

TOutputDlg::TOutputDlg(const QString& windowName, bool withBatch) : TWizardDlg(windowName) {
  auto* notify = Named(new QLabel(this), "lblNotify");
  notify->setWordWrap(true);
  WorkArea()->addWidget(notify);
  WorkArea()->addWidget(Named(new QProgressBar(this), "pbConvert"));
  auto* row = new QHBoxLayout;
  row->addWidget(Named(new QLabel(this), "lblPercent"));
  row->addWidget(Named(new QLabel(this), "lblMessage"), 1);
  WorkArea()->addLayout(row);
  // Only TOutputAllDlg passes true. That adds a second progress bar, with its own percent, message
  // and notify labels, for the items of a session.
  if (withBatch) {
    WorkArea()->addWidget(Named(new QProgressBar(this), "pbBatch"));
    auto* batchRow = new QHBoxLayout;
    batchRow->addWidget(Named(new QLabel(this), "lblBatchPercent"));
    batchRow->addWidget(Named(new QLabel(this), "lblBatchMessage"), 1);
    WorkArea()->addLayout(batchRow);
    WorkArea()->addWidget(Named(new QLabel(this), "lblBatchNotify"));
  }
  WorkArea()->addWidget(Named(new QLabel("Output", this), "lbl1"));
  auto* output = Named(new QPlainTextEdit(this), "memOutput");
  output->setReadOnly(true);
  output->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  WorkArea()->addWidget(output, 1);

  // The conversion page's own buttons replace "Next" and "Cancel".
  FNext->hide();
  FCancel->hide();
  auto* stop = Named(new QPushButton("Stop", this), "btnStop");
  // Stop and View start disabled. RunStarted enables only Stop, and RunEnded enables View along
  // with the other buttons.
  stop->setEnabled(false);
  auto* save = Named(new QPushButton("Save Session", this), "btnSaveConfig");
  auto* view = Named(new QPushButton("View", this), "btnView");
  view->setEnabled(false);
  auto* close = Named(new QPushButton("Close", this), "btnClose");
  close->setToolTip("Close wizard and see import results");
  auto* commandRow = new QHBoxLayout;
  commandRow->addStretch(1);
  for (QPushButton* button : {stop, save, view, close}) {
    // None of these buttons becomes the dialog's default button when it gets focus.
    button->setAutoDefault(false);
    commandRow->addWidget(button);
  }
  WorkArea()->addLayout(commandRow);
  // Each callback is optional and is checked at click time, so it may be assigned after
  // construction.
  connect(stop, &QPushButton::clicked, this, [this] {
    if (OnStop) OnStop();
  });
  connect(save, &QPushButton::clicked, this, [this] {
    if (OnSave) OnSave();
  });
  connect(view, &QPushButton::clicked, this, [this] {
    if (OnView) OnView();
  });
  connect(close, &QPushButton::clicked, this, [this] {
    // Without OnCanClose, closing is allowed. An OnCanClose that returns false ends the click
    // before OnClose runs.
    if (OnCanClose && !OnCanClose()) return;
    if (OnClose) OnClose();
  });
}

void TOutputDlg::RunStarted() {
  FRunning = true;
  // Each name must belong to an existing child, since findChild gives null for an unknown name.
  // btnBack comes from TWizardDlg and the rest from the constructor.
  for (const char* name : {"btnBack", "btnClose", "btnSaveConfig", "btnView"})
    findChild<QPushButton*>(name)->setEnabled(false);
  findChild<QPushButton*>("btnStop")->setEnabled(true);
}

// Reverses RunStarted exactly, returning the page to idle.
void TOutputDlg::RunEnded() {
  FRunning = false;
  for (const char* name : {"btnBack", "btnClose", "btnSaveConfig", "btnView"})
    findChild<QPushButton*>(name)->setEnabled(true);
  findChild<QPushButton*>("btnStop")->setEnabled(false);
}
