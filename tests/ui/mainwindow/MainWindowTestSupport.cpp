// Logging the main window on and looking into its trees.
#include "MainWindowTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include "ui/UDBLogonForm.h"
#include "ui/UDBToDBLogonForm.h"
#include "ui/UMainForm.h"

// Strips the single '&' accelerator marks but keeps a doubled "&&" as one literal '&'. Each pair
// is first parked as \x01, so "&File && Edit" becomes "File & Edit". Removing '&' before parking
// the pairs would lose the literal ampersand.
std::string Caption(const QString& text) {
  QString caption = text;
  caption.replace("&&", "\x01").remove('&').replace("\x01", "&");
  return caption.toStdString();
}

void MainWindowTest::FillPanel(TDBLogonForm& panel, const std::string& kind) {
  TServiceAddress address = ServiceAddressOf(kind);
  // Only the MsSql panel gets the second authentication entry (index 1) before its fields are
  // filled; other kinds keep the combo's current choice.
  if (kind == "MsSql") Find<QComboBox>(panel, "cbbAuthentication")->setCurrentIndex(1);
  Find<QLineEdit>(panel, "edServer")->setText(QString::fromStdString(address.Host));
  Find<QSpinBox>(panel, "edtPort")->setValue(address.Port);
  Find<QLineEdit>(panel, "edUsername")->setText(QString::fromStdString(address.User));
  Find<QLineEdit>(panel, "edPassword")->setText(QString::fromStdString(address.Password));
  Find<QComboBox>(panel, "cbbDatabase")->setEditText(QString::fromStdString(address.Database));
}

void MainWindowTest::ExpectLogonDialog(const std::string& screenshot) {
  // The handler fills and connects both panels, optionally saves a picture, presses OK and returns
  // the dialog's result code. The dynamic_cast on a reference throws std::bad_cast if some other
  // dialog is shown instead.
  Ui->OnDialog([screenshot](QDialog& shown) {
    auto& dialog = dynamic_cast<TDBToDBLogonForm&>(shown);
    FillPanel(dialog.SourcePanel(), "MsSql");
    FillPanel(dialog.TargetPanel(), "Postgres");
    Find<QPushButton>(dialog.SourcePanel(), "btnConnect")->click();
    Find<QPushButton>(dialog.TargetPanel(), "btnConnect")->click();
    // The default empty name skips the screenshot.
    if (!screenshot.empty()) SaveScreenshot(shown, screenshot);
    Find<QPushButton>(shown, "btnOk")->click();
    return shown.result();
  });
}

void MainWindowTest::LogOn(TMainForm& window) {
  ExpectLogonDialog();
  // On failure, the last message the Ui recorded is attached, or an empty string when it recorded
  // none.
  ASSERT_TRUE(window.Logon()) << (Ui->Messages.empty() ? ""
                                                       : Ui->Messages.back().Text.toStdString());
}

// Looks only under the first top-level item and compares column 0 exactly. It returns nullptr for
// an empty tree or when no child matches.
QTreeWidgetItem* MainWindowTest::Folder(QTreeWidget& tree, const char* caption) {
  QTreeWidgetItem* root = tree.topLevelItem(0);
  if (root == nullptr) return nullptr;
  for (int i = 0; i < root->childCount(); ++i)
    if (root->child(i)->text(0) == caption) return root->child(i);
  return nullptr;
}

QTreeWidgetItem* MainWindowTest::Entry(QTreeWidget& tree, const char* folder,
                                       const std::string& name) {
  // A missing folder and a missing name both give nullptr. With duplicate names the first child
  // wins.
  QTreeWidgetItem* parent = Folder(tree, folder);
  if (parent == nullptr) return nullptr;
  for (int i = 0; i < parent->childCount(); ++i)
    if (parent->child(i)->text(0).toStdString() == name) return parent->child(i);
  return nullptr;
}

std::vector<std::string> MainWindowTest::Entries(QTreeWidget& tree, const char* folder) {
  std::vector<std::string> names;
  // Names come in the tree's order, and the vector is empty when the folder is missing.
  if (QTreeWidgetItem* parent = Folder(tree, folder))
    for (int i = 0; i < parent->childCount(); ++i)
      names.push_back(parent->child(i)->text(0).toStdString());
  return names;
}
