// SPDX-License-Identifier: MIT
// The error family of the platform layer.
//
// Every error the system raises is an Exception: it carries the bare class name a user sees
// ("EConvertError"), a message made from the message table, and optionally the error that was
// being handled when it was raised (its inner exception).
//
// Memory that runs out is the error EOutOfMemory "Out of memory" everywhere in the libraries:
// what their operations allocate is never seen by a caller as std::bad_alloc.
#pragma once

#include <exception>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include <quorlin/rtl/Export.h>
#include <quorlin/rtl/RtlConsts.h>

namespace quorlin {

class QUORLIN_API Exception : public std::exception {
 public:
  explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
  // A fixed message, such as one of the message table. Raises EOutOfMemory when its text
  // cannot be had, so that raising an error never ends in std::bad_alloc.
  explicit Exception(const char* Message);

  // The bare class name, as a user sees it in the error line.
  virtual const char* ClassName() const noexcept { return "Exception"; }
  const std::string& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FMessage.c_str(); }

  // The error that was being handled when this one was raised, or nullptr.
  const Exception* InnerException() const noexcept { return FInnerException.get(); }

  // Makes a copy of the exception currently being handled this one's inner exception. When
  // the copy cannot be made for want of memory, this one keeps no inner exception: the error
  // being raised matters more than its cause, and a handler must not fail for the cause.
  // REQUIRES: called inside a handler whose exception is an Exception; otherwise no-op.
  void CaptureInnerException() noexcept;

  // A copy of this error, of its own class.
  virtual std::shared_ptr<const Exception> Clone() const {
    return std::make_shared<Exception>(*this);
  }

 private:
  std::string FMessage;
  std::shared_ptr<const Exception> FInnerException;
};

// Declares an error class with its displayed class name.
// Name and Base are class names, which cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QUORLIN_EXCEPTION_CLASS(Name, Base)                           \
  class QUORLIN_API Name : public Base {                              \
   public:                                                            \
    using Base::Base;                                                 \
    const char* ClassName() const noexcept override { return #Name; } \
    std::shared_ptr<const Exception> Clone() const override {         \
      return std::make_shared<Name>(*this);                           \
    }                                                                 \
  }
// NOLINTEND(bugprone-macro-parentheses)

QUORLIN_EXCEPTION_CLASS(EConvertError, Exception);     // a text that is no valid number
QUORLIN_EXCEPTION_CLASS(EStringListError, Exception);  // a string list refused an operation
QUORLIN_EXCEPTION_CLASS(EOutOfMemory, Exception);      // an allocation failed
QUORLIN_EXCEPTION_CLASS(EReadError, Exception);        // a stored form could not be read
QUORLIN_EXCEPTION_CLASS(EWriteError, Exception);       // a stored form could not be written

// Runs Allocate and returns what it returns, raising EOutOfMemory "Out of memory" where it
// raises std::bad_alloc, so that the callers of the libraries see one error family. For the
// public operations that allocate in the standard library's containers.
template <class TAllocate>
decltype(auto) OutOfMemoryAsError(TAllocate&& Allocate) {
  try {
    return std::forward<TAllocate>(Allocate)();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(SOutOfMemory);  // the message fits the string itself: no allocation
  }
}

// A failed console read or write; the message is "I/O error %d" with the system's code.
class QUORLIN_API EInOutError : public Exception {
 public:
  explicit EInOutError(int ErrorCode);
  const char* ClassName() const noexcept override { return "EInOutError"; }
  std::shared_ptr<const Exception> Clone() const override {
    return std::make_shared<EInOutError>(*this);
  }
  int ErrorCode() const noexcept { return FErrorCode; }

 private:
  int FErrorCode;
};

}  // namespace quorlin
