// The navigator over a result grid: first, prior, next, last, insert, delete, edit, post, cancel
// and refresh for the current record.
#pragma once

#include <QToolBar>
#include <functional>

class TPanDBGrid;

class TDBNavigator : public QToolBar {
 public:
  TDBNavigator(TPanDBGrid* grid, QWidget* parent = nullptr);

  // Post writes the record and the cached changes; Refresh runs the statement again. The window
  // that owns the grid provides both.
  std::function<void()> OnPost;
  std::function<void()> OnRefresh;

  void First();
  void Prior();
  void Next();
  // The last record read so far: the grid reads on as the user scrolls, never the whole result.
  void Last();
  void Insert();
  void Delete();
  void Edit();
  void Post();
  void Cancel();
  void Refresh();
  // Enables the buttons for the grid's state.
  void UpdateButtons();

 private:
  void MoveTo(int row);

  TPanDBGrid* FGrid;
  QAction* nbFirst;
  QAction* nbPrior;
  QAction* nbNext;
  QAction* nbLast;
  QAction* nbInsert;
  QAction* nbDelete;
  QAction* nbEdit;
  QAction* nbPost;
  QAction* nbCancel;
  QAction* nbRefresh;
};
