// Moving through and editing the result grid's records.
#include "ui/UDBNavigator.h"

#include <QStyle>

#include "ui/UPanDBGrid.h"
#include "ui/UQueryTableModel.h"
#include "ui/UUserInteraction.h"

TDBNavigator::TDBNavigator(TPanDBGrid* grid, QWidget* parent) : QToolBar(parent), FGrid(grid) {
  setObjectName("dbnvgr1");
  setIconSize(QSize(16, 16));
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Each button's command runs inside a handler that shows any exception in an error box and then
  // always refreshes the button states, whether or not the command succeeded.
  auto add = [this](const char* name, QStyle::StandardPixmap icon, const char* hint,
                    void (TDBNavigator::*command)()) {
    QAction* action = addAction(style()->standardIcon(icon), hint);
    action->setObjectName(name);
    action->setToolTip(hint);
    connect(action, &QAction::triggered, this, [this, command] {
      try {
        (this->*command)();
      } catch (const std::exception& e) {
        ShowError(this, e.what());
      }
      UpdateButtons();
    });
    return action;
  };
  nbFirst = add("nbFirst", QStyle::SP_MediaSkipBackward, "First record", &TDBNavigator::First);
  nbPrior = add("nbPrior", QStyle::SP_MediaSeekBackward, "Prior record", &TDBNavigator::Prior);
  nbNext = add("nbNext", QStyle::SP_MediaSeekForward, "Next record", &TDBNavigator::Next);
  nbLast = add("nbLast", QStyle::SP_MediaSkipForward, "Last record", &TDBNavigator::Last);
  nbInsert =
      add("nbInsert", QStyle::SP_FileDialogNewFolder, "Insert record", &TDBNavigator::Insert);
  nbDelete = add("nbDelete", QStyle::SP_TrashIcon, "Delete record", &TDBNavigator::Delete);
  nbEdit = add("nbEdit", QStyle::SP_FileDialogDetailedView, "Edit record", &TDBNavigator::Edit);
  nbPost = add("nbPost", QStyle::SP_DialogApplyButton, "Post edit", &TDBNavigator::Post);
  nbCancel = add("nbCancel", QStyle::SP_DialogCancelButton, "Cancel edit", &TDBNavigator::Cancel);
  nbRefresh = add("nbRefresh", QStyle::SP_BrowserReload, "Refresh data", &TDBNavigator::Refresh);
  // With no model or no columns, every button starts disabled.
  UpdateButtons();
}

void TDBNavigator::MoveTo(int row) {
  TQueryTableModel* model = FGrid->QueryModel();
  // An empty result has nothing to move to. Otherwise the row is clamped: Prior on row 0 asks for
  // -1 and stays on 0, and a row past the end becomes the last one.
  if (model == nullptr || model->rowCount() == 0) return;
  row = std::clamp(row, 0, model->rowCount() - 1);
  // Keeps the current column, or column 0 when no column is current (-1).
  int column = std::max(0, FGrid->CurrentColumn());
  FGrid->setCurrentIndex(model->index(row, column));
  FGrid->scrollTo(model->index(row, column));
}

void TDBNavigator::First() { MoveTo(0); }

void TDBNavigator::Prior() { MoveTo(FGrid->CurrentRow() - 1); }

void TDBNavigator::Next() {
  TQueryTableModel* model = FGrid->QueryModel();
  if (model == nullptr) return;
  int next = FGrid->CurrentRow() + 1;
  // At the end of the rows read so far, one more batch is fetched first so Next can step past it;
  // with nothing left to fetch, the clamp keeps the last row.
  if (next >= model->rowCount() && model->canFetchMore()) model->fetchMore();
  MoveTo(next);
}

void TDBNavigator::Last() {
  TQueryTableModel* model = FGrid->QueryModel();
  if (model == nullptr) return;
  MoveTo(model->rowCount() - 1);
}

void TDBNavigator::Insert() {
  TQueryTableModel* model = FGrid->QueryModel();
  if (model == nullptr || model->columnCount() == 0) return;
  // Inserts at the current row, or at row 0 when none is current; the index the model returns
  // becomes the current row.
  int row = model->Insert(std::max(0, FGrid->CurrentRow()));
  MoveTo(row);
}

void TDBNavigator::Delete() {
  TQueryTableModel* model = FGrid->QueryModel();
  if (model == nullptr || FGrid->CurrentRow() < 0) return;
  // Nothing is deleted unless the user confirms.
  if (!Confirm(this, "Delete record?")) return;
  int row = FGrid->CurrentRow();
  model->Delete(row);
  // Moves to the same index after the delete, clamped when it was the last row.
  MoveTo(row);
}

void TDBNavigator::Edit() {
  TQueryTableModel* model = FGrid->QueryModel();
  if (model == nullptr || FGrid->CurrentRow() < 0) return;
  model->Edit(FGrid->CurrentRow());
}

void TDBNavigator::Post() {
  TQueryTableModel* model = FGrid->QueryModel();
  if (model == nullptr) return;
  // Values still open in the grid's editors are committed before the model posts; OnPost runs only
  // if Post did not throw.
  FGrid->CommitEdits();
  model->Post();
  if (OnPost) OnPost();
}

void TDBNavigator::Cancel() {
  if (TQueryTableModel* model = FGrid->QueryModel()) model->Cancel();
}

void TDBNavigator::Refresh() {
  // Refresh does nothing itself; without an OnRefresh handler the button has no effect.
  if (OnRefresh) OnRefresh();
}

void TDBNavigator::UpdateButtons() {
  TQueryTableModel* model = FGrid->QueryModel();
  bool open = model != nullptr && model->columnCount() > 0;
  // A negative EditingRow means no row is being edited. While one is, moving, editing, deleting
  // and inserting are off until Post or Cancel, and Post stays enabled whenever a result is open.
  bool editing = open && model->EditingRow() >= 0;
  bool any = open && model->rowCount() > 0;
  for (QAction* action : {nbFirst, nbPrior, nbNext, nbLast, nbDelete, nbEdit})
    action->setEnabled(any && !editing);
  nbInsert->setEnabled(open && !editing);
  nbPost->setEnabled(open);
  nbCancel->setEnabled(editing);
  nbRefresh->setEnabled(open);
}
