// SPDX-License-Identifier: MIT
#include <quorlin/rtl/Exceptions.h>

#include <quorlin/rtl/Format.h>
#include <quorlin/rtl/RtlConsts.h>

namespace quorlin {

// EOutOfMemory is made with the constructor below, inside OutOfMemoryAsError: its own message
// must never need memory, or a failed allocation would raise itself again. 15 characters fit
// in every standard library's std::string without allocating.
static_assert(sizeof(SOutOfMemory) - 1 <= 15);

Exception::Exception(const char* Message)
    : FMessage(OutOfMemoryAsError([Message] { return std::string(Message); })) {}

void Exception::CaptureInnerException() noexcept {
  std::exception_ptr Current = std::current_exception();
  if (!Current) return;
  try {
    std::rethrow_exception(Current);
  } catch (const Exception& E) {
    try {
      FInnerException = E.Clone();  // the caught object itself may be gone after the handler
    } catch (...) {                 // std::bad_alloc: no inner exception
      FInnerException.reset();
    }
  } catch (...) {
  }
}

EInOutError::EInOutError(int ErrorCode)
    : Exception(Format(SInOutError, {ErrorCode})), FErrorCode(ErrorCode) {}

}  // namespace quorlin
