// The two-database logon dialog.
#include "ui/UDBToDBLogonForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dac/UUniConnection.h"
#include "database/UDBObjectFactory.h"
#include "ui/UDBLogonForm.h"
#include "ui/UDBLogonFormFactory.h"
#include "ui/UUserInteraction.h"

namespace {

// The provider name of the factory's connection; it labels the two pages and the "Please log on"
// messages.
std::string KindOf(TDBObjectFactory* factory) { return factory->GetConnection().GetProviderName(); }

}  // namespace

TDBToDBLogonForm::TDBToDBLogonForm(TDBObjectFactory* source, TDBObjectFactory* target,
                                   QWidget* parent)
    : QDialog(parent), FSource(source), FTarget(target) {
  setObjectName("DBToDBLogonForm");
  setWindowTitle("Quillmoor Logon");
  FPages = new QTabWidget(this);
  FPages->setObjectName("pgcLogon");
  FSourcePanel = NewDBLogonForm(FSource->GetDBType());
  // The panel is handed the factory's own logon object, so what the user edits there is the logon
  // the factory connects with.
  FSourcePanel->SetLogon(&FSource->GetDBLogon());
  FSourcePanel->SetFormUseMode(TFormUseMode::fumMultiLogon);
  FTargetPanel = NewDBLogonForm(FTarget->GetDBType());
  FTargetPanel->SetLogon(&FTarget->GetDBLogon());
  FTargetPanel->SetFormUseMode(TFormUseMode::fumMultiLogon);
  // The pages show the panels; the dialog keeps ownership through its members.
  FPages->addTab(FSourcePanel.get(), QString::fromStdString(KindOf(FSource) + " (Source)"));
  FPages->addTab(FTargetPanel.get(), QString::fromStdString(KindOf(FTarget) + " (Target)"));

  FOkButton = new QPushButton("OK", this);
  FOkButton->setObjectName("btnOk");
  // No button takes the default on focus, so Enter stays with the "btnConnect" button that
  // PageChanged makes default on the page in front.
  FOkButton->setAutoDefault(false);
  FHelpButton = new QPushButton("Help", this);
  FHelpButton->setObjectName("btnHelp");
  FHelpButton->setAutoDefault(false);
  FCancelButton = new QPushButton("Cancel", this);
  FCancelButton->setObjectName("btnCancel");
  FCancelButton->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(FOkButton);
  buttons->addWidget(FCancelButton);
  buttons->addWidget(FHelpButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPages, 1);
  layout->addLayout(buttons);

  connect(FOkButton, &QPushButton::clicked, this, [this] { OkClicked(); });
  connect(FHelpButton, &QPushButton::clicked, this, [this] { HelpClicked(); });
  // Cancel only closes the dialog; Execute still answers from the connection states, so a
  // cancelled dialog answers true if both sides were already connected.
  connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(FPages, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
  // The first tab was added before currentChanged was connected, so the default button of page 0
  // is set by hand here.
  PageChanged(0);
  // The dialog is at least 460 pixels wide, and otherwise as wide and high as its contents ask.
  resize(sizeHint().expandedTo(QSize(460, 0)));
}

TDBToDBLogonForm::~TDBToDBLogonForm() {
  // The pages must not delete the panels the members own.
  while (FPages->count() > 0) {
    QWidget* page = FPages->widget(0);
    FPages->removeTab(0);
    // removeTab leaves the page parented inside the tab widget; unparenting it leaves the panel to
    // be deleted only through the unique_ptr members.
    page->setParent(nullptr);
  }
}

void TDBToDBLogonForm::PageChanged(int index) {
  // Enter connects the side on the page in front.
  FSourcePanel->findChild<QPushButton*>("btnConnect")->setDefault(index == 0);
  FTargetPanel->findChild<QPushButton*>("btnConnect")->setDefault(index == 1);
}

bool TDBToDBLogonForm::BothConnected() const {
  return FSource->GetConnection().Connected() && FTarget->GetConnection().Connected();
}

bool TDBToDBLogonForm::Execute() {
  // Both panels refresh their status before the dialog shows, so they show the current connection
  // state even when a side connected earlier.
  FSourcePanel->RefreshStatus();
  FTargetPanel->RefreshStatus();
  ExecModal(*this);
  return BothConnected();
}

void TDBToDBLogonForm::OkClicked() {
  // The source is checked first; the page of the side that is not connected is brought to the
  // front before the message.
  if (!FSource->GetConnection().Connected()) {
    FPages->setCurrentIndex(0);
    ShowMessage(this, "Please log on to source " + KindOf(FSource));
  } else if (!FTarget->GetConnection().Connected()) {
    FPages->setCurrentIndex(1);
    ShowMessage(this, "Please log on to target " + KindOf(FTarget));
  } else {
    accept();
  }
}

void TDBToDBLogonForm::HelpClicked() {
  (FPages->currentIndex() == 1 ? FTargetPanel : FSourcePanel)->ShowHelp();
}
