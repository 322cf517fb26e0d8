// The view-data window.
#include "ui/UViewDataForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dac/UUniConnection.h"
#include "dac/UUniQuery.h"
#include "database/UDBDictionary.h"
#include "database/UDBObjectFactory.h"
#include "ui/UDBNavigator.h"
#include "ui/UPanDBGrid.h"
#include "ui/UQueryConnection.h"
#include "ui/UQueryTableModel.h"

namespace {
// The width limit handed to FitColumns, so one wide value does not stretch its column past it.
constexpr int MaxColumnWidth = 200;
}

// The form owns the query and the model; the grid, navigator and label are Qt children of the
// dialog.
TViewDataForm::TViewDataForm(QWidget* parent)
    : QDialog(parent),
      FQuery(std::make_unique<TUniQuery>()),
      FModel(std::make_unique<TQueryTableModel>()) {
  setObjectName("ViewDataForm");
  setWindowTitle("View Data");
  FGrid = new TPanDBGrid(this);
  FGrid->setObjectName("grdData");
  FGrid->SetQueryModel(FModel.get());
  FNavigator = new TDBNavigator(FGrid, this);
  FNavigator->setObjectName("dbnvgrData");
  FRecords = new QLabel(this);
  FRecords->setObjectName("lblRecords");
  auto* close = new QPushButton("Close", this);
  close->setObjectName("btnClose");
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(FRecords);
  bottom->addStretch(1);
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FNavigator);
  layout->addWidget(FGrid, 1);
  layout->addLayout(bottom);
  resize(800, 500);
}

// The unique_ptr members are destroyed before the QDialog base deletes the grid, so the grid is
// detached from the model, and the model from the query, before either goes away; the query closes
// and lets go of the connection before FConnection is freed.
TViewDataForm::~TViewDataForm() {
  FGrid->setModel(nullptr);
  FModel->SetQuery(nullptr);
  FQuery->Close();
  FQuery->SetConnection(nullptr);
}

void TViewDataForm::Open(TDBObjectFactory& factory, const std::string& sql) {
  // The model lets go of the query and the query closes before FConnection is replaced, since the
  // assignment destroys the old connection.
  FModel->SetQuery(nullptr);
  FQuery->Close();
  FConnection = NewConnectionLike(factory.GetConnection());
  FQuery->SetConnection(FConnection.get());
  // The statement runs without parameter checking, forward only, fetched in blocks of FetchBlock
  // rows rather than all at once.
  FQuery->SetParamCheck(false);
  FQuery->SpecificOptions().SetValue("FetchAll", "False");
  FQuery->SetUniDirectional(true);
  FQuery->SetFetchRows(TQueryTableModel::FetchBlock);
  FQuery->SetSQL(sql);
  // The record count is asked for only when the dictionary says this statement can be counted.
  bool counting = factory.GetDBDictionary().CanCountRecords(sql);
  FQuery->Options.QueryRecCount = counting;
  // A failing statement raises from here, leaving the model detached and the label as it was.
  FQuery->Open();
  FRecords->clear();
  if (counting) {
    try {
      FRecords->setText(QString::number(FQuery->RecordCount()) + " Records");
    } catch (const std::exception&) {
      // A failing count leaves the label empty; the rows are still shown.
      FQuery->Options.QueryRecCount = false;  // on any error the count is switched off
    }
  }
  // The model is attached only after the query is open, then the columns are fitted and the
  // navigator buttons follow the new query.
  FModel->SetQuery(FQuery.get());
  FGrid->FitColumns(MaxColumnWidth);
  FNavigator->UpdateButtons();
}

QString TViewDataForm::RecordsText() const { return FRecords->text(); }
