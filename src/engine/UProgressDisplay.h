// The small display interface that progress monitors and outputers draw on. The windowed run binds
// these to its progress bars, labels and text box; the command-line run uses none.
#pragma once

#include <cstdint>
#include <string>

class TProgressBarControl {
 public:
  virtual ~TProgressBarControl() = default;
  virtual void SetMax(int max) = 0;
  virtual int Max() const = 0;
  virtual void SetPosition(int position) = 0;
  virtual int Position() const = 0;
  virtual void Repaint() = 0;
};

class TLabelControl {
 public:
  virtual ~TLabelControl() = default;
  virtual void SetText(const std::string& text) = 0;
  virtual std::string Text() const = 0;
  virtual void SetHint(const std::string& hint) = 0;
  virtual void SetTextColor(uint32_t rgb) = 0;
  virtual void Repaint() = 0;
};

class TTextViewControl {
 public:
  virtual ~TTextViewControl() = default;
  virtual void AppendLine(const std::string& line) = 0;
  virtual void Clear() = 0;
};

constexpr uint32_t ColorBlue = 0x0000FF;
