// The page frame and the window of the wizards.
#include "ui/UWizardDlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// The steps list sits on the left at a fixed width, the work area that the pages fill through
// WorkArea() on the right, and Back, Next and Cancel along the bottom.
TWizardDlg::TWizardDlg(const QString& windowName) {
  setObjectName(windowName);
  auto* outer = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  FSteps = new QListWidget(this);
  FSteps->setObjectName("lstSteps");
  FSteps->setFixedWidth(170);
  // The list only shows where the session stands, so it takes no keyboard focus.
  FSteps->setFocusPolicy(Qt::NoFocus);
  FSteps->setSelectionMode(QAbstractItemView::SingleSelection);
  body->addWidget(FSteps);
  FWorkArea = new QVBoxLayout;
  body->addLayout(FWorkArea, 1);
  outer->addLayout(body, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  FBack = new QPushButton("Back", this);
  FBack->setObjectName("btnBack");
  FNext = new QPushButton("Next", this);
  FNext->setObjectName("btnNext");
  FCancel = new QPushButton("Cancel", this);
  FCancel->setObjectName("btnCancel");
  for (QPushButton* button : {FBack, FNext, FCancel}) {
    // Without auto-default, Enter in a page control does not press Back, Next or Cancel.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  outer->addLayout(buttons);
  // A button does nothing while its handler is unset.
  connect(FBack, &QPushButton::clicked, this, [this] {
    if (OnBack) OnBack();
  });
  connect(FNext, &QPushButton::clicked, this, [this] {
    if (OnNext) OnNext();
  });
  connect(FCancel, &QPushButton::clicked, this, [this] {
    if (OnClose) OnClose();
  });
}

void TWizardDlg::SetSteps(const std::vector<TWizardStep>& steps, int position) {
  FSteps->clear();
  for (const TWizardStep& step : steps) {
    // Each entry shows the step name and, on a second indented line, its text; the bare name is
    // kept under Qt::UserRole.
    auto* entry =
        new QListWidgetItem(QString::fromStdString(step.Name + "\n  " + step.Text), FSteps);
    entry->setData(Qt::UserRole, QString::fromStdString(step.Name));
  }
  FPosition = position;
  // A position out of range marks no row and leaves FStepName, and so the title, as it was.
  if (position >= 0 && position < FSteps->count()) {
    FSteps->setCurrentRow(position);
    QFont bold = FSteps->item(position)->font();
    bold.setBold(true);
    FSteps->item(position)->setFont(bold);
    FStepName = steps[position].Name;
  }
  setWindowTitle(QString::fromStdString(FStepName));
}

TWizardWindow::TWizardWindow() {
  setObjectName("ConvertWizard");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FStack = new QStackedWidget(this);
  layout->addWidget(FStack);
  resize(900, 600);
}

// The stack takes the page as its child; pages stay in the stack after ShowPage switches away.
void TWizardWindow::AddPage(TWizardDlg* page) { FStack->addWidget(page); }

void TWizardWindow::ShowPage(TWizardDlg* page) {
  FStack->setCurrentWidget(page);
  // The window takes the title that SetSteps gave the page.
  setWindowTitle(page->windowTitle());
}

TWizardDlg* TWizardWindow::CurrentPage() const {
  // Every page comes in through AddPage as a TWizardDlg, which makes the cast hold; an empty stack
  // gives nullptr.
  return static_cast<TWizardDlg*>(FStack->currentWidget());
}

// CanClose can veto closing the window; when unset, the window closes.
void TWizardWindow::closeEvent(QCloseEvent* event) {
  if (CanClose && !CanClose()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Escape and other rejects go through here rather than closeEvent, so the same CanClose veto is
// applied.
void TWizardWindow::reject() {
  if (CanClose && !CanClose()) return;
  QDialog::reject();
}
