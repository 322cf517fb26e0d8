// "Start a task - Quillmoor": offered after logging on, it starts one of the four wizards, opens a
// saved session (chosen in a file dialog or from the recent sessions of its kind), and can be
// turned off for later starts.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QPushButton;
class QToolButton;

// Whether the start dialog is shown: the per-user value NotShowLaunch under
// Software\Brennick\Quillmoor ("-1" do not show, "0" show; missing or unreadable: show).
bool ShowLaunchSetting();
void StoreShowLaunchSetting(bool show);

class TStartTaskDlg : public QDialog {
 public:
  enum class TChoice { None, Wizard, OpenSession, SessionFile };

  explicit TStartTaskDlg(QWidget* parent = nullptr);

  // What the user chose; the main window runs it after the dialog has closed.
  TChoice Choice() const { return FChoice; }
  int KindIndex() const { return FKindIndex; }
  const std::string& SessionFile() const { return FSessionFile; }

  QCheckBox* DoNotShowBox() const { return FDoNotShow; }
  // The "..." button of a kind's saved sessions (its menu lists the recent files).
  QToolButton* RecentButton(int kindIndex) const { return FRecentButtons.at(kindIndex); }

 private:
  void Choose(TChoice choice, int kindIndex, const std::string& file = {});

  TChoice FChoice = TChoice::None;
  int FKindIndex = -1;
  std::string FSessionFile;
  QCheckBox* FDoNotShow;
  std::vector<QToolButton*> FRecentButtons;
};
