// The view side of a wizard controller: the controls whose change events count as user changes.
// While the program fills the controls the events are switched off, so that filling never looks
// like a user's edit; the saved switch states live in a map keyed "<control>.<event>".
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TNotifyEventMap {
 public:
  void Save(const std::string& key, bool blocked) { FSaved[key] = blocked; }
  bool Has(const std::string& key) const { return FSaved.count(key) > 0; }
  bool Take(const std::string& key);

 private:
  std::map<std::string, bool> FSaved;
};

class TDataConvertView {
 public:
  virtual ~TDataConvertView() = default;

  // The control's signals are switched with its other events (Qt blocks a sender as a whole).
  void RegisterEvent(QObject* control, const std::string& eventName);
  void DisableEvents();
  void EnableEvents();
  bool EventsDisabled() const { return FDepth > 0; }
  // The user changed something: tells the controller.
  void Changed();
  virtual bool ValidateView() { return true; }

  std::function<void()> OnChanged;

 private:
  std::vector<std::pair<QObject*, std::string>> FEvents;
  TNotifyEventMap FEventMap;
  int FDepth = 0;
};

// Switches a view's events off for the lifetime of the guard.
class TEventsOff {
 public:
  explicit TEventsOff(TDataConvertView* view) : FView(view) {
    if (FView) FView->DisableEvents();
  }
  ~TEventsOff() {
    if (FView) FView->EnableEvents();
  }
  TEventsOff(const TEventsOff&) = delete;
  TEventsOff& operator=(const TEventsOff&) = delete;

 private:
  TDataConvertView* FView;
};
