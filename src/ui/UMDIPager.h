// The child windows of the main window: each lives maximised in the child-window area with one
// tab in the tab strip above it. Tabs and windows find each other by a number given to the window
// when it opens; the strip is hidden while there is no child.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QWidget;

class TMDIPager : public QObject {
 public:
  TMDIPager(QTabBar* tabs, QMdiArea* area, QObject* parent = nullptr);

  // Creates the window's content, puts it maximised into the area and adds its tab; nullptr when
  // creating failed (the "System Error" box then said so).
  QMdiSubWindow* OpenChild(const std::function<QWidget*()>& create, const QString& caption);
  int Count() const;
  int CurrentIndex() const;
  QString Caption(int index) const;
  QMdiSubWindow* Child(int index) const;
  // Brings the tab's child to the front.
  void ActivateTab(int index);
  void CloseTab(int index);
  // "Rename Tab Name"; a blank new name keeps the old one.
  void RenameTab(int index);
  void SetCaption(int index, const QString& caption);
  // Closes every child, from the last to the first.
  void CloseAll();
  QMenu* TabMenu() const { return FTabMenu; }

 private:
  int IndexOfId(int id) const;
  void ChildDestroyed(int id);
  void ChildActivated(QMdiSubWindow* window);

  QTabBar* FTabs;
  QMdiArea* FArea;
  QMenu* FTabMenu;
  std::map<int, QPointer<QMdiSubWindow>> FChildren;
  int FNextId = 1;
  bool FSyncing = false;
};
