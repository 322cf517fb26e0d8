// What the wizard tests share: both sides logged on, source tables on the TDS test server and a
// PostgreSQL schema of the test's own (dropped afterwards), a wizard driven page by page inside
// its modal run, and the rows that arrived in PostgreSQL as one text.
#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "dac/UUniConnection.h"
#include "ui/UConvertWizard.h"

class TWizardTest : public TUiAppTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates a source table (dropped at the end) from a column list and VALUES rows.
  std::string SourceTable(const std::string& prefix, const std::string& columns,
                          const std::string& rows);
  void SourceExec(const std::string& sql);
  void TargetExec(const std::string& sql);
  // One text of a query's rows: columns joined with "|", rows with ";", NULL as "<NULL>".
  std::string TargetRows(const std::string& table, const std::string& columns,
                         const std::string& orderBy);
  long long TargetCount(const std::string& table);

  // Runs the wizard; drive does what the user does while its window is shown.
  void Drive(TConvertWizard& wizard, const std::function<void(TWizardWindow&)>& drive);
  void DriveSession(TConvertWizard& wizard, const std::string& file,
                    const std::function<void(TWizardWindow&)>& drive);

  // Page helpers.
  static QWidget* Page(TWizardWindow& window) { return window.CurrentPage(); }
  static std::string PageName(TWizardWindow& window);
  static void Click(TWizardWindow& window, const char* button);
  static void Choose(QWidget& page, const char* combo, const std::string& text);
  // The field-map row of a source column chooses a destination field.
  static void MapField(QWidget& page, const std::string& sourceColumn, const std::string& field);
  // Source-set page: only these tables ticked.
  static void TickOnly(QWidget& page, const std::vector<std::string>& tables);
  std::string LastMessage() const;
  std::string OutputText(TWizardWindow& window);
  void Shot(TWizardWindow& window, const std::string& name);

  std::string Schema;  // the test's PostgreSQL schema
  std::unique_ptr<TUniConnection> SourceAdmin, TargetAdmin;
  std::vector<std::string> SourceTables;
};

// The rows of a source as the SQL Server test data gives them (used by several tests).
extern const char* const PeopleColumns;
extern const char* const PeopleRows;
