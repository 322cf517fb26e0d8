// Working without a mouse: the focus order of the logon panels, the buttons that Enter and Escape
// press in the dialogs.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "MainWindowTestSupport.h"
#include "ui/UCreateTableDlg.h"
#include "ui/UDBLogonForm.h"
#include "ui/UDBToDBLogonForm.h"
#include "ui/URenameTabDlg.h"

namespace {

void PressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

// The object names the Tab key visits, starting at `first`.
std::vector<std::string> TabOrder(QWidget& window, QWidget* first, int count) {
  window.show();
  QApplication::setActiveWindow(&window);
  first->setFocus();
  ProcessUiEvents();
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) break;
    // The spin box and the editable combo box hand the focus to their inner line edits, which
    // carry no name of their own: such a stop counts as the named control around it.
    QWidget* named = focused;
    while (named != nullptr && named->objectName().isEmpty()) named = named->parentWidget();
    names.push_back(named != nullptr ? named->objectName().toStdString() : std::string());
    PressKey(focused, Qt::Key_Tab);
    ProcessUiEvents();
  }
  return names;
}

}  // namespace

TEST_F(MainWindowTest, TheLogonPanelsAreFilledInOrderWithTheKeyboard) {
  TDBToDBLogonForm dialog(&Source(), &Target());
  // Enter connects the side of the page in front.
  EXPECT_TRUE(Find<QPushButton>(dialog.SourcePanel(), "btnConnect")->isDefault());
  dialog.Pages()->setCurrentIndex(1);
  EXPECT_TRUE(Find<QPushButton>(dialog.TargetPanel(), "btnConnect")->isDefault());
  EXPECT_FALSE(Find<QPushButton>(dialog.SourcePanel(), "btnConnect")->isDefault());
  dialog.Pages()->setCurrentIndex(0);
  TDBLogonForm& panel = dialog.SourcePanel();
  Find<QComboBox>(panel, "cbbAuthentication")->setCurrentIndex(1);
  std::vector<std::string> order = TabOrder(dialog, Find<QWidget>(panel, "cbbRecentDatabases"), 10);
  EXPECT_EQ(order,
            (std::vector<std::string>{"cbbRecentDatabases", "edServer", "edtPort",
                                      "cbbAuthentication", "edUsername", "edPassword",
                                      "chkSavePassword", "cbbDatabase", "btnConnect", "btnHelp"}));
}

TEST_F(MainWindowTest, EnterAndEscapeInTheDialogs) {
  TCreateTableDlg createTable;
  EXPECT_TRUE(Find<QPushButton>(createTable, "OKBtn")->isDefault());
  createTable.show();
  PressKey(&createTable, Qt::Key_Escape);
  EXPECT_EQ(createTable.result(), QDialog::Rejected);
  EXPECT_FALSE(createTable.Created());

  TRenameTabDlg rename("old");
  rename.show();
  QApplication::setActiveWindow(&rename);
  rename.NameEdit()->setFocus();
  rename.NameEdit()->setText("new");
  PressKey(rename.NameEdit(), Qt::Key_Return);
  EXPECT_EQ(rename.result(), QDialog::Accepted);
  EXPECT_EQ(rename.NewName(), "new");
}
