// A SQL Server error as the client sees it: number, severity class, state and message text.
#pragma once

#include <stdexcept>
#include <string>

namespace tds {

class SqlError : public std::runtime_error {
 public:
  SqlError(int number, std::string message, int severity = 16, int state = 1)
      : std::runtime_error(message), Number(number), Severity(severity), State(state) {}
  int Number;
  int Severity;
  int State;
};

// A statement stopped by the client's attention (SQLite interrupted it).
constexpr int kInterruptedError = 3617;

// Errors SQL Server raises with fixed texts.
inline SqlError SyntaxError(const std::string& nearText) {
  return SqlError(102, "Incorrect syntax near '" + nearText + "'.", 15, 1);
}
inline SqlError InvalidObject(const std::string& name) {
  return SqlError(208, "Invalid object name '" + name + "'.", 16, 1);
}
inline SqlError InvalidColumn(const std::string& name) {
  return SqlError(207, "Invalid column name '" + name + "'.", 16, 1);
}
inline SqlError NotSupported(const std::string& what) {
  return SqlError(40000, "The TDS test server does not support " + what + ".", 16, 1);
}

}  // namespace tds
