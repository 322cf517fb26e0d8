// The wizards: pages, navigation, Next rules and running the session.
#include "ui/UConvertWizard.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <stdexcept>

#include "engine/UConvertSession.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "logging/ULogger.h"
#include "platform/UPlatformError.h"
#include "sessions/UConvertMiscOptions.h"
#include "sessions/UConvertTypeOptions.h"
#include "sessions/UDestOptions.h"
#include "sessions/UDestSetOptions.h"
#include "sessions/USourceSetOptions.h"
#include "ui/UConvertSessionSaveLoadAgent.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/UDestControllers.h"
#include "ui/UDestPages.h"
#include "ui/UExecuteControllers.h"
#include "ui/UFieldMapController.h"
#include "ui/UItemMapControllers.h"
#include "ui/UItemMapDlg.h"
#include "ui/UOutputPages.h"
#include "ui/USessionCommands.h"
#include "ui/USourceControllers.h"
#include "ui/USourcePages.h"
#include "ui/USummaryControllers.h"
#include "ui/USummaryPages.h"
#include "ui/UUserInteraction.h"

namespace {

// Throws before any session exists if the factory has not been created.
TConvertSessionObjectFactory& Factory() {
  TConvertSessionObjectFactory* factory = SessionObjectFactory();
  if (factory == nullptr) throw std::logic_error("The session object factory is not created.");
  return *factory;
}

// Runs a page command; an error is shown and the page stays.
template <typename F>
void Guarded(QWidget* page, F&& command) {
  // Only std::exception is caught; anything else propagates out of the page command.
  try {
    command();
  } catch (const std::exception& e) {
    ShowError(page, e.what());
  }
}

}  // namespace

TConvertWizard::TConvertWizard(std::unique_ptr<TConvertTypeOptions> types)
    : FTypes(std::move(types)), FWindow(std::make_unique<TWizardWindow>()) {
  // Every close request on the window goes through MayClose.
  FWindow->CanClose = [this] { return MayClose(); };
}

TConvertWizard::~TConvertWizard() {
  // Controllers refer to the pages and the session: they go first.
  FConfiguration.reset();
  // The package goes after the configuration, because the controllers were bound to its parts.
  FPackage.reset();
}

void TConvertWizard::Build() {
  // Pages, in the order of their steps.
  CreateSourcePages();
  // N-to-N picks a schema destination page; every other shape picks a table page.
  if (FTypes->IsNToN())
    FDestPage = new TSelectDestDBSchemaDlg;
  else
    FDestPage = new TSetTableDlg;
  AddPage(FDestPage);
  // Virtual: only N-to-N adds a page here, which places the item map page between the destination
  // and summary pages.
  CreateItemMapPage();
  if (FTypes->IsNToN())
    FSummaryPage = new TSimpleSummaryDlg;
  else
    FSummaryPage = new TPreviewSummaryDlg;
  AddPage(FSummaryPage);
  // Only 1-to-1 runs one conversion; the other shapes use the page that runs all items.
  FConversionPage = FTypes->Is1To1() ? new TOutputDlg : new TOutputAllDlg;
  AddPage(FConversionPage);

  // Source and destination Next are guarded. Summary Next is not, because StartConversion catches
  // its own errors.
  FSourcePage->OnNext = [this] { Guarded(FSourcePage, [this] { SourcePageNext(); }); };
  FDestPage->OnNext = [this] { Guarded(FDestPage, [this] { DestPageNext(); }); };
  FSummaryPage->OnNext = [this] { StartConversion(); };
  // Close is enabled as soon as the stop is requested, without waiting for the run to end.
  FConversionPage->OnStop = [this] {
    FConfiguration->Stop();
    FConversionPage->findChild<QPushButton*>("btnClose")->setEnabled(true);
  };
  FConversionPage->OnSave = [this] {
    Guarded(FConversionPage, [this] { FConfiguration->Save(); });
  };
  // Close on the conversion page asks whether a changed session should be saved.
  FConversionPage->OnCanClose = [this] { return FConfiguration->SaveOnClose(); };
  FConversionPage->OnView = [this] {
    Guarded(FConversionPage, [this] { FConfiguration->ViewTarget(FWindow.get()); });
  };

  // Packages, then the session, then the controllers bound to both.
  FPackage = std::make_unique<TConvertUIPackage>();
  // Hook that runs once the pages and package exist but before binding; N-to-N uses it to rename
  // the View button.
  AfterPackageCreated();
  // Pages are bound before the session exists. The session is then made from a copy of the types,
  // so FTypes stays with the wizard, and only then are the controllers made over both.
  BindPages();
  FSession = Factory().NewSession(TConvertTypeOptions::CopyFrom(*FTypes));
  AfterSessionCreated();
  FConfiguration = std::make_unique<TConvertSessionViewConfiguration>(*FSession, *FPackage);
  FConfiguration->SetDialogOwner(FWindow.get());

  FillStepNames(FSteps);
  // Each page gets the whole step list and its own index. A 1-to-1 wizard has four pages and four
  // step names; N-to-N has five of each.
  for (size_t i = 0; i < FPages.size(); ++i) FPages[i]->SetSteps(FSteps, static_cast<int>(i));
}

void TConvertWizard::AddPage(TWizardDlg* page) {
  FPages.push_back(page);
  FWindow->AddPage(page);
  // Back shows the page before this one in FPages.
  page->OnBack = [this, page] { GoBack(page); };
  page->OnClose = [this] { CloseAll(); };
}

void TConvertWizard::CreateSourcePages() {
  if (FTypes->Is1To1())
    FSourcePage = FTypes->SourceType == "Query" ? static_cast<TWizardDlg*>(new TOpenQueryDlg)
                                                : new TOpenTableDlg;
  else
    FSourcePage = new TSelectSourceDBSchemaDlg;
  FSourcePage->BackButton()->hide();
  AddPage(FSourcePage);
}

void TConvertWizard::BindPages() {
  TConvertUIPackage& p = *FPackage;
  if (FTypes->Is1To1() && FTypes->SourceType == "Query")
    p.SourceArea = std::make_unique<TQuerySourceUIPackage>();
  else if (FTypes->Is1To1())
    p.SourceArea = std::make_unique<TTableSourceUIPackage>();
  else
    p.SourceArea = std::make_unique<TSchemaChoiceUIPackage>();
  if (!p.DestArea) p.DestArea = std::make_unique<TTableDestUIPackage>();
  if (!p.ItemMap) p.ItemMap = std::make_unique<TPartUIPackage>();
  if (!p.FieldMap) p.FieldMap = std::make_unique<TFieldMapUIPackage>();
  if (!p.Preview) p.Preview = std::make_unique<TGridPreviewUIPackage>();
  p.RowsSelect = std::make_unique<TConvertRowsSelectUIPackage>();
  p.Misc = std::make_unique<TConvertMiscUIPackage>();
  if (!p.Execute) p.Execute = std::make_unique<TConvertExecuteUIPackage>();
  static_cast<TConvertExecuteUIPackage&>(*p.Execute).WithBatch = !FTypes->Is1To1();

  p.SourceArea->Bind(FSourcePage);
  p.DestArea->Bind(FDestPage);
  p.ItemMap->Bind(FItemMapPage != nullptr ? FItemMapPage : FDestPage);
  p.FieldMap->Bind(FDestPage);
  p.Preview->Bind(FSummaryPage);
  p.RowsSelect->Bind(FSummaryPage);
  p.Misc->Bind(FSummaryPage);
  p.Execute->Bind(FConversionPage);
}

void TConvertWizard::ShowPage(TWizardDlg* page) { FWindow->ShowPage(page); }

void TConvertWizard::GoBack(TWizardDlg* page) {
  // The loop starts at 1, so the first page has no previous page, and a page not in the list does
  // nothing.
  for (size_t i = 1; i < FPages.size(); ++i)
    if (FPages[i] == page) ShowPage(FPages[i - 1]);
}

void TConvertWizard::CloseAll() {
  // The flag stops re-entry while done() and hide() run. CanClose is cleared so MayClose, with its
  // save question, is not asked again.
  if (FClosing) return;
  FClosing = true;
  FClosed = true;
  FWindow->CanClose = nullptr;
  FWindow->done(QDialog::Rejected);
  FWindow->hide();
  FClosing = false;
}

bool TConvertWizard::MayClose() {
  // During a run, the close is refused and the run is stopped. FCloseAfterRun makes
  // StartConversion close the wizard once Execute has returned.
  if (FConversionPage != nullptr && FConversionPage->Running()) {
    // Closing in the middle of a run would leave a half-written table behind without a word:
    // the run is stopped, says so, and the wizard closes when it has ended.
    FConfiguration->Stop();
    FConfiguration->ExecuteController().Output(
        "The wizard is closing: the conversion was stopped; rows written before the stop stay in "
        "the destination.");
    FCloseAfterRun = true;
    return false;
  }
  // The window's close box on the conversion page is its Close button: a changed session is
  // offered for saving first.
  if (FConversionPage != nullptr && FWindow->CurrentPage() == FConversionPage &&
      !FConfiguration->SaveOnClose())
    return false;
  FClosed = true;
  return true;
}

// Only the source controller is validated before the destination page is shown.
void TConvertWizard::SourcePageNext() {
  if (!FConfiguration->SourceSet().Validate()) return;
  ShowPage(FDestPage);
}

// The view is stored before validation. Item 0 is then selected, so the destination and maps start
// from the first source, and the source controller commits.
void TConvertWizard::SourceSetPageNext() {
  TDataConvertController& sources = FConfiguration->SourceSet();
  sources.SaveSessionOptions();
  if (!sources.Validate()) return;
  FSession->SourceSetOptions()->SelectItem(0);
  sources.Commit();
  ShowPage(FDestPage);
}

// The field map commits only when both the destination and the field map pass validation.
void TConvertWizard::DestPageNext() {
  if (!FConfiguration->DestSet().Validate()) return;
  if (!FConfiguration->FieldMap().Validate()) return;
  FConfiguration->FieldMap().Commit();
  ShowSummary();
}

void TConvertWizard::PrepareSummary() {
  // The summary is the session's own description, passed through DisplayText.
  auto* summary = FSummaryPage->findChild<QPlainTextEdit*>("memSummary");
  summary->setPlainText(DisplayText(FSession->Describe()));
}

void TConvertWizard::ShowSummary() {
  PrepareSummary();
  ShowPage(FSummaryPage);
}

// The page is shown and marked running before the options are collected. A failed run is shown,
// and RunEnded is still reached for any std::exception.
void TConvertWizard::StartConversion() {
  ShowPage(FConversionPage);
  FConversionPage->RunStarted();
  try {
    FConfiguration->CollectOptions();
    FConfiguration->Execute();
  } catch (const std::exception& e) {
    ShowError(FConversionPage, e.what());
  }
  FConversionPage->RunEnded();
  // Guarded on its own, so a failure here still lets the display name reset and a pending close
  // happen.
  Guarded(FConversionPage, [this] { FConfiguration->AfterRun(); });
  QApplication::setApplicationDisplayName("Quillmoor");
  // Set by MayClose when a close was asked for during the run.
  if (FCloseAfterRun) CloseAll();
}

// A loaded session opens on the summary page, skipping the earlier steps.
void TConvertWizard::ShowLoadedSession() {
  PrepareSummary();
  ShowPage(FSummaryPage);
  ExecModal(*FWindow);
}

void TConvertWizard::RunNew() {
  // A new session shows its options (empty choices, the lists of both databases) and proposes
  // the log file of the day.
  FSession->MiscOptions()->LogFile = TConvertMiscController::DefaultLogFile();
  FSession->MiscOptions()->ErrorsToAllow = TConvertMiscOptions::DefaultErrorsToAllow;
  // Every controller shows its options before the first page appears.
  FConfiguration->Mapper().ShowOptions();
  ShowPage(FPages.front());
  ExecModal(*FWindow);
}

void TConvertWizard::RunSession(const std::string& fileName) {
  TLog::Global().Info("Load session file: " + fileName);
  FConfiguration->LoadSession(fileName);
  ShowLoadedSession();
}

// --- the three wizards ---------------------------------------------------------------------

T1To1Wizard::T1To1Wizard(const std::string& convertType)
    : TConvertWizard(TConvertTypeOptions::CreateFromConvertType(convertType)) {
  // Build runs here, not in the base constructor, so its virtual calls reach this class's
  // overrides.
  Build();
}

void T1To1Wizard::FillStepNames(std::vector<TWizardStep>& steps) {
  steps = {{"Source", "Open Source"},
           {"Target", "Set Target"},
           {"Summary", "Summary"},
           {"Convert", "Convert Data"}};
}

TNTo1Wizard::TNTo1Wizard()
    : TConvertWizard(TConvertTypeOptions::CreateFromConvertType("TableSetToTable")) {
  Build();
}

void TNTo1Wizard::FillStepNames(std::vector<TWizardStep>& steps) {
  steps = {{"Open Source", "Open Source Set"},
           {"Target", "Set Target"},
           {"Summary", "Summary"},
           {"Convert", "Convert Data"}};
}

void TNTo1Wizard::AfterSessionCreated() {
  // All sources of N-to-1 write into one shared target.
  FSession->DestSetOptions()->Dest().IsSharedTarget = true;
}

// Source sets use the Next that stores the view, selects item 0 and commits.
void TNTo1Wizard::SourcePageNext() { SourceSetPageNext(); }

TNToNWizard::TNToNWizard()
    : TConvertWizard(TConvertTypeOptions::CreateFromConvertType("TableSetToTableSet")) {
  Build();
}

void TNToNWizard::CreateItemMapPage() {
  // Added during Build between the destination and summary pages, and its Next is guarded like the
  // others.
  FItemMapPage = new TItemMapDlg;
  AddPage(FItemMapPage);
  FItemMapPage->OnNext = [this] { Guarded(FItemMapPage, [this] { ItemMapPageNext(); }); };
}

void TNToNWizard::FillStepNames(std::vector<TWizardStep>& steps) {
  steps = {{"Open Source", "Open Source Set"},
           {"Target", "Set Target Set"},
           {"Map", "Map Items"},
           {"Summary", "Summary"},
           {"Convert", "Convert Data"}};
}

void TNToNWizard::BindPages() {
  // The destination is a schema, the table map has its page, and fields are mapped per table.
  TConvertUIPackage& p = *FPackage;
  // Set before the base BindPages, whose null checks then keep these. SourceArea, RowsSelect and
  // Misc are always replaced there.
  p.DestArea = std::make_unique<TSchemaContainUIPackage>();
  p.ItemMap = std::make_unique<TItemMapUIPackage>();
  p.FieldMap = std::make_unique<TPartUIPackage>();
  p.Preview = std::make_unique<TPartUIPackage>();
  TConvertWizard::BindPages();
}

void TNToNWizard::AfterPackageCreated() {
  // Safe here because Build creates every page before this hook runs.
  FConversionPage->findChild<QPushButton*>("btnView")->setText("View Last");
}

void TNToNWizard::SourcePageNext() { SourceSetPageNext(); }

// The destination step leads to the item map page instead of the summary.
void TNToNWizard::DestPageNext() {
  if (!FConfiguration->DestSet().Validate()) return;
  if (!FConfiguration->FieldMap().Validate()) return;
  FConfiguration->FieldMap().Commit();
  ShowPage(FItemMapPage);
}

void TNToNWizard::ItemMapPageNext() {
  if (!FConfiguration->ItemMap().Validate()) return;
  FConfiguration->ItemMap().Commit();
  ShowSummary();
}

// --- running from the main window ----------------------------------------------------------

std::unique_ptr<TConvertWizard> NewConvertWizard(const std::string& convertType) {
  // Only these four kinds are known; any other kind throws.
  if (convertType == "TableToTable" || convertType == "QueryToTable")
    return std::make_unique<T1To1Wizard>(convertType);
  if (convertType == "TableSetToTable") return std::make_unique<TNTo1Wizard>();
  if (convertType == "TableSetToTableSet") return std::make_unique<TNToNWizard>();
  throw EQuillmoorError("Unknown session kind: " + convertType);
}

void RunConvertWizard(QWidget* owner, const TSessionKind& kind, const std::string& sessionFile) {
  std::unique_ptr<TConvertWizard> wizard = NewConvertWizard(kind.ConvertType);
  // No file name starts a new session; a name loads that file.
  if (sessionFile.empty())
    wizard->RunNew();
  else
    wizard->RunSession(sessionFile);
  // The wizard's modal run has ended by now, so the owner is raised and activated again.
  if (owner != nullptr) {
    owner->raise();
    owner->activateWindow();
  }
}

// The main window's wizard command runs RunConvertWizard.
void InstallWizards() { SessionCommands().RunWizard = RunConvertWizard; }
