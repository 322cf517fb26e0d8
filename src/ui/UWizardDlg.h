// The page windows of the conversion wizards and the window that shows them. Every page has the
// same frame: a side panel listing the steps with the page's own step highlighted, a work area,
// and the buttons "Back", "Next" and "Cancel". The pages of one wizard take turns in one dialog
// window whose title is the shown page's step name.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

struct TWizardStep {
  std::string Name;
  std::string Text;
};

class TWizardDlg : public QWidget {
 public:
  // The object name is the window's name (the class name without its "T").
  explicit TWizardDlg(const QString& windowName);

  // The side panel's entries and this page's position among them.
  void SetSteps(const std::vector<TWizardStep>& steps, int position);
  std::string StepName() const { return FStepName; }
  int StepPosition() const { return FPosition; }

  QVBoxLayout* WorkArea() const { return FWorkArea; }
  QPushButton* BackButton() const { return FBack; }
  QPushButton* NextButton() const { return FNext; }
  QPushButton* CancelButton() const { return FCancel; }
  QListWidget* StepList() const { return FSteps; }

  std::function<void()> OnBack;
  std::function<void()> OnNext;
  // "Cancel" (or the window's close box) closes the page, which ends the wizard.
  std::function<void()> OnClose;

 protected:
  QPushButton* FBack;
  QPushButton* FNext;
  QPushButton* FCancel;

 private:
  QListWidget* FSteps;
  QVBoxLayout* FWorkArea;
  std::string FStepName;
  int FPosition = -1;
};

// The dialog the pages take turns in. Its close box asks the owner first (a running conversion
// has to stop before the window may go).
class TWizardWindow : public QDialog {
 public:
  TWizardWindow();

  void AddPage(TWizardDlg* page);
  void ShowPage(TWizardDlg* page);
  TWizardDlg* CurrentPage() const;

  // Answers whether the window may close now; without an answer it may.
  std::function<bool()> CanClose;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  QStackedWidget* FStack;
};
