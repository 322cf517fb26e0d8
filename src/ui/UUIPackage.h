// UI packages of the wizard pages: each knows the named controls of one part of a page and finds
// them by name when bound to the page window. A required control that is missing is a build error
// of the window and raises "Can not find '<control>' in '<window>'".
#pragma once

#include <QWidget>
#include <string>

[[noreturn]] void RaiseMissingControl(const std::string& control, const std::string& window);

class TUIPackage {
 public:
  virtual ~TUIPackage() = default;
  // Looks the controls up on the page window.
  virtual void Bind(QWidget* page) = 0;

  QWidget* Page = nullptr;  // not owned

 protected:
  template <typename T>
  static T* Require(QWidget* page, const char* name) {
    T* control = page->findChild<T*>(name);
    if (control == nullptr) RaiseMissingControl(name, page->objectName().toStdString());
    return control;
  }
  template <typename T>
  static T* Optional(QWidget* page, const char* name) {
    return page->findChild<T*>(name);
  }
};

// The package of one page part; as it is, it stands for a part that a session shape lacks.
class TPartUIPackage : public TUIPackage {
 public:
  void Bind(QWidget* page) override { Page = page; }
};
