// "View Data": the rows of a query on one database in a grid with a navigator, read 50 at a time
// and never all at once, with the number of records when the dictionary allows counting. The
// mapping pages of the wizards show a table's data with it.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QLabel;
class TDBNavigator;
class TDBObjectFactory;
class TPanDBGrid;
class TQueryTableModel;
class TUniConnection;
class TUniQuery;

class TViewDataForm : public QDialog {
 public:
  explicit TViewDataForm(QWidget* parent = nullptr);
  ~TViewDataForm() override;

  // Opens the statement on a connection of the window's own (with the factory's logon).
  // A failing statement raises; a failing count only switches the count off.
  void Open(TDBObjectFactory& factory, const std::string& sql);
  QString RecordsText() const;
  TQueryTableModel* Model() const { return FModel.get(); }

 private:
  std::unique_ptr<TUniConnection> FConnection;
  std::unique_ptr<TUniQuery> FQuery;
  std::unique_ptr<TQueryTableModel> FModel;
  TPanDBGrid* FGrid;
  TDBNavigator* FNavigator;
  QLabel* FRecords;
};
