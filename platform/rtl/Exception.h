// The exception classes of the platform layer: every failure the user or a
// caller must see is one of these, carrying its message text.
#pragma once

#include <exception>
#include <string>

namespace bravel::rtl {

// Root of all exceptions raised by the system. The message is the text shown
// to the user, exactly as worded.
class Exception : public std::exception {
public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}

  const std::string &Message() const noexcept { return FMessage; }
  void SetMessage(std::string message) { FMessage = std::move(message); }
  const char *what() const noexcept override { return FMessage.c_str(); }

private:
  std::string FMessage;
};

#define BRAVEL_DECLARE_EXCEPTION(Name, Base)                                   \
  class Name : public Base {                                                   \
  public:                                                                      \
    using Base::Base;                                                          \
  }

BRAVEL_DECLARE_EXCEPTION(EListError, Exception);
BRAVEL_DECLARE_EXCEPTION(EStringListError, Exception);
BRAVEL_DECLARE_EXCEPTION(EStreamError, Exception);
BRAVEL_DECLARE_EXCEPTION(EReadError, EStreamError);
BRAVEL_DECLARE_EXCEPTION(EWriteError, EStreamError);
BRAVEL_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
BRAVEL_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
BRAVEL_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
BRAVEL_DECLARE_EXCEPTION(EConvertError, Exception);
BRAVEL_DECLARE_EXCEPTION(EOutOfMemory, Exception);
BRAVEL_DECLARE_EXCEPTION(EInvalidOperation, Exception);
BRAVEL_DECLARE_EXCEPTION(EComponentError, Exception);
BRAVEL_DECLARE_EXCEPTION(EInOutError, Exception);

} // namespace bravel::rtl
