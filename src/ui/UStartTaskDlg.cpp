// The start dialog and its setting.
#include "ui/UStartTaskDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/URecentFileList.h"
#include "platform/URegistry.h"
#include "platform/UStrings.h"
#include "ui/USessionCommands.h"

namespace {

// Per-user key and value shared by the setting's reader and writer below.
constexpr const char* ProgramKey = "Software\\Brennick\\Quillmoor";
constexpr const char* NotShowLaunchValue = "NotShowLaunch";

// Accepts "-1", "1" or any case of "True" after trimming; anything else, an empty string included,
// reads as false.
bool BooleanText(const std::string& text) {
  std::string value = TrimBlanks(text);
  return value == "-1" || value == "1" || SameText(value, "True");
}

// A caption shown as it is: "&" is not an accelerator in a recent file's path.
QString Literal(const std::string& text) { return QString::fromStdString(text).replace("&", "&&"); }

}  // namespace

bool ShowLaunchSetting() {
  TRegistry registry;
  // The stored value says "do not show", hence the negation: a missing or unrecognised value means
  // the dialog is shown.
  return !BooleanText(registry.ReadString(ProgramKey, NotShowLaunchValue));
}

void StoreShowLaunchSetting(bool show) {
  TRegistry registry;
  // "-1" is written for hiding because BooleanText reads it as true; "0" reads as false and so
  // shows the dialog.
  registry.WriteString(ProgramKey, NotShowLaunchValue, show ? "0" : "-1");
}

TStartTaskDlg::TStartTaskDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("StartTaskDlg");
  setWindowTitle("Start a task - Quillmoor");
  const std::vector<TSessionKind>& kinds = SessionKinds();
  // Icons cycle by i % 4, so a fifth session kind would reuse the first icon.
  const QStyle::StandardPixmap wizardIcons[] = {QStyle::SP_FileIcon,
                                                QStyle::SP_FileDialogContentsView,
                                                QStyle::SP_DirIcon, QStyle::SP_FileDialogListView};

  auto* wizardGroup = new QGroupBox("Wizard", this);
  wizardGroup->setObjectName("grpWizard");
  auto* wizardLayout = new QVBoxLayout(wizardGroup);
  auto* sessionGroup = new QGroupBox("Open Saved Session", this);
  sessionGroup->setObjectName("grpOpenSession");
  auto* sessionLayout = new QGridLayout(sessionGroup);
  sessionLayout->setColumnStretch(0, 1);

  // Each kind gets a wizard button in the left group and, in row i of the right grid, an open
  // button plus its recent-files button.
  for (int i = 0; i < static_cast<int>(kinds.size()); ++i) {
    const TSessionKind& kind = kinds[i];
    QIcon icon = style()->standardIcon(wizardIcons[i % 4]);
    auto* wizard = new QPushButton(icon, QString::fromStdString(kind.StartCaption), wizardGroup);
    wizard->setObjectName(QString::fromStdString("lnkWizard" + kind.ConvertType));
    wizard->setFlat(true);
    wizard->setAutoDefault(false);
    wizard->setStyleSheet("text-align: left; color: palette(link); padding: 4px;");
    wizard->setCursor(Qt::PointingHandCursor);
    wizardLayout->addWidget(wizard);
    // The lambda captures the kind's index by value; Choose records it and closes the dialog.
    connect(wizard, &QPushButton::clicked, this, [this, i] { Choose(TChoice::Wizard, i); });

    auto* open = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton),
                                 QString::fromStdString(kind.StartCaption), sessionGroup);
    open->setObjectName(QString::fromStdString("lnkSession" + kind.ConvertType));
    open->setFlat(true);
    open->setAutoDefault(false);
    open->setStyleSheet("text-align: left; color: palette(link); padding: 4px;");
    open->setCursor(Qt::PointingHandCursor);
    connect(open, &QPushButton::clicked, this, [this, i] { Choose(TChoice::OpenSession, i); });
    auto* recent = new QToolButton(sessionGroup);
    recent->setObjectName(QString::fromStdString("btnRecent" + kind.ConvertType));
    recent->setText("...");
    recent->setToolTip("Recent sessions");
    // In MenuButtonPopup mode a click on the button itself emits clicked, which opens a session
    // like the open button, while the arrow shows the menu of recent files.
    recent->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(recent);
    // The recent list is read once while the dialog is built; the menu does not change while it is
    // open.
    for (const std::string& file : TRecentFileList(kind.RecentListKey).Items()) {
      QAction* item = menu->addAction(Literal(file));
      // The raw path is kept as data because the caption has its '&' doubled by Literal.
      item->setData(QString::fromStdString(file));
      connect(item, &QAction::triggered, this,
              [this, i, file] { Choose(TChoice::SessionFile, i, file); });
    }
    recent->setMenu(menu);
    connect(recent, &QToolButton::clicked, this, [this, i] { Choose(TChoice::OpenSession, i); });
    sessionLayout->addWidget(open, i, 0);
    sessionLayout->addWidget(recent, i, 1);
    // Pushed in kind order, so RecentButton(kindIndex) finds the button of that kind.
    FRecentButtons.push_back(recent);
  }
  wizardLayout->addStretch(1);

  FDoNotShow = new QCheckBox("&Do not show on start", this);
  FDoNotShow->setObjectName("chkDoNotShow");
  // Checked means "do not show", the inverse of the stored setting.
  FDoNotShow->setChecked(!ShowLaunchSetting());
  // Saved as soon as the box is clicked, not when the dialog closes; clicked is not emitted by
  // setChecked, so the line above writes nothing.
  connect(FDoNotShow, &QCheckBox::clicked, this,
          [](bool checked) { StoreShowLaunchSetting(!checked); });
  auto* close = new QPushButton("Close", this);
  close->setObjectName("btnClose");
  close->setDefault(true);
  // Close rejects without calling Choose, so Choice() stays None.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* groups = new QHBoxLayout;
  groups->addWidget(wizardGroup, 1);
  groups->addWidget(sessionGroup, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(FDoNotShow);
  bottom->addStretch(1);
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(groups);
  layout->addLayout(bottom);
}

// Stores the choice before accept() closes the dialog, so the caller can read Choice(),
// KindIndex() and SessionFile() afterwards.
void TStartTaskDlg::Choose(TChoice choice, int kindIndex, const std::string& file) {
  FChoice = choice;
  FKindIndex = kindIndex;
  FSessionFile = file;
  accept();
}
