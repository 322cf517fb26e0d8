// The summary page controllers.
#include "ui/USummaryControllers.h"

#include <fcntl.h>
#include <unistd.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <cerrno>
#include <cmath>

#include "platform/UStrings.h"
#include "platform/UTextFile.h"
#include "platform/UUserFolders.h"
#include "sessions/UConvertMiscOptions.h"
#include "sessions/UConvertRowsSelectOptions.h"
#include "sessions/UDestOptions.h"
#include "sessions/USourceOptions.h"
#include "ui/UQString.h"
#include "ui/UUserInteraction.h"
#include "ui/UWizardGrids.h"

void TConvertRowsSelectUIPackage::Bind(QWidget* page) {
  Page = page;
  ConvertRows = Require<QComboBox>(page, "cbbConvertRows");
  Rows = Require<QSpinBox>(page, "edtConvertRows");
  SkipRows = Require<QSpinBox>(page, "edtSkipRows");
  SkipRowsLabel = Require<QLabel>(page, "lblSkipRows");
}

void TConvertMiscUIPackage::Bind(QWidget* page) {
  Page = page;
  ErrorsToAllow = Require<QSpinBox>(page, "edtErrorsToAllow");
  LogFile = Require<QLineEdit>(page, "edtLogFile");
  // These two controls may be missing from the page; every use below checks them for null.
  ChooseLogFile = Optional<QToolButton>(page, "btnLogFile");
  Verify = Optional<QCheckBox>(page, "chkVerify");
}

void TGridPreviewUIPackage::Bind(QWidget* page) {
  Page = page;
  Preview = Require<QTableWidget>(page, "grdPreview");
}

// --- rows ----------------------------------------------------------------------------------

void TConvertRowsSelectController::ShowPartControls(bool shown) {
  // Row count, rows to skip and the skip label are shown and hidden together.
  UI().Rows->setVisible(shown);
  UI().SkipRows->setVisible(shown);
  UI().SkipRowsLabel->setVisible(shown);
}

void TConvertRowsSelectController::Reset() {
  // The first entry of the combo box hides the part controls.
  UI().ConvertRows->setCurrentIndex(0);
  ShowPartControls(false);
}

void TConvertRowsSelectController::CreateView() {
  TDataConvertController::CreateView();
  TConvertRowsSelectUIPackage& ui = UI();
  View->RegisterEvent(ui.ConvertRows, "OnChange");
  View->RegisterEvent(ui.Rows, "OnChange");
  View->RegisterEvent(ui.SkipRows, "OnChange");
  // Reset runs before the signals are connected, so its setCurrentIndex(0) does not report a
  // change to the view.
  Reset();
  QObject::connect(ui.ConvertRows, &QComboBox::currentIndexChanged, ui.Page, [this](int index) {
    // Any entry after the first shows the part controls.
    ShowPartControls(index > 0);
    View->Changed();
  });
  QObject::connect(ui.Rows, &QSpinBox::valueChanged, ui.Page, [this] { View->Changed(); });
  QObject::connect(ui.SkipRows, &QSpinBox::valueChanged, ui.Page, [this] { View->Changed(); });
}

void TConvertRowsSelectController::StoreModel() {
  auto& options = static_cast<TConvertRowsSelectOptions&>(*Model);
  options.LoadRowsType = UI().ConvertRows->currentText().toStdString();
  // The row count is kept only when the type is not exactly "All", which stores 0; skip rows are
  // stored even while hidden.
  options.LoadRows = options.LoadRowsType != "All" ? UI().Rows->value() : 0;
  options.SkipRows = UI().SkipRows->value();
}

void TConvertRowsSelectController::ShowModel() {
  auto& options = static_cast<TConvertRowsSelectOptions&>(*Model);
  // Reset first, so a type that findText does not find (MatchFixedString compares without case)
  // leaves the first entry selected.
  Reset();
  int index = UI().ConvertRows->findText(Q(options.LoadRowsType), Qt::MatchFixedString);
  if (index >= 0) UI().ConvertRows->setCurrentIndex(index);
  // The part controls are shown for the type "part" whatever index was found.
  if (SameText(options.LoadRowsType, "part")) ShowPartControls(true);
  UI().Rows->setValue(options.LoadRows);
  UI().SkipRows->setValue(options.SkipRows);
}

// --- error limit and log file --------------------------------------------------------------

std::string TConvertMiscController::DefaultLogFile() {
  // The folder under the user's application data is created if missing; the file is named by
  // today's date in yyyyMMdd form, so runs on the same day share one log.
  std::string folder = UserAppDataFolder() + "/Quillmoor";
  ForceFolder(folder);
  return folder + "/" + QDate::currentDate().toString("yyyyMMdd").toStdString() + ".log";
}

bool TConvertMiscController::CheckLogFile(const std::string& fileName, std::string& message) {
  // Opened for appending and closed again: an existing file keeps every byte it holds, a new one
  // is created empty.
  int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  // errno is read straight after the failed open, before any other call can change it.
  message = "Can not create log file \"" + fileName + "\": " + SystemErrorText(errno) +
            ", please select another file.";
  return false;
}

void TConvertMiscController::SetLogFile(const std::string& fileName) {
  std::string message;
  // An empty name skips the check and leaves the field empty.
  if (!fileName.empty() && !CheckLogFile(fileName, message)) {
    ShowMessage(UI().Page, message);
    // A name that cannot be opened is reported and cleared, so it never stays in the field.
    UI().LogFile->clear();
    return;
  }
  UI().LogFile->setText(Q(fileName));
}

void TConvertMiscController::CreateView() {
  TDataConvertController::CreateView();
  TConvertMiscUIPackage& ui = UI();
  // Read-only, so the log file is set only through the chooser or from the model.
  ui.LogFile->setReadOnly(true);
  View->RegisterEvent(ui.ErrorsToAllow, "OnChange");
  View->RegisterEvent(ui.LogFile, "OnChange");
  // Default log file for a new view; ShowModel later replaces it with the model's file.
  ui.LogFile->setText(Q(DefaultLogFile()));
  QObject::connect(ui.ErrorsToAllow, &QSpinBox::valueChanged, ui.Page, [this] { View->Changed(); });
  if (ui.Verify != nullptr) {
    ui.Verify->setChecked(TConvertMiscOptions::VerifyByDefault());
    QObject::connect(ui.Verify, &QCheckBox::toggled, ui.Page, [this] { View->Changed(); });
  }
  if (ui.ChooseLogFile != nullptr)
    QObject::connect(ui.ChooseLogFile, &QToolButton::clicked, ui.Page, [this] {
      QString chosen = UserInteraction().SaveFileName(UI().Page, "Log File (*.log)|*.log", "log");
      // An empty name means the dialog was cancelled; the current file stays.
      if (chosen.isEmpty()) return;
      SetLogFile(chosen.toStdString());
      View->Changed();
    });
}

void TConvertMiscController::StoreModel() {
  auto& options = static_cast<TConvertMiscOptions&>(*Model);
  options.ErrorsToAllow = UI().ErrorsToAllow->value();
  options.LogFile = UI().LogFile->text().toStdString();
  // Without the checkbox, Verify keeps whatever value the options already hold.
  if (UI().Verify != nullptr) options.Verify = UI().Verify->isChecked();
}

void TConvertMiscController::ShowModel() {
  auto& options = static_cast<TConvertMiscOptions&>(*Model);
  UI().ErrorsToAllow->setValue(options.ErrorsToAllow);
  if (UI().Verify != nullptr) UI().Verify->setChecked(options.Verify);
  // Cleared first, so a file that fails the check leaves the field empty rather than showing the
  // previous file.
  UI().LogFile->clear();
  SetLogFile(options.LogFile);
}

// --- preview -------------------------------------------------------------------------------

void TGridPreviewController::SetOptions(TSourceOptions* source, TDestOptions* dest) {
  FSource = source;
  FDest = dest;
  // The source options are the model; the destination options are used only for the column
  // headers.
  SetModel(source);
}

void TGridPreviewController::Reset() {
  QTableWidget& grid = *UI().Preview;
  // clear() removes every item and header text before the grid shrinks to an empty 2x2.
  grid.clear();
  grid.setColumnCount(2);
  grid.setRowCount(2);
  grid.setColumnWidth(1, 64);
}

void TGridPreviewController::RefreshRows() {
  Reset();
  // With no source columns the grid stays the empty 2x2.
  if (FSource == nullptr || FSource->AllColumnNames.empty()) return;
  QTableWidget& grid = *UI().Preview;
  int n = static_cast<int>(FSource->AllColumnNames.size());
  // Column 0 holds row numbers and columns 1..n the source columns, hence the leading "" header.
  grid.setColumnCount(n + 1);
  QStringList headers{""};
  for (const std::string& name : FSource->AllColumnNames) headers << Q(name);
  grid.setHorizontalHeaderLabels(headers);
  for (int c = 1; c <= n; ++c) {
    // Columns are unhidden because RefreshHeaders may have hidden them on an earlier pass.
    grid.setColumnHidden(c, false);
    FitColumnToText(grid, c, headers[c]);
  }
  // At least two rows even when there are fewer sample rows.
  grid.setRowCount(std::max<int>(2, static_cast<int>(FSource->SampleRows.size())));
  grid.setColumnWidth(0, 20);
  for (size_t r = 0; r < FSource->SampleRows.size(); ++r) {
    SetTextCell(grid, static_cast<int>(r), 0, std::to_string(r + 1));
    const auto& row = FSource->SampleRows[r];
    // A row shorter than the column list leaves the remaining cells empty; extra values are
    // ignored.
    for (int c = 0; c < n && c < static_cast<int>(row.size()); ++c) {
      // A null value shows as an empty cell.
      QString text = row[c] ? Q(*row[c]) : QString();
      SetTextCell(grid, static_cast<int>(r), c + 1, text.toStdString());
      FitColumnToText(grid, c + 1, text);
    }
  }
}

void TGridPreviewController::RefreshHeaders() {
  if (FSource == nullptr || FDest == nullptr) return;
  if (FSource->AllColumnNames.empty() || FDest->DestFieldNames.empty()) return;
  QTableWidget& grid = *UI().Preview;
  int n = static_cast<int>(FSource->AllColumnNames.size());
  // Headers are set only once RefreshRows has created the columns.
  if (grid.columnCount() < n + 1) return;
  for (int i = 0; i < n; ++i) {
    QString header;
    // SelectedColumns[k] is the source column of destination field k, and the last match wins.
    // With SelectedColumns {2, 0} and DestFieldNames {"ID", "NAME"}, grid column 1 gets "NAME",
    // column 3 gets "ID", and column 2 is hidden.
    for (size_t k = 0; k < FSource->SelectedColumns.size(); ++k)
      if (FSource->SelectedColumns[k] == i && k < FDest->DestFieldNames.size())
        header = Q(FDest->DestFieldNames[k]);
    // Offset by one because column 0 holds row numbers, whose header is left as it is.
    grid.setHorizontalHeaderItem(i + 1, new QTableWidgetItem(header));
    grid.setColumnHidden(i + 1, header.isEmpty());
    if (!header.isEmpty()) FitColumnToText(grid, i + 1, header);
  }
}

void TGridPreviewController::ShowModel() {
  // Rows go first because RefreshRows rebuilds the grid; headers are laid over it afterwards.
  RefreshRows();
  RefreshHeaders();
}
