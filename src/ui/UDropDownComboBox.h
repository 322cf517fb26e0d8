// A combo box that tells its owner when its list is about to drop down (by mouse or keyboard), so
// that the list can be filled just in time.
#pragma once

#include <QComboBox>
#include <functional>

class TDropDownComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

  std::function<void()> BeforeDropDown;

  void showPopup() override {
    if (BeforeDropDown) BeforeDropDown();
    QComboBox::showPopup();
  }
};
