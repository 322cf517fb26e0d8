// Child windows with tabs.
#include "ui/UMDIPager.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QWidget>

#include "logging/ULogger.h"
#include "ui/URenameTabDlg.h"
#include "ui/UUserInteraction.h"

namespace {
constexpr const char* SupportAddress = "support@quillmoor.example";
}

// FSyncing is set whenever the pager itself moves the current tab or the active window, so the tab
// and area handlers below do not answer each other's changes in a loop.
TMDIPager::TMDIPager(QTabBar* tabs, QMdiArea* area, QObject* parent)
    : QObject(parent), FTabs(tabs), FArea(area) {
  // The strip stays hidden until the first child opens.
  FTabs->setVisible(false);
  FTabs->setContextMenuPolicy(Qt::CustomContextMenu);
  FTabMenu = new QMenu(FTabs);
  FTabMenu->setObjectName("pmTab");
  QAction* close = FTabMenu->addAction("&Close");
  close->setObjectName("actCloseTab");
  QAction* rename = FTabMenu->addAction("&Rename");
  rename->setObjectName("actRenameTab");
  connect(close, &QAction::triggered, this, [this] { CloseTab(FTabs->currentIndex()); });
  connect(rename, &QAction::triggered, this, [this] { RenameTab(FTabs->currentIndex()); });
  connect(FTabs, &QTabBar::currentChanged, this, [this](int index) {
    if (!FSyncing) ActivateTab(index);
  });
  // A right-click makes the clicked tab current first, because Close and Rename act on the current
  // index; a click beside the tabs uses the current tab, and with no tabs no menu opens.
  connect(FTabs, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    int index = FTabs->tabAt(pos);
    if (index < 0) index = FTabs->currentIndex();
    if (index < 0) return;
    FTabs->setCurrentIndex(index);
    FTabMenu->popup(FTabs->mapToGlobal(pos));
  });
  connect(FArea, &QMdiArea::subWindowActivated, this,
          [this](QMdiSubWindow* window) { ChildActivated(window); });
}

// If create throws, the error is logged and shown, and no window or tab is added.
QMdiSubWindow* TMDIPager::OpenChild(const std::function<QWidget*()>& create,
                                    const QString& caption) {
  QWidget* content = nullptr;
  try {
    content = create();
  } catch (const std::exception& e) {
    TLog::Global().Error(e.what());
    UserInteraction().Message(
        FArea, TMessageKind::Error, "System Error",
        QString("The window could not be opened:\n%1\n\nPlease report this failure to %2.")
            .arg(QString::fromStdString(e.what()), SupportAddress));
    return nullptr;
  }
  // Ids start at 1 and only ever grow, so a tab's data names one window even after other children
  // have closed.
  int id = FNextId++;
  QMdiSubWindow* window = FArea->addSubWindow(content);
  // With delete-on-close, closing the window destroys it, and the destroyed signal below then
  // removes its map entry and tab.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(caption);
  FChildren[id] = window;
  connect(window, &QObject::destroyed, this, [this, id] { ChildDestroyed(id); });
  // The flag keeps currentChanged from calling ActivateTab while the new window is not yet shown.
  FSyncing = true;
  int index = FTabs->addTab(caption);
  FTabs->setTabData(index, id);
  FTabs->setCurrentIndex(index);
  FSyncing = false;
  FTabs->setVisible(true);
  window->showMaximized();
  FArea->setActiveSubWindow(window);
  return window;
}

int TMDIPager::Count() const { return FTabs->count(); }

int TMDIPager::CurrentIndex() const { return FTabs->currentIndex(); }

QString TMDIPager::Caption(int index) const { return FTabs->tabText(index); }

// nullptr for an index outside the strip, and for an id whose window is gone, since QPointer turns
// null when its window is destroyed.
QMdiSubWindow* TMDIPager::Child(int index) const {
  if (index < 0 || index >= FTabs->count()) return nullptr;
  auto found = FChildren.find(FTabs->tabData(index).toInt());
  return found == FChildren.end() ? nullptr : found->second.data();
}

int TMDIPager::IndexOfId(int id) const {
  for (int i = 0; i < FTabs->count(); ++i)
    if (FTabs->tabData(i).toInt() == id) return i;
  return -1;
}

void TMDIPager::ActivateTab(int index) {
  QMdiSubWindow* window = Child(index);
  if (window == nullptr) return;
  FSyncing = true;
  FTabs->setCurrentIndex(index);
  FArea->setActiveSubWindow(window);
  window->raise();
  FSyncing = false;
}

// Mirrors activation in the area onto the tab strip, unless the pager itself caused it.
void TMDIPager::ChildActivated(QMdiSubWindow* window) {
  if (window == nullptr || FSyncing) return;
  for (const auto& [id, child] : FChildren)
    if (child == window) {
      FSyncing = true;
      FTabs->setCurrentIndex(IndexOfId(id));
      FSyncing = false;
    }
}

void TMDIPager::CloseTab(int index) {
  if (QMdiSubWindow* window = Child(index)) window->close();
}

void TMDIPager::RenameTab(int index) {
  if (index < 0 || index >= FTabs->count()) return;
  TRenameTabDlg dialog(FTabs->tabText(index), FTabs->window());
  if (ExecModal(dialog) != QDialog::Accepted) return;
  // Only whitespace counts as blank: "  " keeps the old name, while " Orders " is set as typed.
  if (dialog.NewName().trimmed().isEmpty()) return;
  SetCaption(index, dialog.NewName());
}

void TMDIPager::SetCaption(int index, const QString& caption) {
  FTabs->setTabText(index, caption);
  if (QMdiSubWindow* window = Child(index)) window->setWindowTitle(caption);
}

void TMDIPager::CloseAll() {
  // Working from the last index down keeps the lower indexes valid even if a close removes its tab
  // at once.
  for (int i = FTabs->count() - 1; i >= 0; --i) CloseTab(i);
}

void TMDIPager::ChildDestroyed(int id) {
  // Erased before the tab goes, so Child() no longer finds this id while the strip is being
  // changed.
  FChildren.erase(id);
  int index = IndexOfId(id);
  if (index < 0) return;
  FSyncing = true;
  FTabs->removeTab(index);
  FSyncing = false;
  if (FTabs->count() == 0) {
    FTabs->setVisible(false);
    return;
  }
  // The tab before the closed one comes to the front; the last one when the first was closed.
  ActivateTab(index > 0 ? index - 1 : FTabs->count() - 1);
}
