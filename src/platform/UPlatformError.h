// The exception types every layer raises: failures carry a message text for the user and the log.
#pragma once

#include <stdexcept>
#include <string>

// A failure with a user-readable message (the program's general exception).
class EQuillmoorError : public std::runtime_error {
 public:
  explicit EQuillmoorError(const std::string& message) : std::runtime_error(message) {}
};

// A silent abort: callers unwind without showing or logging a message.
class EAbort : public EQuillmoorError {
 public:
  EAbort() : EQuillmoorError("Operation aborted") {}
};

// An input/output failure of the file system (message names the file and the system's reason).
class EInOutError : public EQuillmoorError {
 public:
  EInOutError(const std::string& message, int code) : EQuillmoorError(message), Code(code) {}
  int Code;
};

// An object of the wrong class was handed to an operation (a programming error).
class EInvalidCast : public EQuillmoorError {
 public:
  explicit EInvalidCast(const std::string& message) : EQuillmoorError(message) {}
};

// A value that cannot be converted to the type it is meant for (a number, a date); per-record
// callers count it as a failed value rather than a failed conversion.
class EConvertError : public EQuillmoorError {
 public:
  explicit EConvertError(const std::string& message) : EQuillmoorError(message) {}
};
