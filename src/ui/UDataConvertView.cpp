// Switching the change events of a view's controls off and on.
#include "ui/UDataConvertView.h"

#include <QApplication>
#include <exception>

#include "ui/UUserInteraction.h"

bool TNotifyEventMap::Take(const std::string& key) {
  auto found = FSaved.find(key);
  if (found == FSaved.end()) return false;
  bool blocked = found->second;
  FSaved.erase(found);
  return blocked;
}

void TDataConvertView::RegisterEvent(QObject* control, const std::string& eventName) {
  if (control != nullptr) FEvents.emplace_back(control, eventName);
}

void TDataConvertView::DisableEvents() {
  if (FDepth++ > 0) return;
  for (auto& [control, event] : FEvents) {
    std::string key = control->objectName().toStdString() + "." + event;
    if (!FEventMap.Has(key)) FEventMap.Save(key, control->signalsBlocked());
    control->blockSignals(true);
  }
}

void TDataConvertView::EnableEvents() {
  if (FDepth == 0 || --FDepth > 0) return;
  for (auto& [control, event] : FEvents) {
    std::string key = control->objectName().toStdString() + "." + event;
    control->blockSignals(FEventMap.Take(key));
  }
}

void TDataConvertView::Changed() {
  if (FDepth > 0 || !OnChanged) return;
  // A failing refresh (a database error while reading a sample) is shown; the page stays usable.
  try {
    OnChanged();
  } catch (const std::exception& e) {
    ShowError(QApplication::activeWindow(), e.what());
  }
}
