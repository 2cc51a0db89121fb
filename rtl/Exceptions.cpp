// SPDX-License-Identifier: MIT
#include <quorlin/rtl/Exceptions.h>

#include <quorlin/rtl/Format.h>
#include <quorlin/rtl/RtlConsts.h>

namespace quorlin {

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
