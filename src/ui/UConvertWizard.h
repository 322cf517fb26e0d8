// The conversion wizards: a chain of pages (source, destination, table map, summary, conversion)
// over one conversion session. T1To1Wizard serves "TableToTable" and "QueryToTable",
// TNTo1Wizard "TableSetToTable" and TNToNWizard "TableSetToTableSet". A new session starts at the
// source page; a session opened from a file starts at its summary.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/UWizardDlg.h"

class QWidget;
class TConvertSession;
class TConvertSessionViewConfiguration;
class TConvertTypeOptions;
class TOutputDlg;
class TSimpleSummaryDlg;
struct TConvertUIPackage;
struct TSessionKind;

class TConvertWizard {
 public:
  virtual ~TConvertWizard();

  // Shows the first page as a modal window; returns when the wizard has closed.
  void RunNew();
  // Loads the session file and opens it at the summary page.
  void RunSession(const std::string& fileName);

  TWizardWindow& Window() const { return *FWindow; }
  const std::vector<TWizardDlg*>& Pages() const { return FPages; }
  TWizardDlg* DestPage() const { return FDestPage; }
  TSimpleSummaryDlg* SummaryPage() const { return FSummaryPage; }
  TOutputDlg* ConversionPage() const { return FConversionPage; }
  TConvertSession& Session() const { return *FSession; }
  TConvertSessionViewConfiguration& Configuration() const { return *FConfiguration; }
  bool Closed() const { return FClosed; }

 protected:
  explicit TConvertWizard(std::unique_ptr<TConvertTypeOptions> types);
  // Builds pages, packages, session and controllers (virtual steps: call from the most derived
  // constructor).
  void Build();

  virtual void CreateSourcePages();
  virtual void CreateItemMapPage() {}
  virtual void FillStepNames(std::vector<TWizardStep>& steps) = 0;
  virtual void BindPages();
  virtual void AfterSessionCreated() {}
  virtual void AfterPackageCreated() {}
  virtual void SourcePageNext();
  // "Next" on the source-set page: the chosen tables are stored and checked, and the first one
  // becomes the current item (its sample is read) before the destination page shows.
  void SourceSetPageNext();
  virtual void DestPageNext();
  virtual void ShowLoadedSession();

  void AddPage(TWizardDlg* page);
  void ShowPage(TWizardDlg* page);
  void GoBack(TWizardDlg* page);
  void CloseAll();
  void PrepareSummary();
  void ShowSummary();
  void StartConversion();
  // Asked by the window's close box: a running conversion is stopped first.
  bool MayClose();

  std::unique_ptr<TConvertTypeOptions> FTypes;
  std::unique_ptr<TWizardWindow> FWindow;
  std::unique_ptr<TConvertSession> FSession;
  std::unique_ptr<TConvertUIPackage> FPackage;
  std::unique_ptr<TConvertSessionViewConfiguration> FConfiguration;
  std::vector<TWizardStep> FSteps;
  std::vector<TWizardDlg*> FPages;  // owned by the window
  TWizardDlg* FSourcePage = nullptr;
  TWizardDlg* FDestPage = nullptr;
  TWizardDlg* FItemMapPage = nullptr;
  TSimpleSummaryDlg* FSummaryPage = nullptr;
  TOutputDlg* FConversionPage = nullptr;
  bool FClosing = false;
  bool FClosed = false;
  bool FCloseAfterRun = false;
};

class T1To1Wizard : public TConvertWizard {
 public:
  explicit T1To1Wizard(const std::string& convertType);

 protected:
  void FillStepNames(std::vector<TWizardStep>& steps) override;
};

class TNTo1Wizard : public TConvertWizard {
 public:
  TNTo1Wizard();

 protected:
  void FillStepNames(std::vector<TWizardStep>& steps) override;
  void AfterSessionCreated() override;
  void SourcePageNext() override;
};

class TNToNWizard : public TConvertWizard {
 public:
  TNToNWizard();

 protected:
  void CreateItemMapPage() override;
  void FillStepNames(std::vector<TWizardStep>& steps) override;
  void BindPages() override;
  void AfterPackageCreated() override;
  void SourcePageNext() override;
  void DestPageNext() override;
  void ItemMapPageNext();
};

// The wizard of a session kind ("TableToTable", ...).
std::unique_ptr<TConvertWizard> NewConvertWizard(const std::string& convertType);
// Runs the wizard of the kind, new or on a session file, and brings the owner to the front.
void RunConvertWizard(QWidget* owner, const TSessionKind& kind, const std::string& sessionFile);
// Makes the main window's and the start dialog's wizard commands run these wizards.
void InstallWizards();
