// The name of the item a thread works on, put in front of every log line the thread writes while
// several items run at once ("[dbo.Orders] "), so that interleaved lines still say whose they
// are. A thread without one (every sequential run) writes its lines unchanged.
#pragma once

#include <string>

// The calling thread's prefix ("" for none).
const std::string& ItemLinePrefix();
void SetItemLinePrefix(const std::string& prefix);

// The text with the thread's prefix in front of it and in front of every line inside it.
std::string PrefixItemLines(const std::string& text);

// Sets the calling thread's prefix for its lifetime and puts the previous one back after it.
class TItemLinePrefixScope {
 public:
  explicit TItemLinePrefixScope(const std::string& prefix);
  ~TItemLinePrefixScope();
  TItemLinePrefixScope(const TItemLinePrefixScope&) = delete;
  TItemLinePrefixScope& operator=(const TItemLinePrefixScope&) = delete;

 private:
  std::string FPrevious;
};
